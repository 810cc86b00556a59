#pragma once
// What the instrument last confirmed of each parameter, as the controls its answers filled
// showed it: a failed or dropped write shows it again, and what it never confirmed is greyed.
// A control the user changed since the request was made (`kept`) stays as the user left it,
// whatever the request's end. On the window's thread; reaches the controls through the view it
// is given.
#include "client/AnswerDispatch.h"
#include "client/Controls.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace client {

class ConfirmedValues {
public:
    explicit ConfirmedValues(IClientView& view) : view_(view) {}

    // An answer of `parameter` filled `controls`: what they show now is confirmed, and current.
    void Filled(std::uint16_t parameter, const std::vector<std::string>& controls);
    // What the answers of `parameter` filled no longer looks current.
    void NotCurrent(std::uint16_t parameter, const KeptControls& kept);
    // The controls of `parameter` show what the instrument last confirmed; those it never
    // confirmed are greyed.
    void ShowConfirmed(std::uint16_t parameter, const KeptControls& kept);
    // The same, every control greyed: a write whose answer failed may or may not have been done.
    void ShowUnconfirmed(std::uint16_t parameter, const KeptControls& kept);

private:
    // What an answer left in a control.
    struct Shown {
        std::vector<std::string> lines; // an edit's text, a memo's lines
        bool checked = false;
        int index = -1;
    };
    Shown Snapshot(std::string_view control) const;
    void Restore(std::string_view control, const Shown& shown);

    IClientView& view_;
    std::map<std::uint16_t, std::map<std::string, Shown>> filledBy_; // by parameter, then control
};

} // namespace client
