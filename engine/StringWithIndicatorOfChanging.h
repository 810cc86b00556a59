#pragma once
// A text that remembers whether it was set since the flag was last taken.
#include <string>

class StringWithIndicatorOfChanging {
public:
    void SetText(std::string value)
    {
        text = std::move(value);
        changed = true;
    }
    const std::string& GetText() const { return text; }
    bool IsChanged() const { return changed; }
    // Returns the changed flag and clears it.
    bool TakeChanged()
    {
        bool was = changed;
        changed = false;
        return was;
    }

private:
    std::string text;
    bool changed = false;
};
