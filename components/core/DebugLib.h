#pragma once
// Diagnostics the library exports: the assertion report that asks whether to end the program,
// its variant for errors met while a named command runs, the check report of calls that must
// not fail, the program-wide log (platform/EventLog.h), and the system's text for the last
// error.
//
// The report's Yes/No box is replaceable: the programs show a message box, tests answer it.
// Yes ends the program at once (abort, no clean-up); No returns to the caller.
#include "platform/EventLog.h" // the subscribers to log texts

#include <functional>
#include <string>

// The box: (caption, text) → true for Yes. Returns the box it replaces. Without one set, the
// report goes to standard error and the answer is No.
using AssertionBox = std::function<bool(const std::string& caption, const std::string& text)>;
AssertionBox SetAssertionBox(AssertionBox box);

// Does nothing; kept for the programs that call it.
void LogMessage(const std::string& source, const std::string& text, bool flag);

// `file` may carry folders; the report names the file alone.
void AssertFunction(const char* date, const char* file, const char* function, int line, const char* condition);
// Also logs the report (LogEvent) before asking.
void PAssertFunction(const char* date, const char* file, const char* function, int line, const char* condition,
                     const char* command);
// The report of a failed check in a unit: "Файл <unit> (<date>) , строка <line>" and the condition.
void CheckReport(const char* unit, const char* date, int line, const char* condition);

// The system's text for this thread's last error (errno), or "Неизвестная ошибка".
std::string GetLastErrorMessage();
