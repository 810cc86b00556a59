#pragma once
// The standard streams of a program and its log written to standard error.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// At a program's start, before anything opens a file or a socket: /dev/null on each of the
// standard descriptors 0 to 2 that is closed, so that no file or connection opened later takes
// its number and gets the log written into it; and SIGPIPE ignored, so that a log whose reader
// has gone ends no program (the write fails instead).
void PrepareStandardStreams();

// The program's log (platform/EventLog.h) written to a descriptor by a thread of its own while
// the object lives, so that a thread that logs never waits for the reader (a full pipe, a
// stopped terminal): a line that finds the queue full is dropped and counted, and the count is
// written before the next line that finds room. At its end the writer gives the lines still
// queued a second to go out; it is made before the threads that log and goes after them.
//
// A program that ends at once (std::terminate: an exception no handler took, a fatal error)
// does not wait for the writer's end: while a writer lives, the terminate handler logs the
// exception's own words and gives the queued lines up to a second to go out (FlushLog) before
// the program is aborted.
class LogWriter {
public:
    explicit LogWriter(int fd = 2, std::size_t capacity = 256);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues a line; never waits for the reader.
    void Write(std::string_view line);
    // Waits until the lines queued so far have gone out (or been lost), at most `limit`.
    void Flush(std::chrono::milliseconds limit);

private:
    static int Log(const char* text, void* context);
    void Run();
    bool Send(std::string_view bytes);
    bool GivingUp();
    std::string DroppedText();

    const int fd_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<std::string> lines_;
    bool sending_ = false; // a line taken off the queue is being written
    std::size_t dropped_ = 0;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point giveUpAt_;
    std::thread thread_;
    std::terminate_handler previousTerminate_;
};

// The lines the living log writer holds go out, a second at most; nothing without a writer.
void FlushLog();

} // namespace platform
