#pragma once
// Series files (".prn"): one point a line, x TAB y CR LF, numbers in the general 15-digit
// form with '.' as decimal separator. Reading takes '.' or ',' in each number, any blanks
// between numbers and lines, and a last line without a line end.
//
// Failures show the system error box and then the tool's message naming the file; no
// exception leaves. Saving is atomic: a failed save leaves the old file as it was.
#include "client/Controls.h"
#include "client/Series.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace client {

// The name with ".prn" appended when its file name has no '.'.
std::string SeriesFileName(std::string name);

// True when every point is in the file.
bool SaveSeriesToPrn(IClientView& view, const std::string& fileName, const Series& series);

enum class SeriesLoad {
    Failed,     // the file could not be opened or read: the series is empty
    Incomplete, // a text that is not a number stopped the reading: the points before it stay
    Complete,
};
// What a caller does with the points of a file that a text stopped: the end of the message.
inline constexpr std::string_view kPointsAboveTaken = "; взяты точки выше этой строки";
inline constexpr std::string_view kNothingWritten = "; в прибор ничего не записано";

// Replaces the series' points by the file's. A text that is not a number stops the reading
// with a message naming the file and its line, ended by `whenIncomplete`.
SeriesLoad LoadSeriesFromPrn(IClientView& view, const std::string& fileName, Series& series,
                             std::string_view whenIncomplete = kPointsAboveTaken);

// The file text of a series and the points of a file text (the number that stopped the reading
// in `bad` and its line, from 1, in `badLine`, Incomplete then).
std::string SeriesText(const Series& series);
SeriesLoad ParseSeriesText(std::string_view text, Series& series, std::string* bad, std::size_t* badLine = nullptr);

} // namespace client
