#include "client/ClientUnit.h"

#include "client/AddressText.h"
#include "client/ControlList.h"
#include "client/DeveloperRequests.h"
#include "client/EthernetStore.h"
#include "client/MemoryWrites.h"
#include "client/EditNumbers.h"
#include "client/PacketDisplay.h"
#include "client/ProgramUpload.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace client {

namespace {

// The controls that send requests: enabled exactly while connected.
constexpr std::string_view kRequestControls[] = {
    "btUserGetParams", "btUserSetEthernet", "btDSPUpdate", "btKeybUpdate", "bSetDAC", "bSetRefFreq",
    "btCalibr04GHz", "btCalibr420GHz", "btSetRegulCurves", "btGetRegulCurves", "btGetFreqList",
    "btSetFrequency", "btSetPower", "btSetGPNDac", "btGetGPNDac", "btGetTemperature", "cbExtRefGen",
    "cbSyncOutInvers", "GroupBox3", "GroupBox2", "btMadeSweep", "GroupBox4", "btClearCalibr",
    "btSetCalibrMode", "btAddRegCurve04", "btAddRegCurve420", "btAddRegCurveCold", "btAddRegCurveFile",
    "btAddRegulCurve", "btSetUsualMode", "btGetAllRegulCurves", "cbCalibrMode", "lbCalibrMode",
    "btGetRegCurve", "gbADC_K5T_read", "gbADC_K5T_write", "gbADC_K5T_ADS1256", "btSetRefDac", "gbLVDS",
    "gbBSDY_PLD", "gbADC_PLD", "gbADC"};

// Controls that follow the connection apart from the list above.
constexpr std::string_view kConnectionControls[] = {"btSend", "btGetAllParams", "gbSendCommand", "Button3", "Button2"};

// Hidden at start; nothing shows them again.
constexpr std::string_view kHiddenAtStart[] = {
    "cbKeepConnect", "btGetFreqList", "Button2", "Button3", "eDACCode", "bSetDAC", "bSetRefFreq",
    "tsDeveloper", "tsManual", "tsTuner", "tsCalibr", "tsService", "gbSendCommand", "Label13", "Label14",
    "cbUse8aver", "btCalibr04GHz", "btCalibr420GHz", "btGetRegulCurves", "btSetRegulCurves",
    "edKeyboardAddress", "edSetRefDac", "btSetRefDac", "btSetCalibrMode", "btSetUsualMode", "mTemp"};

// Edits in which a typed ',' becomes '.'.
constexpr std::string_view kAddressEdits[] = {"edClientAddress", "edUser_ip", "edUser_mask", "edUser_port",
                                              "edUser_mac", "edUser_gateway"};

// Edits of the calibration page in which a typed point or comma becomes the decimal separator.
constexpr std::string_view kSeparatorEdits[] = {"edBeginFreq", "edEndFreq", "edPower", "edRegulCurveFreq"};

// The writes and reads kept for their answer: far more than can await one.
constexpr std::size_t kKeptWrites = 256;

constexpr std::uint8_t kBareFlagA = 1;
constexpr std::uint8_t kBareValueSize = 2;

bool InParameterGroup(std::string_view name)
{
    const ControlSpec* spec = FindControl(name);
    return spec && spec->parent == "gbParameter";
}

template <class List>
bool Contains(const List& list, std::string_view name)
{
    for (std::string_view entry : list)
        if (entry == name)
            return true;
    return false;
}

} // namespace

ClientUnit::ClientUnit(IClientView& view, IClientSocket& socket)
    : view_(view), socket_(socket), exchange_(socket, *this), manualArea_(kManualAreaSize, 0)
{
}

void ClientUnit::FormCreate()
{
    sweepAnswerSeen_ = parameterAnswerSeen_ = false;
    view_.SetEnabled("btUserGetParams", false);
    view_.SetEnabled("btUserSetEthernet", false);
    for (std::string_view name : kHiddenAtStart)
        view_.SetVisible(name, false);
    ClearLog();
    view_.SetChecked("cbUseSetAnswer", true);
    view_.SetText("edClientAddress", std::string(kDefaultAddress));
    csClientDisconnect(true);
    ClearLog();
    view_.SetText("edCalibrFileNamePrefix", view_.Text("edFileNamePrefix"));
    cbCalibrModeClick();
}

