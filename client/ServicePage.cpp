/*
 * Carries out the service page's buttons: takes numbers from the edits, writes them back in the
 * form used, and turns them into requests to the instrument. Run finds a handler by its control's
 * name; most handlers take their edits, send a reset through the host and then exchange packets.
 * Memory access goes through SendSetRam and GetRam, which only send, paired with Answered or
 * RegisterAnswer, which wait and throw when the answer fails. Registers of the ADC PLD are reached
 * indirectly, an index write followed by access to a data word, so those steps must stay together
 * and in order.
 */
#include "client/ServicePage.h"

#include "client/DeveloperRequests.h"
#include "client/EditNumbers.h"
#include "client/PacketDisplay.h"
#include "platform/cp1251.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace client {

namespace {

constexpr std::uint8_t kRamFlagA = 0;
constexpr std::uint8_t kRamReadFlagA = 2;
constexpr std::uint8_t kRamValueSize = 4;
constexpr std::size_t kPldAnswerSize = 12; // id, address, count, the word
constexpr std::uint32_t kByteLimit = 0xFF;
constexpr std::uint32_t kWordLimit = 0xFFFF;      // registers and their values
constexpr std::uint32_t kLvdsValueLimit = 0x3FFF; // the 14 bits an LVDS command carries

constexpr KeyRule kKeys[] = {
    {"edDeviceAddressSend", false, "btSendLVDSCommand"}, {"edRegisterAddressSend", false, "btSendLVDSCommand"},
    {"edDataMSBSend", false, "btSendLVDSCommand"},       {"edDataLSBSend", true},
    {"edPLDAddressSend", false, "btPLDSend"},            {"edPLDDataSend", false, "btPLDSend"},
    {"edPLDAddressReceive", false, "btPLDReceive"},      {"edPLDDataReceive", false, "btPLDReceive"},
};

// The ADS1256 command byte of each item of the command group; -1 for the items without one.
constexpr int kAds1256Bytes[] = {0, 1, 3, 15, -1, -1, 240, 241, 242, 243, 244, 252, 253, 254, 255, -1};

// A P_RAM request's data: the address, the byte count and the words.
std::vector<std::uint8_t> RamData(std::uint32_t address, std::uint32_t count, std::span<const std::uint16_t> words)
{
    // `count` is the caller's byte count and is not derived from `words`, because a read names the
    // bytes it wants while carrying few words or none. A write of one word gives 4 + 4 + 2 = 10
    // bytes.
    std::vector<std::uint8_t> data;
    AppendLe(data, address, 4);
    AppendLe(data, count, 4);
    for (const std::uint16_t word : words)
        AppendLe(data, word, 2);
    return data;
}

// One packet of the canned sequence: Status 0, Id 0.
void PutPacket(std::vector<std::uint8_t>& bytes, std::uint16_t command, std::uint8_t flagA, std::uint8_t flagB,
               const std::vector<std::uint8_t>& body = {})
{
    CommandHeader head;
    head.Signature = PACKET_SIGNATURE;
    head.Command = command;
    head.Status = 0;
    head.FlagA = flagA;
    head.FlagB = flagB;
    // Length counts the body's bytes alone, without the header, and has 16 bits.
    head.Length = static_cast<std::uint16_t>(body.size());
    head.Id = 0;
    const HeaderBytes header = EncodeHeader(head);
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> Body(std::uint16_t id, std::initializer_list<std::pair<std::uint64_t, int>> values)
{
    std::vector<std::uint8_t> body;
    AppendLe(body, id, 2);
    for (const auto& [value, size] : values)
        AppendLe(body, value, size);
    // Bodies are kept to an even number of bytes: the averaging body is 2 bytes of id and 1 of
    // value, so a zero makes it 4.
    if (body.size() % 2 != 0)
        body.push_back(0);
    return body;
}

} // namespace

// Builds the eleven packets as one run of bytes, to be written at once. In the XR_SET packets the
// first flag equals the number of values and the high half of the second flag their size in bytes:
// 3 and 0x40 go with the frequency's three 4-byte values. A change to a body has to be matched in
// its flags.
std::vector<std::uint8_t> CannedSequence(std::uint8_t averaging)
{
    const auto frequency = Body(P_FREQUENCY, {{1000000000, 4}, {1, 4}, {1000, 4}});
    std::vector<std::uint8_t> bytes;
    PutPacket(bytes, XR_RESET, 0, 0);
    PutPacket(bytes, XR_TEST, 0, 0);
    PutPacket(bytes, XR_SET, 2, 0x21, Body(P_RF_OUT, {{1, 2}, {0, 2}}));
    PutPacket(bytes, XR_TEST, 0, 0);
    PutPacket(bytes, XR_SET, 3, 0x40, frequency);
    PutPacket(bytes, XR_RESET, 0, 0);
    PutPacket(bytes, XR_SET, 3, 0x40, frequency);
    PutPacket(bytes, XR_RESET, 0, 0);
    PutPacket(bytes, XR_TEST, 0, 0);
    PutPacket(bytes, XR_SET, 1, 0x20, Body(P_MODE, {{2, 2}}));
    PutPacket(bytes, XR_SET, 1, 0x10, Body(P_AVERAGING, {{averaging, 1}}));
    return bytes;
}

std::span<const KeyRule> ServicePage::Keys()
{
    return kKeys;
}

bool ServicePage::Run(std::string_view name)
{
    return RunNamed(*this, Handlers(), name);
}

// Pairs control names with the handlers that Run calls. A name here must equal the control's name
// exactly, while the method may be called otherwise, as with Button2.
HandlerTable<void (ServicePage::*)()> ServicePage::Handlers()
{
    using Handler = void (ServicePage::*)();
    static constexpr std::pair<std::string_view, Handler> handlers[] = {
        {"cbLVDSStatus", &ServicePage::cbLVDSStatus},
        {"btSendLVDSCommand", &ServicePage::btSendLVDSCommand},
        {"btPLDSend", &ServicePage::btPLDSend},
        {"btPLDReceive", &ServicePage::btPLDReceive},
        {"btADC_PLDSend", &ServicePage::btADC_PLDSend},
        {"btADC_PLDReceive", &ServicePage::btADC_PLDReceive},
        {"btSetIFFilter", &ServicePage::btSetIFFilter},
        {"btSetVideoFilter", &ServicePage::btSetVideoFilter},
        {"btSetTicks", &ServicePage::btSetTicks},
        {"btStart", &ServicePage::btStart},
        {"btGetResult", &ServicePage::btGetResult},
        {"btADCWrite", &ServicePage::btADCWrite},
        {"btADCRead", &ServicePage::btADCRead},
        {"btSetPGA", &ServicePage::btSetPGA},
        {"rgADS1256Commands", &ServicePage::rgADS1256Commands},
        {"bSetDAC", &ServicePage::bSetDAC},
        {"bSetRefFreq", &ServicePage::bSetRefFreq},
        {"btSaveMemoToFile", &ServicePage::btSaveMemoToFile},
        {"Button2", &ServicePage::Button2Click},
        {"Button3", &ServicePage::Button3Click},
    };
    return handlers;
}

// Goes through the host's own handler for the reset button, so a reset from this page takes the
// same path as one the user clicks.
void ServicePage::Reset()
{
    host_.Run("btXR_RESET");
}

// Reads an edit as an integer from 0 to `high` ("0x…" as hexadecimal; other text is refused),
// keeps the bits of `mask` and writes the value back in hexadecimal.
std::uint32_t ServicePage::Rewrite(std::string_view edit, std::uint32_t high, std::uint32_t mask)
{
    IClientView& v = host_.View();
    // The range is checked before the mask is applied, so 0xFF under the mask 0x1F is accepted and
    // comes back as 0x1F, both in the edit and in the result.
    const auto value = static_cast<std::uint32_t>(EditInteger(v, edit, 0, high)) & mask;
    v.SetText(edit, HexText(value, 2));
    return value;
}

// Sends a write of the words and returns its Id; the caller waits.
std::uint32_t ServicePage::SendSetRam(std::uint32_t address, std::span<const std::uint16_t> words)
{
    const auto id = ParameterBytes(P_RAM);
    // The request counts bytes while the span counts 16-bit words, hence the doubling: four words
    // are announced as 8.
    const auto data = RamData(address, static_cast<std::uint32_t>(2 * words.size()), words);
    return host_.Exchange().SendCommand(XR_SET, kRamFlagA, kRamValueSize, 0, id, data);
}

void ServicePage::SetRam(std::uint32_t address, std::span<const std::uint16_t> words)
{
    // Waiting here makes consecutive writes strictly sequential, which the index and data pairs
    // rely on.
    Answered(SendSetRam(address, words), "XR_SET P_RAM");
}

// Waits for the answer to request `id`; without a whole one throws what happened to the
// request `request` names.
void ServicePage::Answered(std::uint32_t id, const std::string& request)
{
    PacketExchange& exchange = host_.Exchange();
    // The wait is tied to the request's Id, so the Id must come from the send just made. Every end
    // but Done throws, a short answer included.
    const WaitEnd end = exchange.WaitAnswerTo(id, exchange.AnswerWaitMs());
    if (end != WaitEnd::Done)
        throw std::runtime_error(RequestFailureMessage(end, request));
}

// Sends the read and returns its Id; the caller waits.
std::uint32_t ServicePage::GetRam(std::uint32_t address, std::uint32_t count, std::span<const std::uint16_t> words)
{
    const auto id = ParameterBytes(P_RAM);
    return host_.Exchange().SendCommand(XR_GET, kRamReadFlagA, kRamValueSize, 0, id, RamData(address, count, words));
}

// Waits for the answer to request `id` (`command` of P_RAM) of the read of register `reg` and
// gives its body, which holds at least `size` bytes; otherwise throws what happened: the
// connection lost, no answer in time, the instrument's refusal (its status named) or an answer
// too short.
const std::vector<std::uint8_t>& ServicePage::RegisterAnswer(std::uint32_t id, std::uint16_t command, std::uint16_t reg,
                                                             std::size_t size)
{
    PacketExchange& exchange = host_.Exchange();
    // Held as a reference and read only after the wait, so that it shows the state the answer
    // left.
    const PacketState& state = exchange.State();
    const WaitEnd end = exchange.WaitAnswerTo(id, exchange.AnswerWaitMs());
    const std::string what = "регистра " + std::to_string(reg) + " АЦП ПЛИС";
    // A short answer is told below with its sizes; one cut before its end brought no body.
    const bool came = end == WaitEnd::Done || (end == WaitEnd::Short && state.LastAnswerId == id);
    if (!came)
        throw std::runtime_error(RequestFailureMessage(
            end, RequestName(command, P_RAM) + " (регистр " + std::to_string(reg) + " АЦП ПЛИС)"));
    // The status is tested before the size, so a refusal with little or no body is reported as a
    // refusal and not as an incomplete answer.
    if (state.LastAnswerStatus < 0)
        throw std::runtime_error("Прибор отказал в чтении " + what + ": " + std::string(StatusName(state.LastAnswerStatus)));
    if (state.LastAnswerBody.size() < size)
        throw std::runtime_error("Неполный ответ прибора на чтение " + what + ": " +
                                 std::to_string(state.LastAnswerBody.size()) + " байт вместо " + std::to_string(size));
    // The body belongs to the exchange and is not copied; take the bytes needed before sending the
    // next request.
    return state.LastAnswerBody;
}

// The first write selects the register and the second stores the value in it. Swapping them would
// put the value into whichever register was selected before.
void ServicePage::WritePldRegister(std::uint16_t reg, std::uint16_t value)
{
    Reset();
    SetRam(kAdcRegisterIndex, std::array{reg});
    SetRam(kAdcRegisterData, std::array{value});
}

std::uint16_t ServicePage::ReadPldRegister(std::uint16_t reg)
{
    Reset();
    // The index write is checked by RegisterAnswer too, so its failure names the register; size 0
    // accepts a body of any length. The read must not go out before this answer, or it could
    // return another register's value.
    RegisterAnswer(SendSetRam(kAdcRegisterIndex, std::array{reg}), XR_SET, reg, 0);
    const std::uint32_t id = GetRam(kAdcRegisterData, 2, std::array<std::uint16_t, 1>{0});
    const std::vector<std::uint8_t>& body = RegisterAnswer(id, XR_GET, reg, kPldAnswerSize);
    // The word is the last two bytes of the 12, low byte first: 0x34 at offset 10 and 0x12 at
    // offset 11 give 0x1234.
    return static_cast<std::uint16_t>(body[kPldAnswerSize - 2] | body[kPldAnswerSize - 1] << 8);
}

void ServicePage::SendLvdsCommand(std::int64_t value)
{
    // Without a connection nothing is sent and the check box keeps its state.
    if (!host_.IsConnected())
        return;
    host_.View().SetChecked("cbSignedFigers", false);
    // Splits the 14-bit value into its low 8 and high 6 bits: 0x1234 goes as 0x34 and 0x12. Higher
    // bits would be dropped, so callers limit the value first.
    WriteLvdsCommand(host_.Exchange(), static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0x3F),
                     1, 2);
}

