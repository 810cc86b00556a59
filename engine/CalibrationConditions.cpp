/*
 * Reads and writes measurement-condition records as plain words, one field per line. A caller gets
 * an empty record from make_conditions by its type name and fills it through operator>>, which
 * reaches the record's own read by virtual call; operator<< does the same for write. Fields carry
 * no labels, so the read and write of a record must list them in the same order. Bad input is
 * reported by exceptions from ReadNumberField.
 */
#include "engine/CalibrationConditions.h"

#include "engine/FileNumbers.h"
#include "platform/Exception.h"

#include <stdexcept>
#include <string>

namespace engine {

template <class T>
T ReadNumberField(std::istream& in)
{
    std::optional<std::string> word = ReadWord(in);
    if (!word)
        throw platform::Exception(kWrongFileSize);
    std::optional<T> value;
    if constexpr (std::is_same_v<T, double>)
        value = ParseDouble(*word);
    else if constexpr (std::is_same_v<T, bool>) {
        // A flag must be exactly "0" or "1"; words such as "true" or "01" leave the value empty
        // and end in kWrongNumber.
        if (*word == "0" || *word == "1")
            value = *word == "1";
    } else
        value = ParseInteger<T>(*word);
    if (!value)
        throw platform::Exception(kWrongNumber);
    return *value;
}

// The header only declares the template, so a field of another type needs its own instantiation
// here to link.
template double ReadNumberField<double>(std::istream&);
template bool ReadNumberField<bool>(std::istream&);
template std::int32_t ReadNumberField<std::int32_t>(std::istream&);
template std::uint32_t ReadNumberField<std::uint32_t>(std::istream&);

} // namespace engine

namespace {

using engine::FormatGeneral;
using engine::ReadNumberField;

// Integers are written with std::to_string and doubles with FormatGeneral, so that no locale
// imbued in the stream changes the text.
// Fields of the power calibration record and element values keep 6 significant digits, the
// doubles of the dynamic-measurement record 20.
constexpr int kShortDigits = 6;
// More than the 17 significant digits that tell any two doubles apart.
constexpr int kLongDigits = 20;

std::int8_t ReadInputCode(std::istream& in)
{
    return static_cast<std::int8_t>(ReadNumberField<std::int32_t>(in)); // the low 8 bits
}

[[noreturn]] void CantCall()
{
    throw std::runtime_error("cant_call_this_function");
}

template <class Record>
const Record& SameType(const conditions_base& other)
{
    // The pointer form of the cast yields null on a mismatch, which turns it into the documented
    // runtime_error instead of std::bad_cast.
    const auto* record = dynamic_cast<const Record*>(&other);
    if (!record)
        CantCall();
    return *record;
}

} // namespace

// Records without fields, such as freq_calibration_conditions, inherit these three functions
// unchanged.
std::istream& conditions_base::read(std::istream& in) { return in; }
std::ostream& conditions_base::write(std::ostream& out) const { return out; }
void conditions_base::assign(const conditions_base&) { CantCall(); }

std::ostream& operator<<(std::ostream& out, const conditions_base& conditions)
{
    return conditions.write(out);
}

std::istream& operator>>(std::istream& in, conditions_base& conditions)
{
    return conditions.read(in);
}

std::istream& power_calibration_conditions::read(std::istream& in)
{
    // Fields are stored one by one: if the word for step is bad, averaging, start and stop already
    // hold the new values when the exception leaves.
    averaging = ReadNumberField<std::int32_t>(in);
    start = ReadNumberField<double>(in);
    stop = ReadNumberField<double>(in);
    step = ReadNumberField<double>(in);
    power = ReadNumberField<double>(in);
    input = ReadInputCode(in);
    return in;
}

std::ostream& power_calibration_conditions::write(std::ostream& out) const
{
    out << std::to_string(averaging) << '\n';
    for (double field : {start, stop, step, power})
        out << FormatGeneral(field, kShortDigits) << '\n';
    // Streaming an int8_t directly would write a character; std::to_string writes its number.
    return out << std::to_string(input) << '\n';
}

void power_calibration_conditions::assign(const conditions_base& other)
{
    *this = SameType<power_calibration_conditions>(other);
}

std::istream& dyn_meas_calib_conditions::read(std::istream& in)
{
    // Here the input comes first, unlike in the power calibration record, where it is last.
    input = ReadInputCode(in);
    min_power = ReadNumberField<double>(in);
    max_power = ReadNumberField<double>(in);
    power_step = ReadNumberField<double>(in);
    frequency = ReadNumberField<double>(in);
    averaging = ReadNumberField<std::uint32_t>(in);
    adaptive_averaging = ReadNumberField<bool>(in);
    fixed_frequency = ReadNumberField<double>(in);
    use_fixed_frequency = ReadNumberField<bool>(in);
    return in;
}

std::ostream& dyn_meas_calib_conditions::write(std::ostream& out) const
{
    out << std::to_string(input) << '\n';
    for (double field : {min_power, max_power, power_step, frequency})
        out << FormatGeneral(field, kLongDigits) << '\n';
    // Flags are written as digits because the reader accepts nothing else, and so that boolalpha
    // on the stream has no effect.
    out << std::to_string(averaging) << '\n' << (adaptive_averaging ? "1\n" : "0\n");
    out << FormatGeneral(fixed_frequency, kLongDigits) << '\n';
    return out << (use_fixed_frequency ? "1\n" : "0\n");
}

void dyn_meas_calib_conditions::assign(const conditions_base& other)
{
    *this = SameType<dyn_meas_calib_conditions>(other);
}

// Names must match in full, and "conditions_base" itself yields null. A new record type needs a
// branch here before it can be created by name.
std::unique_ptr<conditions_base> make_conditions(std::string_view type_name)
{
    if (type_name == power_calibration_conditions::type_description)
        return std::make_unique<power_calibration_conditions>();
    if (type_name == dyn_meas_calib_conditions::type_description)
        return std::make_unique<dyn_meas_calib_conditions>();
    if (type_name == freq_calibration_conditions::type_description)
        return std::make_unique<freq_calibration_conditions>();
    return nullptr;
}
