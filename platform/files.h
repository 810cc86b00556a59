#pragma once
// Whole-file reading and atomic saving: a save writes a temporary file in the same folder and
// renames it over the old one, so a failed save leaves the old file as it was.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// True when the file now holds exactly `bytes`; otherwise false with the reason in `error`.
bool SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error = nullptr);

// Copies into `to` every file and folder of `from` that `to` lacks, each file saved atomically;
// a file that is there is never replaced. `to` is made when missing; a missing `from` copies
// nothing. False with the reason in `error` when a folder or file cannot be made.
bool CopyMissingFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::string* error = nullptr);

// The lines of a text, LF or CR LF ended, the last one with or without a line end.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace platform