void ServicePage::cbLVDSStatus()
{
    Reset();
    // One value byte, 255 for on and 0 for off, followed by a zero that makes the data even in
    // length.
    const std::uint8_t data[] = {static_cast<std::uint8_t>(host_.View().Checked("cbLVDSStatus") ? 255 : 0), 0};
    host_.Exchange().SendCommand(XR_SET, 1, 1, 0, ParameterBytes(P_LVDS_ENABLE), data);
}

void ServicePage::btSendLVDSCommand()
{
    IClientView& v = host_.View();
    // All four edits are taken and rewritten before the reset, so the packets start only once the
    // input is complete.
    const std::uint32_t lsb = Rewrite("edDataLSBSend", kByteLimit);
    const std::uint32_t msb = Rewrite("edDataMSBSend", kByteLimit);
    const std::uint32_t reg = Rewrite("edRegisterAddressSend", kByteLimit);
    std::uint32_t device = Rewrite("edDeviceAddressSend", kByteLimit, 0x1F);
    Reset();
    // The mask 0x1F left the address in bits 0 to 4, so the flags can be added without a carry:
    // address 3 with done and read is 3 + 64 + 128 = 195. The largest sum is 255, which still fits
    // the byte. The edit shows the address without the flags.
    device += v.Checked("cbErrorSend") ? 32 : 0;
    device += v.Checked("cbDoneSend") ? 64 : 0;
    device += v.Checked("cbReadSend") ? 128 : 0;
    const std::uint8_t data[] = {static_cast<std::uint8_t>(lsb), static_cast<std::uint8_t>(msb),
                                 static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(device)};
    Answered(host_.Exchange().SendCommand(XR_SET, 4, 1, 0, ParameterBytes(P_LVDS_COMMAND), data), "XR_SET P_LVDS_COMMAND");
}

