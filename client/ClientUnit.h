#pragma once
// The logic of the service tool's window: start-up state, the connection, the command buttons,
// the manual page's send, and the handling of every packet sent and received (display,
// sweep chart, answer dispatch), the keep-alive and the socket poll. The long actions (memory
// and table writes, program uploads, storing the Ethernet settings) live in their own units and
// reach the window through IToolHost. It reaches the controls by name through IClientView and
// the instrument through IClientSocket; the Qt form only binds its widgets, timers and socket to
// it. Everything runs on the window's thread.
#include "client/AnswerDispatch.h"
#include "client/CalibrationPage.h"
#include "client/ClientSocket.h"
#include "client/ConfirmedValues.h"
#include "client/Controls.h"
#include "client/DeveloperRequests.h"
#include "client/FailureTelling.h"
#include "client/IcmpEcho.h"
#include "client/PacketDisplay.h"
#include "client/PacketExchange.h"
#include "client/PageHost.h"
#include "client/ServicePage.h"
#include "client/SweepChart.h"
#include "client/ToolHost.h"
#include "client/TunerPage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace client {

inline constexpr std::string_view kDefaultAddress = "169.254.0.254";
inline constexpr int kDefaultPort = 5555;
inline constexpr int kLeastPort = 1;
inline constexpr int kMostPort = 65535;
inline constexpr std::size_t kManualAreaSize = 65535;
// The log pane keeps at most this many of its last lines, the first saying so.
inline constexpr std::size_t kLogLines = 5000;
inline constexpr std::string_view kLogLinesDropped =
    "Более ранние строки журнала удалены: журнал хранит не более 5000 последних строк";

class ClientUnit : private IPacketView, private IPageHost, private IRequestButtons, private ITellingHost {
public:
    ClientUnit(IClientView& view, IClientSocket& socket);

    // The window's start-up state (FormCreate).
    void FormCreate();

    // A button or check box clicked (by the user or by code), by its name. Errors of the
    // handler go to the application's error box.
    void Click(std::string_view name) override;
    // Every control a click handler runs for: the window's own and its pages'.
    static std::vector<std::string_view> ClickControls();
    // A value cell of a header grid edited by the user.
    void CellEdited(std::string_view grid, int row);
    // A combo's choice made by the user.
    void ComboChanged(std::string_view combo);
    // A memo double-clicked.
    void DoubleClicked(std::string_view memo);
    // A key typed into an edit: may change `key`; true when the key was used up.
    bool KeyPress(std::string_view edit, char& key);
    // The user changed a control (typed or pasted into an edit or a memo, ticked a box, picked
    // an item): what it shows is the user's, and current. Neither an answer nor a failed,
    // dropped or stopped request made before changes it.
    void Edited(std::string_view control);

    // Socket events; `fromSocket` is false when code runs them to set the window's state.
    void csClientConnect(bool fromSocket);
    void csClientDisconnect(bool fromSocket);
    void csClientError(int winSockError);
    void csClientRead();

    // The window's timers: the keep-alive ("TimerKeepConnect", 90 s after the last packet sent)
    // and the socket poll ("Timer1", every second).
    void TimerKeepConnectTimer();
    void Timer1Timer();

    // The echo that checks a new instrument address (the real one unless a test sets its own).
    void SetEcho(std::unique_ptr<IIcmpEcho> echo) { echo_ = std::move(echo); }
    // How long each request of a memory write or DSP upload waits for its answer.
    void SetWriteWaitMs(int ms) { writeWaitMs_ = ms; }
    // XR_SET of a table from a file the caller chose and confirmed.
    void WriteTableFromFile(std::uint16_t id, const std::string& fileName);

    bool IsConnected() const override { return connected_; }
    bool SweepAnswerSeen() const { return sweepAnswerSeen_; }
    bool ParameterAnswerSeen() const override { return parameterAnswerSeen_; }
    PacketExchange& Exchange() override { return exchange_; }
    SweepChart& Chart() { return chart_; }
    DialogNames& Names() { return names_; }
    CalibrationPage& Calibration() { return calibration_; }
    TunerPage& Tuner() { return tuner_; }
    ServicePage& Service() { return service_; }

private:
    void ShowSentHead(const CommandHeader& header) override;
    void ShowSentBody(const CommandHeader& header, std::span<const std::uint8_t> body) override;
    void ShowAnswerHead(const CommandHeader& header) override;
    void ShowAnswerBody(const CommandHeader& header, std::span<const std::uint8_t> body) override;
    bool AnswerComplete(const CommandHeader& header, std::span<const std::uint8_t> body) override;
    void Unanswered(const RequestKey& request, WaitEnd end) override;
    void Failed(const RequestKey& request, WaitEnd end, std::span<const RequestKey> unsent) override;
    void NotSent(std::span<const RequestKey> requests) override;
    void Reopening() override;
    void Recovered() override;
    void Lost(std::optional<RequestKey> inFlight, bool waited,
              std::span<const RequestKey> unsent) override;
    void Stopped(StreamFault fault, std::span<const RequestKey> unsent) override;
    // The names of the dropped requests a user asked for (a reset is never one); the controls of
    // a dropped write show what the instrument last confirmed.
    std::vector<std::string> Dropped(std::span<const RequestKey> requests);
    // An answer with a negative status, its parameter when its body names one: logged and told.
    void Refused(const CommandHeader& header, std::optional<std::uint16_t> parameter);
    std::string TakeRefusals() override { return telling_.TakeRefusals(); }
    bool AskToWrite(const std::string& question, const std::string& request, bool many) override;
    std::string TakeResetFailure() override { return telling_.TakeResetFailure(); }
    void TellMessage(const std::string& text) override { view_.ShowMessage(text); }
    void TellError(const std::string& text) override { view_.ShowError(text); }
    bool StreamFailing() const override { return exchange_.Failing(); }
    void WaitForNewConnection() override { exchange_.WaitForNewConnection(); }
    // A write sent: the user's change count then and the bytes of its body.
    struct Write {
        std::uint64_t edits;
        std::size_t bytes;
        std::uint64_t sent; // the writes sent before it
    };
    // The newest write of a parameter made: its place among the writes made, its Id.
    struct Made {
        std::uint64_t sent;
        std::uint32_t id;
    };
    // The write `id` answered (none when unknown or long forgotten).
    std::optional<Write> TakeWrite(std::uint32_t id);
    // The echo (Id `id`) of `write` of `parameter` comes when a later write of it has been
    // made: it leaves the controls (and says so in the log). An unknown write is older than
    // every one known.
    bool EchoSuperseded(std::uint16_t parameter, const std::optional<Write>& write,
                        std::uint32_t id);
    // The user's change count when the read `id` was made (none when unknown or long forgotten).
    std::optional<std::uint64_t> TakeRead(std::uint32_t id);
    // The controls the user changed since the user's change count was `edits`: the answer to a
    // request made then leaves them.
    KeptControls EditedSince(std::optional<std::uint64_t> edits) const;
    // The controls the user changed since the newest request like `request` was made: its
    // failure, or its being dropped, leaves them.
    KeptControls EditedSince(const RequestKey& request) const;
    void SetUserValue(std::string_view edit, const std::string& text);
    void ClearForUser(std::string_view memo);
    // Empties the log pane.
    void ClearLog();
    void Log(const std::string& line) override;
    void AfterWrite() override { cbKeepConnectClick(); }

