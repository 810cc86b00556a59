/*
 * Runs the calibration page by working the controls a user would: a handler found by button name
 * picks a parameter, fills its edits and presses the request button, so the controls have to be
 * set before the press. Answers come back through the same controls, and the file names in
 * DialogNames carry a result from one step to the next, as when a curve just read is written back.
 * Most longer sequences run inside Guarded, which puts the sweep edits and the window back. The
 * waits throw when no answer comes, while a refusal shows in the status and is tested apart.
 */
#include "client/CalibrationPage.h"

#include "client/CalibrationPlan.h"
#include "client/DeveloperRequests.h"
#include "client/MemoryWrites.h"
#include "client/EditNumbers.h"
#include "client/PacketDisplay.h"
#include "client/PageHost.h"
#include "client/SeriesFile.h"
#include "platform/paths.h"

#include <array>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace client {

namespace {

// The edits Guarded keeps. Answers overwrite them: one to P_FREQUENCY can fill the first three and
// one to P_RF_OUT fills edPower, so the -100 of QuietOutput would otherwise stay there as the
// user's power.
constexpr std::array<std::string_view, 4> kSweepEdits = {"edBeginFreq", "edEndFreq", "edNumOfPoints", "edPower"};
constexpr std::string_view kWindow = "fK5T04";
constexpr std::uint16_t kListEnd = 0xFFFF; // the list index is a 16-bit field
constexpr double kSecondSweepAboveMHz = 4000;

std::string DataFile(const char* name)
{
    return (platform::DataDir() / name).string();
}

// Truncation alone could lose 1 Hz to binary fractions. With a rounding of 0.5 a product of
// 2400099999.9999998 still gives "2400100000".
std::string Hz(double mhz, double rounding)
{
    return std::to_string(TruncToInt64(mhz * 1e6 + rounding));
}

} // namespace

CalibrationPage::CalibrationPage(IClientView& view, IRequestButtons& buttons, PacketExchange& exchange,
                                 SweepChart& chart, DialogNames& names)
    : view_(view), buttons_(buttons), exchange_(exchange), chart_(chart), names_(names)
{
}

bool CalibrationPage::Run(std::string_view name)
{
    return RunNamed(*this, Handlers(), name);
}

HandlerTable<void (*)(CalibrationPage&)> CalibrationPage::Handlers()
{
    using P = CalibrationPage;
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr. The false and nullptr arguments stand for a press by the user: the method then
    // has a file chosen, and the curve methods report their count, while the sequences below pass
    // names of their own.
    static constexpr std::pair<std::string_view, void (*)(P&)> handlers[] = {
        {"btSetCalibrMode", [](P& p) { p.btSetCalibrModeClick(); }},
        {"btClearCalibr", [](P& p) { p.btClearCalibrClick(); }},
        {"btSetUsualMode", [](P& p) { p.btSetUsualModeClick(); }},
        {"btGetADCOffset", [](P& p) { p.btGetADCOffsetClick(); }},
        {"btSetADCOffset", [](P& p) { p.btSetADCOffsetClick(); }},
        {"btGetFreqList", [](P& p) { p.GetFreqList(false); }},
        {"btGetRegulCurves", [](P& p) { p.GetRegulCurves(nullptr); }},
        {"btSetRegulCurves", [](P& p) { p.SetRegulCurves(nullptr); }},
        {"btAddRegulCurve", [](P& p) { p.OneCurve(true); }},
        {"btGetRegCurve", [](P& p) { p.OneCurve(false); }},
        {"btAddRegCurve04", [](P& p) { p.CalibrationRun(CurveRun::Range04); }},
        {"btAddRegCurve420", [](P& p) { p.CalibrationRun(CurveRun::Range420); }},
        {"btAddRegCurveCold", [](P& p) { p.CalibrationRun(CurveRun::Cold); }},
        {"btAddRegCurveFile", [](P& p) { p.CalibrationRun(CurveRun::File); }},
        {"btGetAllRegulCurves", [](P& p) { p.btGetAllRegulCurvesClick(); }},
        {"btCalibr04GHz", [](P& p) { p.OlderCalibration(true); }},
        {"btCalibr420GHz", [](P& p) { p.OlderCalibration(false); }},
        {"btMadeSweep", [](P& p) { p.btMadeSweepClick(); }},
        {"cbUseLogY", [](P& p) { p.cbUseLogYClick(); }},
    };
    return handlers;
}

