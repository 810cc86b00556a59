/*
 * Turns the page's fields into requests to the instrument. A clicked name is looked up in one
 * handler table; the handler then either fills in the developer page's controls and runs that
 * page's requests, or hands a packet to the exchange itself, as the limits, the temperature read
 * and the reference DAC do. The developer page's controls are therefore shared working state that
 * these clicks overwrite. A number field is read before its handler's own reset, so text that does
 * not read throws before that handler sends anything. Failed reads leave as exceptions carrying
 * the text for the user.
 */
#include "client/TunerPage.h"

#include "client/AnswerDispatch.h"
#include "client/DeveloperRequests.h"
#include "client/EditNumbers.h"
#include "client/PacketDisplay.h"

#include <stdexcept>
#include <string>

namespace client {

namespace {

constexpr int kDacLimit = 4095;
// The words of the DACs in P_MINMAX: the reference DAC as it is, the 4-20 GHz DAC shifted.
constexpr std::size_t kRefDacWord = 9;
constexpr std::size_t kUnlevel420DacWord = 11;
constexpr int kUnlevel420DacShift = 4;

// The edits flagged true include those read with the decimal separator, the DAC edits flagged
// false hold whole numbers. The fields of the limits have no button of their own, except the two
// DACs, which can be saved singly.
constexpr KeyRule kKeys[] = {
    {"edSetFrequency", true, "btSetFrequency"}, {"edSetPower", true, "btSetPower"},
    {"edMinFreq", true}, {"edMaxFreq", true}, {"edMinPower", true}, {"edMaxPower", true}, {"ed24GHzPower", true},
    {"edSetGPNDac", false, "btSetGPNDac"}, {"edSetRefDac", false, "btSetRefDac"},
    {"edGetGPNDac", false, "btGetGPNDac"}, {"edRefDac", false, "btSaveRefDac"},
    {"edUnlevel420Dac", false, "btSaveUnlevel420Dac"},
};

std::uint16_t Power(const IControls& c, std::string_view edit, char separator)
{
    // The cast keeps the two's complement bits of a negative power: -1.5 gives -384, which goes
    // out as 65152 (0xFE80).
    return static_cast<std::uint16_t>(TruncToInt64(EditFixedPoint(c, edit, separator, 2, 1)));
}

std::uint16_t Dac(const IControls& c, std::string_view edit)
{
    return static_cast<std::uint16_t>(EditInteger(c, edit, 0, kDacLimit));
}

} // namespace

std::array<std::uint16_t, kMinMaxWords> MinMaxWords(const IControls& c, char separator)
{
    std::array<std::uint16_t, kMinMaxWords> words{};
    // The braces evaluate in order, so when both frequencies are bad the message names the
    // minimum.
    const std::int64_t frequencies[] = {EditFrequencyHz(c, "edMinFreq", separator),
                                       EditFrequencyHz(c, "edMaxFreq", separator)};
    // Low word first, the minimum in words 0 to 2 and the maximum in 3 to 5. 4000 MHz is
    // 4000000000 Hz = 0xEE6B2800, which gives 0x2800, 0xEE6B, 0.
    for (int f = 0; f < 2; ++f)
        for (int w = 0; w < 3; ++w)
            words[static_cast<std::size_t>(3 * f + w)] = static_cast<std::uint16_t>(frequencies[f] >> (16 * w));
    words[6] = Power(c, "edMinPower", separator);
    words[7] = Power(c, "edMaxPower", separator);
    words[8] = Power(c, "ed24GHzPower", separator);
    words[kRefDacWord] = Dac(c, "edRefDac");
    words[10] = 0;
    // The largest DAC value, 4095, becomes 65520 (0xFFF0), so the shift loses no bits of the word.
    words[kUnlevel420DacWord] = static_cast<std::uint16_t>(Dac(c, "edUnlevel420Dac") << kUnlevel420DacShift);
    return words;
}

std::span<const KeyRule> TunerPage::Keys()
{
    return kKeys;
}

bool TunerPage::Run(std::string_view name)
{
    return RunNamed(*this, Handlers(), name);
}

HandlerTable<void (TunerPage::*)()> TunerPage::Handlers()
{
    using Handler = void (TunerPage::*)();
    // The table holds handlers that return nothing, so btSetParams, which returns bool, is entered
    // through btSetParamsClick. btGetGPNDac maps straight to Reset: its click sends the reset and
    // no more.
    static constexpr std::pair<std::string_view, Handler> handlers[] = {
        {"btSetFrequency", &TunerPage::btSetFrequency},
        {"btSetPower", &TunerPage::btSetPower},
        {"btSetGPNDac", &TunerPage::btSetGPNDac},
        {"btGetGPNDac", &TunerPage::Reset},
        {"btSetRefDac", &TunerPage::btSetRefDac},
        {"btGetTemperature", &TunerPage::btGetTemperature},
        {"cbSyncOutInvers", &TunerPage::cbSyncOutInvers},
        {"cbExtRefGen", &TunerPage::cbExtRefGen},
        {"btSetZeroAllWorkTime", &TunerPage::btSetZeroAllWorkTime},
        {"btSetZeroRepairWorkTime", &TunerPage::btSetZeroRepairWorkTime},
        {"btGetSerial", &TunerPage::btGetSerial},
        {"btSetSerial", &TunerPage::btSetSerial},
        {"btGetDates", &TunerPage::btGetDates},
        {"btSetDates", &TunerPage::btSetDates},
        {"btGetParams", &TunerPage::btGetParams},
        {"btSetParams", &TunerPage::btSetParamsClick},
        {"btSaveRefDac", &TunerPage::btSaveRefDac},
        {"btSaveUnlevel420Dac", &TunerPage::btSaveUnlevel420Dac},
    };
    return handlers;
}

// Every button begins with a reset of the instrument's exchange.
void TunerPage::Reset()
{
    host_.Run("btXR_RESET");
}

bool TunerPage::Confirm(const std::string& question, std::uint16_t parameter)
{
    // The last argument marks a write of one request, not many, which decides how the box words a
    // write that could not go out.
    return host_.AskToWrite(question, RequestName(XR_SET, parameter), false);
}

// The developer page's XR_SET of the parameter the handler filled in, after the reset; every
// field is read first, so a field that cannot go out stops it before the reset.
void TunerPage::SetParameter()
{
    // Called for its exception alone; the request it returns is dropped.
    XrSetRequest(host_.View());
    Reset();
    host_.Run("btXR_SET");
}

void TunerPage::btSetFrequency()
{
    // The developer page's field takes whole Hz, so 4000.5 MHz is put there as 4000500000.
    IClientView& v = host_.View();
    const std::int64_t hz = EditFrequencyHz(v, "edSetFrequency", v.DecimalSeparator());
    v.SetChecked("rbP_FREQUENCY", true);
    v.SetText("edFREQUENCY_FreqStart", std::to_string(hz));
    SetParameter();
}

void TunerPage::btSetPower()
{
    IClientView& v = host_.View();
    // Checks the text only; the result is dropped and the text itself is copied below. A bad value
    // thus leaves the developer page's controls as they were.
    RfOutPower(v, "edSetPower", v.DecimalSeparator());
    v.SetChecked("rbP_RF_OUT", true);
    v.SetItemIndex("rgRF_OUT_mode", 1);
    v.SetText("edRF_OUT_power", v.Text("edSetPower"));
    SetParameter();
}

void TunerPage::btSetGPNDac()
{
    IClientView& v = host_.View();
    Dac(v, "edSetGPNDac");
    v.SetChecked("rbP_SYNC_OUT2", true);
    v.SetChecked("cbSYNC_OUT2_use", true);
    v.SetText("edSYNC_OUT2_start", v.Text("edSetGPNDac"));
    SetParameter();
    // Runs the handler mapped to Reset, so a second reset follows the write.
    host_.Run("btGetGPNDac");
}

void TunerPage::btSetRefDac()
{
    IClientView& v = host_.View();
    const std::int64_t n = Dac(v, "edSetRefDac");
    Reset();
    // MinMaxWords and SaveDac read edRefDac, so a later save stores the value tried here unless
    // the user edits it.
    v.SetText("edSetRefDac", std::to_string(n));
    v.SetText("edRefDac", std::to_string(n));
    WriteLvdsCommand(host_.Exchange(), static_cast<std::uint8_t>(n & 0xFF), 0, 7, 1);
}

void TunerPage::btGetTemperature()
{
    Reset();
    // Drops the flag an earlier answer may have left, before the new request goes out.
    host_.ClearParameterAnswer();
    WriteRequest(host_.Exchange(), XR_GET, 1, 0x10, P_TEMPERATURE);
    ReadEnded(P_TEMPERATURE, "температуры");
}

// Waits for the answer to the read of `parameter` just sent; without a whole one throws what
// happened to the read `request` names.
void TunerPage::ReadEnded(std::uint16_t parameter, std::string_view request)
{
    // Judges only how the wait ended. A refusal is an answer too: it ends as Done with a negative
    // status and does not throw here.
    const WaitEnd end = host_.WaitParameterAnswer(parameter, host_.Exchange().AnswerWaitMs()).end;
    if (end != WaitEnd::Done)
        throw std::runtime_error(RequestFailureMessage(end, request));
}

void TunerPage::cbSyncOutInvers()
{
    IClientView& v = host_.View();
    v.SetChecked("rbP_SYNC_OUT", true);
    // The same mode is selected whether the box was just set or cleared; only the inversion
    // follows the box.
    v.SetItemIndex("rgSYNC_OUT_mode", 1);
    v.SetChecked("cbSYNC_OUT_invert", v.Checked("cbSyncOutInvers"));
    SetParameter();
}

void TunerPage::cbExtRefGen()
{
    IClientView& v = host_.View();
    v.SetChecked("rbP_EXT_REF_GEN", true);
    v.SetChecked("cbEXT_REF_GEN_on", v.Checked("cbExtRefGen"));
    SetParameter();
}

void TunerPage::btSetZeroAllWorkTime()
{
    // Asked before any control changes, so a "no" leaves the developer page as it was.
    if (!Confirm("Обнулить общее время наработки и время наработки после ремонта?", P_RUN_TIME))
        return;
    IClientView& v = host_.View();
    v.SetChecked("rbP_RUN_TIME", true);
    v.SetText("edRUN_TIME_total", "0");
    v.SetText("edRUN_TIME_repair", "0");
    SetParameter();
}

// Reads the counters and writes them back with the repair time 0: the total as just read.
void TunerPage::btSetZeroRepairWorkTime()
{
    if (!Confirm("Обнулить время наработки после ремонта?", P_RUN_TIME))
        return;
    // This reset serves the whole sequence: the write at the end runs btXR_SET directly and not
    // through SetParameter, so no second reset comes between reading the total and writing it
    // back.
    Reset();
    IClientView& v = host_.View();
    v.SetChecked("rbP_RUN_TIME", true);
    host_.ClearParameterAnswer();
    host_.Run("btXR_GET");
    const auto [end, answer] = host_.WaitParameterAnswer(P_RUN_TIME, host_.Exchange().AnswerWaitMs());
    // An answer cut in its header or body came with no values to tell of.
    if (end == WaitEnd::Short && answer)
        throw std::runtime_error("Неполный ответ прибора на чтение времени наработки: " +
                                 std::to_string(answer->body.size()) + " байт вместо " +
                                 std::to_string(WholeAnswerBytes(answer->head, answer->body)) + ": ничего не записано");
    if (end != WaitEnd::Done)
        throw std::runtime_error(RequestFailureMessage(end, RequestName(XR_GET, P_RUN_TIME)));
    // From here on the answer is used without a test for its presence, which relies on Done coming
    // with an answer. The checks must keep this order: the end of the wait, then the status, then
    // the format.
    if (answer->head.Status < 0)
        throw std::runtime_error("Прибор отказал в чтении времени наработки: " +
                                 std::string(StatusName(answer->head.Status)));
    // Guards the total: Value(0) is written back to the instrument, so a body of another layout
    // would replace the real total with a wrong number. With 1234 and 56 read, 1234 and 0 are
    // written.
    if (!answer->Whole(ParameterFormatOf(v, P_RUN_TIME)))
        throw std::runtime_error(kRunTimeNotWhole);
    v.SetText("edRUN_TIME_total", std::to_string(answer->Value(0)));
    v.SetText("edRUN_TIME_repair", "0");
    host_.Run("btXR_SET");
}

void TunerPage::btGetSerial()
{
    ReadText("rbP_SER_NUM");
}

void TunerPage::btSetSerial()
{
    WriteText(P_SER_NUM, "mSER_NUM", "mTuner_serial", "Записать в прибор серийный номер?");
}

void TunerPage::btGetDates()
{
    ReadText("rbP_DATES");
}

void TunerPage::btSetDates()
{
    WriteText(P_DATES, "mDATES", "mTuner_dates", "Записать в прибор дополнительную информацию?");
}

// The developer page's read, which waits and says what went wrong.
void TunerPage::ReadText(std::string_view parameter)
{
    Reset();
    // The caller passes the radio button's full name here, while WriteText builds it from the
    // parameter.
    host_.View().SetChecked(parameter, true);
    host_.Click("btXR_GET");
}

// A text parameter written from the page's memo through the developer page's one.
void TunerPage::WriteText(std::uint16_t parameter, std::string_view memo, std::string_view source,
                          const std::string& question)
{
    if (!Confirm(question, parameter))
        return;
    IClientView& v = host_.View();
    v.SetChecked("rb" + ParameterName(parameter), true);
    // Copied only after consent, and before SetParameter, which builds its request from the
    // developer page's memo and not from this page's.
    v.SetLines(memo, v.Lines(source));
    SetParameter();
}

void TunerPage::SendMinMaxRead()
{
    Reset();
    // The read and the write of the limits both clear this box first, so they run under the same
    // setting. The request does not wait: the caller waits for the answer, btGetParams through
    // ReadEnded and SaveDac by itself.
    host_.View().SetChecked("cbSignedFigers", false);
    WriteRequest(host_.Exchange(), XR_GET, 1, 0x20, P_MINMAX);
}

void TunerPage::btGetParams()
{
    SendMinMaxRead();
    ReadEnded(P_MINMAX, "XR_GET P_MINMAX");
}

// Writes the limits only when every field reads and the user agrees; true when sent.
bool TunerPage::btSetParams()
{
    IClientView& v = host_.View();
    // The words are built before the call, so a field out of range throws before the user is asked
    // anything.
    return WriteMinMax(MinMaxWords(v, v.DecimalSeparator()));
}

// Writes the limits once the user agrees; true when sent.
bool TunerPage::WriteMinMax(const std::array<std::uint16_t, kMinMaxWords>& words)
{
    if (!Confirm("Записать в прибор МинМакс параметры?", P_MINMAX))
        return false;
    IClientView& v = host_.View();
    Reset();
    v.SetChecked("cbSignedFigers", false);
    std::vector<std::uint8_t> data;
    // Each word goes low byte first, 0x2800 as 00 28; the twelve words make 24 bytes.
    for (const std::uint16_t word : words) {
        data.push_back(static_cast<std::uint8_t>(word));
        data.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    WriteRequest(host_.Exchange(), XR_SET, 1, 0x20, P_MINMAX, data);
    // True means the request was handed to the exchange; the instrument's answer is not waited for
    // here.
    return true;
}

void TunerPage::btSetParamsClick()
{
    btSetParams();
}

void TunerPage::btSaveRefDac()
{
    SaveDac("edRefDac");
}

void TunerPage::btSaveUnlevel420Dac()
{
    SaveDac("edUnlevel420Dac");
}

// Keeps the user's DAC value, reads the other limits, writes them back word for word as read
// with only that DAC changed, and sets the output power again.
void TunerPage::SaveDac(std::string_view edit)
{
    IClientView& v = host_.View();
    // Taken before the read, so whatever the arriving limits do to the field, the user's number is
    // the one written and put back below.
    const std::int64_t dac = Dac(v, edit);
    Reset();
    host_.ClearParameterAnswer();
    SendMinMaxRead();
    const auto [end, answer] = host_.WaitParameterAnswer(P_MINMAX, readWaitMs_);
    // No answer at all is told by how the wait ended. An answer that is cut, refused or not twelve
    // two-byte words gets the next message. Either way the write is never reached, since it would
    // send back limits that were not read.
    if (!answer)
        throw std::runtime_error(RequestFailureMessage(end, RequestName(XR_GET, P_MINMAX)));
    if (end != WaitEnd::Done || answer->head.Status < 0 || !answer->Whole({kMinMaxWords, 2, 0}))
        throw std::runtime_error("Прибор не передал МинМакс параметры: ничего не записано");
    std::array<std::uint16_t, kMinMaxWords> words{};
    for (std::size_t i = 0; i < kMinMaxWords; ++i)
        words[i] = static_cast<std::uint16_t>(answer->Value(i));
    // Words read from the instrument are kept, including word 10, which MinMaxWords would set to
    // 0. A 4-20 GHz DAC of 2048 goes in as 32768, a reference DAC of 2048 as it is.
    if (edit == "edRefDac")
        words[kRefDacWord] = static_cast<std::uint16_t>(dac);
    else
        words[kUnlevel420DacWord] = static_cast<std::uint16_t>(dac << kUnlevel420DacShift);
    v.SetText(edit, std::to_string(dac));
    // After a "no" the field still shows the user's number, but neither the limits nor the power
    // are sent.
    if (!WriteMinMax(words))
        return;
    // Leaves half a second between the limits and the power request. The handler run next takes
    // the power from edSetPower and begins with its own reset.
    host_.Pause(500);
    host_.Run("btSetPower");
}

} // namespace client
