/*
 * Converts two traces to and from Touchstone text, scaling between MHz in the traces and Hz in the
 * file. Writing builds the whole text in memory and saves it in one call. Reading parses and
 * checks the file first, collects the points in local vectors and touches the caller's traces
 * last.
 */
#include "documents/S2PFile.h"

#include "components/core/SParamMatrix.h"
#include "engine/DateTimeText.h"
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

std::string Number(double value, int digits)
{
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign is a point everywhere. At the 12 or 6
    // digits used here the longest result is far shorter than the buffer, so the error code needs
    // no test.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

std::string Row(double mhz, double s11, double s21)
{
    // 1.5 MHz with -3.25 and -0.5 dB becomes "1500000 -3.25 0 -0.5 0 0 0 0 0": each value is
    // followed by a zero angle, and S12 and S22 are zero pairs.
    return Number(mhz * 1e6, 12) + " " + Number(s11, 6) + " 0 " + Number(s21, 6) + " 0 0 0 0 0\n";
}

struct Point {
    double x, y;
};

void Replace(IS2PTrace& trace, const std::vector<Point>& points)
{
    trace.Clear();
    for (const Point& p : points)
        trace.Add(p.x, p.y);
}

} // namespace

int WriteS2P(const IS2PTrace& s11, const IS2PTrace& s21, std::string path)
{
    // Only the last path component is tested: "runs.v2/trace" gets the suffix, "trace.txt" keeps
    // its own.
    if (std::filesystem::path(path).filename().string().find('.') == std::string::npos)
        path += ".s2p";
    std::string text = "! Network Analyzer K5T \n"
                       "! Zelvar \n"
                       "! " + engine::CurrentDateText() + " " + engine::CurrentTimeText() + "\n"
                       "! Frequency" + std::string(7, ' ') + "S11" + std::string(16, ' ') + "S21"
                       + std::string(16, ' ') + "S12" + std::string(16, ' ') + "S22 \n"
                       "# HZ  S  DB R 50 \n";
    // Rows pair the traces by index and take the frequency from s11 alone, so both must share one
    // frequency grid. An empty trace gives a file with only the header.
    const int rows = std::min(s11.Count(), s21.Count());
    for (int i = 0; i < rows; ++i)
        text += Row(s11.X(i), s11.Y(i), s21.Y(i));
    return platform::SaveFileAtomically(path, text) ? 0 : ERR_FILE_OPEN;
}

int ReadS2P(IS2PTrace& s11, IS2PTrace& s21, const std::string& path, std::string* reason)
{
    const auto fail = [reason](int code, std::string why) {
        if (reason)
            *reason = std::move(why);
        return code;
    };
    std::string error;
    std::optional<std::string> bytes = ReadTouchstoneFile(path, error);
    if (!bytes)
        return fail(ERR_FILE_OPEN, error);
    // Columns: the frequency in Hz, then S11 and S21 each as real and imaginary part.
    SParamMatrix matrix;
    if (matrix.Parse(std::move(*bytes)) != 0)
        return fail(ERR_TOUCHSTONE_FILE, matrix.ErrorText());
    const std::optional<std::string> parameter = matrix.Parameter();
    if (!parameter)
        return fail(ERR_TOUCHSTONE_FILE, "нет строки параметров (строки, начинающейся с «#»)");
    if (*parameter != "S")
        return fail(ERR_TOUCHSTONE_FILE, "в файле параметры " + *parameter + ", а не S");
    // Both lists get one point per row at the same frequency, so their indexes match. Filling them
    // before Replace keeps the old traces intact on every failure return above.
    std::vector<Point> points11, points21;
    for (unsigned row = 0; row < matrix.GetMatrixRowCount(); ++row) {
        const double mhz = matrix.GetSMatrixValue(0, row) / 1e6;
        auto value = [&](unsigned col) { return matrix.GetSMatrixValue(col, row); };
        points11.push_back({mhz, MagnitudeDb(value(1), value(2))});
        points21.push_back({mhz, MagnitudeDb(value(3), value(4))});
    }
    Replace(s11, points11);
    Replace(s21, points21);
    return 0;
}