void ServicePage::btPLDSend()
{
    const std::uint32_t address = Rewrite("edPLDAddressSend", kWordLimit);
    const auto data = static_cast<std::uint16_t>(Rewrite("edPLDDataSend", kWordLimit));
    Reset();
    // Registers are two bytes wide in memory, so register 5 lies 10 bytes after kPldRegisters.
    SetRam(kPldRegisters + 2 * address, std::array{data});
}

// The data edit is rewritten too, but nothing of it is sent.
void ServicePage::btPLDReceive()
{
    const std::uint32_t address = Rewrite("edPLDAddressReceive", kWordLimit);
    IClientView& v = host_.View();
    // Text that is not an integer becomes 0 here instead of being refused, since the request does
    // not depend on it.
    v.SetText("edPLDDataReceive", HexText(static_cast<std::uint32_t>(EditIntegerOr(v.Text("edPLDDataReceive"), 0)), 2));
    Reset();
    Answered(GetRam(kPldRegisters + 2 * address, 2), "XR_GET P_RAM");
}

void ServicePage::btADC_PLDSend()
{
    const auto address = static_cast<std::uint16_t>(Rewrite("edADC_PLDAddressSend", kWordLimit));
    const auto data = static_cast<std::uint16_t>(Rewrite("edADC_PLDDataSend", kWordLimit));
    WritePldRegister(address, data);
}

