#pragma once
// Date and time texts of the calibration files: written as "dd.MM.yyyy" and "H:mm:ss" (the
// Russian regional forms the Windows program wrote), read tolerantly.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Day, month and year separated by ".", "/" or "-" (one or two digits for day and month, two or
// four for the year; a two-digit year below 50 is 20yy, otherwise 19yy), or the year first
// ("yyyy-MM-dd"). Nothing for a text that is not a valid calendar date.
std::optional<CalendarDate> ParseDateText(std::string_view text);
// Hours, minutes and optional seconds separated by ":" or "."; nothing for anything else.
std::optional<TimeOfDay> ParseTimeText(std::string_view text);

std::string DateText(const CalendarDate& date); // "dd.MM.yyyy"
std::string TimeText(const TimeOfDay& time);    // "H:mm:ss"

std::string CurrentDateText();
std::string CurrentTimeText();

} // namespace engine
