#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace platform {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

namespace {

bool Fail(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
    return false;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

bool SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error)
{
    std::string tmp = path.string() + ".tmpXXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return Fail(error, "cannot create " + tmp, errno);
    ::fchmod(fd, 0644);
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return Fail(error, "cannot write " + path.string(), err);
    }
    return true;
}

bool CopyMissingFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec)
        return Fail(error, "cannot make " + to.string(), ec.value());
    if (!fs::is_directory(from, ec))
        return true;
    for (fs::recursive_directory_iterator entry(from, ec), end; !ec && entry != end; entry.increment(ec)) {
        const fs::path target = to / entry->path().lexically_relative(from);
        if (entry->is_directory(ec)) {
            fs::create_directories(target, ec);
            if (ec)
                return Fail(error, "cannot make " + target.string(), ec.value());
        } else if (!fs::exists(fs::symlink_status(target, ec))) {
            const std::optional<std::string> bytes = ReadWholeFile(entry->path());
            if (!bytes)
                return Fail(error, "cannot read " + entry->path().string(), errno);
            if (!SaveFileAtomically(target, *bytes, error))
                return false;
        }
    }
    return !ec || Fail(error, "cannot read " + from.string(), ec.value());
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace platform
