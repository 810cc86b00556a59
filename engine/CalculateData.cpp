#include "engine/CalculateData.h"

#include "engine/FileNumbers.h"
#include "link/MathHelpers.h"
#include "link/ResultCodes.h"
#include "platform/common_lib.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

// Row 0 of the file is `frequencies`; row k (from 1) is level row k - 1, the levels read at
// detector code 2^((k - 1) / 16).
struct CalculateData::Table {
    std::vector<double> frequencies;
    std::vector<double> levels;               // level rows one after the other
    std::vector<std::vector<double>> columns; // the same levels column by column
    std::filesystem::path path;
    bool ascending = false; // the frequencies rise strictly: columns are found by bisection

    std::size_t ColumnCount() const { return frequencies.size(); }
    std::size_t LevelRows() const { return columns.front().size(); }
    double Level(std::size_t row, std::size_t column) const
    {
        return levels[row * ColumnCount() + column];
    }
};

namespace {

constexpr const char* kLoadFailedText = "Не удалось открыть файл с детекторной характеристикой.";

std::mutex& MessageMutex()
{
    static std::mutex mutex;
    return mutex;
}

CalculateData::MessageHandler& Handler()
{
    static CalculateData::MessageHandler handler;
    return handler;
}

// The numbers of one line; nothing when a number does not convert or text follows the last one.
std::optional<std::vector<double>> ParseRow(std::string_view line)
{
    std::vector<double> row;
    std::string rest(line);
    while (!rest.empty()) {
        std::optional<double> value = engine::ParseDouble(common_lib::ExtractNumberText(rest));
        if (!value)
            return std::nullopt;
        row.push_back(*value);
    }
    return row;
}

// The table of a file text, or nothing when it is no table (rows of unequal length, fewer than
// two rows, a bad number).
std::optional<std::vector<std::vector<double>>> ParseRows(std::string_view text)
{
    std::vector<std::vector<double>> rows;
    for (std::string_view line : platform::SplitLines(text)) {
        std::optional<std::vector<double>> row = ParseRow(line);
        if (!row)
            return std::nullopt;
        if (row->empty())
            continue;
        if (!rows.empty() && row->size() != rows.back().size())
            return std::nullopt;
        rows.push_back(std::move(*row));
    }
    if (rows.size() < 2)
        return std::nullopt;
    return rows;
}

std::unique_ptr<CalculateData::Table> MakeTable(std::vector<std::vector<double>> rows,
                                                std::filesystem::path path)
{
    auto table = std::make_unique<CalculateData::Table>();
    table->frequencies = std::move(rows.front());
    table->columns.assign(table->frequencies.size(), {});
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            table->levels.push_back(rows[r][c]);
            table->columns[c].push_back(rows[r][c]);
        }
    table->path = std::move(path);
    table->ascending = std::adjacent_find(table->frequencies.begin(), table->frequencies.end(),
                                          std::greater_equal<double>()) == table->frequencies.end();
    return table;
}

// The code of level row j.
double RowCode(int row) { return std::exp2(row / 16.0); }

// The code of a level in one column (the level clamped to the column's range).
double ColumnCode(const std::vector<double>& levels, double level)
{
    int lo = 0, hi = 0;
    find_nearest_val_indexes(levels, level, lo, hi, false);
    if (lo == hi)
        return RowCode(lo);
    return LinearInterpolation(levels[lo], RowCode(lo), levels[hi], RowCode(hi), level);
}

void ShowLoadError(bool showMessages)
{
    if (!showMessages)
        return;
    std::lock_guard lock(MessageMutex());
    if (Handler())
        Handler()(kLoadFailedText);
}

// Where a frequency lies among the table's columns.
struct FrequencyPlace {
    std::size_t lo = 0;
    std::size_t hi = 0;
    double offset = 0.0; // frequency - column lo's frequency
    double width = 0.0;  // column hi's frequency - column lo's frequency
};

// Columns around the frequency; outside the table (or in a table whose frequencies do not
// ascend) the edge column.
inline FrequencyPlace Place(const CalculateData::Table& table, double frequency)
{
    const auto& f = table.frequencies;
    const std::size_t last = f.size() - 1;
    std::size_t lo = last, hi = last;
    if (frequency <= f[0]) {
        lo = hi = 0;
    } else if (table.ascending) {
        const auto above = std::upper_bound(f.begin(), f.end(), frequency);
        if (above != f.end()) {
            hi = static_cast<std::size_t>(above - f.begin());
            lo = hi - 1;
        }
    } else {
        for (std::size_t c = 0; c < last; ++c)
            if (f[c] <= frequency && frequency < f[c + 1]) {
                lo = c;
                hi = c + 1;
                break;
            }
    }
    // A frequency on column lo reads that column alone.
    if (f[lo] == frequency)
        hi = lo;
    return {lo, hi, frequency - f[lo], f[hi] - f[lo]};
}