HandlerTable<void (*)(ClientUnit&)> ClientUnit::Handlers()
{
    using U = ClientUnit;
    static constexpr std::pair<std::string_view, void (*)(U&)> handlers[] = {
        {"btClientConnect", [](U& u) { u.btClientConnectClick(); }},
        {"cbUseHostName", [](U& u) { u.cbUseHostNameClick(); }},
        {"cbCalibrMode", [](U& u) { u.cbCalibrModeClick(); }},
        {"btXR_TEST", [](U& u) { u.SendBareCommand(XR_TEST); }},
        {"btXR_RESET", [](U& u) { u.SendBareCommand(XR_RESET); }},
        {"btXR_INIT", [](U& u) { u.SendBareCommand(XR_INIT); }},
        {"btXR_GETLIST", [](U& u) { u.SendBareCommand(XR_GET_LIST); }},
        {"btXR_RUN", [](U& u) { u.btXR_RUNClick(); }},
        {"btXR_GET", [](U& u) { u.btXR_GETRead(); }},
        {"btXR_SET", [](U& u) { u.btXR_SETClick(); }},
        {"btGetAllParams", [](U& u) { u.btGetAllParamsClick(); }},
        {"btUserGetParams", [](U& u) { u.btUserGetParamsClick(); }},
        {"btUserDefEthernet", [](U& u) { u.btUserDefEthernetClick(); }},
        {"btSend", [](U& u) { u.btSendClick(); }},
        {"btUserSetEthernet", [](U& u) { btUserSetEthernetClick(u, *u.echo_); }},
        {"btSetDefaultIPParams", [](U& u) { btSetDefaultIPParamsClick(u); }},
        {"btDSPUpdate", [](U& u) { btDSPUpdateClick(u); }},
        {"btKeybUpdate", [](U& u) { btKeybUpdateClick(u); }},
        {"cbKeepConnect", [](U& u) { u.cbKeepConnectClick(); }},
    };
    return handlers;
}

std::vector<std::string_view> ClientUnit::ClickControls()
{
    std::vector<std::string_view> names = NamesOf(Handlers());
    for (const auto& page : {TunerPage::Controls(), ServicePage::Controls(), CalibrationPage::Controls()})
        names.insert(names.end(), page.begin(), page.end());
    return names;
}

// A click that fails after the wait for its request gave up unsent (or the stream ended first)
// failed as a request not sent; any other failure is its own.
void ClientUnit::Click(std::string_view name)
{
    const FailureTelling::Action action(telling_);
    struct Asked {
        std::optional<std::uint64_t>& at;
        const std::optional<std::uint64_t> before;
        ~Asked() { at = before; }
    } asked{clickedAt_, std::exchange(clickedAt_, edits_)};
    if (action.Outermost())
        exchange_.TakeWaitEnd();
    try {
        if (!tuner_.Run(name) && !service_.Run(name) && !calibration_.Run(name))
            RunNamed(*this, Handlers(), name);
    } catch (const std::exception& error) {
        telling_.ClickFailed(error.what(), action.Outermost(), exchange_.TakeWaitEnd(), exchange_.StoodBehind());
    }
}

// A page handler runs directly, so its errors end the caller too; the others as clicks. A read
// by code does not wait: its caller waits for the answer it needs.
void ClientUnit::Run(std::string_view name)
{
    if (name == "btXR_GET")
        btXR_GETClick();
    else if (!tuner_.Run(name) && !service_.Run(name))
        Click(name);
}

void ClientUnit::CellEdited(std::string_view grid, int row)
{
    HeadCellEdited(view_, grid == kReadSide.grid ? kReadSide : kWriteSide, row);
}

void ClientUnit::ComboChanged(std::string_view combo)
{
    if (combo == kWriteSide.command)
        CommandComboChanged(view_, kWriteSide);
    else if (combo == kReadSide.command)
        CommandComboChanged(view_, kReadSide);
    else if (combo == kWriteSide.status)
        StatusComboChanged(view_, kWriteSide);
    else if (combo == kReadSide.status)
        StatusComboChanged(view_, kReadSide);
    else if (combo == "cobProfile")
        calibration_.cobProfileChange();
}