// The value read looks current; after a failed read the earlier one no longer does.
void ServicePage::btADC_PLDReceive()
{
    const auto address = static_cast<std::uint16_t>(Rewrite("edADC_PLDAddressReceive", kWordLimit));
    IClientView& v = host_.View();
    // Any failure on the way, from the index write to the short answer, marks the shown value as
    // not current and is then passed on unchanged. The text itself stays, because SetText runs
    // only after the read has returned.
    try {
        v.SetText("edADC_PLDDataReceive", HexText(ReadPldRegister(address), 2));
    } catch (...) {
        v.SetCurrent("edADC_PLDDataReceive", false);
        throw;
    }
    v.SetCurrent("edADC_PLDDataReceive", true);
}

// A register value typed as an integer; the edit shows the value taken.
std::uint16_t ServicePage::FilterValue(std::string_view edit)
{
    // Shown back in decimal, unlike the edits that go through Rewrite.
    const std::int64_t n = EditInteger(host_.View(), edit, 0, kWordLimit);
    host_.View().SetText(edit, std::to_string(n));
    return static_cast<std::uint16_t>(n);
}

void ServicePage::btSetIFFilter()
{
    WritePldRegister(1, FilterValue("edIF_Filter"));
}

void ServicePage::btSetVideoFilter()
{
    const std::uint16_t n = FilterValue("edVideo_Filter");
    // Register 2 is given all 16 bits and register 3 the high byte alone: 0x1234 is written as
    // 0x1234 and 0x12. Each write is a full reset, index and data round.
    WritePldRegister(2, n);
    WritePldRegister(3, static_cast<std::uint16_t>(n >> 8));
}

