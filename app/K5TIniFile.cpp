/*
 * Maps the three detector characteristic files to lines of a small text file and back. On loading,
 * ReadDetectorPath gives one line as UTF-8 and ChooseDetectorPath turns that text into a file to
 * open. On saving, SaveDetectorPaths shortens each path with DetectorPathText, which undoes the
 * folder prefix that ChooseDetectorPath adds. Nothing is cached: each read takes in the whole file
 * again.
 */
#include "app/K5TIniFile.h"

#include "engine/CalculateData.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cerrno>
#include <stdexcept>

// The error names the file and the reason it could not be read (missing, a folder…).
// A line with a byte Windows-1251 has no character for names no file the program could open.
std::optional<std::string> ReadDetectorPath(const std::filesystem::path& iniPath, int n)
{
    const auto bytes = platform::ReadWholeFile(iniPath, platform::kLargestSettingsFile);
    if (!bytes)
        throw std::runtime_error("Не удалось открыть файл конфигурации. Файл «" + iniPath.string()
                                 + "»: " + platform::FileErrorText(errno) + ".");
    const auto lines = platform::SplitLines(*bytes);
    // A file of two lines asked for n = 2 gives an empty text, which ChooseDetectorPath turns into
    // the default characteristic.
    if (n < 0 || n >= static_cast<int>(lines.size()))
        return std::string();
    try {
        return platform::Cp1251ToUtf8(lines[static_cast<std::size_t>(n)]);
    } catch (const platform::EncodingError&) {
        return std::nullopt;
    }
}

std::filesystem::path ChooseDetectorPath(const std::string& line, bool* missing)
{
    if (missing)
        *missing = false;
    if (line.empty())
        return DefaultDetectorPath();
    std::filesystem::path path = platform::ToNativeSeparators(line);
    // The test looks at the line as written, so a backslash counts as well: "a.txt" gets the
    // folder in front, "sub\a.txt" does not.
    if (line.find_first_of("/\\") == std::string::npos)
        path = DetectorsFolder() / path;
    std::error_code ec;
    // With the error code a path that cannot be examined counts as no file instead of throwing.
    if (std::filesystem::is_regular_file(path, ec))
        return path;
    // The default characteristic's file is made when it is missing.
    const std::filesystem::path fallback = DefaultDetectorPath();
    if (missing)
        *missing = path != fallback;
    return fallback;
}

std::string DetectorPathText(const std::filesystem::path& path)
{
    std::string folder = DetectorsFolder().string();
    // The closing slash keeps a neighbour out: with the folder "/d/det", the path "/d/det2/x" must
    // stay whole.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const std::string text = path.string();
    return text.starts_with(folder) ? text.substr(folder.size()) : text;
}

bool SaveDetectorPaths(const std::filesystem::path& iniPath,
                       const std::array<std::filesystem::path, 3>& paths, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(iniPath, ec);
    // Replacing a file by renaming needs rights on its folder only, so the file's own mode is
    // tested here. A file that does not exist is not a regular one and passes.
    if (fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        if (error)
            *error = "файл «" + iniPath.string() + "» доступен только для чтения, он не заменён";
        return false;
    }
    // All three lines are encoded in memory first, so a path that cannot be encoded leaves the old
    // file untouched.
    std::string bytes;
    for (const auto& path : paths) {
        try {
            bytes += platform::Utf8ToCp1251(DetectorPathText(path)) + "\r\n";
        } catch (const platform::EncodingError&) {
            if (error)
                *error = "путь «" + path.string() + "» нельзя записать в кодировке Windows-1251";
            return false;
        }
    }
    return platform::SaveFileAtomically(iniPath, bytes, error);
}

std::filesystem::path K5TIniPath() { return platform::DataPath("k5t.ini"); }
