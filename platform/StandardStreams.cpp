/*
 * Secures descriptors 0 to 2 at start-up and moves log lines to a descriptor through a bounded
 * queue. Log events reach Write on the logging thread, which only queues; the writer's own thread
 * takes lines off in Run and passes them to Send with the mutex released. The same mutex guards
 * the queue, the drop count and the stop state. Flush and the terminate handler rely on the queue
 * being empty and no line being in flight.
 */
#include "platform/StandardStreams.h"

#include "platform/EventLog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

void PrepareStandardStreams()
{
    // Going upwards matters: open returns the lowest free number, which is fd itself only when
    // those below are already open.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor: this one, as those below it are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

namespace {

// The writer that lives, for the terminate handler.
std::atomic<LogWriter*> livingWriter{nullptr};

constexpr std::chrono::seconds FlushLimit{1};

[[noreturn]] void LogAndFlushOnTerminate()
{
    // Terminate can also be called with no exception in flight; a bare throw would then call
    // terminate again.
    if (std::current_exception()) {
        try {
            throw;
        } catch (...) {
            platform::LogCurrentException("Программа завершается из-за исключительной ситуации");
        }
    }
    FlushLog();
    std::abort();
}

} // namespace

void FlushLog()
{
    if (LogWriter* writer = livingWriter.load())
        writer->Flush(FlushLimit);
}

// The capacity is at least 2 because a drop notice and the line after it are queued together. The
// thread starts in the initialiser list, so the members Run uses must stay declared before
// thread_.
LogWriter::LogWriter(int fd, std::size_t capacity)
    : fd_(fd), capacity_(std::max<std::size_t>(capacity, 2)), thread_([this] { Run(); }),
      previousTerminate_(std::set_terminate(&LogAndFlushOnTerminate))
{
    livingWriter.store(this);
    LogEventSubscribe(&LogWriter::Log, this);
}

LogWriter::~LogWriter()
{
    LogEventUnsubscribe(&LogWriter::Log, this);
    livingWriter.store(nullptr);
    std::set_terminate(previousTerminate_);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        giveUpAt_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // Lines dropped since the last notice would otherwise go unreported, as no later Write
        // will add it; this one may exceed the capacity.
        if (dropped_ > 0)
            lines_.push_back(DroppedText());
    }
    wake_.notify_one();
    thread_.join();
}

int LogWriter::Log(const char* text, void* context)
{
    static_cast<LogWriter*>(context)->Write(text);
    return 0;
}

// Resets the count, so the caller must hold mutex_ and queue the text.
std::string LogWriter::DroppedText()
{
    std::string text = "Журнал переполнен: пропущено строк: " + std::to_string(dropped_);
    dropped_ = 0;
    return text;
}

void LogWriter::Write(std::string_view line)
{
    {
        const std::lock_guard lock(mutex_);
        // A pending notice needs a place of its own. With capacity 256 and drops pending, 255
        // queued lines give 257 and the line is dropped, while 254 let both in.
        if (lines_.size() + (dropped_ > 0 ? 2 : 1) > capacity_) {
            ++dropped_;
            return;
        }
        if (dropped_ > 0)
            lines_.push_back(DroppedText());
        lines_.emplace_back(line);
    }
    wake_.notify_one();
}

void LogWriter::Flush(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    drained_.wait_for(lock, limit, [this] { return lines_.empty() && !sending_; });
}

void LogWriter::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
        if (lines_.empty())
            return;
        std::string line = std::move(lines_.front()) + "\n";
        lines_.pop_front();
        // Set before unlocking, or Flush would see an empty queue while the last line is still
        // being written.
        sending_ = true;
        lock.unlock();
        const bool sent = Send(line);
        lock.lock();
        sending_ = false;
        if (lines_.empty())
            drained_.notify_all();
        // A lost line ends the thread only when stopping; otherwise the next line is tried.
        if (!sent && stopping_)
            return;
    }
}

bool LogWriter::GivingUp()
{
    const std::lock_guard lock(mutex_);
    return stopping_ && std::chrono::steady_clock::now() >= giveUpAt_;
}

// Waits for room only while the writer is not giving up; a write the reader cannot take (its
// end closed) loses the line.
bool LogWriter::Send(std::string_view bytes)
{
    while (!bytes.empty()) {
        pollfd ready{fd_, POLLOUT, 0};
        // Waits in slices of 100 ms, so that a stop is noticed even when the reader never makes
        // room.
        const int polled = ::poll(&ready, 1, 100);
        if (polled < 0 && errno != EINTR)
            return false;
        if (polled <= 0) {
            if (GivingUp())
                return false;
            continue;
        }
        if (ready.revents & (POLLERR | POLLNVAL))
            return false;
        // No more than a pipe takes at once, so that a write after POLLOUT does not wait.
        const ssize_t written = ::write(fd_, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace platform