void ClientUnit::DoubleClicked(std::string_view memo)
{
    if (memo == "Memo1")
        ClearLog();
    if (memo == "mTuner_serial" || memo == "mTuner_dates")
        ClearForUser(memo);
    if (memo == "mUser_dates") {
        for (std::string_view edit : {"edUser_ip", "edUser_mask", "edUser_port", "edUser_mac", "edUser_gateway",
                                      "edUser_total", "edUser_repair"})
            SetUserValue(edit, "");
        ClearForUser("mUser_serial");
        ClearForUser("mUser_dates");
    }
}

// The user's double-click empties a memo as deleting its text would: the change is the user's.
void ClientUnit::ClearForUser(std::string_view memo)
{
    view_.SetLines(memo, {});
    Edited(memo);
}

bool ClientUnit::KeyPress(std::string_view edit, char& key)
{
    for (const auto rules : {TunerPage::Keys(), ServicePage::Keys()})
        if (const KeyRule* rule = FindKeyRule(rules, edit))
            return PageKey(*rule, key);
    if (key == ',' && Contains(kAddressEdits, edit))
        key = '.';
    if ((key == ',' || key == '.') && Contains(kSeparatorEdits, edit))
        key = view_.DecimalSeparator();
    if ((key == '\r' || key == '\n') && !CalibrationPage::EnterButton(edit).empty()) {
        if (view_.Enabled(CalibrationPage::EnterButton(edit)))
            Click(CalibrationPage::EnterButton(edit));
        return true;
    }
    if ((key == '\r' || key == '\n') && InParameterGroup(edit)) {
        // Nothing may come between a request and the answer a wait is waiting for.
        if (!exchange_.Waiting() && view_.Enabled("btXR_SET"))
            Click("btXR_SET");
        return true;
    }
    if ((key == '\r' || key == '\n') && edit == "edClientAddress") {
        if (!connected_)
            Click("btClientConnect");
        return true;
    }
    return false;
}

void ClientUnit::Edited(std::string_view control)
{
    view_.SetCurrent(control, true);
    editedAt_.insert_or_assign(std::string(control), ++edits_);
}

// A value put in for the user, as if typed.
void ClientUnit::SetUserValue(std::string_view edit, const std::string& text)
{
    view_.SetText(edit, text);
    Edited(edit);
}

// A number edit takes '.' and ',' as the decimal separator; Enter clicks the edit's button
// while it is enabled, unless a wait runs.
bool ClientUnit::PageKey(const KeyRule& rule, char& key)
{
    if (rule.decimal && (key == '.' || key == ','))
        key = view_.DecimalSeparator();
    if (key != '\r' && key != '\n')
        return false;
    if (!rule.enter.empty() && !exchange_.Waiting() && view_.Enabled(rule.enter))
        Click(rule.enter);
    return true;
}

void ClientUnit::btClientConnectClick()
{
    if (connected_) {
        exchange_.Close();
        return;
    }
    // A port text that is not an integer is the default port; an integer no port has, nothing.
    const std::string portText = view_.Text("edClientPort");
    const std::int64_t port = IntegerOr(portText, kDefaultPort);
    if (port < kLeastPort || port > kMostPort)
        throw std::runtime_error(OutOfRangeMessage("Номер порта", portText, "целое число", std::to_string(kLeastPort),
                                                   std::to_string(kMostPort)));
    view_.SetText("edClientAddress", NormaliseAddress(view_.Text("edClientAddress")));
    const bool byHost = view_.Checked("cbUseHostName");
    view_.SetEnabled("fK5T04", false);
    socket_.Open(byHost ? std::string() : view_.Text("edClientAddress"), byHost ? view_.Text("edClientHost") : std::string(),
                 static_cast<int>(port));
}

void ClientUnit::cbUseHostNameClick()
{
    view_.SetEnabled("edClientAddress", false);
    view_.SetEnabled("edClientHost", false);
    if (!connected_)
        view_.SetEnabled(view_.Checked("cbUseHostName") ? "edClientHost" : "edClientAddress", true);
}

void ClientUnit::cbCalibrModeClick()
{
    calibration_.cbCalibrModeClick(connected_);
}

