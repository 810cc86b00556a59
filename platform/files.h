#pragma once
// Whole-file reading and atomic saving: a save writes a temporary file in the same folder and
// renames it over the old one, so a failed save leaves the old file as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The settings, lists and profiles the program keeps hold some kilobytes; a file far beyond
// that is damaged and is refused unread, so that it cannot take the program's memory.
inline constexpr std::uintmax_t kLargestSettingsFile = 8u << 20;

// A file refused for its size; the text names the file and its size.
class FileTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes, or nothing when it cannot be read. A file larger than `limit` bytes is
// refused unread with FileTooLarge.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::uintmax_t limit = UINTMAX_MAX);

// The system's reason for a failed file operation (errno), in Russian for those a user meets
// with folders and files (no room, read-only, not a folder, a link loop, no access…).
std::string FileErrorText(int err);

// Why a file that failed to load could not be: the system's reason when it cannot be read, else
// that its content is not what was expected.
std::string UnreadableFileText(const std::filesystem::path& path);

// True when the file now holds exactly `bytes`; otherwise false with the reason in `error`
// (a failed write, flush or close included), the old file (or none) left in place.
// Temporary files of earlier saves of the same file that were cut short (the program killed
// midway) are removed once they have lain untouched for a minute.
bool SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error = nullptr);

// Copies into `to` every file and folder of `from` that `to` lacks, each file saved atomically;
// a file that is there is never replaced. `to` is made when missing; a missing `from` copies
// nothing. A file or folder that cannot be made does not stop the copy of the others: false
// with, in `error`, the names of those not copied and the reason of the first failure.
bool CopyMissingFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::string* error = nullptr);

// The lines of a text, LF or CR LF ended, the last one with or without a line end.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace platform