// Keeps the sweep edits and disables the window while the steps run; puts both back on every
// way out, an error leaving with its message.
template <class Steps>
void CalibrationPage::Guarded(Steps steps)
{
    std::array<std::string, kSweepEdits.size()> kept;
    for (std::size_t i = 0; i < kSweepEdits.size(); ++i)
        kept[i] = view_.Text(kSweepEdits[i]);
    // Enables the window without looking at its earlier state, so a Guarded inside another would
    // free the window before the outer steps end. GetFreqList, GetRegulCurves and SetRegulCurves
    // therefore have none and can be called from guarded steps.
    const auto restore = [&] {
        for (std::size_t i = 0; i < kSweepEdits.size(); ++i)
            view_.SetText(kSweepEdits[i], kept[i]);
        view_.SetEnabled(kWindow, true);
    };
    view_.SetEnabled(kWindow, false);
    try {
        // A return inside the steps leaves just the lambda, so the restore at the end still runs.
        steps();
    } catch (const std::exception& error) {
        restore();
        // Just the message goes on; the exception's own type is lost to the caller.
        throw std::runtime_error(error.what());
    } catch (...) {
        restore();
        throw std::runtime_error(std::string(kUnknownException));
    }
    restore();
}

// False means the user declined. The callers ask before their first request, so a refusal sends
// nothing.
bool CalibrationPage::Confirm(const std::string& what, std::uint16_t parameter, bool many)
{
    return buttons_.AskToWrite(what + "\nПродолжить?", RequestName(XR_SET, parameter), many);
}

