#pragma once
// The requests of the developer page, built from the texts of its fields: what XR_GET and
// XR_SET send for the selected parameter, the get-all bytes, and the Ethernet settings with
// their checks. Nothing here sends; a field that cannot be read throws std::runtime_error with
// the message to show, so nothing goes out.
#include "client/Controls.h"
#include "link/DevCommand.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace client {

// One request as SendCommand takes it: FlagA, bytes per value, fractional bytes, identifier
// and the data after it (little-endian).
struct ParameterRequest {
    std::uint16_t id = 0xFFFF;
    std::uint8_t valueCount = 0;
    std::uint8_t bytesPerValue = 2;
    std::uint8_t fractionBytes = 0;
    std::vector<std::uint8_t> data;
};

// An integer edit: decimal, or the "0x…" hexadecimal the tool writes itself.
std::optional<std::int64_t> ParseEditInteger(std::string_view text);
// The edit's integer, `fallback` for other text.
std::int64_t EditIntegerOr(std::string_view text, std::int64_t fallback);
// The integer `text` of the edit named `edit`; other text throws the message naming the edit's
// caption.
std::int64_t EditInteger(std::string_view text, std::string_view edit);
// An edit read by name the same way.
std::int64_t EditInteger(const IControls& controls, std::string_view edit);
// The one check of a field whose text goes to the instrument, made before the first byte: the
// edit's integer within [low, high], or its number (decimal separator `separator`) within
// [low, high]; other text throws the message naming the field and its range.
std::int64_t EditInteger(const IControls& controls, std::string_view edit, std::int64_t low, std::int64_t high);
double EditNumber(const IControls& controls, std::string_view edit, char separator, double low, double high);
// A signed fixed-point value of `width` bytes with `fraction` fractional bytes, from its edit's
// number: that number × 256^fraction, within what the bytes hold.
double EditFixedPoint(const IControls& controls, std::string_view edit, char separator, int width, int fraction);
// A signed field sent in `width` bytes: what its bytes hold as a signed number.
std::int64_t EditSigned(const IControls& controls, std::string_view edit, int width);
// An unsigned field sent in `width` bytes: 0 up to what its bytes hold.
std::int64_t EditUnsigned(const IControls& controls, std::string_view edit, int width);
// The averaging exponent the instrument takes (P_AVERAGING).
inline constexpr std::int64_t kLeastAveraging = 1;
inline constexpr std::int64_t kMostAveraging = 14;
std::int64_t EditAveraging(const IControls& controls, std::string_view edit);
// The largest frequency a 6-byte value carries, in Hz and in MHz.
inline constexpr std::int64_t kMaxFrequencyHz = (std::int64_t{1} << 48) - 1;
inline constexpr double kMaxFrequencyMHz = static_cast<double>(kMaxFrequencyHz) / 1e6;
// A frequency edit in MHz as whole Hz, exactly as typed (HzOfMHzText), within 0 …
// kMaxFrequencyHz; other text throws the message naming the field and its range in MHz.
std::int64_t EditFrequencyHz(const IControls& controls, std::string_view edit, char separator);
// An output power in dBm from `edit`, within what the developer page's P_RF_OUT format holds.
double RfOutPower(const IControls& controls, std::string_view edit, char separator);

// The name of the first checked parameter radio button ("rbP_…"), empty when none is.
std::string CheckedParameter(const IControls& controls);
// Its parameter identifier, 0xFFFF when none is checked.
std::uint16_t CheckedId(const IControls& controls);
// A parameter as the protocol names it ("P_…"), its number when it has no name here.
std::string ParameterName(std::uint16_t id);
// A request as messages name it: its command, then its parameter ("XR_GET P_RUN_TIME").
std::string RequestName(std::uint16_t command,
                        std::optional<std::uint16_t> parameter = std::nullopt);

