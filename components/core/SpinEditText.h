#pragma once
// What the numeric spin edit does with its text, apart from any widget: reading the value of
// a text, writing the text of a value, clamping, stepping by the increment or through a list
// of allowed values, the SI-prefix keys of the units mode and the character filter.
//
// The value is never cached: the widget keeps only its text, and every operation here takes
// the current text and gives the new one. The user's decimal separator is part of the
// settings (the widget takes it from the system locale). Pure functions, any thread.
#include "platform/float_format.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace components {

// The settings of one spin edit, as its properties hold them.
struct SpinEditSettings {
    platform::TFloatFormat Format = platform::TFloatFormat::ffGeneral;
    int Precision = 12;
    int Digits = 12;
    int Accuracy = 0;           // units mode: rounding exponent and smallest step exponent
    double MinValue = 0;        // no range while MinValue == MaxValue
    double MaxValue = 0;
    double Increment = 1;
    int FixedSubMultiplier = 0; // units mode: the exponent used with UseFixedSubMultiplier
    bool UseFixedSubMultiplier = false;
    bool EnableUnits = false;
    std::string Units;          // units text of the units mode (UTF-8)
    std::vector<double> Values; // allowed values; empty: any value
    char DecimalSeparator = ',';
};

// The value of a text in which "." and "," both count as the decimal separator: NaN for an
// empty text, 0 for a text that is not a number.
double StrToFloatAnySeparator(std::string_view text, char decimalSeparator);
// The same reading that tells a text that is no number (the empty one included): nothing.
std::optional<double> ReadNumberAnySeparator(std::string_view text, char decimalSeparator);

// The engineering exponent of a value (a multiple of 3): 1 → 0, −1 → −3, 999 → 0, 1000 → 3,
// 0.5 → −3. With `negate` the value's sign is turned first.
int SubMultiplierOf(double value, bool negate);

// The 34 prefix keys of the units mode, each one character in UTF-8: for each prefix from tera
// to pico the Cyrillic letter, the Latin key it sits on, the Latin letter and the Cyrillic
// letter on that key, then the two keys for no prefix. Case-sensitive.
bool IsPrefixKey(std::string_view character);

// The keys the units-mode prefix logic tells apart.
enum class PrefixEditKey { Prefix, Delete, Backspace, Enter };

// What a prefix key, Delete or Backspace does to a units-mode text ("12 кГц"). Positions count
// characters from 0.
struct PrefixEdit {
    bool changed = false;       // nothing below applies when false
    std::string text;
    int caret = 0;
    bool skipBackspace = false; // Backspace: the typed Backspace character must be dropped
    bool caretToEnd = false;    // Backspace: the caret goes to the end instead of deleting
};

class SpinEditText {
public:
    explicit SpinEditText(const SpinEditSettings& settings) : s_(settings) {}

    // The value of the text (NaN for an empty text; 0 for junk outside the units mode, NaN for
    // letters that are no prefix and units inside it).
    double ValueOf(std::string_view text) const;
    // The text of a value: rounded (units mode) and clamped; NaN gives the empty text.
    std::string TextOf(double value) const;
    // The value limited to the range; unchanged with a values list or without a range.
    double CorrectValue(double value) const;
    // Index of the first value of the list nearest to x; −1 for an empty list.
    int GetNearestValueListIndex(double x) const;
    // The text after n steps from `text` (n ≠ 0): an empty text becomes 0; with a list the
    // index moves by n within the list; in units mode the step follows the value's prefix.
    std::string Step(std::string_view text, int n) const;
    // The prefix logic of the units mode; `prefix` is the typed key's character.
    PrefixEdit SetPrefix(std::string_view text, int caret, bool hasSelection, PrefixEditKey key,
                         std::string_view prefix) const;
    // The text of one row of the step popup's value list.
    std::string ListRowText(double value) const;
    // The value a row text of the popup's list stands for.
    double ListRowValue(std::string_view rowText) const;

private:
    double Round(double value) const;
    std::string UnitsText(double value) const;
    int DefaultExponent() const;

    const SpinEditSettings& s_;
};

// The character filter: accepts "+", ",", "-", ".", the digits and Backspace ("\b"), the
// Backspace only when `skipBackspace` is clear. Refuses every character while the editor is
// not enabled.
bool IsValidChar(std::string_view character, bool editorEnabled, bool skipBackspace);

// The values list from a text of numbers in the C format ("." separator, blank-separated, up to
// the first token that is not a number) and back (six significant digits, single blanks).
std::vector<double> ParseValuesList(std::string_view text);
std::string FormatValuesList(const std::vector<double>& values);

// The height of the step popup's list in item heights: rows + 1 below 15 rows, else 16.
int StepListHeightInItems(int rows);

} // namespace components
