#pragma once
// An environment variable set (or removed) for the life of the object, and given back its old
// value, or removed again, when the object goes.
#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class ScopedVariable {
public:
    // Sets the variable to `value`, or removes it when there is no value.
    ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
    {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        Put(value);
    }
    ~ScopedVariable() { Put(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Put(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> old_;
};

} // namespace test_support
