#pragma once
// Detector characteristics: a table, read from a text file, that turns the raw code of one
// detector input into a level in dBm at a frequency, and back.
//
// File: one table row a line; row 0 holds the column frequencies in MHz, ascending; row k (from
// 1) holds per column the level in dBm read at detector code 2^((k-1)/16). Numbers use "." as the
// decimal separator and are separated by any other characters; nothing may follow the last number
// of a line. Empty lines add no row; LF or CR LF line ends, the last line with or without one.
//
// Conversions run on worker threads while the GUI thread may reload the table: a reload builds
// the new table apart and publishes it at once; the old tables stay alive until the
// characteristic is destroyed, so a conversion never reads a freed table.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CalculateData {
public:
    struct Table;

    // Shows a load error when the loader is asked to (an OK message box in the program).
    using MessageHandler = std::function<void(const std::string& text)>;
    static void SetMessageHandler(MessageHandler handler);

    // Loads the file without messages; a failure throws runtime_error
    // "Ошибка при загрузке калибровочных данных детектора".
    explicit CalculateData(const std::filesystem::path& path);
    ~CalculateData();
    CalculateData(const CalculateData&) = delete;
    CalculateData& operator=(const CalculateData&) = delete;

    // 0; 20493 when the file cannot be read; 20499 when it is no table. The table and the path
    // change only on success; a failure shows "Не удалось открыть файл с детекторной
    // характеристикой." when `showMessages` is set.
    int LoadDetectorTable(const std::filesystem::path& path, bool showMessages);

    // Level in dBm of a detector code at a frequency in MHz. Codes below 1 read as 1, codes above
    // the last row extrapolate along the last two rows, frequencies outside the table take the
    // edge column.
    double CodeToPower(double code, double frequency) const;

    // CodeToPower for each code at its frequency (spans of one length; `levels` may be `codes`
    // itself). A sweep's frequencies step from point to point: the columns are looked for again
    // only when a point leaves the previous point's pair of columns.
    void CodesToPowers(std::span<const double> codes, std::span<const double> frequencies,
                       std::span<double> levels) const;
    // Detector code of a level at a frequency, both clamped to the table (the levels of a column
    // are expected to rise from row to row).
    double PowerToCode(double level, double frequency) const;

    std::filesystem::path GetDetectorPath() const;
    double FirstDetectorFreq() const;
    double LastDetectorFreq() const;

private:
    // LoadDetectorTable for the text read from `path`: 0 or 20499.
    int LoadDetectorText(std::string_view text, const std::filesystem::path& path, bool showMessages);
    const Table& Current() const { return *current_.load(std::memory_order_acquire); }

    std::atomic<const Table*> current_{nullptr};
    std::mutex loadMutex_;
    std::vector<std::unique_ptr<const Table>> tables_; // every table loaded, the current one last
};

// The three characteristics of one instrument (borrowed, never deleted here).
class detectors_base {
public:
    detectors_base() = default;
    detectors_base(CalculateData* a, CalculateData* b, CalculateData* r) : a_(a), b_(b), r_(r) {}

    // 1 or 4 gives A, 2 or 5 gives B, 3 gives R; any other code throws runtime_error
    // "Не корректный идентификатор канала: " and the code.
    CalculateData* GetDetector(std::uint8_t input) const;

private:
    CalculateData* a_ = nullptr;
    CalculateData* b_ = nullptr;
    CalculateData* r_ = nullptr;
};

// The shared folder of detector characteristic files ("Zelvar Shared/Detectors" under the common
// program files folder), created when missing.
std::filesystem::path DetectorsFolder();

// "calibr.txt" in the detectors folder; the characteristic shipped with the program is put there
// when the folder has none. Empty when it cannot be written.
std::filesystem::path DefaultDetectorPath();

// The characteristic shipped with the program (the text of the default "calibr.txt").
extern const char* const kDefaultDetectorTable;
