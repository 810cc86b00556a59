#pragma once
// Small helpers shared by several parts of the programs: a result checker, text helpers and the
// build-date parser of the instrument's date text.
#include <cstdint>
#include <string>

namespace common_lib {

// Checks results of calls that report 0 for success: every other value, 1 included, throws
// std::runtime_error carrying the checker's message.
class HRTest {
public:
    HRTest();
    explicit HRTest(std::string message);
    ~HRTest();

    void Check(long hresult);
    const std::string& SetMessage(std::string message);
    long LastResult() const { return result_; }

private:
    std::string message_;
    long result_ = 0;
};

// The first number text in `text` (digits, '.', '-', 'e', 'E', '+'); `text` keeps what follows it.
std::string ExtractNumberText(std::string& text);

// Upper-case hexadecimal without prefix ("%X") and decimal ("%d").
std::string IntToHexText(int n);
std::string IntToText(int n);

// The field after the first delimiter; `text` keeps the rest from the next delimiter on.
std::string NextDelimitedField(std::string& text, char delimiter);

// Index of the first `c` at or after `start` (a negative start counts as 0), or -1.
int FindChar(const std::string& text, char c, int start);

// Reads the decimal digits at `p` and moves `p` past them; their value in 16 bits, 0 without digits.
uint16_t ParseDigits(const char*& p);

// A build date «d.m.y» or «Mmm dd yyyy» as days since 1899-12-30; 0 for a month-name text shorter
// than 11 characters or a null text. Throws platform::Exception for a date that does not exist.
double ParseBuildDate(const char* s);

// Adds `amount` to the red, green and blue bytes of a 0x00BBGGRR colour, 255 at most.
uint32_t LightenColor(uint32_t colour, int amount);

} // namespace common_lib