void ServicePage::btSetTicks()
{
    const std::uint16_t n = FilterValue("edTicks");
    // Split as for the video filter: 300 puts 300 into register 4 and 1 into register 5.
    WritePldRegister(4, n);
    WritePldRegister(5, static_cast<std::uint16_t>(n >> 8));
}

void ServicePage::btStart()
{
    WritePldRegister(6, 0);
    if (!host_.View().Checked("cbUseDelay"))
        return;
    // The delay is limited before it is narrowed to int: a negative entry or text that is no
    // number gives 0, and a huge one INT32_MAX instead of a wrapped value.
    host_.Pause(static_cast<int>(std::clamp<std::int64_t>(EditIntegerOr(host_.View().Text("edDelay"), 0), 0, INT32_MAX)));
    btGetResult();
}

// The result registers 15 down to 8, most significant byte first; the first read that fails
// ends the handler with the time-out message.
void ServicePage::btGetResult()
{
    double value = 0;
    // Each step moves the sum up by one byte, so 1 in register 9 and 2 in register 8, with zeros
    // above, give 258. A double holds such sums exactly up to 2^53; larger ones are rounded.
    for (int reg = 15; reg >= 8; --reg)
        value = value * 256 + ReadPldRegister(static_cast<std::uint16_t>(reg));
    // The edits are written only after all eight reads, so a failed read never shows a partial
    // sum.
    IClientView& v = host_.View();
    v.SetText("edResult", NumberText(value, v.DecimalSeparator()));
    // The logarithm of zero is minus infinity, so a zero result writes none.
    if (value > 0)
        v.SetText("edResultLog10", NumberText(std::log10(value), v.DecimalSeparator()));
}

void ServicePage::btADCWrite()
{
    IClientView& v = host_.View();
    // The first item of the group means one byte. The bytes fill from the end of the array: with a
    // count of 2, words 2 and 3 come from the edits and words 0 and 1 are 0.
    const int count = v.ItemIndex("rgNumberOfBytes") + 1;
    constexpr std::string_view edits[] = {"edADCWrite1byte", "edADCWrite2byte", "edADCWrite3byte", "edADCWrite4byte"};
    std::array<std::uint16_t, 4> words{};
    for (int i = 0; i < 4; ++i) {
        // Byte 4 always goes, byte 3 from two bytes on, byte 2 from three, byte 1 with four.
        const bool taken = count >= 4 - i;
        const std::string_view edit = edits[static_cast<std::size_t>(i)];
        words[static_cast<std::size_t>(i)] = taken ? static_cast<std::uint16_t>(EditInteger(v, edit, 0, kByteLimit)) : 0;
    }
    // A separate loop, so no edit is rewritten until all the used ones have been read. Edits that
    // were not used now show zero.
    for (std::size_t i = 0; i < words.size(); ++i)
        v.SetText(edits[i], HexText(words[i], 2));
    Reset();
    SetRam(kAdcRegisterIndex, words);
    // One bit for each converter ticked: ADC1 and ADC3 give 5. The data words are written first,
    // so they are in place when the count and this mask arrive.
    const std::uint16_t mask = static_cast<std::uint16_t>((v.Checked("cbADC1") ? 1 : 0) | (v.Checked("cbADC2") ? 2 : 0) |
                                                          (v.Checked("cbADC3") ? 4 : 0));
    SetRam(kAdcCommandControl, std::array<std::uint16_t, 4>{static_cast<std::uint16_t>(count), mask, 0, 0});
}

