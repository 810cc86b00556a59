/*
 * Composes error reports from Russian templates and asks through a replaceable box whether to end
 * the program. The report functions fill a template; Ask adds the question and aborts on Yes,
 * while on No control returns to the caller. The box is the state they share, and it is not
 * locked, so it has to be set before other threads can report.
 */
#include "components/core/DebugLib.h"

#include "components/core/TextHelpers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

// The digits are positions in the list Location passes: 0 date, 1 file, 2 function, 3 line, 4
// condition.
const char LocationLine[] = "Файл %1 (%0), функция %2 строка %3\r\n%4\r\n";
const char CommandError[] = "При обработке команды \"%0\" возникла неизвестная ошибка.\r\n\r\n"
                            "Информация об ошибке:\r\n%1";
const char GeneralError[] = "Во время выполнения программы возникла неизвестная ошибка.\r\n\r\n"
                            "Информация об ошибке:\r\n%0";
const char Question[] = "\r\nТекст ошибки можно скопировать в буфер обмена с помощью клавиш Ctrl-C\r\n\r\n"
                        "Прервать выполнение программы?";
const char Caption[] = "Ошибка";
const char UnknownError[] = "Неизвестная ошибка";

AssertionBox& Box()
{
    // Built at the first call, so a report made during static initialization already finds it.
    static AssertionBox box;
    return box;
}

std::string Text(const char* text) { return text ? text : ""; }

// Replaces "%0" … "%4" of the template by the values; an inserted value is not searched again.
std::string Fill(std::string_view templ, const std::vector<std::string>& values)
{
    std::string out;
    for (size_t i = 0; i < templ.size(); ++i) {
        // A character below '0' becomes a huge index and fails the range test. A '%' is therefore
        // copied as it is unless the digit behind it has a value; the same goes for one at the
        // end.
        const size_t index = i + 1 < templ.size() ? static_cast<size_t>(templ[i + 1] - '0') : values.size();
        if (templ[i] == '%' && index < values.size()) {
            out += values[index];
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

std::string Location(const char* date, const char* file, const char* function, int line, const char* condition)
{
    return Fill(LocationLine, {Text(date), file_name_with_extension(Text(file)), Text(function), std::to_string(line), Text(condition)});
}

// Shows the report with the question; Yes ends the program.
void Ask(const std::string& report)
{
    const std::string text = report + Question;
    bool abortProgram = false;
    if (Box()) {
        abortProgram = Box()(Caption, text);
    } else {
        std::cerr << Caption << ": " << text << std::endl;
    }
    if (abortProgram)
        std::abort();
}

} // namespace

AssertionBox SetAssertionBox(AssertionBox box)
{
    // After the swap box holds the former function. Passing an empty one brings back the standard
    // error output.
    std::swap(Box(), box);
    return box;
}

void LogMessage(const std::string&, const std::string&, bool) {}

void AssertFunction(const char* date, const char* file, const char* function, int line, const char* condition)
{
    Ask(Fill(GeneralError, {Location(date, file, function, line, condition)}));
}

void PAssertFunction(const char* date, const char* file, const char* function, int line, const char* condition,
                     const char* command)
{
    const std::string report = Fill(CommandError, {Text(command), Location(date, file, function, line, condition)});
    // Logged first, because Yes ends the program inside Ask.
    LogEvent(report.c_str(), false);
    Ask(report);
}

void CheckReport(const char* unit, const char* date, int line, const char* condition)
{
    const std::string information = "Файл " + Text(unit) + " (" + Text(date) + ") , строка " + std::to_string(line)
                                    + "\r\n" + Text(condition) + "\r\n";
    Ask(Fill(GeneralError, {information}));
}

std::string GetLastErrorMessage()
{
    // Saved first, since later library calls may change errno.
    const int code = errno;
    char buffer[256];
    // The GNU strerror_r returns the text, which need not lie in buffer.
    const std::string text = strerror_r(code, buffer, sizeof buffer);
    if (text.empty() || text.rfind("Unknown error", 0) == 0)
        return UnknownError;
    return text;
}