// XR_GET of the checked parameter, in its own format where it has one.
ParameterRequest XrGetRequest(const IControls& controls);
// XR_SET of the checked parameter; nothing for the tables written from files.
std::optional<ParameterRequest> XrSetRequest(const IClientView& view);
// XR_SET of P_REGUL_CURVE without a file: selects the curve of the page's frequency and table.
ParameterRequest RegulCurveSelectionSet(const IControls& controls);

// The format a parameter is written with (and read in): FlagA and the value format. Frequencies
// and the output power follow the page (6-byte frequencies when one needs it, the power sweep
// form when "4 байта" is checked). Only for the parameters XR_SET writes from fields.
struct ParameterFormat {
    std::uint8_t valueCount;
    std::uint8_t bytesPerValue;
    std::uint8_t fractionBytes;
};
ParameterFormat ParameterFormatOf(const IControls& controls, std::uint16_t id);
// The same, nothing for a parameter without a format of its own in this table.
std::optional<ParameterFormat> OwnFormat(const IControls& controls, std::uint16_t id);

// Reads of several parameters at once: header (Command XR_GET, Length 2, FlagA and FlagB the
// parameter's own format, the rest of `head` as it stands) and identifier for each, back to
// back, all with the same Id.
std::vector<std::uint8_t> ReadRequestBytes(const IControls& controls, CommandHeader head,
                                           std::span<const std::uint16_t> ids);
// Get-all: each parameter the pages show.
inline constexpr std::array<std::uint16_t, 15> kGetAllIds = {0, 3, 4, 5, 7, 8, 9, 12, 13, 14, 15, 16, 17, 20, 23};
// The user page's read: Ethernet settings, serial number, dates, run time.
inline constexpr std::array<std::uint16_t, 4> kUserReadIds = {P_ETHERNET, P_SER_NUM, P_DATES, P_RUN_TIME};

inline constexpr const char* kOutsideMemory = "Адрес и число байт выходят за пределы памяти";
// Refuses (kOutsideMemory) a range of `bytes` from `address` that does not lie within an
// address field `addressBytes` wide.
void CheckMemoryRange(std::int64_t address, std::int64_t bytes, int addressBytes);

// A dotted address of four octets 0..255 (the first the most significant); nothing otherwise.
std::optional<std::uint32_t> ReadAddress(const std::string& text);
std::string AddressText(std::uint32_t address);

// Ethernet settings as the P_ETHERNET body carries them.
struct EthernetSettings {
    std::uint32_t ip = 0;
    std::uint32_t mask = 0;
    std::uint16_t port = 0;
    std::array<std::uint8_t, 6> mac{}; // as written: m1 … m6
    std::uint32_t gateway = 0;
};
struct EthernetTexts {
    std::string ip, mask, port, mac, gateway;
};
// Every octet and each of exactly six MAC parts an integer 0..255, the port 1..65535; throws
// the message of the first field that fails.
EthernetSettings ReadEthernet(const EthernetTexts& texts);
// The 20 bytes after the identifier: IP, mask, port, MAC m6 … m1, gateway.
std::vector<std::uint8_t> EthernetBody(const EthernetSettings& settings);

inline constexpr const char* kBadMac = "Неправельно введен MAC-адрес";
inline constexpr const char* kBadMask = "Неправильно задана маска подсети";
inline constexpr const char* kBadIp = "Неправильно задан IP адрес";
inline constexpr const char* kBadPort = "Неправильно задан номер порта";
inline constexpr const char* kTextNotCp1251 = "текст содержит символ, которого нет в кодировке Windows-1251";
inline constexpr const char* kBadGateway = "Неправильно задан IP-адрес шлюза";

// The Store checks of the user page after the fields are read: a contiguous mask, the address
// neither the subnet number nor the broadcast address, and not the computer's own. The first
// failing check's message, empty when all pass.
std::string AddressCheckMessage(const EthernetSettings& settings, std::uint32_t computerAddress);

} // namespace client