void ClientUnit::EnableRequestControls(bool enabled)
{
    for (std::string_view name : kRequestControls)
        view_.SetEnabled(name, enabled);
}

void ClientUnit::csClientConnect(bool fromSocket)
{
    connected_ = true;
    const std::vector<RequestKey> dropped = exchange_.ConnectionOpened(fromSocket);
    writes_.clear();
    newestWrite_.clear();
    view_.SetText("btClientConnect", "Закрыть соединение");
    cbUseHostNameClick();
    view_.SetEnabled("edClientPort", false);
    for (std::string_view name : kConnectionControls)
        view_.SetEnabled(name, true);
    if (fromSocket)
        Log("Соединение с сервером");
    view_.SetEnabled("fK5T04", true);
    EnableRequestControls(true);
    Click("btXR_RESET");
    cbKeepConnectClick();
    if (!dropped.empty())
        NotSent(dropped);
}

void ClientUnit::csClientDisconnect(bool fromSocket)
{
    connected_ = false;
    view_.SetText("btClientConnect", "Открыть соединение");
    cbUseHostNameClick();
    view_.SetEnabled("edClientPort", true);
    for (std::string_view name : kConnectionControls)
        view_.SetEnabled(name, false);
    if (fromSocket) {
        Log("Разрыв соединения с сервером");
        view_.SetText("edUser_mac", "");
    }
    EnableRequestControls(false);
    cbKeepConnectClick();
    // What the connection leaves is told once the window shows it closed.
    if (fromSocket)
        exchange_.ConnectionLost();
}

// The new connection after a failed answer did not open: the tool stops and says why, once.
void ClientUnit::csClientError(int winSockError)
{
    if (exchange_.Reopening()) {
        Log("Asynchronous socket error " + std::to_string(winSockError));
        return exchange_.ReopenFailed();
    }
    view_.SetEnabled("fK5T04", true);
    view_.ShowError("Asynchronous socket error " + std::to_string(winSockError));
}

void ClientUnit::csClientRead()
{
    try {
        exchange_.ReadFromSocket();
    } catch (const std::exception& error) {
        view_.ShowError(error.what());
    }
}

std::uint32_t ClientUnit::SendBareCommand(std::uint16_t command)
{
    return exchange_.SendCommand(command, kBareFlagA, kBareValueSize, 0, {}, {});
}

std::uint32_t ClientUnit::btXR_RUNClick()
{
    return exchange_.SendCommand(XR_RUN, 0, 4, view_.Checked("cbUse41Run") ? 1 : 0, {}, {});
}

void ClientUnit::ClearParameterAnswer()
{
    parameterAnswerSeen_ = false;
    parameterAnswers_.clear();
}

IPageHost::ParameterWait ClientUnit::WaitParameterAnswer(std::uint16_t id, int ms)
{
    const WaitEnd end = exchange_.WaitParameterAnswerTo(id, ms);
    const bool came = end == WaitEnd::Done || end == WaitEnd::Short;
    return {end, came ? ParameterAnswer(id) : nullptr};
}

const AnswerRecord* ClientUnit::ParameterAnswer(std::uint16_t id) const
{
    const auto answer = parameterAnswers_.find(id);
    return answer == parameterAnswers_.end() ? nullptr : &answer->second;
}

void ClientUnit::Pause(int ms)
{
    exchange_.WaitUntil([] { return false; }, ms);
}

std::uint32_t ClientUnit::SendParameter(std::uint16_t command, const ParameterRequest& request)
{
    const auto id = ParameterBytes(request.id);
    return exchange_.SendCommand(command, request.valueCount, request.bytesPerValue, request.fractionBytes, id, request.data);
}

std::uint32_t ClientUnit::btXR_GETClick()
{
    const std::string parameter = CheckedParameter(view_);
    if (parameter == "rbP_REGUL_CURVE" || parameter == "rbP_CALIBR_FREQ")
        view_.SetChecked("cbSignedFigers", false);
    const ParameterRequest request = XrGetRequest(view_);
    if (parameter == "rbP_CALIBR_FREQ")
        view_.SetText("edCALIBR_FREQ_index", std::to_string(request.data[0] | request.data[1] << 8));
    return SendParameter(XR_GET, request);
}

