#pragma once
// Typed inputs of the verification panels: an edit with a name (used in the messages) that
// reads and writes a double or an int, optionally within a least and a most value. Numbers are read
// from the whole text, a double with a point or a comma before its fraction, and written with
// three decimals and the system's decimal separator passed in. An input with a label keeps
// `label_gap` pixels between the label's caption and the edit. The edit and the label are
// reached through small views (the Qt panels implement them); not owned.
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace verification_automation {

// What the instrument takes: the averaging exponents and the generator's output levels (dBm).
inline constexpr int least_averaging = 1;
inline constexpr int most_averaging = 14;
inline constexpr double least_level = -10;
inline constexpr double most_level = 10;

class edit_view {
public:
    virtual ~edit_view() = default;
    virtual std::string text() const = 0;
    virtual void set_text(const std::string& text) = 0;
    // Keyboard focus; a failure to focus is ignored.
    virtual void focus() = 0;
    virtual void set_left(int x) = 0;
};

class label_view {
public:
    virtual ~label_view() = default;
    virtual void set_caption(const std::string& text) = 0;
    virtual int left() const = 0;
    // Width of the caption in the label's font, in pixels.
    virtual int caption_width() const = 0;
};

// A value that cannot be read, with where it was raised.
class located_exception : public std::exception {
public:
    located_exception(std::string message, std::string function, std::string file, int line,
                      std::string date, std::string time)
        : time(std::move(time)), date(std::move(date)), file(std::move(file)), line(line),
          message(std::move(message)), function(std::move(function))
    {
    }
    const char* what() const noexcept override { return message.c_str(); }

    std::string time;
    std::string date;
    std::string file;
    int line;
    std::string message;
    std::string function;
};

class edit_wrapper_base {
public:
    explicit edit_wrapper_base(edit_view* edit) : edit(edit) {}
    virtual ~edit_wrapper_base() = default;
    // What is wrong with the typed text, in the operator's words naming the input; empty when
    // the text is a good value.
    virtual std::string fault() const = 0;
    bool is_valid() const { return fault().empty(); }

    edit_view* edit;
    std::string name = "имя не задано";
};

// T is double or int.
template <class T>
class edit_wrapper_spec : public edit_wrapper_base {
public:
    edit_wrapper_spec(edit_view* edit, char decimal_separator)
        : edit_wrapper_base(edit), separator(decimal_separator)
    {
    }
    // The whole text must be a number of the type (a refusal says which form is expected), not
    // below the least value and not above the most value when there are such. A count (an int,
    // or a double when `whole` is set) is a whole number in decimal digits, and every refusal of
    // one says the same words with its limits.
    std::string fault() const override;
    // Throws located_exception "Не корректное значение величины '<name>'" when it is not.
    virtual T get_val() const;
    // A count in decimal, any other double in fixed form with three decimals.
    virtual void set_val(T value);

    std::optional<T> least;
    std::optional<T> most;
    // Only whole numbers, where the instrument takes a count typed into a double input.
    bool whole = false;

private:
    bool counts() const { return whole || std::is_integral_v<T>; }

    char separator;
};

template <class T>
class edit_lab_pair : public edit_wrapper_spec<T> {
public:
    edit_lab_pair(edit_view* edit, label_view* label, char decimal_separator)
        : edit_wrapper_spec<T>(edit, decimal_separator), label(label)
    {
    }
    // The caption, then the edit moved to label_gap pixels after it.
    void set_label(const std::string& text);
    void focus() { this->edit->focus(); }

    label_view* label;
    int label_gap = 10;
};

extern template class edit_wrapper_spec<double>;
extern template class edit_wrapper_spec<int>;
extern template class edit_lab_pair<double>;
extern template class edit_lab_pair<int>;

} // namespace verification_automation
