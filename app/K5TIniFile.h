#pragma once
// The detector characteristic paths "Data/k5t.ini": line 1 input A, line 2 input B, line 3
// input R, in Windows-1251; a line without a slash or backslash names a file in the detectors
// folder. Read with LF or CR LF line ends, written with CR LF, atomically.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

// Line n (0 for A) of the file, whole; a missing line gives an empty text, one that is no
// Windows-1251 text gives nothing. Throws runtime_error "Не удалось открыть файл
// конфигурации." when the file cannot be read, and platform::FileTooLarge (naming the file)
// for one far larger than any such file.
std::optional<std::string> ReadDetectorPath(const std::filesystem::path& iniPath, int n);

// The file to load for a line of the file: a bare file name lies in the detectors folder; an
// empty line or a file that does not exist gives DefaultDetectorPath(). `missing`, when given,
// tells whether the line named a file that does not exist.
std::filesystem::path ChooseDetectorPath(const std::string& line, bool* missing = nullptr);

// Writes the three paths, each shortened to its name when it lies in the detectors folder.
// False when the file could not be written (the old one stays), and `error` names the file and
// the reason. A file its owner may not write (mode 0444) is not replaced.
bool SaveDetectorPaths(const std::filesystem::path& iniPath,
                       const std::array<std::filesystem::path, 3>& paths, std::string* error = nullptr);

// The text shown and written for a characteristic's path: the part after the detectors folder
// when the path lies in it, else the whole path.
std::string DetectorPathText(const std::filesystem::path& path);

// "Data/k5t.ini" in the data folder.
std::filesystem::path K5TIniPath();