// The user's read waits for its answer and says when no whole answer comes.
void ClientUnit::btXR_GETRead()
{
    const std::string parameter = CheckedParameter(view_);
    const WaitEnd end = exchange_.WaitAnswerTo(btXR_GETClick(), exchange_.AnswerWaitMs());
    if (end != WaitEnd::Done)
        throw std::runtime_error(RequestFailureMessage(end, parameter.empty() ? "XR_GET" : "XR_GET " + parameter.substr(2)));
}

// The single parameters, or a table from a file.
std::uint32_t ClientUnit::btXR_SETClick()
{
    if (const auto request = XrSetRequest(view_))
        return SendParameter(XR_SET, *request);
    btXR_SETTableClick(*this, CheckedId(view_));
    return 0;
}

void ClientUnit::WriteTableFromFile(std::uint16_t id, const std::string& fileName)
{
    const FailureTelling::Action action(telling_);
    try {
        client::WriteTableFromFile(*this, id, fileName);
    } catch (const std::exception& error) {
        telling_.ActionFailed(error.what(), action.Outermost());
    }
}

// For the calibration runs: their errors end the run.
void ClientUnit::WriteTableFile(std::uint16_t id, const std::string& fileName)
{
    client::WriteTableFromFile(*this, id, fileName);
}

// Everything that sends a request, the connection group's too, but the connect button (closing
// the connection stops a write).
void ClientUnit::SetBusy(bool busy)
{
    const bool enabled = connected_ && !busy;
    EnableRequestControls(enabled);
    for (std::string_view name : kConnectionControls)
        view_.SetEnabled(name, enabled);
    cbKeepConnectClick();
}

// While a new connection opens, its connect event does this.
void ClientUnit::Restart()
{
    if (connected_ && socket_.IsConnected())
        csClientConnect(false);
}

// The keep-alive counts from the last packet sent, while connected.
void ClientUnit::cbKeepConnectClick()
{
    view_.SetTimerActive("TimerKeepConnect", false);
    if (view_.Checked("cbKeepConnect") && view_.Enabled("gbSendCommand"))
        view_.SetTimerActive("TimerKeepConnect", true);
}

// A reset now would cut what a wait is waiting for.
void ClientUnit::TimerKeepConnectTimer()
{
    if (view_.Enabled("gbSendCommand") && !exchange_.Waiting())
        Click("btXR_RESET");
}

void ClientUnit::Timer1Timer()
{
    if (connected_)
        csClientRead();
}

void ClientUnit::btGetAllParamsClick()
{
    SendReads(kGetAllIds, "«Считать все»");
}

void ClientUnit::btUserGetParamsClick()
{
    Click("btXR_RESET");
    view_.SetChecked("cbUseSetAnswer", true);
    view_.SetChecked("cbSignedFigers", false);
    SendReads(kUserReadIds, "«Считать параметры»");
}

void ClientUnit::btUserDefEthernetClick()
{
    SetUserValue("edUser_ip", std::string(kDefaultAddress));
    SetUserValue("edUser_mask", "255.255.0.0");
    SetUserValue("edUser_port", "8888");
    SetUserValue("edUser_gateway", "0.0.0.0");
}

// Reads without a new Id, one after the other: each goes out once the answer before it is in,
// so an answer cut short is dropped before the next comes. The first read without a whole
// answer ends them with the message naming `request`; the values of those not read since no
// longer look current.
void ClientUnit::SendReads(std::span<const std::uint16_t> ids, std::string_view request)
{
    CommandHeader& head = exchange_.State().RequestHead;
    head.Command = XR_GET;
    head.Length = 2;
    const std::vector<std::uint8_t> bytes = ReadRequestBytes(view_, head, ids);
    SetBusy(true);
    struct Done {
        ClientUnit& unit;
        ~Done() { unit.SetBusy(false); }
    } done{*this};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::size_t at = i * (HEADER_SIZE + 2);
        parameterAnswers_.erase(ids[i]);
        // The header and the identifier as writes of their own.
        exchange_.WriteData(std::span(bytes).subspan(at, HEADER_SIZE));
        exchange_.WriteData(std::span(bytes).subspan(at + HEADER_SIZE, 2));
        const WaitEnd end = exchange_.WaitParameterAnswerTo(ids[i], exchange_.AnswerWaitMs());
        if (end == WaitEnd::Done)
            continue;
        for (const std::uint16_t id : ids.subspan(i))
            confirmed_.NotCurrent(id, EditedSince(RequestKey{XR_GET, id}));
        throw std::runtime_error(RequestFailureMessage(end, request));
    }
}