void ServicePage::btADCRead()
{
    Reset();
    // No chosen item is -1 and is read as channel 0; a negative offset would wrap in the unsigned
    // address. Channels lie 8 bytes apart, so channel 2 starts 16 bytes on.
    const int channel = std::max(0, host_.View().ItemIndex("rgADCChannel"));
    Answered(GetRam(kAdcRegisterIndex + 8 * static_cast<std::uint32_t>(channel), 8), "XR_GET P_RAM");
}

void ServicePage::btSetPGA()
{
    IClientView& v = host_.View();
    // The command is passed through the edits, which btADCWrite reads, so they must be filled
    // before the call. Item 2 of the group means three bytes: bytes 4, 3 and 2 are used and byte 1
    // is zero.
    v.SetText("edADCWrite4byte", "82");
    v.SetText("edADCWrite3byte", "0");
    v.SetText("edADCWrite2byte", std::to_string(v.ItemIndex("cobSetPGA")));
    v.SetItemIndex("rgNumberOfBytes", 2);
    btADCWrite();
}

void ServicePage::rgADS1256Commands()
{
    IClientView& v = host_.View();
    const int item = v.ItemIndex("rgADS1256Commands");
    // Items outside the table, no selection included, and those marked -1 leave the edits alone
    // and send nothing.
    if (item < 0 || item >= static_cast<int>(std::size(kAds1256Bytes)) || kAds1256Bytes[item] < 0)
        return;
    v.SetText("edADCWrite4byte", std::to_string(kAds1256Bytes[item]));
    // Item 0 means a single byte, so btADCWrite uses only the edit just filled: group item 6 sends
    // 240 and the other words are 0.
    v.SetItemIndex("rgNumberOfBytes", 0);
    btADCWrite();
}

// The reset goes out whether the sweep was answered or not; then a sweep without its answer is
// told.
void ServicePage::SendCanned(std::uint8_t averaging)
{
    // These packets carry Id 0 and are not waited for one by one; the only wait is for the sweep
    // that follows.
    host_.Exchange().WriteData(CannedSequence(averaging));
    const WaitEnd end = host_.RunSweepAndWait();
    Reset();
    if (end != WaitEnd::Done)
        throw std::runtime_error(RequestFailureMessage(end, "XR_RUN"));
}

void ServicePage::bSetDAC()
{
    // The limit matches the 14 bits SendLvdsCommand keeps, so no accepted code loses its upper
    // bits there.
    SendLvdsCommand(EditInteger(host_.View(), "eDACCode", 0, kLvdsValueLimit));
}

void ServicePage::bSetRefFreq()
{
    const std::int64_t n = EditInteger(host_.View(), "eDACCode", 0, kWordLimit);
    // Takes the same edit as bSetDAC but allows 16 bits and sends both bytes whole: 0xC234 goes as
    // 0x34 and 0xC2. It also ends with 7 and 1 where SendLvdsCommand passes 1 and 2.
    WriteLvdsCommand(host_.Exchange(), static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>((n / 256) & 0xFF), 7, 1);
}

// The answer body's lines as a Windows text file, replaced whole.
void ServicePage::btSaveMemoToFile()
{
    IClientView& v = host_.View();
    const std::string name = v.AskSaveFileName({});
    // An empty name means the dialog was cancelled, which is also the answer once the window has
    // closed.
    if (name.empty())
        return;
    std::string text;
    for (const std::string& line : v.Lines("mReadBody"))
        text += line + "\r\n";
    std::string bytes;
    try {
        // The text is converted before the file is touched, so a character without a Windows-1251
        // code leaves an existing file as it was. The message names that character when the error
        // carries one.
        bytes = platform::Utf8ToCp1251(text);
    } catch (const platform::EncodingError& error) {
        const std::string what = error.Character().empty() ? "Текст" : "Символ «" + error.Character() + "»";
        throw std::runtime_error(what + " нельзя сохранить в кодировке Windows-1251; файл " + name + " не записан");
    }
    std::string error;
    if (!platform::SaveFileAtomically(name, bytes, &error))
        throw std::runtime_error("Не удалось записать в файл: " + name);
}

} // namespace client
