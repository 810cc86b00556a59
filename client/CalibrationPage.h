#pragma once
// The calibration page of the service tool's window: the calibration and normal modes, the
// ADC offsets, the frequency list, reading and writing regulation curves, the calibration runs
// and the sweep read-out, and the read-outs of the chart and its extremum list.
//
// The runs chain the developer page's requests: they set its fields by name and press its
// request buttons through IRequestButtons, and wait on the packet exchange by the request's Id.
// Errors leave the handlers as std::runtime_error with the message to show (the window shows
// them); the guarded runs first put the four sweep edits back and enable the window again.
// Files named by the runs lie in the data folder or under the file name prefix; the process's
// current folder is never changed. Everything runs on the window's thread.
#include "client/AnswerDispatch.h"
#include "client/CalibrationPlan.h"
#include "client/Controls.h"
#include "client/PacketExchange.h"
#include "client/PageHost.h"
#include "client/SweepChart.h"
#include "client/ToolHost.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace client {

// The request buttons of the developer page as the runs press them: each sends the request of
// the checked parameter and returns its Id (0 when nothing was sent); a field that cannot be
// read throws. `Press` runs another button's click handler of the window; `WriteTableFile` is
// the developer page's XR_SET of a table from a file the run chose and confirmed.
class IRequestButtons {
public:
    virtual ~IRequestButtons() = default;
    virtual std::uint32_t PressXrReset() = 0;
    virtual std::uint32_t PressXrGet() = 0;
    virtual std::uint32_t PressXrSet() = 0;
    virtual std::uint32_t PressXrRun() = 0;
    virtual void Press(std::string_view button) = 0;
    virtual void WriteTableFile(std::uint16_t id, const std::string& fileName) = 0;
    // The window's question before a write (IToolHost::AskToWrite).
    virtual bool AskToWrite(const std::string& question, const std::string& request, bool many) = 0;
};

inline constexpr std::string_view kUnknownException = "Unrnown exception";
inline constexpr std::string_view kCurvesRead = "Снято ";
inline constexpr std::string_view kCurvesWritten = "Записанно ";
inline constexpr std::string_view kCurvesTail = " характеристик";
inline constexpr const char* kDetectorTableFile = "DetCalibr_Exp2Log_020.prn";
inline constexpr const char* kSynthCoefFile = "SynthCoef.prn";

class CalibrationPage {
public:
    // Waits the runs make beyond the answer timer, and their pauses.
    struct Timing {
        int curveWaitMs = kWriteAnswerWaitMs; // each curve read or written
        int rfButtonWaitMs = 3000;            // the RF button's check, which goes on without it
        std::function<int(int index)> listWaitMs = FreqListWaitMs; // each index of the frequency list
        std::function<void(int ms)> sleep;    // the runs' pauses; empty: the thread sleeps
    };

    CalibrationPage(IClientView& view, IRequestButtons& buttons, PacketExchange& exchange, SweepChart& chart,
                    DialogNames& names);

    // Runs the page's handler for a click on `name` (a button of the page, or a hidden one its
    // runs use): false when the page has none.
    bool Run(std::string_view name);
    // The controls the page has a handler for.
    static std::vector<std::string_view> Controls() { return NamesOf(Handlers()); }
    // `cbCalibrMode` clicked: switches the instrument's mode when connected (after a Yes),
    // then enables the buttons of the mode.
    void cbCalibrModeClick(bool connected);
    void cobProfileChange();
    // The button that Enter in one of the page's edits presses; empty for other edits.
    static std::string_view EnterButton(std::string_view edit);
    // The extremum list clicked (`zoom` false) or double-clicked / Enter (`zoom` true).
    void lbCalibrSelect(bool zoom);
    // The chart drawn, showing x from `xLow` to `xHigh`.
    void Chart1AfterDraw(double xLow, double xHigh);
    // One of the two prefix edits changed.
    void PrefixChanged(std::string_view edit);

    Timing timing;

private:
    static HandlerTable<void (*)(CalibrationPage&)> Handlers();
    enum class CurveRun { Range04, Range420, Cold, File };

    template <class Steps>
    void Guarded(Steps steps);
    // The question before a run that writes, beginning with `parameter` (IToolHost::AskToWrite).
    bool Confirm(const std::string& what, std::uint16_t parameter, bool many);
    void Sleep(int ms);
    void Check(std::string_view radio);
    // True when the answer to request `id` came within `ms`.
    bool Answered(std::uint32_t id, int ms);
    // Wait for the answer to request `id` (the answer time, or the curve wait); without a whole
    // one they throw what happened to the request `request` names.
    void AnswerWait(std::uint32_t id, std::string_view request);
    void CurveWait(std::uint32_t id, std::string_view request);
    void WaitEnded(WaitEnd end, std::string_view request);
    bool CurveStatusBad();
    void RfButtonCheck();
    void FrequencyReset();
    std::uint32_t SetRfOut(const std::string& power);
    void SetAveraging(const std::string& count, bool wait);
    std::uint32_t WriteCurve(const std::string& fileName);
    std::string PrefixPathText() const;

    bool ConfirmCalibrMode();
    void btSetCalibrModeClick();
    void SetCalibrMode();
    void btClearCalibrClick();
    void btSetUsualModeClick();
    void btGetADCOffsetClick();
    void btSetADCOffsetClick();
    void GetFreqList(bool fromRun);
    void GetRegulCurves(const std::string* fileName);
    void SetRegulCurves(const std::string* fileName);
    void StartCurveRun();
    void PrepareCurves();
    void QuietOutput();
    void OneCurve(bool add);
    void CalibrationRun(CurveRun run);
    void btGetAllRegulCurvesClick();
    void OlderCalibration(bool range04);
    SweepFrequencies SweepPlan() const;
    void btMadeSweepClick();
    void cbUseLogYClick();

    IClientView& view_;
    IRequestButtons& buttons_;
    PacketExchange& exchange_;
    SweepChart& chart_;
    DialogNames& names_;
};

} // namespace client
