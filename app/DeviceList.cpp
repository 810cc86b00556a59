/*
 * Converts the device list between Windows-1251 bytes on disk and UTF-8 strings in memory. Loading
 * unifies the line ends, then checks and converts line by line; one bad line rejects the whole
 * file, so a caller never receives part of a list. Faults travel as exceptions inside and leave
 * the public functions as a message with an empty list or false.
 */
#include "app/DeviceList.h"

#include "platform/cp1251.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A text line of the list holds no control character: such bytes (the zero bytes of a UTF-16
// file, random bytes) mean the file is no list.
bool IsTextLine(std::string_view line)
{
    // Without the cast, Cyrillic bytes would be negative where char is signed and would count as
    // control characters.
    return std::none_of(line.begin(), line.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t';
    });
}

std::vector<std::string> ReadDeviceList(const std::filesystem::path& path)
{
    auto bytes = platform::ReadWholeFile(path, platform::kLargestSettingsFile);
    if (!bytes)
        throw std::runtime_error("Файл «" + path.string() + "» не удалось открыть.");
    // A lone CR ends a line too, as the class library's string list reads it.
    for (std::size_t i = 0; i < bytes->size(); ++i)
        if ((*bytes)[i] == '\r' && (i + 1 == bytes->size() || (*bytes)[i + 1] != '\n'))
            (*bytes)[i] = '\n';
    const std::runtime_error notText("Файл «" + path.string() + "» не является текстом в кодировке Windows-1251.");
    std::vector<std::string> addresses;
    // A CR now stands only before an LF, and SplitLines has to remove it with the line end, since
    // IsTextLine refuses it. `a\rb\r\n` has become `a\nb\r\n` and gives two lines.
    for (std::string_view line : platform::SplitLines(*bytes)) {
        if (!IsTextLine(line))
            throw notText;
        try {
            addresses.push_back(platform::Cp1251ToUtf8(line));
        } catch (const platform::EncodingError&) {
            // Replaces the converter's error with one that names the file.
            throw notText;
        }
    }
    return addresses;
}

} // namespace

std::vector<std::string> LoadDeviceList(const std::filesystem::path& path, std::string* error)
{
    std::error_code ec;
    // A missing file is no fault: `error` stays untouched, which tells this empty list from that
    // of an unreadable file.
    if (!std::filesystem::exists(path, ec))
        return {};
    try {
        return ReadDeviceList(path);
    } catch (const std::exception& e) {
        if (error)
            *error = std::string("Не удалось прочитать список приборов. ") + e.what()
                     + " Файл не будет перезаписан, пока список не изменён.";
        return {};
    }
}

bool SaveDeviceList(const std::filesystem::path& path, const std::vector<std::string>& addresses,
                    std::string* error)
{
    // The whole text is converted before the file is touched, so an address that Windows-1251
    // cannot express leaves the old list intact.
    std::string bytes;
    try {
        for (const std::string& address : addresses)
            bytes += platform::Utf8ToCp1251(address) + "\r\n";
    } catch (const platform::EncodingError& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return platform::SaveFileAtomically(path, bytes, error);
}

std::filesystem::path DeviceListPath() { return platform::DataPath("IP_List.prn"); }
