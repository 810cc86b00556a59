#pragma once
// What the service tool tells of failures and refusals, and when; everything the window says of
// them goes through here, on the window's thread.
//
// A user's action (a click, by the user or by code) runs while an Action lives; actions nest.
// - The refusals an action's answers bring are told in one error box when the outermost ends,
//   before anything else it met; a refusal while no action runs, at once. A refusal is an error
//   box wherever it is told, as the refusal that stops a write of many requests is.
// - A failure while the stream has failed and the new connection has taken no whole answer is
//   held: told in one box once that connection answers (at the end of the action that runs), or
//   with why the tool stopped, in the stop's one box, when the tool stops instead. So is a
//   refusal then: the new connection has failed with it.
// - A request no wait runs for that failed is told when it was a parameter's write (it may not
//   have been done) or met a wrong signature (the instrument is not heard right), with the
//   requests dropped after it, in one box. A reset is never named there: it is a click's own or
//   the tool's own, never what the user asked for; its failure alone is the tool's own to mend
//   (the connection opens again, and when that fails too, the stop tells what the instrument did).
//   While a wait runs for a request behind it, its failure is kept for the box that says that
//   request was not sent, until the outermost action ends.
// - Why the tool stopped is told at once, or at the end of the action that runs, after the
//   failures held. A connection lost is told so too: the request its answer was cut from first,
//   then the link's loss and the requests not sent.
// - A write the user agreed to after the connection ended is named not sent at the end of the
//   action that asked, in the stop's box when the tool stopped meanwhile.
// - A click whose request the stop dropped unsent is named by the stop. One that fails with the
//   stream is held with what the stream's end brought: first of it when its request went out and
//   failed (its own failure: cut, late, a wrong signature, another command), before the requests
//   not sent; after it when the end dropped its request, or it failed of itself. It waits, bounded,
//   for the new connection: when the tool stops, meanwhile or before, the stop's box tells what is
//   held; else the outermost click's error box tells it, in one box, cause first (a click run
//   inside another action leaves it to that action: the failure that ended the stream may be that
//   action's own). Failures held from before that end stay before what it brought.
// - A click whose wait gave up on its request before it went out, a request sent before it still
//   unanswered on a stream that works, is told at once in an error box, cause first: that request
//   not answered yet, the click's not sent, and the connection open, still waiting for that answer
//   (its failure, when it comes, is the stream's end, told in a box of its own).
// - The box of a failed stream is an error box that ends saying where the connection stands:
//   open again once the new connection answered; closed once the tool stopped, or once the
//   connection ended with no answer on the new one (the user closed it meanwhile).
#include "client/PacketDisplay.h"
#include "client/PacketExchange.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client {

// What the telling needs of the window.
class ITellingHost {
public:
    virtual ~ITellingHost() = default;
    // A plain box, and the application's error box.
    virtual void TellMessage(const std::string& text) = 0;
    virtual void TellError(const std::string& text) = 0;
    // The stream failed and the new connection has taken no whole answer yet.
    virtual bool StreamFailing() const = 0;
    // Runs the events while the stream is failing, until the new connection has taken a whole
    // answer or the tool has stopped; bounded.
    virtual void WaitForNewConnection() = 0;
};

class FailureTelling {
public:
    explicit FailureTelling(ITellingHost& host) : host_(host) {}

    // A user's action runs while one lives; the outermost tells what it met when it ends.
    class Action {
    public:
        explicit Action(FailureTelling& telling) : telling_(telling) { ++telling_.actions_; }
        ~Action() { telling_.ActionEnded(); }
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;
        bool Outermost() const { return telling_.actions_ == 1; }

    private:
        FailureTelling& telling_;
    };

    // A click ended with `error` (`outermost`: no action runs around it); `end`: how its last wait
    // for an answer ended, none when it waited for none. NotSent: its request never went out (the
    // wait gave up, or the stream ended, first); a failed answer: its own failure. `behind`: the
    // request in flight, unanswered yet, that a request the wait gave up on stood behind; told
    // at once, the box says so, and that the connection is open and still waits for its answer.
    void ClickFailed(const std::string& error, bool outermost, std::optional<WaitEnd> end,
                     std::optional<RequestKey> behind = std::nullopt);
    // An action ended with `error`, told in the error box after its refusals.
    void ActionFailed(const std::string& error, bool outermost);
    // An answer refused `refusal.request`: while the stream fails, held like a failure (the new
    // connection has failed with it).
    void Refused(Refusal refusal);
    // The refusals not told yet, as their box says them; they are told no more.
    std::string TakeRefusals();
    // A failure of a request, or requests not sent: told at once, or held while the stream fails.
    void Failure(const std::string& text);
    // `request`, no wait running for it, failed (`end`); `dropped` names the requests dropped
    // with it; `waiting`: a wait runs for a request behind it.
    void RequestFailed(const RequestKey& request, WaitEnd end, const std::vector<std::string>& dropped, bool waiting);
    // Requests no wait runs for, named `dropped`, were dropped unsent.
    void NotSent(const std::vector<std::string>& dropped);
    // A write the user agreed to after the connection ended, `text` naming it not sent: told at
    // the end of the action that asked, in the stop's box when the tool stopped meanwhile.
    void WriteNotSent(const std::string& text) { Hold(text); }
    // The stream ended and a new connection opens: what the end brings is held after what is held
    // now, a waited click's own failure first.
    void StreamEnded()
    {
        streamEnd_ = held_.size();
        streamEnded_ = true;
        recovered_ = false;
    }
    // The new connection after a failure took its first whole answer.
    void Recovered();
    // The tool stopped: `why` says what the instrument did and which requests were not sent.
    void Stopped(const std::string& why);
    // The connection was lost, not closed by the user or the tool: told as a stop, naming
    // `request` (in flight, no wait ran for it; empty: none) and the requests `dropped` unsent; a
    // click whose wait ran for the request in flight (`waited`) names it in the same box. Nothing
    // is told when nothing was asked.
    void LinkLost(const std::string& request, bool waited, const std::vector<std::string>& dropped);
    // The failure of the tool's own reset that a request a wait ran for stood behind, once:
    // empty when none.
    std::string TakeResetFailure() { return std::exchange(resetFailure_, std::string()); }

private:
    void ActionEnded();
    void TellRefusals();
    void Hold(const std::string& text);
    // Holds `text` before what the stream's last end brought.
    void HoldFirst(const std::string& text);
    // The failures held, one to a line, no longer held.
    std::string TakeHeld();
    void TellHeld();
    // The same in the error box.
    void TellHeldAsError();
    // `text` in the error box or a plain one; once the stream no longer fails after its end, as
    // the box of that end: open again when the new connection answered, else closed.
    void Tell(const std::string& text, bool asError);
    // The box of a stream's end: `text`, then where the connection stands (`state`).
    void TellStreamEnd(std::string text, std::string_view state);
    void TellStop();

    ITellingHost& host_;
    int actions_ = 0;                 // user actions running, nested
    std::vector<Refusal> refusals_;   // refusals not told yet
    std::optional<std::string> stop_; // why the tool stopped, not told yet
    std::vector<std::string> held_;   // failures held for the new connection's outcome
    std::size_t streamEnd_ = 0;       // where those the stream's last end brought begin
    bool streamEnded_ = false;        // the stream ended and its box is not told yet
    bool recovered_ = false;          // the new connection after that end answered
    std::string resetFailure_;        // the own reset's failure a waited request stood behind
};

} // namespace client
