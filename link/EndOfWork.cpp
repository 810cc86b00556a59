#include "link/EndOfWork.h"

#include "link/CommandExchanger.h"
#include "link/K5THardWare.h"
#include "link/ResultCodes.h"

namespace {

bool Silent(int result)
{
    return result == ERR_RECEIVE_TIMEOUT || result == ERR_SEND_TIMEOUT;
}

// Sets the exchanger's rules for the time of a scope and lifts them after it.
class LateRepliesKept {
public:
    explicit LateRepliesKept(CommandExchanger& exchanger) : exchanger(exchanger)
    {
        exchanger.KeepLateReplies(true);
    }
    ~LateRepliesKept() { exchanger.KeepLateReplies(false); }
    LateRepliesKept(const LateRepliesKept&) = delete;
    LateRepliesKept& operator=(const LateRepliesKept&) = delete;

private:
    CommandExchanger& exchanger;
};

} // namespace

EndOfWork::EndOfWork(K5THardWare& hardware, CommandExchanger& exchanger)
    : hardware(hardware), exchanger(exchanger)
{
}

int EndOfWork::Bounded(const std::function<int()>& exchanges)
{
    if (ending)
        return exchanges();
    struct Bound {
        EndOfWork& end;
        LateRepliesKept late;
        explicit Bound(EndOfWork& end) : end(end), late(end.exchanger)
        {
            end.ending = true;
            end.exchanger.SetAnswerBound(CommandExchanger::AnswerBound{
                AnswerBound, std::chrono::steady_clock::now() + Limit});
            end.exchanger.DeferConnectionCheck(true);
        }
        ~Bound()
        {
            end.exchanger.DeferConnectionCheck(false);
            end.exchanger.SetAnswerBound(std::nullopt);
            end.ending = false;
        }
        Bound(const Bound&) = delete;
        Bound& operator=(const Bound&) = delete;
    } bound(*this);
    return exchanges();
}

int EndOfWork::SwitchRfOff(double levelDbm, const std::function<int()>& before)
{
    int rfOff = RESULT_OK;
    const int result = Bounded([&] {
        const int first = before ? before() : RESULT_OK;
        rfOff = SendRfOff(levelDbm);
        return first != RESULT_OK ? first : rfOff;
    });
    NoteSilence(rfOff);
    return result;
}

int EndOfWork::SwitchOwedRfOff()
{
    if (!owed)
        return RESULT_OK;
    if (lastSilence && std::chrono::steady_clock::now() - lastSilence->at < RetryPause)
        return lastSilence->result;
    const int result = Bounded([this] { return Settle(AnswerBound); });
    NoteSilence(result);
    return result;
}

void EndOfWork::NoteSilence(int rfOff)
{
    if (owed && Silent(rfOff))
        lastSilence = Silence{std::chrono::steady_clock::now(), rfOff};
}

int EndOfWork::RetryOwedRfOff()
{
    if (!owed)
        return RESULT_OK;
    const LateRepliesKept late(exchanger);
    return Settle(LateAnswerWait);
}

// A late answer that did not come in its time goes with its connection: the RF-off is sent again
// on a new one. The wait for it is the end's own, or `wait` outside an end.
int EndOfWork::Settle(std::chrono::milliseconds wait)
{
    if (exchanger.LateReplyOwed()) {
        if (!ending)
            exchanger.SetAnswerBound(
                CommandExchanger::AnswerBound{wait, std::chrono::steady_clock::now() + wait});
        const int late = hardware.TakeLateRfOffReply();
        if (!ending)
            exchanger.SetAnswerBound(std::nullopt);
        if (!owed || exchanger.LateReplyOwed())
            return late; // answered (0 or its refusal), or still awaited after a stop
    }
    return SendRfOff(owedLevelDbm);
}

int EndOfWork::SendRfOff(double levelDbm)
{
    int off = 0;
    const int result = hardware.WriteOutputPower(&off, &levelDbm);
    if (owed)
        owedLevelDbm = levelDbm;
    return result;
}

void EndOfWork::OutputWritten(bool off, bool mayBeOn, int result)
{
    // A write the instrument answered, even with a refusal, is no longer owed: sent again it
    // would be answered the same.
    owed = result > 0 && (owed || (off && mayBeOn));
    if (!owed)
        lastSilence.reset();
}
