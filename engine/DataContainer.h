#pragma once
// Data containers: a list of numbers (each element may carry a nested container) together with
// the condition record they were measured under, written to and read from a plain text stream.
// Power calibrations and dynamic-measurement calibrations are kept in them.
#include "engine/CalibrationConditions.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Intrusive reference counter: counts the owners beyond the first; `release` by the last owner
// disposes of the object. Not atomic: a container is used by one thread at a time.
class ref_counter_wrapper {
public:
    ref_counter_wrapper() = default;
    ref_counter_wrapper(const ref_counter_wrapper&) = delete;
    ref_counter_wrapper& operator=(const ref_counter_wrapper&) = delete;
    virtual ~ref_counter_wrapper() = default;

    virtual void destroy() = 0;
    std::uint32_t add_ref() { return ++counter_; }
    std::uint32_t release()
    {
        if (counter_ > 0)
            return --counter_;
        destroy();
        return 0;
    }

private:
    std::uint32_t counter_ = 0;
};

class container_base : public ref_counter_wrapper {
public:
    void destroy() override { delete this; }
    // The base reads and writes nothing.
    virtual std::istream& read(std::istream& in) { return in; }
    virtual std::ostream& write(std::ostream& out) const { return out; }
};

std::ostream& operator<<(std::ostream& out, const container_base& container);

template <class T, class C>
class data_container;

// One element: a value and optionally a nested container shared between copies of the element.
template <class T>
class data_container_element {
public:
    using sub_container = data_container<T, conditions_base>;

    data_container_element() = default;
    explicit data_container_element(T v) : value(v) {}
    data_container_element(const data_container_element& other) : value(other.value), sub_(other.sub_)
    {
        if (sub_)
            sub_->add_ref();
    }
    data_container_element(data_container_element&& other) noexcept
        : value(other.value), sub_(std::exchange(other.sub_, nullptr))
    {
    }
    data_container_element& operator=(data_container_element other) noexcept
    {
        value = other.value;
        std::swap(sub_, other.sub_);
        return *this;
    }
    ~data_container_element()
    {
        if (sub_)
            sub_->release();
    }

    sub_container* sub_data() const { return sub_; }
    // Takes over one owner of `container` (a new container has one) and lets go of the old one.
    void set_sub_data(sub_container* container)
    {
        if (sub_)
            sub_->release();
        sub_ = container;
    }

    T value{};

private:
    sub_container* sub_ = nullptr;
};

namespace engine {

// Nested containers deeper than this are refused when read.
inline constexpr int kMaxContainerNesting = 32;

struct ContainerText {
    std::unique_ptr<conditions_base> conditions;
    std::vector<data_container_element<double>> elements;
};

// Reads one container in the text format. `acceptedRecord` is the one record type name the
// container takes, or empty for any of the three. Throws runtime_error kBadConditionsText for a
// record name it does not take, platform::Exception for a short or malformed text; the caller's
// container is not touched.
ContainerText ReadContainerText(std::istream& in, std::string_view acceptedRecord, int depth = 0);

void WriteContainerText(std::ostream& out, std::string_view recordTypeName,
                        const conditions_base* conditions,
                        const std::vector<data_container_element<double>>& elements);

} // namespace engine

template <class T, class C>
class data_container : public container_base {
    static_assert(std::is_same_v<T, double>, "the text format holds doubles");

public:
    using element = data_container_element<T>;

    // n elements without nested containers and a new record with its fields unset.
    explicit data_container(std::size_t n) : conditions_(std::make_unique<C>()), elements_(n) {}
    data_container(std::unique_ptr<C> conditions, std::vector<element> elements)
        : conditions_(std::move(conditions)), elements_(std::move(elements))
    {
    }
    // Reads the container from the stream; throws as `read`.
    explicit data_container(std::istream& in) { read(in); }

    void add_element(const element& e) { elements_.push_back(e); }
    C* get_conditions() const { return conditions_.get(); }
    // The record copies the fields of the given one (`assign`).
    void set_conditions(const C& conditions)
    {
        auto record = std::make_unique<C>();
        record->assign(conditions);
        conditions_ = std::move(record);
    }
    std::vector<element>& elements() { return elements_; }
    const std::vector<element>& elements() const { return elements_; }

    // Replaces the record and the elements only when the whole container was read.
    std::istream& read(std::istream& in) override
    {
        engine::ContainerText text = engine::ReadContainerText(in, accepted_record());
        // The reader made the record by the accepted name, so it is a C.
        conditions_.reset(static_cast<C*>(text.conditions.release()));
        elements_ = std::move(text.elements);
        return in;
    }
    std::ostream& write(std::ostream& out) const override
    {
        engine::WriteContainerText(out, C::type_description, conditions_.get(), elements_);
        return out;
    }

private:
    static std::string_view accepted_record()
    {
        if constexpr (std::is_same_v<C, conditions_base>)
            return {};
        else
            return C::type_description;
    }

    std::unique_ptr<C> conditions_;
    std::vector<element> elements_;
};

using dyn_meas_calib_data_cont = data_container<double, dyn_meas_calib_conditions>;
using calib_data_container = data_container<double, power_calibration_conditions>;
