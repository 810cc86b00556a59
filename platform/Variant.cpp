#include "platform/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The names stand in the order of the variant's alternatives; index must be 0 to 5.
const char* KindName(std::size_t index)
{
    static const char* const names[] = {"Empty", "Integer", "Unsigned", "Double", "Boolean",
                                        "String"};
    return names[index];
}

[[noreturn]] void CannotConvert(std::size_t from, const char* to)
{
    throw VariantError(std::string("Could not convert variant of type (") + KindName(from) +
                       ") into type (" + to + ")");
}

// Takes the whole text or nothing, apart from spaces and tabs around it: " +1.5 " gives 1.5, while
// "12abc", a blank text and an overflowing "1e999" throw. from_chars ignores the locale, so the
// decimal sign is a point.
double ParseNumber(const std::string& text, std::size_t kind)
{
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    double result = 0;
    if (begin != std::string::npos) {
        const char* first = text.data() + begin;
        const char* last = text.data() + end + 1;
        // from_chars does not accept a leading plus.
        if (*first == '+')
            ++first;
        auto [ptr, ec] = std::from_chars(first, last, result);
        if (ec == std::errc() && ptr == last)
            return result;
    }
    CannotConvert(kind, "Double");
}

// A whole number within [low, high] from a double, rounded to nearest with ties to even.
double RoundedInRange(double v, double low, double high, std::size_t kind, const char* to)
{
    // Rounding comes before the range check: for int, 2147483647.4 becomes 2147483647 and passes,
    // while 2147483647.5 becomes 2147483648 and throws. For unsigned, -0.5 rounds to zero and
    // passes. NaN would slip through both comparisons, hence isfinite.
    double r = std::nearbyint(v);
    if (!std::isfinite(r) || r < low || r > high)
        CannotConvert(kind, to);
    return r;
}

} // namespace

double Variant::ToDouble() const
{
    switch (value.index()) {
    case 1: return std::get<int>(value);
    case 2: return std::get<unsigned>(value);
    case 3: return std::get<double>(value);
    case 4: return std::get<bool>(value) ? 1.0 : 0.0;
    case 5: return ParseNumber(std::get<std::string>(value), value.index());
    default: CannotConvert(value.index(), "Double");
    }
}

int Variant::ToInt() const
{
    if (auto* i = std::get_if<int>(&value))
        return *i;
    return static_cast<int>(RoundedInRange(ToDouble(), std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max(), value.index(),
                                           "Integer"));
}

unsigned Variant::ToUnsigned() const
{
    if (auto* u = std::get_if<unsigned>(&value))
        return *u;
    return static_cast<unsigned>(RoundedInRange(
        ToDouble(), 0, std::numeric_limits<unsigned>::max(), value.index(), "Unsigned"));
}

bool Variant::ToBool() const
{
    if (auto* b = std::get_if<bool>(&value))
        return *b;
    if (auto* t = std::get_if<std::string>(&value)) {
        if (*t == "True" || *t == "true")
            return true;
        if (*t == "False" || *t == "false")
            return false;
    }
    // Other texts must parse as numbers: "0" is false and "2" true, but "TRUE" throws.
    return ToDouble() != 0;
}

std::string Variant::ToText() const
{
    switch (value.index()) {
    case 0: return {};
    case 1: return std::to_string(std::get<int>(value));
    case 2: return std::to_string(std::get<unsigned>(value));
    case 3: {
        char buffer[32];
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 gives "0.3", but the text may
        // not read back as the identical double. The longest result fits the 32 characters.
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value),
                                       std::chars_format::general, 15);
        return std::string(buffer, ptr);
    }
    case 4: return std::get<bool>(value) ? "True" : "False";
    default: return std::get<std::string>(value);
    }
}

bool operator==(const Variant& a, const Variant& b)
{
    if (a.IsNumber() && b.IsNumber()) {
        // int and unsigned are both exact in a double, so comparing doubles is exact here.
        return a.ToDouble() == b.ToDouble();
    }
    // Here the kinds must match as well as the values; two empty variants are equal.
    return a.value == b.value;
}

} // namespace platform
