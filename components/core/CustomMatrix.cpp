/*
 * Stores a matrix as text and reads it back, optionally guarded by a digest. Saving builds the
 * file's bytes in memory, hashing header and row lines as they are added, and writes them in one
 * step. Loading trims the lines, lets ReadMatrixText sort them into header, rows and digest, and
 * touches the matrix and header after its checks have passed. Both directions must hash the same
 * bytes: trimmed non-empty lines in the file's encoding, without line ends.
 */
#include "components/core/CustomMatrix.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "components/core/Gosthash.h"
#include "components/core/TextHelpers.h"
#include "platform/cp1251.h"
#include "platform/files.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kCrcTag = "#CRC";

bool IsHeaderLine(std::string_view line)
{
    return !line.empty() && (line[0] == '!' || line[0] == '#');
}

// A prefix test, so it also holds for longer words that begin with the tag. Lines shorter than the
// tag simply compare unequal.
bool IsCrcLine(std::string_view line)
{
    return line.substr(0, kCrcTag.size()) == kCrcTag;
}

std::string RowText(const ICustomMatrix<double>& matrix, unsigned row)
{
    std::string text;
    for (unsigned col = 0; col < matrix.Cols(); ++col) {
        if (col > 0)
            text += '\t';
        text += FormatNumber13(matrix.GetValue(col, row));
    }
    return text;
}

// Values that are not finite numbers would be written as text the loader refuses.
bool AllFinite(const ICustomMatrix<double>& matrix)
{
    for (unsigned col = 0; col < matrix.Cols(); ++col)
        for (unsigned row = 0; row < matrix.Rows(); ++row)
            if (!std::isfinite(matrix.GetValue(col, row)))
                return false;
    return true;
}

// The non-empty trimmed lines of a file, in order.
std::vector<std::string> TrimmedLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (std::string_view line : platform::SplitLines(bytes)) {
        std::string trimmed = trim(line, kBlankChars);
        if (!trimmed.empty())
            lines.push_back(std::move(trimmed));
    }
    return lines;
}

// What the lines of a matrix file hold, read up to the "#CRC" line when it is demanded.
struct MatrixText {
    std::vector<std::string> headerLines;             // with the "#CRC" line when demanded
    std::vector<std::vector<double>> rows;            // rows with at least one number
    std::optional<std::string> storedDigest;
    GostDigest digest{};
    bool ragged = false;                              // rows of different lengths
};

// The "#CRC" line ends the reading and is not hashed itself, so whatever follows it is ignored.
// Without crc it is an ordinary header line and is hashed like the others.
MatrixText ReadMatrixText(const std::vector<std::string>& lines, bool crc)
{
    MatrixText text;
    GostHash hash;
    for (const std::string& line : lines) {
        if (crc && IsCrcLine(line)) {
            text.headerLines.push_back(line);
            // The digest starts at the sixth character, after "#CRC" and one separator.
            const std::size_t start = std::min<std::size_t>(kCrcTag.size() + 1, line.size());
            // "#CRC 1A2B" leaves "1A2B"; a bare "#CRC" leaves an empty text, which then fails the
            // loader's comparison.
            text.storedDigest = trim(std::string_view(line).substr(start), kBlankChars);
            break;
        }
        // Hashed before it is classified, so a line that holds no number still counts in the
        // digest.
        hash.Add(line);
        if (IsHeaderLine(line)) {
            text.headerLines.push_back(line);
            continue;
        }
        std::vector<double> numbers = ReadNumbers(line);
        if (numbers.empty())
            continue;
        if (!text.rows.empty() && numbers.size() != text.rows.front().size()) {
            // The digest stays incomplete from here on; the loader returns -3 before looking at
            // it.
            text.ragged = true;
            break;
        }
        text.rows.push_back(std::move(numbers));
    }
    text.digest = hash.Finish();
    return text;
}

// One line that cannot be converted voids the result, so no partial header gets out. The loader
// treats this as an error only when its caller wants the header.
std::optional<std::string> JoinHeader(const std::vector<std::string>& lines)
{
    std::string header;
    try {
        for (const std::string& line : lines) {
            if (!header.empty())
                header += '\n';
            header += platform::Cp1251ToUtf8(line);
        }
    } catch (const platform::EncodingError&) {
        return std::nullopt;
    }
    return header;
}

} // namespace

int CSimpleMatrix::SetSize(unsigned cols, unsigned rows)
{
    // With cols = 0 no column exists to hold a row count, so Rows() then gives 0 whatever was
    // asked.
    if (Cols() != cols || Rows() != rows)
        columns_.assign(cols, std::vector<double>(rows, 0.0));
    return 0;
}