// Level rows j and j + 1 around a code, and where the code lies between them.
struct RowPlace {
    std::size_t j;
    std::size_t next;
    double t;
};

// The row position of a code: 16 log2 of the code, codes below 1 (and no number) read as 1.
inline double CodeRow(double code)
{
    return 16 * QuickLog2(code >= 1 ? code : 1.0);
}

// CodeRow of each code, two at a time where the processor can.
void CodeRows(std::span<const double> codes, std::span<double> rows)
{
    std::size_t i = 0;
#if defined(K5T_TWO_LANES)
    for (; i + 2 <= rows.size(); i += 2) {
        // The larger of a code and 1 is 1 also for a code that is no number.
        const __m128d pair = _mm_max_pd(_mm_loadu_pd(&codes[i]), _mm_set1_pd(1.0));
        if (__m128d logs; QuickLog2Lanes(pair, logs)) {
            _mm_storeu_pd(&rows[i], _mm_mul_pd(logs, _mm_set1_pd(16)));
        } else {
            rows[i] = CodeRow(codes[i]);
            rows[i + 1] = CodeRow(codes[i + 1]);
        }
    }
#endif
    for (; i < rows.size(); ++i)
        rows[i] = CodeRow(codes[i]);
}

// Beyond the last row the last two rows extrapolate; a table of one level row reads that row.
// x is a row position, never negative (codes below 1 read as 1): its whole part is its
// conversion to an integer, which needs no rounding of its own.
inline RowPlace PlaceRow(const CalculateData::Table& table, double x)
{
    const auto rows = static_cast<std::int64_t>(table.LevelRows());
    const std::int64_t lastStart = rows >= 2 ? rows - 2 : 0;
    const std::int64_t j = x >= static_cast<double>(lastStart) ? lastStart : static_cast<std::int64_t>(x);
    const double t = rows >= 2 ? x - static_cast<double>(j) : 0.0;
    return {static_cast<std::size_t>(j), static_cast<std::size_t>(rows >= 2 ? j + 1 : j), t};
}

inline double Level(const CalculateData::Table& table, const RowPlace& row, const FrequencyPlace& column)
{
    auto levelAt = [&](std::size_t c) {
        return table.Level(row.j, c) + row.t * (table.Level(row.next, c) - table.Level(row.j, c));
    };
    const double lower = levelAt(column.lo);
    if (column.lo == column.hi)
        return lower;
    const double upper = levelAt(column.hi);
    return lower + (upper - lower) / column.width * column.offset;
}

#if defined(K5T_TWO_LANES)
// Level of two points between columns lo and lo + 1 of a table of two level rows or more, at row
// positions x and frequency offsets from column lo: Level's steps, for both at once.
inline __m128d LevelPair(const CalculateData::Table& table, const FrequencyPlace& place, __m128d x, __m128d offset)
{
    const std::size_t columns = table.ColumnCount();
    // PlaceRow's rows: the whole part of x, the last two rows' start at most.
    const __m128i j = _mm_cvttpd_epi32(_mm_min_pd(x, _mm_set1_pd(static_cast<double>(table.LevelRows() - 2))));
    const __m128d t = _mm_sub_pd(x, _mm_cvtepi32_pd(j));
    const auto rowStart = [&](__m128i lane) {
        return &table.levels[static_cast<std::size_t>(_mm_cvtsi128_si32(lane)) * columns + place.lo];
    };
    const double* first = rowStart(j);
    const double* second = rowStart(_mm_shuffle_epi32(j, 1));
    const auto levelAt = [&](std::size_t c) {
        const __m128d row = _mm_loadh_pd(_mm_load_sd(first + c), second + c);
        const __m128d next = _mm_loadh_pd(_mm_load_sd(first + columns + c), second + columns + c);
        return _mm_add_pd(row, _mm_mul_pd(t, _mm_sub_pd(next, row)));
    };
    const __m128d lower = levelAt(0);
    const __m128d upper = levelAt(1);
    return _mm_add_pd(lower, _mm_mul_pd(_mm_div_pd(_mm_sub_pd(upper, lower), _mm_set1_pd(place.width)), offset));
}
#endif

} // namespace

void CalculateData::SetMessageHandler(MessageHandler handler)
{
    std::lock_guard lock(MessageMutex());
    Handler() = std::move(handler);
}

