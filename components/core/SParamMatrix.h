#pragma once
// The S-parameters of a two-port over frequency and their Touchstone file (".s2p").
//
// Column 0 holds the frequency (Hz after a load), columns 1 and 2, 3 and 4, 5 and 6, 7 and 8
// hold S11, S21, S12 and S22 as real and imaginary part once a load has applied the option
// line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A two-port file of 100 001 points of nine 15-digit values holds some 15 MB; a larger file is
// refused unread, so that it cannot take the program's memory.
inline constexpr std::uintmax_t kLargestTouchstoneFile = 16u << 20;

// The bytes of a Touchstone file; nothing when it cannot be read or is larger than
// kLargestTouchstoneFile, and then `error` says so in the user's words.
std::optional<std::string> ReadTouchstoneFile(const std::filesystem::path& path, std::string& error);

// The magnitude of re + j·im in decibels, as the two-port file holds it: -200 for zero.
double MagnitudeDb(double re, double im);

class SParamMatrix {
public:
    // Nine empty columns; loads the file when a name is given (the result is not reported).
    explicit SParamMatrix(const char* fileName = nullptr);

    // 0 on success, -1 when the file cannot be read or is too large, a row does not hold the
    // nine values of a two-port, frequencies decrease, it holds no row, its option line holds a
    // word Touchstone does not know, a value is not a finite number once the option line is
    // applied, or it is a Touchstone 2 file (a "[Version]" keyword). The first option line
    // counts and later ones are ignored; its words may stand in any order, and a word left out
    // (a bare "#" leaves out all) takes the format's default: GHz, S, MA, R 50. A file without
    // an option line keeps the numbers as they stand. Lines end with CR LF, LF or a lone CR. A
    // failed load changes nothing but the error text.
    int Load(const char* fileName);
    // The same for the file's bytes.
    int Parse(std::string text);
    // Why the last failed load failed, in the user's words with the line it concerns
    // ("нечисловое значение «x» в строке 7"; bytes that are no printable text are not shown);
    // empty after a load that succeeded.
    const std::string& ErrorText() const { return error_; }
    // The parameter the option line names ("S" when it names none); nothing when the last load
    // found no option line.
    std::optional<std::string> Parameter() const;
    // Writes the two-port file in decibels and degrees, appending ".s2p" when the file name
    // has no point. 1 when the file was written, 0 when it could not be or a value is not a
    // finite number (the old file stays).
    int Save(const char* fileName) const;

    // Applies the option line to the numbers as read: frequency unit, then DB, MA or RI data.
    // False (nothing changed) for an unknown unit or format; without an option line nothing
    // changes.
    bool ChangeMatrix();
    // Each magnitude and angle (degrees) pair becomes real and imaginary part.
    void ConvertToComplex();

    bool CheckMatrixSize() const;
    unsigned GetMatrixColCount() const;
    unsigned GetMatrixRowCount() const;
    double GetSMatrixValue(unsigned col, unsigned row) const;
    // Does nothing when col or row is out of range.
    void SetSMatrixValue(double value, unsigned col, unsigned row);
    // cols columns of rows values, keeping the values in range and filling new places with 0.
    void SetSMatrixSize(unsigned cols, unsigned rows);
    std::vector<double>& GetVector(unsigned col);
    unsigned GetVectorSize(unsigned col) const;
    void ResizeVector(unsigned col, unsigned size);

private:
    int Fail(std::string reason); // -1, the reason kept

    std::string error_;
    bool optionLine_ = false;                   // the file had an option line
    std::vector<std::string> options_;          // the option line's words after the first
    std::vector<std::vector<double>> columns_;
};