unsigned CSimpleMatrix::Rows() const
{
    // The first column speaks for the others, since SetSize gives them one length.
    return columns_.empty() ? 0 : static_cast<unsigned>(columns_.front().size());
}

unsigned CSimpleMatrix::Cols() const
{
    return static_cast<unsigned>(columns_.size());
}

double CSimpleMatrix::GetValue(unsigned col, unsigned row) const
{
    return columns_[col][row];
}

int CSimpleMatrix::SetValue(unsigned col, unsigned row, double value)
{
    columns_[col][row] = value;
    return 0;
}

int SaveCustomMatrixToFile(const ICustomMatrix<double>* matrix, const char* fileName,
                           const char* header, EMatrixFlags flags)
{
    if (matrix->Rows() == 0 || matrix->Cols() == 0)
        return -4;
    if (!AllFinite(*matrix))
        return -1;
    const bool crc = flags & MatrixCRC;
    GostHash hash;
    std::string bytes;
    try {
        for (std::string_view line : platform::SplitLines(header ? header : "")) {
            std::string trimmed = trim(line, kBlankChars);
            // An old checksum line is dropped when a new one will be written: the loader stops at
            // the first one and would find no rows before it.
            if (trimmed.empty() || (crc && IsCrcLine(trimmed)))
                continue;
            // Converted before hashing, because the loader hashes the file's Windows-1251 bytes.
            std::string written = platform::Utf8ToCp1251(trimmed);
            hash.Add(written);
            bytes += written;
            bytes += kLineEnd;
        }
    } catch (const platform::EncodingError&) {
        return -1;
    }
    bytes += kLineEnd;
    for (unsigned row = 0; row < matrix->Rows(); ++row) {
        std::string text = RowText(*matrix, row);
        hash.Add(text);
        bytes += text;
        bytes += kLineEnd;
    }
    // Appended after the last row is hashed, so the digest does not cover its own line.
    if (crc) {
        GostDigest digest = hash.Finish();
        bytes += kLineEnd;
        bytes += kCrcTag;
        bytes += ' ';
        bytes += bytes_to_hex(digest.data(), digest.size());
    }
    return platform::SaveFileAtomically(fileName, bytes) ? 0 : -1;
}

int LoadCustomMatrixFromFile(ICustomMatrix<double>* matrix, const char* fileName,
                             std::string* header, EMatrixFlags flags)
{
    std::optional<std::string> bytes = platform::ReadWholeFile(fileName);
    if (!bytes)
        return -1;
    const bool crc = flags & MatrixCRC;
    MatrixText text = ReadMatrixText(TrimmedLines(*bytes), crc);
    if (text.ragged)
        return -3;
    if (text.rows.empty())
        return -4;
    // Without a checksum line storedDigest has no value and differs from any text, which gives -2
    // too. The digests are compared as text, letter case included.
    if (crc && text.storedDigest != bytes_to_hex(text.digest.data(), text.digest.size()))
        return -2;
    std::optional<std::string> headerText = JoinHeader(text.headerLines);
    if (header && !headerText)
        return -1;

    const unsigned cols = static_cast<unsigned>(text.rows.front().size());
    const unsigned rows = static_cast<unsigned>(text.rows.size());
    if (matrix->Cols() != cols || matrix->Rows() != rows)
        matrix->SetSize(cols, rows);
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned col = 0; col < cols; ++col)
            matrix->SetValue(col, row, text.rows[row][col]);
    if (header)
        *header = *headerText;
    return 0;
}

int CopyCustomMatrix(const ICustomMatrix<double>* source, ICustomMatrix<double>* target)
{
    if (target->Cols() != source->Cols() || target->Rows() != source->Rows())
        target->SetSize(source->Cols(), source->Rows());
    for (unsigned col = 0; col < source->Cols(); ++col)
        for (unsigned row = 0; row < source->Rows(); ++row)
            target->SetValue(col, row, source->GetValue(col, row));
    return 0;
}

std::string GetParameter(const char* header, const char* name, const char* defaultValue)
{
    // The prefix match makes the order of lines matter: asking for "Step" when "#StepCount 5"
    // comes first returns "Count 5". Lines are not trimmed before the test, so a leading blank
    // prevents a match.
    const std::string prefix = std::string("#") + name;
    for (std::string_view line : platform::SplitLines(header ? header : "")) {
        if (line.substr(0, prefix.size()) == prefix)
            return trim(line.substr(prefix.size()), kBlankChars);
    }
    // Converted to std::string, so defaultValue must not be null.
    return defaultValue;
}
