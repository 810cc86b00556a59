#include "verification/edit_wrapper.h"

#include "components/core/SpinEditText.h"
#include "engine/FileNumbers.h"
#include "platform/float_format.h"

#include <cmath>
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

std::string number_text(int value, char)
{
    return std::to_string(value);
}

// A limit of an input: a count (an input of whole numbers) is written as a whole number.
template <class T>
std::string limit_text(T value, bool whole, char separator)
{
    if (whole)
        return std::to_string(static_cast<long long>(value));
    return number_text(value, separator);
}

// The form of a number the input reads, for the message that refuses a text.
std::string expected_form(double*)
{
    return "Ожидается число, например 12,5 или 12.5.";
}

std::string expected_form(int*)
{
    return "Ожидается целое число, например 12.";
}

} // namespace

template <class T>
std::string edit_wrapper_spec<T>::fault() const
{
    const std::optional<T> value = read_number(edit->text(), separator, static_cast<T*>(nullptr));
    if (!value)
        return "Данные поля ввода \"" + name + "\" не корректны. " +
               expected_form(static_cast<T*>(nullptr));
    if (whole && *value != std::trunc(*value))
        return "Значение поля ввода \"" + name + "\" должно быть целым числом.";
    if (least && *value < *least)
        return "Значение поля ввода \"" + name + "\" должно быть не меньше " +
               limit_text(*least, whole, separator) + ".";
    if (most && *value > *most)
        return "Значение поля ввода \"" + name + "\" должно быть не больше " +
               limit_text(*most, whole, separator) + ".";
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
    edit->set_text(number_text(value, separator));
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
