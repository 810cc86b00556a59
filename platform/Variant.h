#pragma once
// A small value of one of the kinds parameters carry: integer, unsigned integer, double, bool
// or text (or empty). Numbers compare by value across kinds (2 equals 2.0u, true equals 1), so
// a parameter is rewritten only when its value really differs; text equals only the same text.
#include <stdexcept>
#include <string>
#include <variant>

namespace platform {

// A value that cannot be turned into the kind asked for.
class VariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Variant {
public:
    Variant() = default;
    Variant(int v) : value(v) {}
    Variant(unsigned v) : value(v) {}
    Variant(double v) : value(v) {}
    Variant(bool v) : value(v) {}
    Variant(std::string v) : value(std::move(v)) {}
    Variant(const char* v) : value(std::string(v)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(value); }
    bool IsText() const { return std::holds_alternative<std::string>(value); }
    bool IsNumber() const { return !IsEmpty() && !IsText(); }

    // Conversions; a double becomes an integer rounded to nearest (ties to even), text is read
    // as a C-locale number; what does not fit or parse throws VariantError.
    int ToInt() const;
    unsigned ToUnsigned() const;
    double ToDouble() const;
    bool ToBool() const;
    std::string ToText() const;

    friend bool operator==(const Variant& a, const Variant& b);

private:
    std::variant<std::monostate, int, unsigned, double, bool, std::string> value;
};

} // namespace platform
