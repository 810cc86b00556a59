#pragma once
// What every end of work sends the instrument, and the RF-off it owes when that does not reach
// it. An end is bounded by the instrument's silence, never by its work: no wait (a connect, a
// reply) goes on past AnswerBound after the instrument last answered, so that an instrument that
// answers each request within it gets everything the end sends, however many requests, and one
// that fell silent is waited for once; a whole end stops at Limit. The end's RF-off on a new connection goes out first: the connection's model
// check waits for the next exchange after the end, since switching the output off is right for
// whichever model answers there.
//
// An RF-off whose answer does not come within the bound stays owed, its reply still awaited on
// its connection: the answer that comes late settles it, and only when it does not come in time
// is the RF-off sent again, on a new connection. The idle owner retries it (RetryOwedRfOff),
// waiting LateAnswerWait for the late answer and the measurement's own answer time for an
// RF-off sent again, given up at once for the owner's stop; the owner's last chance at its end
// (SwitchOwedRfOff) is bounded as an end is.
//
// Part of the instrument object (K5THardWare), on its thread.
#include <chrono>
#include <functional>
#include <optional>

class CommandExchanger;
class K5THardWare;

class EndOfWork {
public:
    static constexpr std::chrono::milliseconds AnswerBound{2000};
    static constexpr std::chrono::milliseconds Limit{10000};
    // How soon after an end that met a silent instrument the next end tries again.
    static constexpr std::chrono::milliseconds RetryPause{1000};
    // How long the idle owner's retry waits for the late answer of an RF-off before it sends the
    // RF-off again on a new connection: an instrument that hung and came back has lost it.
    static constexpr std::chrono::milliseconds LateAnswerWait{10000};

    EndOfWork(K5THardWare& hardware, CommandExchanger& exchanger);

    bool Ending() const { return ending; }
    // Runs what an end exchanges under the bound, never given up for the stops: their result.
    int Bounded(const std::function<int()>& exchanges);
    // The RF output off at `levelDbm`, as an end's exchange, after the writes of `before` when
    // given (it goes out whatever their result): 0, or the first failure.
    int SwitchRfOff(double levelDbm, const std::function<int()>& before);
    // The owner's last chance at an owed RF-off, bounded as an end: 0 when none is owed. Within
    // RetryPause of an end whose RF-off met a silent instrument nothing goes out and that end's
    // result comes back: an end of work waits for a silent instrument once, not once per owner.
    int SwitchOwedRfOff();
    // The idle owner's try at an owed RF-off: its late answer taken, or the RF-off sent again,
    // waiting as the measurement's exchanges do and given up for the exchange stop (WSAEINTR,
    // still owed). 0 when none is owed or it reached the instrument.
    int RetryOwedRfOff();
    bool Owed() const { return owed; }
    // A write of the output had `result`: an RF-off (`off`) that did not reach the instrument
    // while its output may have been on is owed from then on; any answered write settles it.
    void OutputWritten(bool off, bool mayBeOn, int result);

private:
    // The owed RF-off's late answer, when one is still awaited and comes within `wait`; else the
    // RF-off again.
    int Settle(std::chrono::milliseconds wait);
    int SendRfOff(double levelDbm);
    // An RF-off of an end still owed because the instrument was silent: the next end waits a
    // while before it tries again.
    void NoteSilence(int rfOff);

    K5THardWare& hardware;
    CommandExchanger& exchanger;
    bool ending = false;
    bool owed = false;
    double owedLevelDbm = 0.0;
    // When and how an end's RF-off last met a silent instrument.
    struct Silence {
        std::chrono::steady_clock::time_point at;
        int result;
    };
    std::optional<Silence> lastSilence;
};
