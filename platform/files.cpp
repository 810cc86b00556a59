/*
 * Reads files whole, replaces them in one step and fills a folder with the files it lacks.
 * CopyMissingFiles is built on the other two: ReadWholeFile fetches each file and
 * SaveFileAtomically puts it in place. Failures travel as errno or an error code to FileErrorText,
 * which words them for the user, so errno must be read before another system call can change it. A
 * null error pointer means that the caller wants only the true or false.
 */
#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <unistd.h>

namespace platform {

std::string FileErrorText(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return "на диске нет места";
    case EROFS:
        return "файловая система доступна только для чтения";
    case EACCES:
    case EPERM:
        return "нет доступа";
    case ENOTDIR:
        return "на месте папки лежит файл";
    case EEXIST:
        return "на этом месте лежит ссылка, которая никуда не ведёт";
    case EISDIR:
        return "это папка, а не файл";
    case ELOOP:
        return "символические ссылки образуют петлю";
    case ENOENT:
        return "нет такого файла или папки";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case EIO:
        return "ошибка ввода-вывода";
    default:
        return std::strerror(err);
    }
}

namespace {

[[noreturn]] void RefuseLarge(const std::filesystem::path& path, std::uintmax_t size, std::uintmax_t limit)
{
    throw FileTooLarge("Файл «" + path.string() + "» слишком велик (" + std::to_string(size)
                       + " байт при допустимых " + std::to_string(limit) + "); он не прочитан.");
}

} // namespace

// The size is checked before reading and again while reading, for a file that grows or whose
// size the system does not tell.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::error_code ec;
    // A failure to get the size is passed over here; the check in the loop then applies the limit.
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > limit)
        RefuseLarge(path, size, limit);
    std::string bytes;
    char chunk[1 << 16];
    // The last, short chunk makes read fail but still has a count, so it must be kept. A file of
    // 70000 bytes comes as 65536 and 4464, and the next read, with a count of 0, ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > limit)
            RefuseLarge(path, bytes.size(), limit);
    }
    // Running into the end of the file is normal; only a real read error discards what was read.
    if (in.bad())
        return std::nullopt;
    return bytes;
}

namespace {

// Returns false so that callers can report and leave in one statement.
bool Fail(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + FileErrorText(err);
    return false;
}

std::string Quoted(const std::filesystem::path& path) { return "«" + path.string() + "»"; }

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may take fewer bytes than offered, so the loop goes on with the rest. A signal
        // that interrupts it before anything is written is no failure, and other errors leave
        // errno for the caller.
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

// The temporary files of earlier saves of the same file that were cut short: "<name>.tmp" and
// six more characters, untouched for a minute (a save in progress writes its file at once).
void RemoveStaleTemporaries(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    // A bare file name has an empty parent path, which cannot be listed, so the current folder is
    // named instead.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + ".tmp";
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "a.ini" the prefix is "a.ini.tmp", so "a.ini.tmpQ1w2E3" matches, while "a.ini.tmp"
        // and "a.ini.tmp.backup" do not.
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
            continue;
        // Separate from ec, so that a file that vanishes or cannot be removed does not end the
        // walk. The errors are dropped because the save itself has already succeeded.
        std::error_code entryError;
        const auto written = it->last_write_time(entryError);
        if (!entryError && now - written >= std::chrono::minutes(1) && it->is_regular_file(entryError))
            fs::remove(it->path(), entryError);
    }
}

} // namespace

bool SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error)
{
    // Beside the target, because rename works only within one file system. mkstemp replaces the
    // six X with characters that make the name new.
    std::string tmp = path.string() + ".tmpXXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return Fail(error, "не удалось создать файл " + Quoted(path), errno);
    ::fchmod(fd, 0644);
    // The data is flushed to the disk before the rename, so the final name is not given to a file
    // whose content could still be lost.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept at once, because close may change errno. It is meaningful only when ok is false.
    int err = errno;
    // close is called even after a failed write, to release the descriptor, but its error counts
    // only when nothing failed before it.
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
        return Fail(error, "не удалось записать файл " + Quoted(path), err);
    }
    RemoveStaleTemporaries(path);
    return true;
}

std::string UnreadableFileText(const std::filesystem::path& path)
{
    // Reads the file again, without a size limit, just to learn the reason; the answer therefore
    // describes the file as it is now, not at the first failure.
    if (!ReadWholeFile(path))
        return FileErrorText(errno);
    return "содержимое файла повреждено";
}

bool CopyMissingFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec)
        return Fail(error, "не удалось создать папку " + Quoted(to), ec.value());
    if (!fs::is_directory(from, ec))
        return true;
    std::vector<std::string> missed;
    std::string firstReason;
    // Collects each name but only the first reason, so that the message stays short when one cause
    // stops many files.
    auto miss = [&](const fs::path& relative, std::string reason) {
        missed.push_back(relative.string());
        if (firstReason.empty())
            firstReason = std::move(reason);
    };
    // A folder is visited before its contents, so its copy exists by the time its files are saved.
    // An error of the walk itself ends it, unlike a single file that fails.
    for (fs::recursive_directory_iterator entry(from, ec), end; !ec && entry != end; entry.increment(ec)) {
        // With "defaults" as the source, "defaults/a/b.txt" becomes "a/b.txt", which is both the
        // place under the target and the name in the message.
        const fs::path relative = entry->path().lexically_relative(from);
        const fs::path target = to / relative;
        std::error_code made;
        if (entry->is_directory(made)) {
            fs::create_directories(target, made);
            // symlink_status does not follow a link, so even a link that leads nowhere counts as
            // present and is left alone.
            if (made)
                miss(relative, FileErrorText(made.value()));
        } else if (!fs::exists(fs::symlink_status(target, made))) {
            std::string reason;
            if (const std::optional<std::string> bytes = ReadWholeFile(entry->path()); !bytes)
                miss(relative, "не удалось прочитать " + Quoted(entry->path()) + ": " + FileErrorText(errno));
            else if (!SaveFileAtomically(target, *bytes, &reason))
                miss(relative, reason);
        }
    }
    // Tested before the missed names: when the walk broke off, that list would be incomplete.
    if (ec)
        return Fail(error, "не удалось прочитать папку " + Quoted(from), ec.value());
    if (missed.empty())
        return true;
    if (error) {
        *error = "не скопированы начальные файлы";
        for (std::size_t i = 0; i < missed.size(); ++i)
            *error += (i == 0 ? " " : ", ") + missed[i];
        *error += " (" + firstReason + ")";
    }
    return false;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    // The views point into the caller's text, which must outlive them. "a\r\n\nb\n" gives "a", an
    // empty line and "b"; an empty text gives no lines.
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