CalculateData::CalculateData(const std::filesystem::path& path)
{
    if (LoadDetectorTable(path, false) != 0)
        throw std::runtime_error("Ошибка при загрузке калибровочных данных детектора");
}

CalculateData::~CalculateData() = default;

int CalculateData::LoadDetectorTable(const std::filesystem::path& path, bool showMessages)
{
    std::optional<std::string> text = platform::ReadWholeFile(path);
    if (!text) {
        ShowLoadError(showMessages);
        return ERR_FILE_OPEN;
    }
    return LoadDetectorText(*text, path, showMessages);
}

int CalculateData::LoadDetectorText(std::string_view text, const std::filesystem::path& path,
                                    bool showMessages)
{
    std::optional<std::vector<std::vector<double>>> rows = ParseRows(text);
    if (!rows) {
        ShowLoadError(showMessages);
        return ERR_DETECTOR_FILE;
    }
    std::lock_guard lock(loadMutex_);
    tables_.push_back(MakeTable(std::move(*rows), path));
    current_.store(tables_.back().get(), std::memory_order_release);
    return 0;
}

double CalculateData::CodeToPower(double code, double frequency) const
{
    const Table& table = Current();
    const RowPlace row = PlaceRow(table, CodeRow(code));
    return Level(table, row, Place(table, frequency));
}

void CalculateData::CodesToPowers(std::span<const double> codes, std::span<const double> frequencies,
                                  std::span<double> levels) const
{
    const Table& table = Current();
    // The logarithms first, apart: each point's steps after them then overlap the next points'.
    CodeRows(codes, levels);
    // Frequencies strictly between two columns of a table whose frequencies ascend have one
    // place there: the offset alone changes from point to point.
    FrequencyPlace place;
    double low = NAN, high = NAN;
    const auto convert = [&](std::size_t i) {
        const double frequency = frequencies[i];
        if (low < frequency && frequency < high) {
            place.offset = frequency - low;
        } else {
            place = Place(table, frequency);
            const bool between = table.ascending && place.lo < place.hi;
            low = between ? table.frequencies[place.lo] : NAN;
            high = between ? table.frequencies[place.hi] : NAN;
        }
        levels[i] = Level(table, PlaceRow(table, levels[i]), place);
    };
    std::size_t i = 0;
#if defined(K5T_TWO_LANES)
    // Two points at once where both lie between the columns of the point before them.
    const bool rowPairs = table.LevelRows() >= 2;
    for (; rowPairs && i + 2 <= levels.size(); i += 2) {
        const __m128d pair = _mm_loadu_pd(&frequencies[i]);
        const __m128d from = _mm_set1_pd(low);
        const __m128d between = _mm_and_pd(_mm_cmplt_pd(from, pair), _mm_cmplt_pd(pair, _mm_set1_pd(high)));
        if (_mm_movemask_pd(between) == 3) {
            _mm_storeu_pd(&levels[i], LevelPair(table, place, _mm_loadu_pd(&levels[i]), _mm_sub_pd(pair, from)));
        } else {
            convert(i);
            convert(i + 1);
        }
    }
#endif
    for (; i < levels.size(); ++i)
        convert(i);
}

double CalculateData::PowerToCode(double level, double frequency) const
{
    const Table& table = Current();
    int lo = 0, hi = 0;
    find_nearest_val_indexes(table.frequencies, frequency, lo, hi, false);
    const double lowerCode = ColumnCode(table.columns[lo], level);
    if (lo == hi)
        return lowerCode;
    return LinearInterpolation(table.frequencies[lo], lowerCode, table.frequencies[hi],
                               ColumnCode(table.columns[hi], level), frequency);
}

std::filesystem::path CalculateData::GetDetectorPath() const { return Current().path; }
double CalculateData::FirstDetectorFreq() const { return Current().frequencies.front(); }
double CalculateData::LastDetectorFreq() const { return Current().frequencies.back(); }

CalculateData* detectors_base::GetDetector(std::uint8_t input) const
{
    switch (input) {
    case 1:
    case 4: return a_;
    case 2:
    case 5: return b_;
    case 3: return r_;
    default:
        throw std::runtime_error("Не корректный идентификатор канала: " + std::to_string(input));
    }
}

std::filesystem::path DetectorsFolder()
{
    std::error_code ignored; // a folder that cannot be made shows when its files are read
    std::filesystem::create_directories(platform::DetectorsDir(), ignored);
    return platform::DetectorsDir();
}

std::filesystem::path DefaultDetectorPath()
{
    const std::filesystem::path path = DetectorsFolder() / "calibr.txt";
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || platform::SaveFileAtomically(path, kDefaultDetectorTable))
        return path;
    return {};
}
