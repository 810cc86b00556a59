#include "client/EthernetStore.h"

#include "client/DeveloperRequests.h"

#include <array>
#include <stdexcept>
#include <string>

namespace client {

namespace {

constexpr const char* kUserEdits[] = {"edUser_ip", "edUser_mask", "edUser_port", "edUser_mac", "edUser_gateway"};
constexpr const char* kDeveloperEdits[] = {"edETHERNET_ip", "edETHERNET_mask", "edETHERNET_port", "edETHERNET_mac",
                                           "edETHERNET_gateway"};

// The settings of the page's edits; the address and the mask are rewritten in their plain form.
std::optional<EthernetSettings> ReadPage(IClientView& view)
{
    const EthernetTexts texts{view.Text("edUser_ip"), view.Text("edUser_mask"), view.Text("edUser_port"),
                              view.Text("edUser_mac"), view.Text("edUser_gateway")};
    try {
        const EthernetSettings settings = ReadEthernet(texts);
        view.SetText("edUser_mask", AddressText(settings.mask));
        view.SetText("edUser_ip", AddressText(settings.ip));
        return settings;
    } catch (const std::runtime_error& error) {
        if (std::string_view(error.what()) == kBadMac)
            throw;
        view.ShowMessage(error.what());
        return std::nullopt;
    }
}

// Nobody but the instrument itself may answer at the new address; an echo that cannot be sent
// leaves the choice to the user.
bool AddressFree(IClientView& view, IIcmpEcho& echo, std::uint32_t address)
{
    const EchoResult result = echo.Echo(AddressText(address), kEchoTimeoutMs);
    if (!result.sent)
        return view.AskYesNo(kEchoImpossible);
    if (!result.from.empty() && result.from != view.Text("edClientAddress")) {
        view.ShowMessage(kAddressInUse);
        return false;
    }
    return true;
}

using PageTexts = std::array<std::string, std::size(kUserEdits)>;

std::string Question(const PageTexts& texts)
{
    return "Записать в прибор настройки Ethernet?\nIP-адрес: " + texts[0] + "\nМаска подсети: " + texts[1] +
           "\nНомер порта: " + texts[2] + "\nMAC-адрес: " + texts[3] + "\nIP-адрес шлюза: " + texts[4];
}

} // namespace

// The settings go out as the click found them: answers taken while a box asks may rewrite the
// page's edits meanwhile.
void btUserSetEthernetClick(IToolHost& host, IIcmpEcho& echo)
{
    IClientView& view = host.View();
    host.Click("btXR_RESET");
    const auto settings = ReadPage(view);
    if (!settings)
        return;
    PageTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = view.Text(kUserEdits[i]);
    const std::uint32_t computer = ReadAddress(host.LocalAddress()).value_or(0);
    if (const std::string problem = AddressCheckMessage(*settings, computer); !problem.empty()) {
        view.ShowMessage(problem);
        return;
    }
    if (!AddressFree(view, echo, settings->ip))
        return;
    if ((settings->ip & settings->mask) != (computer & settings->mask) && !view.AskOkCancel(kOtherSubnet))
        return;
    if (!host.AskToWrite(Question(texts), RequestName(XR_SET, P_ETHERNET), false))
        return;
    for (std::size_t i = 0; i < texts.size(); ++i)
        view.SetText(kDeveloperEdits[i], texts[i]);
    view.SetChecked("rbP_ETHERNET", true);
    host.Click("btXR_SET");
}

void btSetDefaultIPParamsClick(IPageHost& host)
{
    host.Click("btXR_RESET");
    host.ClearParameterAnswer();
    // The read waits for its answers; it has said so when the settings did not come, and a
    // refusal is told.
    host.Click("btUserGetParams");
    const AnswerRecord* settings = host.ParameterAnswer(P_ETHERNET);
    if (!settings || settings->head.Status < 0)
        return;
    if (!settings->Whole(ParameterFormatOf(host.View(), P_ETHERNET)))
        throw std::runtime_error(kEthernetNotWhole);
    host.Click("btUserDefEthernet");
    host.Click("btUserSetEthernet");
}

} // namespace client