// A function put in timing.sleep replaces the real pause; without one the calling thread blocks.
void CalibrationPage::Sleep(int ms)
{
    if (timing.sleep)
        timing.sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Chooses the parameter for the next press. PressXrSet and PressXrGet take no parameter, so this
// has to come before them.
void CalibrationPage::Check(std::string_view radio)
{
    view_.SetChecked(radio, true);
}

// Does not throw: a wait that ends without an answer is left for the caller to judge.
bool CalibrationPage::Answered(std::uint32_t id, int ms)
{
    return exchange_.WaitAnswerTo(id, ms) == WaitEnd::Done;
}

// The limit is taken from the exchange at the time of the call, so the one GetFreqList sets for an
// index holds for that index's wait.
void CalibrationPage::AnswerWait(std::uint32_t id, std::string_view request)
{
    WaitEnded(exchange_.WaitAnswerTo(id, exchange_.AnswerWaitMs()), request);
}

// Like AnswerWait, but with the page's own limit for curves in place of the exchange's current
// one.
void CalibrationPage::CurveWait(std::uint32_t id, std::string_view request)
{
    WaitEnded(exchange_.WaitAnswerTo(id, timing.curveWaitMs), request);
}

// An answer that came with a refusing status still passes here, which is why the loops look at
// LastAnswerStatus after the wait.
void CalibrationPage::WaitEnded(WaitEnd end, std::string_view request)
{
    if (end != WaitEnd::Done)
        throw std::runtime_error(RequestFailureMessage(end, request));
}

// A negative status of the last answer ends a curve loop (the window tells the refusal).
bool CalibrationPage::CurveStatusBad()
{
    return exchange_.State().LastAnswerStatus < 0;
}

void CalibrationPage::RfButtonCheck()
{
    // Sent straight through the exchange, so the parameter chosen on the page stays as it is. When
    // the wait brings no answer the run goes on; an answer saying the button is not pressed stops
    // it.
    const auto id = ParameterBytes(P_RF_BUTTON);
    const std::uint32_t request = exchange_.SendCommand(XR_GET, 0, 2, 0, id, {});
    if (!Answered(request, timing.rfButtonWaitMs))
        return;
    const PacketState& state = exchange_.State();
    if (RfButtonPressed(state.LastAnswerStatus, state.LastAnswerBody) == false)
        throw std::runtime_error(std::string(kRfButtonNotPressed));
}

void CalibrationPage::FrequencyReset()
{
    // One value of 4 bytes without a fraction. It goes past the page's controls, so the frequency
    // edits need not be filled first, and the call waits before the next step.
    const std::array<std::uint8_t, 4> zero{};
    exchange_.SendCommandAndWait(XR_SET, 1, 4, 0, ParameterBytes(P_FREQUENCY), zero);
}

// The output on at a power (dBm), as the tuner page's "Установить" sets it.
std::uint32_t CalibrationPage::SetRfOut(const std::string& power)
{
    Check("rbP_RF_OUT");
    view_.SetItemIndex("rgRF_OUT_mode", 1);
    view_.SetText("edRF_OUT_power", power);
    // The Id lets the caller decide about waiting: QuietOutput waits for the answer, the sweep
    // goes straight on.
    return buttons_.PressXrSet();
}

void CalibrationPage::SetAveraging(const std::string& count, bool wait)
{
    Check("rbP_AVERAGING");
    view_.SetText("edAVERAGING", count);
    const std::uint32_t id = buttons_.PressXrSet();
    // The curve runs wait, since the measurement depends on the setting; the sweep and
    // OlderCalibration pass false.
    if (wait)
        AnswerWait(id, "XR_SET P_AVERAGING");
}

// A curve from its file, as the developer page writes it: the Id of its request.
std::uint32_t CalibrationPage::WriteCurve(const std::string& fileName)
{
    // WriteTableFile gives nothing back here, so a changed request Id is the sign that something
    // went out. If the Id was 41 before and is 41 after, no request was made and the curve counts
    // as not written.
    const std::uint32_t before = exchange_.State().RequestHead.Id;
    buttons_.WriteTableFile(P_REGUL_CURVE, fileName);
    if (exchange_.State().RequestHead.Id == before)
        throw std::runtime_error("Характеристика не записана: " + fileName);
    return exchange_.State().RequestHead.Id;
}

std::string CalibrationPage::PrefixPathText() const
{
    // For a Windows path PrefixPath also makes the folders, so the list and curve files named from
    // this prefix have a place to go.
    return PrefixPath(view_.Text("edCalibrFileNamePrefix")).string();
}

void CalibrationPage::cbCalibrModeClick(bool connected)
{
    // The tick already shows the state after the click. Without a connection nothing is asked or
    // sent and just the buttons follow it.
    const bool calibration = view_.Checked("cbCalibrMode");
    if (connected && calibration && !ConfirmCalibrMode()) {
        view_.SetChecked("cbCalibrMode", false);
        return;
    }
    // An error thrown by either branch leaves before the buttons below are switched, so they keep
    // their former state.
    if (connected && calibration)
        SetCalibrMode();
    else if (connected)
        btSetUsualModeClick();
    // btClearCalibr is for the time outside calibration mode, the curve buttons for the time
    // within it.
    view_.SetEnabled("btClearCalibr", !calibration);
    for (std::string_view name : {"btAddRegCurve04", "btAddRegCurve420", "btAddRegulCurve", "btAddRegCurveCold",
                                  "btAddRegCurveFile", "btGetRegCurve"})
        view_.SetEnabled(name, calibration);
}

// Kept apart from SetCalibrMode so that the checkbox can take its tick back on a refusal before
// anything is sent.
bool CalibrationPage::ConfirmCalibrMode()
{
    return Confirm("Таблица детектора будет записана в прибор из файла " + DataFile(kDetectorTableFile) + ".", P_CALIBR,
                   false);
}

void CalibrationPage::btSetCalibrModeClick()
{
    if (ConfirmCalibrMode())
        SetCalibrMode();
}

void CalibrationPage::SetCalibrMode()
{
    Guarded([&] {
        buttons_.PressXrReset();
        Check("rbP_CALIBR");
        buttons_.WriteTableFile(P_CALIBR, DataFile(kDetectorTableFile));
    });
}

void CalibrationPage::btClearCalibrClick()
{
    if (!Confirm("EPROM прибора будет записана из файла " + DataFile(kSynthCoefFile) + " с адреса 0.", P_EPROM, true))
        return;
    Guarded([&] {
        buttons_.PressXrReset();
        Check("rbP_EPROM");
        // The write is to start at 0, as the question said. An earlier memory answer may have left
        // another address in this edit.
        view_.SetText("edROM_RAM_address", "0");
        buttons_.WriteTableFile(P_EPROM, DataFile(kSynthCoefFile));
    });
}

void CalibrationPage::btSetUsualModeClick()
{
    // Sends just a reset and a read of P_CALIBR, the parameter SetCalibrMode writes, so no
    // question is asked first.
    Guarded([&] {
        buttons_.PressXrReset();
        Check("rbP_CALIBR");
        buttons_.PressXrGet();
    });
}

// The developer page's read, which waits and says what went wrong.
void CalibrationPage::btGetADCOffsetClick()
{
    buttons_.PressXrReset();
    Check("rbP_ADC_PARAM");
    buttons_.Press("btXR_GET");
}

void CalibrationPage::btSetADCOffsetClick()
{
    // The values are dropped: the edits are read here so that an error in one of them comes before
    // the reset and before any offset is sent.
    for (const char* edit : {"edADC1Offset", "edADC2Offset", "edADC3Offset"})
        EditSigned(view_, edit, 2);
    buttons_.PressXrReset();
    Check("rbP_ADC_PARAM");
    // The request is made from the developer page's edits, so this page's values are copied there
    // first.
    for (const char* n : {"1", "2", "3"})
        view_.SetText(std::string("edADC_PARAM_Offset") + n, view_.Text(std::string("edADC") + n + "Offset"));
    buttons_.PressXrSet();
}

// Reads the list index by index into the file SaveDialog1 names (asked for when empty) and its
// two companions, until the instrument answers an index with a status.
void CalibrationPage::GetFreqList(bool fromRun)
{
    buttons_.PressXrReset();
    Check("rbP_CALIBR_FREQ");
    // An empty name makes CalibrFreq ask for the file when part 0 arrives. A run has set the name
    // beforehand and is not interrupted by the dialog.
    if (!fromRun)
        names_.saveDialog1.clear();
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and the condition
    // would hold for ever.
    for (int index = 0; index <= kListEnd; ++index) {
        view_.SetText("edCALIBR_FREQ_index", std::to_string(index));
        exchange_.SetAnswerWaitMs(timing.listWaitMs(index));
        AnswerWait(buttons_.PressXrGet(), "XR_GET P_CALIBR_FREQ");
        // The name is still empty when the user cancelled the dialog. Unlike the curve loops, a
        // positive status ends this one too, as it marks the end of the list.
        if (names_.saveDialog1.empty() || exchange_.State().LastAnswerStatus != 0)
            break;
    }
    buttons_.PressXrReset();
}

// Reads the curve of each frequency (MHz, the y column) of a list file; without a name the
// user chooses the file.
void CalibrationPage::GetRegulCurves(const std::string* fileName)
{
    const std::string name = fileName ? *fileName : view_.AskOpenFileName(kSeriesFilter, "prn");
    if (name.empty())
        return;
    Series list;
    // Just a failed load stops here; other results of the load go on with what was read.
    if (LoadSeriesFromPrn(view_, name, list) == SeriesLoad::Failed)
        return;
    buttons_.PressXrReset();
    Check("rbP_REGUL_CURVE");
    // Declared outside the loop for the message: if the third curve is refused, the count stays at
    // 2.
    std::size_t count = 0;
    for (; count < list.Count(); ++count) {
        view_.SetText("edREGUL_CURVE_Freq", Hz(list.y[count], 0.5));
        // The answer is what stores the curve: RegulCurve saves it to a file named from the
        // prefix, the hot table tick and the frequency, and puts that name in openDialog3.
        CurveWait(buttons_.PressXrGet(), "XR_GET P_REGUL_CURVE");
        if (CurveStatusBad())
            break;
    }
    if (!fileName)
        view_.ShowMessage(std::string(kCurvesRead) + std::to_string(count) + std::string(kCurvesTail));
}

// Writes back every curve file named like the given one (up to "Cold" or "Hot").
void CalibrationPage::SetRegulCurves(const std::string* fileName)
{
    const std::string name = fileName ? *fileName : view_.AskOpenFileName(kSeriesFilter, "prn");
    if (name.empty())
        return;
    const std::string pattern = CurvePattern(name);
    buttons_.PressXrReset();
    Check("rbP_REGUL_CURVE");
    std::size_t count = 0;
    // The matching files are collected once, before the first write. A file name such as
    // "p_Cold_100Hz.prn" selects the other cold curves of the prefix as well.
    for (const auto& file : MatchingCurveFiles(pattern)) {
        names_.openDialog3 = file.string();
        CurveWait(WriteCurve(names_.openDialog3), "XR_SET P_REGUL_CURVE");
        ++count;
        if (CurveStatusBad())
            break;
    }
    if (!fileName)
        view_.ShowMessage(std::string(kCurvesWritten) + std::to_string(count) + std::string(kCurvesTail));
}

void CalibrationPage::StartCurveRun()
{
    buttons_.PressXrReset();
    view_.UndoChartZoom();
}

// The RF button checked and the synthesizer's frequency set back.
void CalibrationPage::PrepareCurves()
{
    // First, because a button reported as not pressed throws here, before the frequency is
    // touched.
    RfButtonCheck();
    buttons_.PressXrReset();
    FrequencyReset();
    buttons_.PressXrReset();
}

// Averaging 6 and the output off while the instrument measures its curves.
void CalibrationPage::QuietOutput()
{
    SetAveraging("6", true);
    // Both settings are waited for, so that no curve is requested before the instrument has
    // answered them.
    AnswerWait(SetRfOut("-100"), "XR_SET P_RF_OUT");
}

// One curve at the frequency of `edRegulCurveFreq` from the hot table: "Добавить" has the
// instrument measure it first and writes it back; the other only reads it.
void CalibrationPage::OneCurve(bool add)
{
    // Read before the question and the first request, so a wrong entry does not stop the run
    // halfway. The number is also kept because the curve's answer rewrites this edit.
    const std::int64_t hz = EditFrequencyHz(view_, "edRegulCurveFreq", view_.DecimalSeparator());
    if (add && !Confirm("Характеристика регулирования будет измерена и записана в прибор.", P_REGUL_CURVE, true))
        return;
    StartCurveRun();
    Guarded([&] {
        PrepareCurves();
        Series kept;
        if (add) {
            // A copy, since the curve read below replaces the chart's series. It is shown as the
            // second series meanwhile and put back at the end.
            kept = chart_.Series1();
            view_.ShowSeries2(kept, false);
        }
        buttons_.PressXrReset();
        QuietOutput();
        view_.SetText("edREGUL_CURVE_Freq", std::to_string(hz));
        view_.SetChecked("cbREGUL_CURVE_UseHotTable", true);
        // RegulCurve builds its file name from edFileNamePrefix, not from this page's edit, so the
        // prefix has to be copied before the read.
        view_.SetText("edFileNamePrefix", view_.Text("edCalibrFileNamePrefix"));
        Check("rbP_REGUL_CURVE");
        if (add) {
            // This request has the instrument measure the curve. It must be answered before the
            // read below, which fetches the result.
            const ParameterRequest selection = RegulCurveSelectionSet(view_);
            AnswerWait(exchange_.SendCommand(XR_SET, selection.valueCount, selection.bytesPerValue,
                                             selection.fractionBytes, ParameterBytes(selection.id), selection.data),
                       RequestName(XR_SET, selection.id));
            buttons_.PressXrReset();
        }
        AnswerWait(buttons_.PressXrGet(), "XR_GET P_REGUL_CURVE");
        if (add) {
            Sleep(100);
            // The read has just put its file name in openDialog3, for prefix p and 2400 MHz
            // "p_Hot_2400000000Hz.prn", so exactly that curve is written back.
            AnswerWait(WriteCurve(names_.openDialog3), "XR_SET P_REGUL_CURVE");
            Sleep(1000);
            chart_.ReplaceSeries(view_, kept);
        }
        // Chart1AfterDraw and lbCalibrSelect leave the frequency edits alone while the step is
        // "0". Where the range has two different ends, "1" lets them follow the chart again.
        if (view_.Text("edEndFreq") != view_.Text("edBeginFreq"))
            view_.SetText("edFREQUENCY_FreqStep", "1");
    });
}

// Reads the curves of a frequency list into files, then writes the files of that prefix and table
// back to the instrument. The kind of run decides the list and whether the hot or the cold table
// is used.
void CalibrationPage::CalibrationRun(CurveRun run)
{
    if (!Confirm("Характеристики регулирования будут измерены и записаны в прибор.", P_REGUL_CURVE, true))
        return;
    StartCurveRun();
    Guarded([&] {
        PrepareCurves();
        QuietOutput();
        Sleep(1000);
        const bool hot = run != CurveRun::Cold;
        // The tick selects the table and also puts "Hot_" or "Cold_" in the names RegulCurve saves
        // under. The pattern built below has to agree with it, or SetRegulCurves would look for
        // other files.
        view_.SetChecked("cbREGUL_CURVE_UseHotTable", hot);
        view_.SetText("edFileNamePrefix", view_.Text("edCalibrFileNamePrefix"));
        const std::string prefix = PrefixPathText();
        std::string list = names_.openDialog3;
        if (run == CurveRun::Range04)
            list = DataFile("FreqList04.prn");
        else if (run == CurveRun::Range420)
            list = DataFile("FreqList420.prn");
        else if (run == CurveRun::Cold) {
            // Set before the call, so that CalibrFreq writes the list here without asking.
            names_.saveDialog1 = prefix + "_FreqList.prn";
            GetFreqList(true);
            list = names_.saveDialog1;
        }
        GetRegulCurves(run == CurveRun::File ? nullptr : &list);
        // For prefix p this is "p_Hot_*.prn" or "p_Cold_*.prn". It takes in files left by earlier
        // runs under the same prefix too.
        const std::string curves = prefix + (hot ? "_Hot" : "_Cold") + "_*.prn";
        SetRegulCurves(&curves);
        if (run == CurveRun::Cold) {
            // The companion CalibrFreq writes beside "_FreqList.prn", holding the frequencies
            // above 4 GHz. These get a second reading and writing after the whole list.
            const std::string list420 = prefix + "_FreqList420.prn";
            GetRegulCurves(&list420);
            SetRegulCurves(&curves);
        }
    });
}

void CalibrationPage::btGetAllRegulCurvesClick()
{
    Guarded([&] {
        buttons_.PressXrReset();
        names_.saveDialog1 = PrefixPathText() + "_FreqList.prn";
        GetFreqList(true);
        const std::string list = names_.saveDialog1;
        // One list serves both passes. The tick keeps their files apart by "Hot_" and "Cold_" in
        // the names.
        for (const bool hot : {true, false}) {
            view_.SetChecked("cbREGUL_CURVE_UseHotTable", hot);
            GetRegulCurves(&list);
        }
    });
}

// The first calibration runs: the quick measurement, the synthesizer coefficients (0-4 GHz)
// and the detector table from the data folder, then curves of a list the user chooses.
void CalibrationPage::OlderCalibration(bool range04)
{
    if (!Confirm("Таблицы и характеристики регулирования будут записаны в прибор.", range04 ? P_EPROM : P_CALIBR, true))
        return;
    // Kept because this method sets openDialog3 itself and the curves read in between change it as
    // well.
    const std::string kept = names_.openDialog3;
    buttons_.Press("Button2");
    if (view_.Checked("cbUse8aver"))
        SetAveraging("8", false);
    if (range04) {
        Check("rbP_EPROM");
        view_.SetText("edROM_RAM_address", "0");
        buttons_.WriteTableFile(P_EPROM, DataFile(kSynthCoefFile));
    }
    Check("rbP_CALIBR");
    buttons_.WriteTableFile(P_CALIBR, DataFile(kDetectorTableFile));
    names_.openDialog3 = DataFile(range04 ? "FreqList04_121.prn" : "FreqList420_299.prn");
    GetRegulCurves(nullptr);
    // Set again here, as reading the curves left the name of the last one in openDialog3.
    names_.openDialog3 = PrefixPath(view_.Text("edFileNamePrefix")).string() + "_*.prn";
    SetRegulCurves(nullptr);
    Check("rbP_CALIBR");
    buttons_.PressXrGet();
    names_.openDialog3 = kept;
}

// The sweep's fields, read before anything goes out.
SweepFrequencies CalibrationPage::SweepPlan() const
{
    const char separator = view_.DecimalSeparator();
    // The results are dropped; the calls are there so that an unreadable field is reported before
    // the sweep sends its first request.
    for (const char* edit : {"edBeginFreq", "edEndFreq"})
        EditFrequencyHz(view_, edit, separator);
    RfOutPower(view_, "edPower", separator);
    EditAveraging(view_, "edRunAver");
    return PlanSweepFrequencies(view_.Text("edBeginFreq"), view_.Text("edEndFreq"), view_.Text("edNumOfPoints"), separator);
}

void CalibrationPage::btMadeSweepClick()
{
    Guarded([&] {
        const bool onlyRun = view_.Checked("cbOnlyRun");
        // With cbOnlyRun ticked the edits are not read and the instrument sweeps with the settings
        // it has.
        const SweepFrequencies plan = onlyRun ? SweepFrequencies{} : SweepPlan();
        buttons_.PressXrReset();
        if (!onlyRun) {
            view_.SetText("edFREQUENCY_FreqStart", std::to_string(plan.startHz));
            view_.SetText("edFREQUENCY_FreqQuantity", view_.Text("edNumOfPoints"));
            view_.SetText("edFREQUENCY_FreqStep", std::to_string(plan.stepHz));
            Check("rbP_FREQUENCY");
            buttons_.PressXrSet();
            Check("rbP_MODE");
            view_.SetItemIndex("rgMODE", 2);
            buttons_.PressXrSet();
            // Keeps the tuner page's power field in step with the power sent.
            view_.SetText("edSetPower", view_.Text("edPower"));
            SetRfOut(view_.Text("edSetPower"));
            SetAveraging(view_.Text("edRunAver"), false);
            // Neither this read nor the settings before it are waited for here; the first wait is
            // for the run itself.
            exchange_.SendCommand(XR_GET, 0, 2, 0, ParameterBytes(P_TEMPERATURE), {});
        }
        // An end of 4000 MHz gives one run, 6000 MHz gives two. The setting requests go out once,
        // before both.
        const int runs = NumberOr(view_.Text("edEndFreq"), view_.DecimalSeparator()) > kSecondSweepAboveMHz ? 2 : 1;
        for (int run = 0; run < runs; ++run) {
            // A sweep takes as long as its points and averaging need: no fixed limit. A refused
            // one ends the read-out (the window tells the refusal).
            if (!Answered(buttons_.PressXrRun(), kNoAnswerLimit) ||
                exchange_.State().LastAnswerStatus < 0)
                return;
        }
    });
}

void CalibrationPage::cbUseLogYClick()
{
    if (!view_.Checked("cbUseLogY")) {
        // An empty table is the state without a detector table, so unticking needs no other flag.
        chart_.detectorTable.clear();
        return;
    }
    const std::string name = view_.AskOpenFileName(kSeriesFilter, "prn");
    if (name.empty()) {
        // Cancelling the dialog takes the tick back, so it does not claim a table that was not
        // chosen.
        view_.SetChecked("cbUseLogY", false);
        return;
    }
    Series table;
    if (LoadSeriesFromPrn(view_, name, table) != SeriesLoad::Failed)
        chart_.detectorTable = table.y;
}

void CalibrationPage::cobProfileChange()
{
    const auto profile = ProfileOf(view_.ItemIndex("cobProfile"));
    // An index without a profile leaves the edits as they are.
    if (!profile)
        return;
    view_.SetText("edBeginFreq", std::string(profile->begin));
    view_.SetText("edEndFreq", std::string(profile->end));
    view_.SetText("edNumOfPoints", std::string(profile->points));
    view_.SetText("edRunAver", std::string(profile->averaging));
}

// The button that stands for Enter in an edit, or an empty view for the others. The views point to
// string literals, so they stay valid after the call.
std::string_view CalibrationPage::EnterButton(std::string_view edit)
{
    if (edit == "edBeginFreq" || edit == "edEndFreq" || edit == "edPower")
        return "btMadeSweep";
    if (edit == "edRegulCurveFreq")
        return "btAddRegulCurve";
    if (edit == "edADC1Offset" || edit == "edADC2Offset" || edit == "edADC3Offset")
        return "btSetADCOffset";
    return {};
}

void CalibrationPage::lbCalibrSelect(bool zoom)
{
    const int i = chart_.SelectedExtremumIndex(view_.Lines("lbCalibr"), view_.ItemIndex("lbCalibr"));
    const Series& series = chart_.Series1();
    // A line that matches no point, or a series that has become shorter, clears the mark instead
    // of reading past the end.
    if (i < 0 || i >= static_cast<int>(series.Count())) {
        view_.MarkChart(std::nullopt);
        return;
    }
    const double x = series.x[static_cast<std::size_t>(i)];
    // With a step of "0" the x of the point is not taken as a curve frequency; the mark and the
    // zoom still follow it.
    if (view_.Text("edFREQUENCY_FreqStep") != "0")
        view_.SetText("edRegulCurveFreq", NumberText(x, view_.DecimalSeparator()));
    view_.MarkChart(x);
    if (zoom)
        view_.ZoomChart(*ZoomAround(series, i));
}

void CalibrationPage::Chart1AfterDraw(double xLow, double xHigh)
{
    const Series& series = chart_.Series1();
    // The empty series has to leave here, since Count() - 1 below would wrap round.
    if (series.Count() == 0 || view_.Text("edFREQUENCY_FreqStep") == "0")
        return;
    const char separator = view_.DecimalSeparator();
    std::size_t first = 0;
    // With points at 100, 200, 300 and 400 and a view from 150 to 350 the edits get 200 and 300.
    // Stopping at the last point keeps the index valid when the view lies right of the whole
    // series.
    while (first + 1 < series.Count() && series.x[first] < xLow)
        ++first;
    std::size_t last = series.Count() - 1;
    // Stops at first, so the end does not fall before the beginning when no point is in view.
    while (last > first && series.x[last] > xHigh)
        --last;
    view_.SetText("edBeginFreq", NumberText(series.x[first], separator));
    view_.SetText("edEndFreq", NumberText(series.x[last], separator));
}

void CalibrationPage::PrefixChanged(std::string_view edit)
{
    const std::string_view other = edit == "edFileNamePrefix" ? "edCalibrFileNamePrefix" : "edFileNamePrefix";
    const std::string text = view_.Text(edit);
    // The two prefix edits mirror each other. Writing just a differing text ends the exchange
    // after one step if SetText itself reports a change.
    if (view_.Text(other) != text)
        view_.SetText(other, text);
}

} // namespace client
