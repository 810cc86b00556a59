#pragma once
// What the handlers of a page use of the window's logic: besides what the long actions use,
// the other handlers by name, waits for the answers of one parameter, and pauses. Pages run
// on the window's thread inside a handler: an exception ends the handler and is shown.
#include "client/Controls.h"
#include "client/DeveloperRequests.h"
#include "client/PacketExchange.h"
#include "client/ToolHost.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client {

// A complete answer as it came: its header and body.
struct AnswerRecord {
    CommandHeader head;
    std::vector<std::uint8_t> body;
    // The parameter identifier (the first word); nothing for a shorter body.
    std::optional<std::uint16_t> Id() const;
    // The number of values after the identifier, as FlagB sizes them.
    std::size_t ValueCount() const;
    // Value `index` after the identifier, unsigned, in the size FlagB gives (up to 8 bytes).
    std::uint64_t Value(std::size_t index) const;
    // The answer holds all `format.valueCount` values in that format: only then may a write
    // carry a value of it back to the instrument.
    bool Whole(const ParameterFormat& format) const;
};

// How an edit of a page takes keys: '.' and ',' become the decimal separator in a number edit;
// Enter clicks `enter`, or does nothing where there is none.
struct KeyRule {
    std::string_view edit;
    bool decimal = false;
    std::string_view enter = {};
};
const KeyRule* FindKeyRule(std::span<const KeyRule> rules, std::string_view edit);

// The window as the long actions reach it, and what a page's handlers need besides.
class IPageHost : public IToolHost {
public:
    // Runs another handler as a click by code does; its errors leave to the caller.
    virtual void Run(std::string_view name) = 0;
    // A sweep request that waits for its answer (the answer time of the exchange): how the wait
    // ended.
    virtual WaitEnd RunSweepAndWait() = 0;
    // Waits up to `ms` for the answer to the last XR_SET or XR_GET request of parameter `id`:
    // how the wait ended, and the answer when it came (whole or short).
    struct ParameterWait {
        WaitEnd end;
        const AnswerRecord* answer;
    };
    virtual ParameterWait WaitParameterAnswer(std::uint16_t id, int ms) = 0;
    // The XR_SET or XR_GET answer of parameter `id` since the flag was cleared, nothing when
    // none came.
    virtual const AnswerRecord* ParameterAnswer(std::uint16_t id) const = 0;
    // Lets `ms` pass while the window keeps taking in answers.
    virtual void Pause(int ms) = 0;
};

// A page's table of handlers: a control's name and what a click on it runs. A handler is a
// member of the page without arguments, or a function taking the page (a handler that passes
// an argument on).
template <class Handler>
using HandlerTable = std::span<const std::pair<std::string_view, Handler>>;

// Runs the handler that `handlers` names for `name`: false when none does.
template <class Page, class Handler>
bool RunNamed(Page& page, HandlerTable<Handler> handlers, std::string_view name)
{
    for (const auto& [control, handler] : handlers)
        if (control == name) {
            std::invoke(handler, page);
            return true;
        }
    return false;
}

// The controls a table of handlers names, in its order.
template <class Handler>
std::vector<std::string_view> NamesOf(HandlerTable<Handler> handlers)
{
    std::vector<std::string_view> names;
    for (const auto& row : handlers)
        names.push_back(row.first);
    return names;
}

// Writes one request with the exchange's header as it stands (its Id and Status kept):
// Command, FlagA, FlagB and Length set, then the identifier and the data.
void WriteRequest(PacketExchange& exchange, std::uint16_t command, std::uint8_t flagA, std::uint8_t flagB,
                  std::uint16_t id, std::span<const std::uint8_t> data = {});

// The four bytes of an LVDS command (P_LVDS_COMMAND), written directly.
void WriteLvdsCommand(PacketExchange& exchange, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

} // namespace client
