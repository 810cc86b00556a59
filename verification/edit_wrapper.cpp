#include "verification/edit_wrapper.h"

#include "components/core/SpinEditText.h"
#include "engine/FileNumbers.h"
#include "platform/float_format.h"

#include <optional>

namespace verification_automation {

namespace {

// A point or a comma, whichever the operator types, as the spin edits take them.
std::optional<double> read_number(const std::string& text, char separator, double*)
{
    return components::ReadNumberAnySeparator(text, separator);
}

std::optional<int> read_number(const std::string& text, char, int*)
{
    return engine::ParseInteger<int>(text);
}

std::string number_text(double value, char separator)
{
    return platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 15, 3, separator);
}

// The form of a number the input reads, for the message that refuses a text.
std::string expected_form()
{
    return "Ожидается число, например 12,5 или 12.5.";
}

// A count (the averaging, a number of points) is typed as a whole number in decimal digits that
// an int holds. Every text that is not one or lies beyond the limits, a fraction, an exponent and
// a letter alike, is refused in the same words, naming the limits the input has.
std::string count_fault(const std::string& text, const std::string& name, std::optional<double> least,
                        std::optional<double> most)
{
    const std::optional<int> value = engine::ParseInteger<int>(text);
    if (value && (!least || *value >= *least) && (!most || *value <= *most))
        return {};
    const auto whole = [](double limit) { return std::to_string(static_cast<long long>(limit)); };
    std::string limits;
    if (least && most)
        limits = " от " + whole(*least) + " до " + whole(*most);
    else if (least)
        limits = " не меньше " + whole(*least);
    else if (most)
        limits = " не больше " + whole(*most);
    return "Значение поля ввода \"" + name + "\" должно быть целым числом" + limits + ".";
}

} // namespace

template <class T>
std::string edit_wrapper_spec<T>::fault() const
{
    if (counts())
        return count_fault(edit->text(), name, least ? std::optional<double>(*least) : std::nullopt,
                           most ? std::optional<double>(*most) : std::nullopt);
    const std::optional<T> value = read_number(edit->text(), separator, static_cast<T*>(nullptr));
    if (!value)
        return "Данные поля ввода \"" + name + "\" не корректны. " + expected_form();
    if (least && *value < *least)
        return "Значение поля ввода \"" + name + "\" должно быть не меньше " + number_text(*least, separator) + ".";
    if (most && *value > *most)
        return "Значение поля ввода \"" + name + "\" должно быть не больше " + number_text(*most, separator) + ".";
    return {};
}

template <class T>
T edit_wrapper_spec<T>::get_val() const
{
    const std::optional<T> value = read_number(edit->text(), separator, static_cast<T*>(nullptr));
    if (!value)
        throw located_exception("Не корректное значение величины '" + name + "'",
                                "edit_wrapper::get_val()", __FILE__, __LINE__, __DATE__, __TIME__);
    return *value;
}

template <class T>
void edit_wrapper_spec<T>::set_val(T value)
{
    edit->set_text(counts() ? std::to_string(static_cast<long long>(value)) : number_text(value, separator));
}

template <class T>
void edit_lab_pair<T>::set_label(const std::string& text)
{
    label->set_caption(text);
    this->edit->set_left(label->left() + label->caption_width() + label_gap);
}

template class edit_wrapper_spec<double>;
template class edit_wrapper_spec<int>;
template class edit_lab_pair<double>;
template class edit_lab_pair<int>;

} // namespace verification_automation
