/*
 * Turns call results, texts, dates and colours into checked or simpler values. The two functions
 * that cut a field or a number out of a text consume their argument from the front, so a caller
 * gets the next piece by passing the same string again. A build date goes from ParseBuildDate
 * through ParseDigits or DigitsValue to DateValue, which refuses days that do not exist and counts
 * the rest from one epoch.
 */
#include "platform/common_lib.h"

#include "platform/Exception.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace common_lib {

HRTest::HRTest() : HRTest("Ошибка") {}

HRTest::HRTest(std::string message) : message_(std::move(message)) {}

HRTest::~HRTest() = default;

void HRTest::Check(long hresult)
{
    // Stored before the test, so LastResult still gives the failing code after the throw.
    result_ = hresult;
    if (hresult != 0)
        throw std::runtime_error(message_);
}

const std::string& HRTest::SetMessage(std::string message)
{
    message_ = std::move(message);
    return message_;
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool StartsNumber(char c)
{
    return IsDigit(c) || c == '-' || c == '.';
}

bool InNumber(char c)
{
    return StartsNumber(c) || c == 'e' || c == 'E' || c == '+';
}

// A non-digit counts as 0.
int DigitsValue(std::string_view digits)
{
    int value = 0;
    for (char c : digits)
        value = value * 10 + (IsDigit(c) ? c - '0' : 0);
    return value;
}

double DateValue(int year, int month, int day)
{
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1 || year > 9999 || month < 1 || day < 1 || !date.ok())
        throw platform::Exception("Неверная дата: " + std::to_string(day) + "." + std::to_string(month) + "." +
                                  std::to_string(year));
    constexpr sys_days epoch = 1899y / December / 30;
    // Whole days only: 1900-01-01 gives 2, and a day before the epoch gives a negative count.
    return static_cast<double>((sys_days(date) - epoch).count());
}

} // namespace

std::string ExtractNumberText(std::string& text)
{
    if (text.empty())
        return {};
    // The loop below leaves out the last character, so this is where the search ends when nothing
    // earlier starts a number. If that character is no number either, the result is empty and it
    // alone stays in the text. "ab12cd" gives "12" and leaves "cd".
    size_t start = text.size() - 1;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (StartsNumber(text[i])) {
            start = i;
            break;
        }
    size_t end = start;
    while (end < text.size() && InNumber(text[end]))
        ++end;
    std::string number = text.substr(start, end - start);
    text.erase(0, end);
    return number;
}

std::string IntToHexText(int n)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(n));
    return buffer;
}

std::string IntToText(int n)
{
    return std::to_string(n);
}

std::string NextDelimitedField(std::string& text, char delimiter)
{
    const size_t first = text.find(delimiter);
    // With no delimiter, or only one at the very end, the text is left as it was.
    if (first == std::string::npos || first + 1 == text.size())
        return {};
    text.erase(0, first + 1);
    const size_t next = text.find(delimiter);
    if (next == std::string::npos) {
        std::string field;
        field.swap(text);
        return field;
    }
    std::string field = text.substr(0, next);
    // The delimiter stays in front because the next call looks for it: "a;b;c" gives "b" and
    // leaves ";c", then gives "c" and leaves nothing.
    text.erase(0, next);
    return field;
}

int FindChar(const std::string& text, char c, int start)
{
    if (start < 0)
        start = 0;
    if (static_cast<size_t>(start) >= text.size())
        return -1;
    const size_t at = text.find(c, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

uint16_t ParseDigits(const char*& p)
{
    uint16_t value = 0;
    while (IsDigit(*p))
        value = static_cast<uint16_t>(value * 10 + (*p++ - '0'));
    return value;
}

double ParseBuildDate(const char* s)
{
    if (s == nullptr)
        return 0;
    if (IsDigit(*s)) {
        // A part that is missing stays 0, which DateValue refuses: "5.3" throws, while "5.3.2020"
        // passes on 2020, 3 and 5.
        int day = ParseDigits(s), month = 0, year = 0;
        if (day != 0 && s[0] == '.' && IsDigit(s[1])) {
            month = ParseDigits(++s);
            if (month != 0 && s[0] == '.' && IsDigit(s[1]))
                year = ParseDigits(++s);
        }
        return DateValue(year, month, day);
    }
    const std::string_view text(s);
    if (text.size() < 11)
        return 0;
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ", "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
    int month = 0;
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (text.starts_with(kMonths[i]))
            month = static_cast<int>(i) + 1;
    // A day padded with a blank works because the blank counts as 0: "Mar  5 2020" gives day 5. An
    // unknown month name leaves month 0, so DateValue throws.
    return DateValue(DigitsValue(text.substr(7, 4)), month, DigitsValue(text.substr(4, 2)));
}

uint32_t LightenColor(uint32_t colour, int amount)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int channel = static_cast<int>(colour >> shift & 0xFF);
        // With an amount of 10, 100 becomes 110 and 250 becomes 255. A negative amount darkens and
        // stops at 0. The top byte of the colour is not carried over.
        const int lightened = channel < 255 - amount ? std::max(channel + amount, 0) : 255;
        result |= static_cast<uint32_t>(lightened) << shift;
    }
    return result;
}

} // namespace common_lib
