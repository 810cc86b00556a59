#pragma once
// Condition records: under which conditions a calibration table in a data container was measured.
// Each record reads and writes its fields, one per line, in the container text format.
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>

class conditions_base {
public:
    // The record's type name on the second line of a container.
    static constexpr std::string_view type_description = "conditions_base";

    virtual ~conditions_base() = default;
    // The base reads and writes nothing.
    virtual std::istream& read(std::istream& in);
    virtual std::ostream& write(std::ostream& out) const;
    // Copies every field of a record of the same type; the base and records without fields
    // throw runtime_error "cant_call_this_function".
    virtual void assign(const conditions_base& other);
    virtual std::string_view type_name() const { return type_description; }
};

std::ostream& operator<<(std::ostream& out, const conditions_base& conditions);
std::istream& operator>>(std::istream& in, conditions_base& conditions);

class power_calibration_conditions : public conditions_base {
public:
    static constexpr std::string_view type_description = "power_calibration_conditions";

    std::int32_t averaging = 0; // AverageValue of the calibration
    double start = 0;           // MHz, the first table entry
    double stop = 0;            // MHz
    double step = 0;            // MHz between table entries
    double power = 0;           // the detector level aimed at, dBm
    std::int8_t input = 0;      // input channel code 1..5

    std::istream& read(std::istream& in) override;
    std::ostream& write(std::ostream& out) const override;
    void assign(const conditions_base& other) override;
    std::string_view type_name() const override { return type_description; }
};

class dyn_meas_calib_conditions : public conditions_base {
public:
    static constexpr std::string_view type_description = "dyn_meas_calib_conditions";

    std::int8_t input = 0;          // input channel code 1..5
    double min_power = 0;           // first generator level, dBm
    double max_power = 0;           // last generator level, dBm
    double power_step = 0;          // dB
    double frequency = 0;           // MHz
    std::uint32_t averaging = 0;    // AverageValue accepted by the instrument
    bool adaptive_averaging = false;
    double fixed_frequency = 0;     // MHz, for the detector correction
    bool use_fixed_frequency = false;

    std::istream& read(std::istream& in) override;
    std::ostream& write(std::ostream& out) const override;
    void assign(const conditions_base& other) override;
    std::string_view type_name() const override { return type_description; }
};

// A record without fields: it reads and writes nothing and cannot be assigned.
class freq_calibration_conditions : public conditions_base {
public:
    static constexpr std::string_view type_description = "freq_calibration_conditions";
    std::string_view type_name() const override { return type_description; }
};

// An empty record of the named type, or none for any other text.
std::unique_ptr<conditions_base> make_conditions(std::string_view type_name);

namespace engine {

// Texts of the container reader's exceptions.
inline constexpr const char* kBadConditionsText = " bad conditions text description ";
inline constexpr const char* kWrongFileSize = " wrong file size ";
inline constexpr const char* kWrongNumber = " wrong number in file ";

// The next whitespace-delimited number of a container text as a T; throws platform::Exception
// kWrongFileSize at the end of the input and kWrongNumber for a word that is no T.
template <class T>
T ReadNumberField(std::istream& in);

} // namespace engine
