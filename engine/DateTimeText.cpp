/*
 * Parses dates and times typed in several forms and writes them in one fixed form. Both parsers
 * split the text with DigitFields, check field widths and then ranges, and return nothing at the
 * first failure. The Current functions pass the local clock through the same writers, so their
 * texts have the form the parsers read back.
 */
#include "engine/DateTimeText.h"

#include "engine/FileNumbers.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace engine {
namespace {

// The fields of a text split at any of `separators`, each 1 to 4 digits; nothing otherwise.
std::optional<std::vector<std::string_view>> DigitFields(std::string_view text,
                                                         std::string_view separators)
{
    std::vector<std::string_view> fields;
    while (true) {
        std::size_t end = text.find_first_of(separators);
        std::string_view field = text.substr(0, end);
        // An empty field refuses empty text, doubled separators and a trailing one; four digits at
        // most keep the later conversion within an int.
        if (field.empty() || field.size() > 4 || field.find_first_not_of("0123456789") != field.npos)
            return std::nullopt;
        fields.push_back(field);
        if (end == std::string_view::npos)
            return fields;
        text.remove_prefix(end + 1);
    }
}

int Number(std::string_view digits) { return ParseInteger<int>(digits).value_or(-1); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must already be 1 to 12; ParseDateText tests it before
    // calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::string TwoDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

} // namespace

std::optional<CalendarDate> ParseDateText(std::string_view text)
{
    auto fields = DigitFields(text, "./-");
    if (!fields || fields->size() != 3)
        return std::nullopt;
    const auto& f = *fields;
    CalendarDate date;
    // A four-digit first field can only be a year, which settles the order: "2024-3-7" is 7 March.
    if (f[0].size() == 4) {
        date = {Number(f[0]), Number(f[1]), Number(f[2])};
        if (f[1].size() > 2 || f[2].size() > 2)
            return std::nullopt;
    } else {
        if (f[0].size() > 2 || f[1].size() > 2 || f[2].size() == 1 || f[2].size() == 3)
            return std::nullopt;
        date = {Number(f[2]), Number(f[1]), Number(f[0])};
        // "7.3.49" gives 2049 and "7.3.50" gives 1950; a four-digit "0049" stays 49.
        if (f[2].size() == 2)
            date.year += date.year < 50 ? 2000 : 1900;
    }
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

std::optional<TimeOfDay> ParseTimeText(std::string_view text)
{
    auto fields = DigitFields(text, ":.");
    if (!fields || fields->size() < 2 || fields->size() > 3)
        return std::nullopt;
    for (std::string_view field : *fields)
        if (field.size() > 2)
            return std::nullopt;
    TimeOfDay time{Number((*fields)[0]), Number((*fields)[1]),
                   fields->size() == 3 ? Number((*fields)[2]) : 0};
    // Fields hold digits only, so no sign can occur and upper limits suffice.
    if (time.hour > 23 || time.minute > 59 || time.second > 59)
        return std::nullopt;
    return time;
}

std::string DateText(const CalendarDate& date)
{
    char year[16];
    // Padding to four digits keeps ParseDateText from adding a century to a small year.
    std::snprintf(year, sizeof year, "%04d", date.year);
    return TwoDigits(date.day) + "." + TwoDigits(date.month) + "." + year;
}

std::string TimeText(const TimeOfDay& time)
{
    return std::to_string(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

namespace {

std::tm LocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's structure, not a static one shared between threads.
    localtime_r(&now, &local);
    return local;
}

} // namespace

std::string CurrentDateText()
{
    std::tm now = LocalNow();
    // tm_year counts from 1900 and tm_mon from 0.
    return DateText({now.tm_year + 1900, now.tm_mon + 1, now.tm_mday});
}

std::string CurrentTimeText()
{
    std::tm now = LocalNow();
    return TimeText({now.tm_hour, now.tm_min, now.tm_sec});
}

} // namespace engine
