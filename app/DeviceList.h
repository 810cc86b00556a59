#pragma once
// The device list "Data/IP_List.prn": instrument addresses (IP addresses or host names), one a
// line, in Windows-1251 with CR LF line ends. Ports are not kept.
#include <filesystem>
#include <string>
#include <vector>

// The addresses; a missing file gives an empty list. LF line ends are read too. A file that
// cannot be read, is far larger than any list, or is no Windows-1251 text (random bytes, a
// UTF-16 file) gives an empty list and, in `error`, a message for the user that names the file.
std::vector<std::string> LoadDeviceList(const std::filesystem::path& path, std::string* error = nullptr);

// Writes the list atomically; false with the reason in `error` when it could not be written
// (the old file stays as it was).
bool SaveDeviceList(const std::filesystem::path& path, const std::vector<std::string>& addresses,
                    std::string* error = nullptr);

// "Data/IP_List.prn" in the data folder.
std::filesystem::path DeviceListPath();