// Sends the header and body typed on the manual page as they stand: exactly the typed Length
// of body bytes, from an area of zeros that the body text fills. A cell or line that does not
// read stops it before the first byte.
void ClientUnit::btSendClick()
{
    PacketState& state = exchange_.State();
    const CommandHeader head = DecodeCommandHead(view_, kWriteSide, state.RequestHead);
    const std::vector<std::string> lines = view_.Lines(kWriteSide.body);
    std::fill(manualArea_.begin(), manualArea_.end(), 0);
    std::string error;
    DecodeCommandBody(lines, manualArea_, head.Length, head.FlagB, head.Command, view_.DecimalSeparator(), &error);
    state.RequestHead = head;
    view_.SetLines("mTemp", lines);
    exchange_.WriteData(EncodeHeader(head));
    if (!error.empty())
        view_.AddLine("mTemp", error);
    exchange_.WriteData(std::span(manualArea_).first(head.Length));
}

void ClientUnit::ShowSentHead(const CommandHeader& header)
{
    EncodeCommandHead(view_, kWriteSide, header);
}

void ClientUnit::ShowSentBody(const CommandHeader& header, std::span<const std::uint8_t> body)
{
    const bool parameter = (header.Command == XR_SET || header.Command == XR_GET) && body.size() >= 2;
    const std::uint64_t asked = header.Command == XR_GET ? clickedAt_.value_or(edits_) : edits_;
    if (parameter)
        madeAt_.insert_or_assign(
            {header.Command, static_cast<std::uint16_t>(body[0] | body[1] << 8)}, asked);
    if (header.Command == XR_SET) {
        if (parameter)
            newestWrite_.insert_or_assign(static_cast<std::uint16_t>(body[0] | body[1] << 8), Made{writesSent_, header.Id});
        writes_[header.Id] = {edits_, body.size(), writesSent_++};
        // Writes whose echo never came are forgotten in time.
        if (writes_.size() > kKeptWrites)
            writes_.erase(writes_.begin());
    }
    if (header.Command == XR_GET) {
        reads_.insert_or_assign(header.Id, asked);
        if (reads_.size() > kKeptWrites)
            reads_.erase(reads_.begin());
    }
    view_.SetLines(kWriteSide.body,
                   BodyLines(body, header.FlagB, header.Command, view_.Checked("cbSignedFigers"), view_.DecimalSeparator()));
}

// Only a header in step with the stream holds a status. A refused answer with a body is told
// once its body names the parameter; one whose body never came, with the next header.
void ClientUnit::ShowAnswerHead(const CommandHeader& header)
{
    if (const std::optional<CommandHeader> cut = std::exchange(refusedHead_, std::nullopt))
        Refused(*cut, std::nullopt);
    EncodeCommandHead(view_, kReadSide, header);
    Compare(view_);
    if (view_.Checked("cbUseSetAnswer")) {
        view_.SetText("eStatusHead", std::to_string(header.Status));
        view_.SetText("eStatusBody", "0");
    }
    if (header.Signature != PACKET_SIGNATURE || header.Status >= 0)
        return;
    if (header.Length == 0)
        Refused(header, std::nullopt);
    else
        refusedHead_ = header;
}

void ClientUnit::ShowAnswerBody(const CommandHeader& header, std::span<const std::uint8_t> body)
{
    view_.SetLines(kReadSide.body,
                   BodyLines(body, header.FlagB, header.Command, view_.Checked("cbSignedFigers"), view_.DecimalSeparator()));
    if (!std::exchange(refusedHead_, std::nullopt))
        return;
    const bool named = (header.Command == XR_GET || header.Command == XR_SET) && body.size() >= 2;
    Refused(header, named ? std::optional<std::uint16_t>(body[0] | body[1] << 8) : std::nullopt);
}

