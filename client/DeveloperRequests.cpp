#include "client/DeveloperRequests.h"

#include "client/AddressText.h"
#include "client/EditNumbers.h"
#include "client/PacketExchange.h"
#include "platform/cp1251.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace client {

namespace {

// The parameter radio buttons in the order the page looks at them, with their identifiers.
constexpr std::pair<std::string_view, std::uint16_t> kParameterButtons[] = {
    {"rbP_FREQUENCY", P_FREQUENCY}, {"rbP_MODE", P_MODE}, {"rbP_AVERAGING", P_AVERAGING},
    {"rbP_INTERVAL", P_INTERVAL}, {"rbP_SYNC_IN", P_SYNC_IN}, {"rbP_SYNC_OUT", P_SYNC_OUT},
    {"rbP_SYNC_OUT2", P_SYNC_OUT2}, {"rbP_RF_OUT", P_RF_OUT}, {"rbP_ETHERNET", P_ETHERNET},
    {"rbP_SER_NUM", P_SER_NUM}, {"rbP_DATES", P_DATES}, {"rbP_RUN_TIME", P_RUN_TIME},
    {"rbP_EXT_REF_GEN", P_EXT_REF_GEN}, {"rbP_ADC_PARAM", P_ADC_PARAM}, {"rbP_CONFIG", P_CONFIG},
    {"rbP_RF_OUT_LIST", P_RF_OUT_LIST}, {"rbP_BOOTROM", P_BOOTROM}, {"rbP_EPROM", P_EPROM},
    {"rbP_RAM", P_RAM}, {"rbP_CALIBR", P_CALIBR}, {"rbP_REGUL_CURVE", P_REGUL_CURVE},
    {"rbP_CALIBR_FREQ", P_CALIBR_FREQ}, {"rbP_GEN_SYNC", P_GEN_SYNC},
};
constexpr std::uint16_t kNoParameter = 0xFFFF;

// Little-endian values appended in the width of their field (truncated).
class Data {
public:
    Data& U8(std::int64_t v) { return Put(v, 1); }
    Data& U16(std::int64_t v) { return Put(v, 2); }
    Data& U32(std::int64_t v) { return Put(v, 4); }
    Data& U48(std::int64_t v) { return Put(v, 6); }
    std::vector<std::uint8_t> bytes;

private:
    Data& Put(std::int64_t v, int width)
    {
        AppendLe(bytes, static_cast<std::uint64_t>(v), width);
        return *this;
    }
};

ParameterRequest Request(std::uint16_t id, std::uint8_t valueCount, std::uint8_t bytesPerValue,
                         const Data& data = {}, std::uint8_t fractionBytes = 0)
{
    return {id, valueCount, bytesPerValue, fractionBytes, data.bytes};
}

std::int64_t Field(const IControls& c, std::string_view name)
{
    return EditIntegerOr(c.Text(name), 0);
}

int Flag(const IControls& c, std::string_view name)
{
    return c.Checked(name) ? 1 : 0;
}

constexpr std::size_t kMaxTextBytes = 252;

// A memo's text in Windows-1251, at most 252 bytes, and its closing zero.
Data TextData(const IControls& c, std::string_view memo)
{
    std::string text;
    for (const std::string& line : c.Lines(memo))
        text += (text.empty() ? "" : "\r\n") + line;
    std::string bytes;
    try {
        bytes = platform::Utf8ToCp1251(text).substr(0, kMaxTextBytes);
    } catch (const platform::EncodingError&) {
        throw std::runtime_error(kTextNotCp1251);
    }
    Data data;
    for (const char ch : bytes)
        data.U8(static_cast<unsigned char>(ch));
    data.U8(0);
    return data;
}

Data RegulCurveSelection(const IControls& c)
{
    const std::int64_t frequency = Field(c, "edREGUL_CURVE_Freq");
    return std::move(Data().U32(frequency).U16(frequency >> 32).U16(Flag(c, "cbREGUL_CURVE_UseHotTable")));
}

ParameterRequest FrequencySet(const IControls& c)
{
    const std::int64_t values[] = {Field(c, "edFREQUENCY_FreqStart"), Field(c, "edFREQUENCY_FreqQuantity"),
                                   Field(c, "edFREQUENCY_FreqStep")};
    bool wide = false;
    for (const std::int64_t v : values)
        wide = wide || v > 0xFFFFFFFFLL;
    Data data;
    for (const std::int64_t v : values)
        wide ? data.U48(v) : data.U32(v);
    return Request(P_FREQUENCY, 3, wide ? 6 : 4, data);
}

ParameterRequest RfOutSet(const IClientView& v)
{
    const auto number = [&](std::string_view name) { return NumberOr(v.Text(name), v.DecimalSeparator()); };
    const int mode = v.ItemIndex("rgRF_OUT_mode");
    if (!v.Checked("cbUse4Bytes"))
        return Request(P_RF_OUT, 2, 2, Data().U16(mode).U16(TruncToInt64(number("edRF_OUT_power") * 256)), 1);
    return Request(P_RF_OUT, 4, 4,
                   Data()
                       .U32(mode)
                       .U32(TruncToInt64(number("edRF_OUT_power") * 65536))
                       .U32(TruncToInt64(number("edRF_OUT_quantity") * 65536))
                       .U32(TruncToInt64(number("edRF_OUT_powerstep") * 65536)),
                   2);
}

ParameterRequest EthernetSet(const IControls& c)
{
    const EthernetTexts texts{c.Text("edETHERNET_ip"), c.Text("edETHERNET_mask"), c.Text("edETHERNET_port"),
                              c.Text("edETHERNET_mac"), c.Text("edETHERNET_gateway")};
    Data data;
    data.bytes = EthernetBody(ReadEthernet(texts));
    return Request(P_ETHERNET, 10, 2, data);
}

int ConfigWord(const IControls& c)
{
    constexpr std::pair<std::string_view, int> bits[] = {{"cbSYNTH", 0x01},    {"cbnCALIBR", 0x02},
                                                         {"cbnA_AVER", 0x04},  {"cbENABLE_A", 0x08},
                                                         {"cbENABLE_B", 0x10}, {"cbENABLE_R", 0x20}};
    int word = 0xFFFF;
    for (const auto& [box, bit] : bits)
        if (!c.Checked(box))
            word &= ~bit;
    return word;
}

std::uint32_t AddressOrThrow(const std::string& text, const char* message)
{
    const auto address = ReadAddress(text);
    if (!address)
        throw std::runtime_error(message);
    return *address;
}

} // namespace

