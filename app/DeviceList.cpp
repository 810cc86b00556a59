#include "app/DeviceList.h"

#include "platform/cp1251.h"
#include "platform/files.h"
#include "platform/paths.h"

std::vector<std::string> LoadDeviceList(const std::filesystem::path& path)
{
    const auto bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return {};
    try {
        std::vector<std::string> addresses;
        for (std::string_view line : platform::SplitLines(*bytes))
            addresses.push_back(platform::Cp1251ToUtf8(line));
        return addresses;
    } catch (const platform::EncodingError&) {
        return {};
    }
}

bool SaveDeviceList(const std::filesystem::path& path, const std::vector<std::string>& addresses,
                    std::string* error)
{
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