void ClientUnit::Refused(const CommandHeader& header, std::optional<std::uint16_t> parameter)
{
    const std::string request = RequestName(header.Command, parameter);
    Log("ответ на запрос " + std::to_string(header.Id) + " (" + request +
        "): " + std::string(kCriticalAnswer) + std::to_string(header.Status) + " (" +
        std::string(StatusName(header.Status)) + ")");
    telling_.Refused({header.Status, request});
}

// The box is the one of the action that asked: with the stop's when the tool stopped meanwhile.
bool ClientUnit::AskToWrite(const std::string& question, const std::string& request, bool many)
{
    if (!view_.AskYesNo(question))
        return false;
    if (connected_)
        return true;
    telling_.WriteNotSent(NotSentMessage(std::span(&request, 1)) + (many ? std::string(kNothingWritten) : std::string()));
    return false;
}

// A refused answer (an error status, told as a refusal) carries no values: it is shown
// and waited for, but nothing of it goes into the chart or the page controls. Nor does an
// answer shorter than a whole one of its parameter; the log says so, and a read waiting for it
// ends as short. So does a write whose echo carries more than the identifier, but less than
// what was written or a whole answer of its parameter holds. After either, the values an
// earlier read of the parameter showed no longer look current. An answer leaves the edits the
// user changed since its request was made (focus alone is no change); the echo of a write leaves
// all the controls once a newer write of the parameter has been made.
bool ClientUnit::AnswerComplete(const CommandHeader& header, std::span<const std::uint8_t> body)
{
    const std::vector<std::string> lines = view_.Lines(kReadSide.body);
    const bool refused = header.Status < 0;
    if (header.Command == XR_RUN) {
        if (!refused)
            chart_.Draw(view_, body, header.FlagB);
        sweepAnswerSeen_ = true;
        view_.SetText("eStatusBody", lines.empty() ? std::string() : lines.back());
    }
    if (header.Command == XR_RESET && body.size() >= 2 && !lines.empty() && !refused)
        view_.SetText("edGetGPNDac", lines.front());
    if (header.Command != XR_SET && header.Command != XR_GET)
        return true;
    const AnswerRecord answer{header, {body.begin(), body.end()}};
    const std::optional<std::uint16_t> id = answer.Id();
    if (id)
        parameterAnswers_[*id] = answer;
    parameterAnswerSeen_ = true;
    const std::optional<Write> write = header.Command == XR_SET ? TakeWrite(header.Id) : std::nullopt;
    const std::optional<std::uint64_t> made = write ? std::optional(write->edits) : TakeRead(header.Id);
    const std::size_t whole = WholeAnswerBytes(header, body);
    const std::size_t due = write ? std::min(whole, write->bytes) : whole;
    // A refusal carries no values to be short of, nor a write acknowledged with its identifier.
    const bool shortAnswer = !refused && body.size() < due && (header.Command == XR_GET || body.size() > 2);
    if (shortAnswer)
        Log("ответ на запрос " + std::to_string(header.Id) + ": неполный ответ: " + std::to_string(body.size()) +
            " байт вместо " + std::to_string(due));
    const KeptControls kept = EditedSince(made);
    if ((shortAnswer || refused) && header.Command == XR_GET && id)
        confirmed_.NotCurrent(*id, kept);
    const bool fills = view_.Checked("cbUseSetAnswer") && !refused && body.size() >= whole && id;
    if (fills && !(header.Command == XR_SET && EchoSuperseded(*id, write, header.Id)))
        confirmed_.Filled(*id, EncodeSetCommandBody(view_, chart_, names_, body, header.FlagB, header.Command, kept));
    return !shortAnswer;
}

std::optional<ClientUnit::Write> ClientUnit::TakeWrite(std::uint32_t id)
{
    const auto found = writes_.find(id);
    if (found == writes_.end())
        return std::nullopt;
    const Write write = found->second;
    writes_.erase(found);
    return write;
}

// Only the newest write of a parameter made tells what the instrument holds, whether its echo
// came whole, cut, or not yet. The order is the order made, whatever Ids the manual page gave
// them.
bool ClientUnit::EchoSuperseded(std::uint16_t parameter, const std::optional<Write>& write,
                                std::uint32_t id)
{
    const auto newest = newestWrite_.find(parameter);
    if (newest == newestWrite_.end() || (write && write->sent >= newest->second.sent))
        return false;
    Log("ответ на запрос " + std::to_string(id) + " пришёл после более новой записи (запрос " +
        std::to_string(newest->second.id) + "): поля не изменены");
    return true;
}