std::optional<std::uint32_t> ReadAddress(const std::string& text)
{
    std::uint32_t address = 0;
    for (const auto& octet : DottedFields(text, 4)) {
        if (!octet || *octet < 0 || *octet > 255)
            return std::nullopt;
        address = address << 8 | static_cast<std::uint32_t>(*octet);
    }
    return address;
}

std::string AddressText(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<std::int64_t> ParseEditInteger(std::string_view text)
{
    if (const auto value = ParseInteger(text))
        return value;
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size() || value > INT64_MAX)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::int64_t EditIntegerOr(std::string_view text, std::int64_t fallback)
{
    return ParseEditInteger(text).value_or(fallback);
}

std::int64_t EditInteger(std::string_view text)
{
    const auto value = ParseEditInteger(text);
    if (!value)
        throw std::runtime_error(NotAnIntegerMessage(text));
    return *value;
}

std::string CheckedParameter(const IControls& controls)
{
    for (const auto& [button, id] : kParameterButtons)
        if (controls.Checked(button))
            return std::string(button);
    return {};
}

std::uint16_t CheckedId(const IControls& c)
{
    const std::string button = CheckedParameter(c);
    for (const auto& [name, id] : kParameterButtons)
        if (name == button)
            return id;
    return kNoParameter;
}

namespace {

Data MemoryRange(const IControls& c, bool wide)
{
    const std::int64_t address = EditInteger(c.Text("edROM_RAM_address"));
    const std::int64_t size = EditInteger(c.Text("edROM_RAM_size"));
    return wide ? std::move(Data().U32(address).U32(size)) : std::move(Data().U16(address).U16(size));
}

} // namespace

ParameterRequest XrGetRequest(const IControls& c)
{
    const std::uint16_t id = CheckedId(c);
    switch (id) {
    case P_BOOTROM: return Request(id, 2, 2, MemoryRange(c, false));
    case P_EPROM:
    case P_RAM: return Request(id, 2, 4, MemoryRange(c, true));
    case P_REGUL_CURVE: return Request(id, 4, 2, RegulCurveSelection(c));
    case P_CALIBR_FREQ: return Request(id, 1, 6, Data().U16(Field(c, "edCALIBR_FREQ_index")).U16(0).U16(0));
    default: return Request(id, 0, 2);
    }
}

std::optional<ParameterRequest> XrSetRequest(const IClientView& v)
{
    const std::uint16_t id = CheckedId(v);
    const auto f = [&](std::string_view name) { return Field(v, name); };
    switch (id) {
    case P_FREQUENCY: return FrequencySet(v);
    case P_MODE: return Request(id, 1, 2, Data().U16(v.ItemIndex("rgMODE")));
    case P_AVERAGING: return Request(id, 1, 1, Data().U8(f("edAVERAGING")));
    case P_INTERVAL: return Request(id, 2, 4, Data().U32(f("edINTERVAL1")).U32(f("edINTERVAL2")));
    case P_SYNC_IN:
        return Request(id, 2, 1,
                       Data().U8(v.ItemIndex("rgSYNC_IN_mode"))
                           .U8(Flag(v, "cbSYNC_IN_invert") | 2 * Flag(v, "cbSYNC_IN_gen") | 4 * Flag(v, "cbSYNC_IN_pass")));
    case P_SYNC_OUT:
        return Request(id, 3, 1,
                       Data().U8(v.ItemIndex("rgSYNC_OUT_mode")).U8(Flag(v, "cbSYNC_OUT_invert")).U8(f("edSYNC_OUT_Duration")));
    case P_SYNC_OUT2:
        return Request(id, 3, 2,
                       Data().U16(Flag(v, "cbSYNC_OUT2_use")).U16(f("edSYNC_OUT2_start")).U16(f("edSYNC_OUT2_step")));
    case P_RF_OUT: return RfOutSet(v);
    case P_ETHERNET: return EthernetSet(v);
    case P_SER_NUM: return Request(id, 0, 1, TextData(v, "mSER_NUM"));
    case P_DATES: return Request(id, 0, 1, TextData(v, "mDATES"));
    case P_RUN_TIME: return Request(id, 2, 4, Data().U32(f("edRUN_TIME_total")).U32(f("edRUN_TIME_repair")));
    case P_EXT_REF_GEN: return Request(id, 1, 1, Data().U8(Flag(v, "cbEXT_REF_GEN_on")));
    case P_ADC_PARAM:
        return Request(id, 3, 2,
                       Data().U16(f("edADC_PARAM_Offset1")).U16(f("edADC_PARAM_Offset2")).U16(f("edADC_PARAM_Offset3")));
    case P_CONFIG: return Request(id, 1, 2, Data().U16(ConfigWord(v)));
    case P_GEN_SYNC: return Request(id, 2, 4, Data().U32(f("edGEN_SYNC_1")).U32(f("edGEN_SYNC_0")));
    case P_BOOTROM:
    case P_EPROM:
    case P_RAM:
    case P_RF_OUT_LIST:
    case P_CALIBR:
    case P_REGUL_CURVE: return std::nullopt;
    default: return Request(kNoParameter, 0, 2);
    }
}

ParameterRequest RegulCurveSelectionSet(const IControls& c)
{
    return Request(P_REGUL_CURVE, 1, 2, RegulCurveSelection(c));
}

std::vector<std::uint8_t> ReadRequestBytes(CommandHeader head, std::span<const std::uint16_t> ids)
{
    head.Command = XR_GET;
    head.Length = 2;
    const HeaderBytes header = EncodeHeader(head);
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t id : ids) {
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.push_back(static_cast<std::uint8_t>(id));
        bytes.push_back(static_cast<std::uint8_t>(id >> 8));
    }
    return bytes;
}

