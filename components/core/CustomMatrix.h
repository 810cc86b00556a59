#pragma once
// Matrices of doubles and their text file: free header lines ("!" or "#"), an empty line, one
// tab-separated line of values per row, and optionally an empty line and a "#CRC" line with
// the GOST R 34.11-94 digest of the header and row lines. Lines end with CR LF; header lines
// are Windows-1251 in the file and UTF-8 in the program.
#include <string>
#include <vector>

// A matrix addressed as (column, row), both from 0.
template <class T>
class ICustomMatrix {
public:
    virtual ~ICustomMatrix() = default;
    virtual int SetSize(unsigned cols, unsigned rows) = 0;   // 0 = success
    virtual unsigned Rows() const = 0;
    virtual unsigned Cols() const = 0;
    virtual T GetValue(unsigned col, unsigned row) const = 0;
    virtual int SetValue(unsigned col, unsigned row, T value) = 0;   // 0 = success
};

// A matrix kept column by column. Indexes out of range are the caller's fault.
class CSimpleMatrix : public ICustomMatrix<double> {
public:
    // Keeps the values when the size is the same; otherwise cols x rows zeros.
    int SetSize(unsigned cols, unsigned rows) override;
    unsigned Rows() const override;
    unsigned Cols() const override;
    double GetValue(unsigned col, unsigned row) const override;
    int SetValue(unsigned col, unsigned row, double value) override;

private:
    std::vector<std::vector<double>> columns_;
};

enum EMatrixFlags : unsigned {
    MatrixNoFlags = 0,
    MatrixCRC = 1,   // write the "#CRC" line; on reading demand it and check it
};

// 0 saved, -1 the file could not be written (or a header line has no Windows-1251 form, or a
// value is not a finite number), -4 the matrix is empty. `header` may be null or hold lines separated by LF. The file is
// replaced atomically: a failed save leaves the old one.
int SaveCustomMatrixToFile(const ICustomMatrix<double>* matrix, const char* fileName,
                           const char* header, EMatrixFlags flags);
// 0 loaded, -1 the file could not be read, -2 the "#CRC" line is missing or does not match,
// -3 rows of different lengths, -4 no data row. On failure the matrix and header stay as they
// were. On success `header` (may be null) receives the header lines separated by LF.
int LoadCustomMatrixFromFile(ICustomMatrix<double>* matrix, const char* fileName,
                             std::string* header, EMatrixFlags flags);
// Gives the target the source's size when it differs, then copies every value. Returns 0.
int CopyCustomMatrix(const ICustomMatrix<double>* source, ICustomMatrix<double>* target);
// The rest of the first header line that starts with "#" and `name` (a prefix match), trimmed;
// the default value when no line matches.
std::string GetParameter(const char* header, const char* name, const char* defaultValue);