std::optional<std::uint64_t> ClientUnit::TakeRead(std::uint32_t id)
{
    const auto found = reads_.find(id);
    if (found == reads_.end())
        return std::nullopt;
    const std::uint64_t edits = found->second;
    reads_.erase(found);
    return edits;
}

KeptControls ClientUnit::EditedSince(std::optional<std::uint64_t> edits) const
{
    KeptControls kept;
    for (const auto& [control, at] : editedAt_)
        if (edits && at > *edits)
            kept.insert(control);
    return kept;
}

// Requests end in the order made: the newest one like `request` was made with it or after it
// and ends with it or after it.
KeptControls ClientUnit::EditedSince(const RequestKey& request) const
{
    const auto made = request.parameter ? madeAt_.find({request.command, *request.parameter}) : madeAt_.end();
    return EditedSince(made == madeAt_.end() ? std::nullopt : std::optional(made->second));
}

// A read that failed greys what it would have filled. A write that never went out leaves the
// instrument as it was; one whose answer failed leaves it unknown.
void ClientUnit::Unanswered(const RequestKey& request, WaitEnd end)
{
    if (!request.parameter)
        return;
    const KeptControls kept = EditedSince(request);
    if (request.command == XR_GET)
        confirmed_.NotCurrent(*request.parameter, kept);
    else if (request.command == XR_SET && end == WaitEnd::NotSent)
        confirmed_.ShowConfirmed(*request.parameter, kept);
    else if (request.command == XR_SET)
        confirmed_.ShowUnconfirmed(*request.parameter, kept);
}

void ClientUnit::Failed(const RequestKey& request, WaitEnd end, std::span<const RequestKey> unsent)
{
    Unanswered(request, end);
    telling_.RequestFailed(request, end, Dropped(unsent), exchange_.Waiting());
}

void ClientUnit::NotSent(std::span<const RequestKey> requests)
{
    telling_.NotSent(Dropped(requests));
}

// The controls a dropped write would have filled show again what the instrument last confirmed.
std::vector<std::string> ClientUnit::Dropped(std::span<const RequestKey> requests)
{
    std::vector<std::string> names;
    for (const RequestKey& request : requests) {
        if (request.command != XR_RESET)
            names.push_back(RequestName(request.command, request.parameter));
        if (request.command == XR_SET && request.parameter)
            confirmed_.ShowConfirmed(*request.parameter, EditedSince(request));
    }
    return names;
}

void ClientUnit::Reopening()
{
    view_.SetText("btClientConnect", std::string(kReopening));
    telling_.StreamEnded();
}

void ClientUnit::Recovered()
{
    telling_.Recovered();
}

// A request no wait runs for is named here, a reset never; one a wait runs for, by its click.
void ClientUnit::Lost(std::optional<RequestKey> inFlight, bool waited,
                      std::span<const RequestKey> unsent)
{
    if (inFlight)
        Unanswered(*inFlight, WaitEnd::Lost);
    const bool named = inFlight && !waited && inFlight->command != XR_RESET;
    telling_.LinkLost(named ? RequestName(inFlight->command, inFlight->parameter) : std::string(),
                      waited, Dropped(unsent));
}

void ClientUnit::Stopped(StreamFault fault, std::span<const RequestKey> unsent)
{
    telling_.Stopped(StopMessage(fault, Dropped(unsent)));
}

void ClientUnit::ClearLog()
{
    view_.SetLines("Memo1", {});
    logLines_ = 0;
}

// The log pane keeps its last lines: when full, the later half stays, after a line saying so.
void ClientUnit::Log(const std::string& line)
{
    if (logLines_ >= kLogLines) {
        std::vector<std::string> lines = view_.Lines("Memo1");
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(std::min(lines.size(), kLogLines / 2)));
        lines.insert(lines.begin(), std::string(kLogLinesDropped));
        view_.SetLines("Memo1", lines);
        logLines_ = lines.size();
    }
    view_.AddLine("Memo1", line);
    ++logLines_;
}

} // namespace client
