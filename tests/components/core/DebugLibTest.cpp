/*
 * Checks the assertion reports, the event log and the system error text. A replacement box records
 * each report and gives a fixed answer, so the tests run without a dialog. Log messages go through
 * the subscribed Record into the shared vector `logged`. Tests that read `logged` clear it first
 * and take back their subscriptions, because both outlive a single test.
 */
#include "components/core/DebugLib.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

const char Question[] = "\r\nТекст ошибки можно скопировать в буфер обмена с помощью клавиш Ctrl-C\r\n\r\n"
                        "Прервать выполнение программы?";

// Answers every report with `answer` and keeps what was shown.
struct AnsweringBox {
    // The callback captures `this`, so the object must stay where it was built. Initialising
    // `previous` already installs the callback, and `shown` is declared first so that it exists by
    // then.
    explicit AnsweringBox(bool answer)
        : previous(SetAssertionBox([this, answer](const std::string& caption, const std::string& text) {
              shown.push_back(caption + "|" + text);
              return answer;
          }))
    {
    }
    // Runs before the members are destroyed, so the installed callback never outlives `shown`.
    ~AnsweringBox() { SetAssertionBox(previous); }
    std::vector<std::string> shown;
    AssertionBox previous;
};

std::vector<std::string> logged;

int Record(const char* text, void* context)
{
    // The context is a C string used as a label, which tells two subscriptions of the same
    // function apart.
    logged.push_back(std::string(static_cast<const char*>(context)) + ":" + text);
    return 0;
}

} // namespace

TEST(AssertFunction, ShowsTheGeneralErrorAndReturnsOnNo)
{
    AnsweringBox box(false);
    // The path mixes both separators, and just the part after the last one may appear. The %1 in
    // the condition must come through as it stands.
    AssertFunction("Dec 14 2026", "/src/numerics\\Fourier.cpp", "fft_core", 54, "(n & (n - 1)) == 0 %1");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], std::string("Ошибка|Во время выполнения программы возникла неизвестная ошибка.\r\n\r\n"
                                        "Информация об ошибке:\r\n"
                                        "Файл Fourier.cpp (Dec 14 2026), функция fft_core строка 54\r\n"
                                        "(n & (n - 1)) == 0 %1\r\n") + Question);
}

TEST(AssertFunction, YesEndsTheProgram)
{
    // The statement runs in a child process, so the box installed there does not affect this one.
    EXPECT_DEATH(
        {
            AnsweringBox box(true);
            AssertFunction("d", "f.cpp", "g", 1, "c");
        },
        "");
}

TEST(PAssertFunction, LogsAndShowsTheCommandError)
{
    AnsweringBox box(false);
    logged.clear();
    char name[] = "log";
    LogEventSubscribe(Record, name);
    PAssertFunction("Jan 1 2026", "a/b/Unit.cpp", "Run", 7, "ok", "Сохранить %1");
    LogEventUnsubscribe(Record, name);
    // The log gets the report alone, while the box adds the caption and the question.
    const std::string report = "При обработке команды \"Сохранить %1\" возникла неизвестная ошибка.\r\n\r\n"
                               "Информация об ошибке:\r\nФайл Unit.cpp (Jan 1 2026), функция Run строка 7\r\nok\r\n";
    EXPECT_EQ(logged, std::vector<std::string>{"log:" + report});
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], "Ошибка|" + report + Question);
}

TEST(CheckReport, NamesUnitDateAndLine)
{
    AnsweringBox box(false);
    // Without a function name the report has no function part and keeps a space before the comma.
    CheckReport("MarkersFile", "Dec 14 2026", 120, "document created");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], std::string("Ошибка|Во время выполнения программы возникла неизвестная ошибка.\r\n\r\n"
                                        "Информация об ошибке:\r\nФайл MarkersFile (Dec 14 2026) , строка 120\r\n"
                                        "document created\r\n") + Question);
}

TEST(LogEvent, SubscribersLastFirstAndUnsubscribingTheLaterOne)
{
    logged.clear();
    char a[] = "A", b[] = "B";
    LogEventSubscribe(Record, a);
    LogEventSubscribe(Record, b);
    LogEventSubscribe(Record, a);
    LogEvent("1", false);
    // A, B, A becomes A, B. The next event then gives B:2 before A:2, which proves that the later
    // A went; removing the earlier one would give the opposite order.
    EXPECT_EQ(LogEventUnsubscribe(Record, a), 0);
    LogEvent("2", true);
    char never[] = "N";
    EXPECT_EQ(LogEventUnsubscribe(Record, never), -1);
    EXPECT_EQ(LogEventUnsubscribe(Record, b), 0);
    EXPECT_EQ(LogEventUnsubscribe(Record, a), 0);
    EXPECT_EQ(LogEventUnsubscribe(Record, a), -1);
    LogEvent("3", false);
    EXPECT_EQ(logged, (std::vector<std::string>{"A:1", "B:1", "A:1", "B:2", "A:2"}));
}

TEST(GetLastErrorMessage, SystemTextOrUnknown)
{
    errno = ENOENT;
    EXPECT_EQ(GetLastErrorMessage(), "No such file or directory");
    errno = 99999;
    EXPECT_EQ(GetLastErrorMessage(), "Неизвестная ошибка");
}
