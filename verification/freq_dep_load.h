#pragma once
// A reference load whose certified value depends on the frequency, read from its table file
// ("KSW1-04.dat" and the like in Data/verif_aut). The file's first non-empty row holds the
// frequencies (MHz, strictly ascending), the second the values at them (at least as many);
// further rows are ignored. Anything before a number that is not a digit, '-' or '.' is skipped,
// so a row may begin with a caption and separate its numbers by blanks, tabs or semicolons; a
// row must end with its last number. Numbers are read in the C form whatever the locale; lines
// end with LF or CR LF. A table that cannot be read is reported in an error box with the error
// text given, and the constructor then throws std::runtime_error with that text.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace verification_automation {

struct freq_dep_load_point {
    double frequency;
    double value;
};

// The rows of a load table's text; false (rows left partly read) when a row has a text that is
// no number or a character after its last number.
bool read_load_rows(std::string_view text, std::vector<std::vector<double>>& rows);

// Reads a load table file into its points: 0 (RESULT_OK), ERR_FILE_OPEN when the file cannot be
// read, ERR_FILE_READ for a bad table (fewer than two rows, a bad row, frequencies not strictly
// ascending, fewer values than frequencies). Shows nothing.
int read_load_table(const std::filesystem::path& path, std::vector<freq_dep_load_point>& points);

class freq_dep_load {
public:
    freq_dep_load(const std::filesystem::path& path, std::string error_text);

    // The value at a frequency, interpolated linearly between the table's neighbours; the end
    // values hold outside the table.
    double value_at(double frequency) const;
    const std::vector<double>& frequencies() const { return freqs; }
    const std::vector<freq_dep_load_point>& points() const { return pts; }

private:
    std::vector<freq_dep_load_point> pts;
    std::vector<double> freqs;
};

} // namespace verification_automation
