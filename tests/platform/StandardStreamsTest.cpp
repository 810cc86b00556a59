// The standard streams of a program and its log: a closed descriptor, a pipe nobody reads, a
// pipe whose reader is gone, made for real.
#include "platform/EventLog.h"
#include "platform/StandardStreams.h"
#include "support/Pipes.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <exception>
#include <stdexcept>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// A thread that logs to a pipe nobody reads goes on at once; the lines that do not fit the
// queue are dropped and counted, the others come out in order when the reader takes them.
TEST(LogWriter, ALogNobodyReadsNeverHoldsTheThreadThatLogs)
{
    test_support::Pipe pipe;
    pipe.Fill();
    std::vector<std::string> lines;
    for (int i = 1; i <= 10; ++i)
        lines.push_back("строка " + std::to_string(i));
    std::string out;
    {
        platform::LogWriter writer(pipe.Writer(), 4);
        std::atomic<bool> logged{false};
        std::thread measuring([&] {
            for (const std::string& line : lines)
                LogEvent(line.c_str(), false);
            logged = true;
        });
        const bool returned = test_support::PollUntil([&] { return logged.load(); }, std::chrono::seconds(10));
        out = pipe.Drain(); // lets a writer that waits go on, so that the thread ends either way
        measuring.join();
        EXPECT_TRUE(returned) << "the thread that logs waited for the pipe's reader";
    }
    out += pipe.Drain(); // the lines the writer still had at its end
    std::size_t written = 0;
    std::size_t at = 0;
    for (const std::string& line : lines) {
        if (const std::size_t found = out.find(line + "\n", at); found != std::string::npos) {
            ++written;
            at = found + line.size();
        }
    }
    const std::string dropped = "Журнал переполнен: пропущено строк: ";
    const std::size_t count = out.find(dropped);
    ASSERT_NE(count, std::string::npos) << out;
    EXPECT_EQ(written + std::stoul(out.substr(count + dropped.size())), lines.size()) << out;
    EXPECT_LT(written, lines.size());
}

// A program that ends at once on an exception no handler took: the lines it logged before and
// the exception's own words reach the log before it is aborted.
TEST(LogWriter, AnExceptionThatEndsTheProgramLeavesItsWordsInTheLog)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        platform::LogWriter writer(fds[1]);
        for (int i = 1; i <= 20; ++i)
            LogEvent(("строка " + std::to_string(i)).c_str(), false);
        try {
            throw std::out_of_range("индекс 7 за концом");
        } catch (...) {
            std::terminate();
        }
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_NE(out.find("строка 20\nПрограмма завершается из-за исключительной ситуации: индекс 7 за концом\n"),
              std::string::npos)
        << out;
}

// A program started with standard input and error closed, its log on a pipe whose reader has
// gone: the descriptors get /dev/null, so that a file opened later does not take the log's
// number, and a write to the gone reader fails instead of ending the program.
TEST(StandardStreams, ClosedDescriptorsAndAGoneReaderEndNoProgram)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(0);
        ::close(2);
        platform::PrepareStandardStreams();
        const int file = ::open("/proc/self/status", O_RDONLY);
        if (file <= 2)
            ::_exit(10);
        if (std::filesystem::read_symlink("/proc/self/fd/2") != "/dev/null" ||
            std::filesystem::read_symlink("/proc/self/fd/0") != "/dev/null")
            ::_exit(11);
        int fds[2];
        if (::pipe(fds) != 0)
            ::_exit(12);
        ::close(fds[0]);
        const bool failed = ::write(fds[1], "x", 1) < 0 && errno == EPIPE;
        ::_exit(failed ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
