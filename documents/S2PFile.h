#pragma once
// Touchstone export and import of two traces as a two-port file (".s2p", magnitudes in dB):
// the file writer and reader with their result codes (the window commands that ask for the file
// and the traces are in S2PTraceCommands.h).
//
// Traces hold frequencies in MHz and values in dB; the file holds frequencies in Hz. A written
// file has five header lines ("! Network Analyzer K5T ", "! Zelvar ", "! " + date and time,
// the column titles, "# HZ  S  DB R 50 ") and one row of nine numbers per point:
// "<Hz> <S11 dB> 0 <S21 dB> 0 0 0 0 0". Frequencies carry 12 significant digits, values six;
// numbers are always written and read in the C locale.
//
// Reading goes through the component library's Touchstone reader (SParamMatrix): the first
// option line, its words in any order, the unit ("HZ" … "THZ", GHz when none is given), the
// parameter, which must be "S", and the data format "DB", "MA" (the default) or "RI"; rows of
// nine values at frequencies that do not decrease; magnitudes and real/imaginary pairs are
// turned into dB (-200 for a zero magnitude). A file without an option line, one larger than
// kLargestTouchstoneFile, or one that the reader refuses is rejected. The traces are replaced
// only when the whole file was read.
#include "link/ResultCodes.h"

#include <string>

// A chart trace as export and import see it.
class IS2PTrace {
public:
    virtual ~IS2PTrace() = default;
    virtual std::string Title() const = 0;
    virtual int Count() const = 0;
    virtual double X(int index) const = 0; // MHz
    virtual double Y(int index) const = 0; // dB
    virtual void Clear() = 0;
    virtual void Add(double x, double y) = 0;
};

// 0; ERR_FILE_OPEN when the file cannot be written. ".s2p" is added to a file name without any
// "." (the folders' names do not count). Rows run to the end of the shorter trace.
int WriteS2P(const IS2PTrace& s11, const IS2PTrace& s21, std::string path);
// 0; ERR_FILE_OPEN when the file cannot be read or is too large; ERR_TOUCHSTONE_FILE for a file without a good
// option line or with a bad row (the traces are left as they were). A failure puts into
// `reason`, when given, why the file was refused and where, in the user's words
// ("версия 2.0 не поддерживается", "нечисловое значение «x» в строке 7").
int ReadS2P(IS2PTrace& s11, IS2PTrace& s21, const std::string& path, std::string* reason = nullptr);
