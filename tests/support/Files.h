#pragma once
// Files of a test: a fresh folder of its own, removed with everything in it afterwards, whole
// files read and written as bytes, a disk that is full, and a small file system of its own.
#include "platform/files.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& file)
{
    return platform::ReadWholeFile(file).value_or(std::string());
}

// Writes the bytes as the whole file, making its folder first.
inline void WriteFile(const std::filesystem::path& file, std::string_view bytes)
{
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "k5t-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                                    std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // Writes a file of the folder; its path.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const
    {
        const std::filesystem::path file = path_ / name;
        WriteFile(file, bytes);
        return file;
    }

private:
    std::filesystem::path path_;
};

// While the object lives, no file of the process can grow beyond `bytes`: a write past them
// fails (EFBIG) as on a full disk, for root too.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 0)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    sighandler_t oldSignal_ = SIG_DFL;
};

// A tmpfs of the test's own mounted on a folder while the object lives, with mount options such
// as "size=64k" and flags such as MS_RDONLY: a real full or read-only file system, for root
// too. Mounting needs the right to (root in the test machine); without it Mounted() is false
// and Why() tells the reason.
class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& folder, const std::string& options, unsigned long flags = 0)
        : folder_(folder)
    {
        std::filesystem::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = "tmpfs cannot be mounted here: " + std::string(std::strerror(errno));
    }
    ~TmpfsMount()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

// The folder, with what it holds, made read-only while the object lives by a read-only bind
// mount of it onto itself: read-only for root too. Needs the right to mount (root in the test
// machine); without it ReadOnly() is false and Why() tells the reason.
class ReadOnlyBind {
public:
    explicit ReadOnlyBind(const std::filesystem::path& folder) : folder_(folder)
    {
        std::filesystem::create_directories(folder);
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why_ = "the folder cannot be bound: " + std::string(std::strerror(errno));
            return;
        }
        mounted_ = true;
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            why_ = "the bind cannot be made read-only: " + std::string(std::strerror(errno));
    }
    ~ReadOnlyBind()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ReadOnlyBind(const ReadOnlyBind&) = delete;
    ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;

    bool ReadOnly() const { return mounted_ && why_.empty(); }
    const std::string& Why() const { return why_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

// Fills the file system the folder lies on with a file of its own: no other file there can take
// a byte more.
inline void FillUp(const std::filesystem::path& folder)
{
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush())
        ;
}

} // namespace test_support
