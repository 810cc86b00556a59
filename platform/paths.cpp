/*
 * Picks folders from environment variables, a path chosen at start-up, or the program's own
 * location. UseUserDataDir stores its choice in one static path that DataDir reads on each call,
 * so it has to run before other code asks for data paths. Nothing locks that path.
 */
#include "platform/paths.h"

#include "platform/files.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

// A variable set to an empty string counts as unset, so the next fallback is tried.
const char* NonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path DataHome()
{
    if (const char* dir = NonEmptyEnv("XDG_DATA_HOME"))
        return dir;
    if (const char* home = NonEmptyEnv("HOME"))
        return std::filesystem::path(home) / ".local/share";
    return std::filesystem::current_path();
}

// The data folder the program took (UseUserDataDir); empty until then.
std::filesystem::path& UserDataDir()
{
    static std::filesystem::path dir;
    return dir;
}

} // namespace

// The link resolves to the executable itself, so the result doesn't depend on the directory the
// program was started from; that directory serves only when the link can't be read.
std::filesystem::path ProgramDir()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path DataDir()
{
    if (const char* dir = NonEmptyEnv("K5T_DATA_DIR"))
        return dir;
    if (!UserDataDir().empty())
        return UserDataDir();
    return ProgramDir() / "Data";
}

bool UseUserDataDir(std::string* error)
{
    UserDataDir() = DataHome() / "Meltra";
    const std::filesystem::path own = ProgramDir() / "Data";
    // Asked through DataDir, so K5T_DATA_DIR still wins over the folder just stored.
    const std::filesystem::path data = DataDir();
    std::error_code ec;
    // When both names lead to the same folder there is nothing to copy. An error here, such as a
    // folder not yet made, gives false and the copying goes ahead.
    if (data == own || std::filesystem::equivalent(data, own, ec))
        return true;
    std::string reason;
    if (CopyMissingFiles(own, data, &reason)) {
        // All there, yet nothing could be saved (a folder on a read-only file system).
        if (::access(data.c_str(), W_OK) == 0)
            return true;
        reason = FileErrorText(errno);
    }
    if (error)
        *error = "Папку данных «" + data.string() + "» не удалось подготовить: " + reason
                 + ".\nДругую папку данных можно назвать в переменной окружения K5T_DATA_DIR.";
    return false;
}

std::string ToNativeSeparators(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::filesystem::path DataPath(std::string_view relative)
{
    return DataDir() / ToNativeSeparators(relative);
}

std::filesystem::path SharedDir()
{
    if (const char* dir = NonEmptyEnv("K5T_SHARED_DIR"))
        return dir;
    return DataHome();
}

std::filesystem::path DetectorsDir() { return SharedDir() / "Zelvar Shared" / "Detectors"; }

} // namespace platform
