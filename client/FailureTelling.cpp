/*
 * Decides whether a failure's text is shown at once or kept until the running action ends or the
 * new connection's outcome is known. Refusals, other failures and the reason of a stop wait in
 * three separate stores, which ActionEnded, Recovered and Stopped empty between them when the
 * count of running actions allows it. Each store is emptied before the host shows its box, so a
 * call that arrives while the box is open cannot tell the same text again.
 */
#include "client/FailureTelling.h"

#include "client/ToolHost.h"

#include <algorithm>
#include <span>
#include <utility>

namespace client {

namespace {

// `line` after what `text` holds, on a line of its own.
void AddLine(std::string& text, const std::string& line)
{
    if (!text.empty())
        text += '\n';
    text += line;
}

} // namespace

void FailureTelling::ActionEnded()
{
    // An inner action takes the count from 2 to 1 and returns here, leaving the texts to the
    // outermost.
    if (--actions_ != 0)
        return;
    resetFailure_.clear();
    TellRefusals();
    // Goes before TellHeld, because it takes the held failures into the stop's own box; TellHeld
    // then finds none.
    TellStop();
    if (host_.StreamFailing())
        return;
    TellHeld();
    // Cleared even when nothing was held, so that a later failure is not told as the box of this
    // stream's end.
    streamEnded_ = false;
}

void FailureTelling::ClickFailed(const std::string& error, bool outermost,
                                 std::optional<WaitEnd> end, std::optional<RequestKey> behind)
{
    if (outermost)
        TellRefusals();
    if (stop_ && end == WaitEnd::NotSent)
        return;
    const bool own =
        end && *end != WaitEnd::NotSent && *end != WaitEnd::Done && *end != WaitEnd::Lost;
    // Read before the wait below, which can change it: the branches at the end need the state the
    // error was met in.
    const bool failing = stop_ || host_.StreamFailing();
    // With what a stream's end brought: the new connection may have answered already, while a
    // click run meanwhile waited.
    if (failing || !held_.empty()) {
        if (own)
            HoldFirst(error);
        else
            Hold(error);
    }
    if (!stop_)
        host_.WaitForNewConnection();
    // The wait runs events, so a stop may have come during it; the held error is then left for
    // TellStop.
    if (stop_)
        return;
    if (held_.empty() && !failing && behind && end == WaitEnd::NotSent)
        Tell(StoodBehindMessage(RequestName(behind->command, behind->parameter), error), true);
    else if (held_.empty() && !failing)
        Tell(error, true);
    else if (outermost || !failing)
        TellHeldAsError();
}

// While a stop waits for the action's end, the error is told in the stop's box.
void FailureTelling::ActionFailed(const std::string& error, bool outermost)
{
    if (outermost)
        TellRefusals();
    if (stop_)
        Hold(error);
    else
        Tell(error, true);
}

void FailureTelling::Refused(Refusal refusal)
{
    if (host_.StreamFailing())
        return Hold(RefusalsText(std::span(&refusal, 1)));
    refusals_.push_back(std::move(refusal));
    if (actions_ == 0)
        TellRefusals();
}

void FailureTelling::TellRefusals()
{
    if (const std::string text = TakeRefusals(); !text.empty())
        host_.TellError(text);
}

std::string FailureTelling::TakeRefusals()
{
    if (refusals_.empty())
        return {};
    const std::string text = RefusalsText(refusals_);
    refusals_.clear();
    return text;
}

void FailureTelling::Failure(const std::string& text)
{
    if (host_.StreamFailing())
        Hold(text);
    else
        host_.TellMessage(text);
}

void FailureTelling::RequestFailed(const RequestKey& request, WaitEnd end, const std::vector<std::string>& dropped,
                                   bool waiting)
{
    const std::string name = RequestName(request.command, request.parameter);
    if (request.command == XR_RESET && waiting)
        resetFailure_ = RequestFailureMessage(end, name);
    if (request.command == XR_RESET && dropped.empty())
        return;
    std::string text;
    // A reset adds at most the general signature text, so its box otherwise holds only the dropped
    // requests.
    if (request.command == XR_RESET)
        text = end == WaitEnd::WrongSignature && !waiting ? std::string(kWrongSignature) : std::string();
    else if ((request.command == XR_SET && request.parameter) || end == WaitEnd::WrongSignature)
        text = RequestFailureMessage(end, name);
    if (!dropped.empty())
        AddLine(text, NotSentMessage(dropped));
    if (!text.empty())
        Failure(text);
}

void FailureTelling::NotSent(const std::vector<std::string>& dropped)
{
    if (!dropped.empty())
        Failure(NotSentMessage(dropped));
}

void FailureTelling::Hold(const std::string& text)
{
    held_.push_back(text);
}

void FailureTelling::HoldFirst(const std::string& text)
{
    // With two failures held when the stream ended, streamEnd_ is 2, and this text goes to index
    // 2, ahead of a not-sent line added since.
    held_.insert(held_.begin() + static_cast<std::ptrdiff_t>(std::min(streamEnd_, held_.size())), text);
}

std::string FailureTelling::TakeHeld()
{
    std::string text;
    for (const std::string& line : held_)
        AddLine(text, line);
    held_.clear();
    // An index into held_, so it must go back to 0 with it.
    streamEnd_ = 0;
    return text;
}

void FailureTelling::TellHeld()
{
    if (!held_.empty())
        Tell(TakeHeld(), false);
}

void FailureTelling::TellHeldAsError()
{
    if (!held_.empty())
        Tell(TakeHeld(), true);
}

void FailureTelling::Tell(const std::string& text, bool asError)
{
    if (streamEnded_ && !host_.StreamFailing())
        TellStreamEnd(text, recovered_ ? kConnectionRecovered : kConnectionClosed);
    else if (asError)
        host_.TellError(text);
    else
        host_.TellMessage(text);
}

void FailureTelling::TellStreamEnd(std::string text, std::string_view state)
{
    AddLine(text, std::string(state));
    streamEnded_ = false;
    host_.TellError(text);
}

void FailureTelling::Recovered()
{
    recovered_ = true;
    if (actions_ != 0)
        return;
    TellHeld();
    streamEnded_ = false;
}

void FailureTelling::Stopped(const std::string& why)
{
    stop_ = why;
    if (actions_ == 0)
        TellStop();
}

void FailureTelling::LinkLost(const std::string& request, bool waited,
                              const std::vector<std::string>& dropped)
{
    if (request.empty() && dropped.empty() && actions_ == 0)
        return;
    std::string text;
    if (!request.empty())
        text = RequestFailureMessage(WaitEnd::Lost, request);
    else if (!waited)
        text = kConnectionLost;
    if (!dropped.empty())
        AddLine(text, NotSentMessage(dropped));
    // An empty text still sets stop_, so TellStop runs and tells a waiting click's held failure.
    Stopped(text);
}

// Each line of why the tool stopped is said once: a failure held may have said it already (a
// click's wait that saw the link lost before the window did).
void FailureTelling::TellStop()
{
    const std::optional<std::string> stop = std::exchange(stop_, std::nullopt);
    if (!stop)
        return;
    std::string text = TakeHeld();
    for (std::size_t at = 0; at < stop->size();) {
        // For two lines A and B the size is 3: the first pass takes A and sets at to 2; the second
        // finds no line break, takes B up to 3 and sets at to 4, which ends the loop.
        const std::size_t end = std::min(stop->find('\n', at), stop->size());
        // The search also covers lines added in this loop, and an empty line counts as found, so
        // neither repeats nor blank lines get in.
        if (const std::string line = stop->substr(at, end - at);
            text.find(line) == std::string::npos)
            AddLine(text, line);
        at = end + 1;
    }
    if (!text.empty())
        TellStreamEnd(text, kConnectionClosed);
}

} // namespace client
