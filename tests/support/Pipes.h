#pragma once
// Pipes of a test that a program's standard stream may be put on: one whose buffer is full (a
// reader that never reads), one whose reader has gone.
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace test_support {

class Pipe {
public:
    Pipe() { ::pipe2(fds_, O_CLOEXEC); }
    ~Pipe()
    {
        CloseReader();
        ::close(fds_[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int Reader() const { return fds_[0]; }
    int Writer() const { return fds_[1]; }
    void CloseReader()
    {
        if (fds_[0] >= 0)
            ::close(fds_[0]);
        fds_[0] = -1;
    }
    // Fills the buffer to the last byte; the writing end stays blocking, so that a writer then
    // waits for a reader.
    void Fill()
    {
        ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
        const std::string block(4096, kFilling);
        while (::write(fds_[1], block.data(), block.size()) > 0)
            ;
        while (::write(fds_[1], &kFilling, 1) > 0)
            ;
        ::fcntl(fds_[1], F_SETFL, 0);
    }
    // What the pipe holds now, the filling left out; never waits.
    std::string Drain()
    {
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        const std::size_t first = text.find_first_not_of(kFilling);
        return first == std::string::npos ? std::string() : text.substr(first);
    }

private:
    static constexpr char kFilling = '\x01';
    int fds_[2] = {-1, -1};
};

} // namespace test_support