    IClientView& View() override { return view_; }
    std::string LocalAddress() const override { return socket_.LocalAddress(); }
    void SetBusy(bool busy) override;
    void Restart() override;
    void ClearParameterAnswer() override;
    int WriteWaitMs() const override { return writeWaitMs_; }
    void cbKeepConnectClick();

    void Run(std::string_view name) override;
    WaitEnd RunSweepAndWait() override { return exchange_.WaitAnswerTo(btXR_RUNClick(), exchange_.AnswerWaitMs()); }
    ParameterWait WaitParameterAnswer(std::uint16_t id, int ms) override;
    const AnswerRecord* ParameterAnswer(std::uint16_t id) const override;
    void Pause(int ms) override;
    bool PageKey(const KeyRule& rule, char& key);

    static HandlerTable<void (*)(ClientUnit&)> Handlers();
    void btClientConnectClick();
    void cbUseHostNameClick();
    void cbCalibrModeClick();
    std::uint32_t SendBareCommand(std::uint16_t command);
    std::uint32_t btXR_RUNClick();
    std::uint32_t SendParameter(std::uint16_t command, const ParameterRequest& request);
    std::uint32_t btXR_GETClick();
    void btXR_GETRead();
    std::uint32_t btXR_SETClick();
    std::uint32_t PressXrReset() override { return SendBareCommand(XR_RESET); }
    std::uint32_t PressXrGet() override { return btXR_GETClick(); }
    std::uint32_t PressXrSet() override { return btXR_SETClick(); }
    std::uint32_t PressXrRun() override { return btXR_RUNClick(); }
    void Press(std::string_view button) override { Click(button); }
    void WriteTableFile(std::uint16_t id, const std::string& fileName) override;
    void btGetAllParamsClick();
    void btUserGetParamsClick();
    void btUserDefEthernetClick();
    void SendReads(std::span<const std::uint16_t> ids, std::string_view request);
    void btSendClick();
    void EnableRequestControls(bool enabled);

    IClientView& view_;
    IClientSocket& socket_;
    PacketExchange exchange_;
    SweepChart chart_;
    DialogNames names_;
    CalibrationPage calibration_{view_, *this, exchange_, chart_, names_};
    std::vector<std::uint8_t> manualArea_;
    bool connected_ = false;
    bool sweepAnswerSeen_ = false;
    bool parameterAnswerSeen_ = false;
    std::unique_ptr<IIcmpEcho> echo_ = std::make_unique<IcmpEcho>();
    int writeWaitMs_ = kWriteAnswerWaitMs;
    std::map<std::uint16_t, AnswerRecord> parameterAnswers_; // since the flag was cleared, by parameter
    ConfirmedValues confirmed_{view_};                        // what the instrument last confirmed
    std::uint64_t edits_ = 0;                                 // changes the user made, counted
    // The count when the click running was made: every read it makes, however late, was asked
    // then, and what the user changed meanwhile outlasts its answer.
    std::optional<std::uint64_t> clickedAt_;
    std::map<std::string, std::uint64_t, std::less<>> editedAt_; // the count at each control's last change
    // The count when the newest request of each command and parameter was made.
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint64_t> madeAt_;
    std::map<std::uint32_t, Write> writes_;                   // the writes sent, by Id
    std::map<std::uint32_t, std::uint64_t> reads_;            // the reads sent: the change count then, by Id
    std::uint64_t writesSent_ = 0;                            // writes sent, counted
    std::map<std::uint16_t, Made> newestWrite_;               // the newest write made, by parameter
    std::size_t logLines_ = 0;                                // lines of the log pane
    FailureTelling telling_{*this};
    std::optional<CommandHeader> refusedHead_;                // a refused answer whose body comes
    TunerPage tuner_{*this};
    ServicePage service_{*this};
};

} // namespace client