EthernetSettings ReadEthernet(const EthernetTexts& texts)
{
    EthernetSettings s;
    const auto mac = DottedFields(texts.mac, 6);
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (!mac[i] || *mac[i] < 0 || *mac[i] > 255)
            throw std::runtime_error(kBadMac);
        s.mac[i] = static_cast<std::uint8_t>(*mac[i]);
    }
    s.mask = AddressOrThrow(texts.mask, kBadMask);
    s.ip = AddressOrThrow(texts.ip, kBadIp);
    const auto port = ParseEditInteger(texts.port);
    if (!port || *port < 1 || *port > 65535)
        throw std::runtime_error(kBadPort);
    s.port = static_cast<std::uint16_t>(*port);
    s.gateway = AddressOrThrow(texts.gateway, kBadGateway);
    return s;
}

std::vector<std::uint8_t> EthernetBody(const EthernetSettings& s)
{
    Data data;
    data.U32(s.ip).U32(s.mask).U16(s.port);
    for (auto m = s.mac.rbegin(); m != s.mac.rend(); ++m)
        data.U8(*m);
    data.U32(s.gateway);
    return data.bytes;
}

std::string AddressCheckMessage(const EthernetSettings& s, std::uint32_t computerAddress)
{
    std::uint32_t ones = s.mask;
    while (ones & 0x80000000u)
        ones <<= 1;
    if (ones != 0)
        return kBadMask;
    if ((s.ip & ~s.mask) == 0)
        return "Неправильно заданы IP/маска подсети \nIP-адрес равен номеру подсети";
    if (((s.ip + 1) & ~s.mask) == 0)
        return "Неправильно заданы IP/маска подсети \nIP-адрес равен широковещательному";
    if (s.ip == computerAddress)
        return "Неправильно заданы IP адреса \nIP адреса прибора и локального компьютера равны";
    return {};
}

} // namespace client
