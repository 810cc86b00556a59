/*
 * Counts the polls of a waiting sweep and returns the form's text only when it is due.
 */
#include "engine/SyncWaitIndicator.h"

#include "engine/MeasurementTexts.h"

namespace {
constexpr unsigned ShowPoll = 5;
constexpr unsigned DotKinds = 5;
} // namespace

std::optional<std::string> SyncWaitIndicator::Poll(const std::string& address)
{
    const unsigned d = dots.load() % DotKinds;
    const std::string text = SyncWaitText(address, d);
    waiting = true;
    // The count runs from 0 to 5, and only reaching 5 shows the form.
    polls = polls >= ShowPoll ? 0 : polls + 1;
    if (polls != ShowPoll)
        return std::nullopt;
    dots.store((d + 1) % DotKinds);
    return text;
}

void SyncWaitIndicator::Reset()
{
    waiting = false;
    polls = 0;
}
