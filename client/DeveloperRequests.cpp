/*
 * Turns what the developer page shows into parameter requests, and reads the edits with range
 * checks that throw a message naming the control. XrGetRequest and XrSetRequest take the
 * identifier from the ticked radio button, gather the values into a Data buffer and add the value
 * count, width and fraction bytes. OwnFormat gives that layout for reads and writes alike, so a
 * change there must be matched by the code that appends the bytes. The Ethernet and memory range
 * helpers check values before they are packed. Nothing here sends; a throw leaves the caller
 * without a request.
 */
#include "client/DeveloperRequests.h"

#include "client/AddressText.h"
#include "client/ControlList.h"
#include "client/EditNumbers.h"
#include "client/PacketDisplay.h"
#include "client/PacketExchange.h"
#include "platform/cp1251.h"
#include "platform/float_format.h"

#include <algorithm>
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
// The parameters the other pages ask for.
constexpr std::pair<std::string_view, std::uint16_t> kOtherParameters[] = {
    {"P_TEMPERATURE", P_TEMPERATURE},
    {"P_POWER_CALIBR", P_POWER_CALIBR},
    {"P_LVDS_COMMAND", P_LVDS_COMMAND},
    {"P_AM", P_AM},
    {"P_MINMAX", P_MINMAX},
    {"P_KEYBOARD_PROGRAM", P_KEYBOARD_PROGRAM},
    {"P_RF_BUTTON", P_RF_BUTTON},
    {"P_LVDS_ENABLE", P_LVDS_ENABLE},
};
// Stands for "no radio button ticked". It matches no entry of the tables, and requests are still
// built with it, with a value count of 0.
constexpr std::uint16_t kNoParameter = 0xFFFF;

// How a message names a control: its caption, its name when it has none. The two DAC edits
// share one label, so they are named apart.
std::string_view Caption(std::string_view name)
{
    constexpr std::pair<std::string_view, std::string_view> shared[] = {{"edRefDac", "Значение ЦАП ОГ"},
                                                                        {"edUnlevel420Dac", "Значение ЦАП Ф420"}};
    for (const auto& [edit, caption] : shared)
        if (edit == name)
            return caption;
    const ControlSpec* spec = FindControl(name);
    return spec && !spec->caption.empty() ? spec->caption : name;
}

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
        // The cast keeps the two's complement bits, so a negative value survives the cut to its
        // field: -2 as U16 goes as FE FF.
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
    // Text that is not a number counts as 0. That is enough for choosing a width; FrequencyField
    // reads the same edit again for the value and throws if it is bad.
    return EditIntegerOr(c.Text(name), 0);
}

// A frequency in Hz; the sweep's step may go down.
std::int64_t FrequencyField(const IControls& c, std::string_view name)
{
    return EditInteger(c, name, name == "edFREQUENCY_FreqStep" ? INT32_MIN : 0, kMaxFrequencyHz);
}

// The values of P_FREQUENCY: start, count, step.
constexpr std::string_view kFrequencyEdits[] = {"edFREQUENCY_FreqStart", "edFREQUENCY_FreqQuantity",
                                                "edFREQUENCY_FreqStep"};

// Frequencies go in 6-byte values when one of the page's three needs more than 32 bits.
bool WideFrequencies(const IControls& c)
{
    // 4294967295 still fits 4 bytes; 5000000000 in any one edit makes the three values 6 bytes
    // wide, since a request has a single width.
    for (const std::string_view name : kFrequencyEdits)
        if (Field(c, name) > 0xFFFFFFFFLL)
            return true;
    return false;
}

// A parameter's request in its own format (ParameterFormat) with `data` after the identifier.
ParameterRequest Request(const IControls& c, std::uint16_t id, const Data& data)
{
    // `data` must already have the layout this format announces; nothing here compares the two.
    const ParameterFormat format = ParameterFormatOf(c, id);
    return Request(id, format.valueCount, format.bytesPerValue, data, format.fractionBytes);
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
        // Converting before cutting makes the limit count Windows-1251 bytes, one per character,
        // so the cut cannot split a character. A character the code page lacks fails the request
        // even when it stands beyond the limit.
        bytes = platform::Utf8ToCp1251(text).substr(0, kMaxTextBytes);
    } catch (const platform::EncodingError&) {
        std::string message = "«";
        message += Caption(memo);
        message += "»: ";
        message += kTextNotCp1251;
        message += "; в прибор ничего не отправлено";
        throw std::runtime_error(message);
    }
    Data data;
    for (const char ch : bytes)
        data.U8(static_cast<unsigned char>(ch));
    data.U8(0);
    return data;
}

Data RegulCurveSelection(const IControls& c)
{
    const std::int64_t frequency = FrequencyField(c, "edREGUL_CURVE_Freq");
    // The frequency goes as its low 32 bits and then its high 16, the same bytes a 6-byte value
    // has: 5000000000 is 0x12A05F200 and goes as 00 F2 05 2A 01 00. With the flag word that makes
    // 8 bytes, the four 2-byte values XrGetRequest announces.
    return std::move(Data().U32(frequency).U16(frequency >> 32).U16(Flag(c, "cbREGUL_CURVE_UseHotTable")));
}

ParameterRequest FrequencySet(const IControls& c)
{
    const bool wide = WideFrequencies(c);
    Data data;
    // The width used here and the one ParameterFormatOf announces both come from WideFrequencies
    // over the same edits, so they agree. A negative step is sign-extended: -1000 goes as 18 FC FF
    // FF, with two more FF when wide.
    for (const std::string_view name : kFrequencyEdits)
        wide ? data.U48(FrequencyField(c, name)) : data.U32(FrequencyField(c, name));
    return Request(c, P_FREQUENCY, data);
}

ParameterRequest RfOutSet(const IClientView& v)
{
    const char separator = v.DecimalSeparator();
    const int mode = v.ItemIndex("rgRF_OUT_mode");
    // The short form has two 2-byte values with one fraction byte, the long one four 4-byte values
    // with two; the box must steer OwnFormat the same way. The mode goes as a plain integer, the
    // others scaled: a power of 10.5 is 2688 (0x0A80) in the short form and 688128 (0x000A8000) in
    // the long one.
    if (!v.Checked("cbUse4Bytes"))
        return Request(v, P_RF_OUT, Data().U16(mode).U16(TruncToInt64(EditFixedPoint(v, "edRF_OUT_power", separator, 2, 1))));
    const auto field = [&](std::string_view name) { return TruncToInt64(EditFixedPoint(v, name, separator, 4, 2)); };
    return Request(v, P_RF_OUT,
                   Data()
                       .U32(mode)
                       .U32(field("edRF_OUT_power"))
                       .U32(field("edRF_OUT_quantity"))
                       .U32(field("edRF_OUT_powerstep")));
}

ParameterRequest EthernetSet(const IControls& c)
{
    const EthernetTexts texts{c.Text("edETHERNET_ip"), c.Text("edETHERNET_mask"), c.Text("edETHERNET_port"),
                              c.Text("edETHERNET_mac"), c.Text("edETHERNET_gateway")};
    Data data;
    data.bytes = EthernetBody(ReadEthernet(texts));
    return Request(c, P_ETHERNET, data);
}

int ConfigWord(const IControls& c)
{
    constexpr std::pair<std::string_view, int> bits[] = {{"cbSYNTH", 0x01},    {"cbnCALIBR", 0x02},
                                                         {"cbnA_AVER", 0x04},  {"cbENABLE_A", 0x08},
                                                         {"cbENABLE_B", 0x10}, {"cbENABLE_R", 0x20}};
    // Starts from all ones and clears the bit of each unticked box, so bits without a box stay 1.
    // With just cbnCALIBR unticked the word is 0xFFFD, with no box ticked 0xFFC0.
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

void CheckMemoryRange(std::int64_t address, std::int64_t bytes, int addressBytes)
{
    // For 2-byte addresses `end` is 65536. From address 0xFFF0, 16 bytes reach exactly the end and
    // pass, 17 are refused. Comparing with `end - address` instead of adding keeps huge typed
    // numbers from overflowing. An address equal to `end` is refused even for 0 bytes.
    const std::int64_t end = std::int64_t{1} << (8 * addressBytes);
    if (address < 0 || bytes < 0 || address >= end || bytes > end - address)
        throw std::runtime_error(kOutsideMemory);
}

std::optional<std::uint32_t> ReadAddress(const std::string& text)
{
    std::uint32_t address = 0;
    // The first field ends up in the top byte: fields 1, 2, 3, 4 give 0x01020304, the layout
    // AddressText takes apart again. A field that is unreadable or outside 0 to 255 makes the
    // whole address unreadable.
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
    // The plain integer reading goes first; what it refuses gets a second try as hexadecimal with
    // a 0x prefix, so "0x1F" gives 31. This second way skips spaces and tabs in front, but takes
    // no sign and nothing after the digits.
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
    // Values above INT64_MAX are refused so that the cast below cannot turn them negative.
    if (error != std::errc{} || end != text.data() + text.size() || value > INT64_MAX)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::int64_t EditIntegerOr(std::string_view text, std::int64_t fallback)
{
    return ParseEditInteger(text).value_or(fallback);
}

std::int64_t EditInteger(std::string_view text, std::string_view edit)
{
    const auto value = ParseEditInteger(text);
    if (!value)
        throw std::runtime_error(NotAnIntegerMessage(Caption(edit), text));
    return *value;
}

std::int64_t EditInteger(const IControls& controls, std::string_view edit)
{
    return EditInteger(controls.Text(edit), edit);
}

std::int64_t EditInteger(const IControls& controls, std::string_view edit, std::int64_t low, std::int64_t high)
{
    const std::string text = controls.Text(edit);
    const auto value = ParseEditInteger(text);
    if (!value || *value < low || *value > high)
        throw std::runtime_error(
            OutOfRangeMessage(Caption(edit), text, "целое число", std::to_string(low), std::to_string(high)));
    return *value;
}

double EditNumber(const IControls& controls, std::string_view edit, char separator, double low, double high)
{
    const std::string text = controls.Text(edit);
    const auto value = platform::StrToFloat(text, separator);
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!value || !(*value >= low && *value <= high))
        throw std::runtime_error(OutOfRangeMessage(Caption(edit), text, "число", NumberText(low, separator),
                                                   NumberText(high, separator)));
    return *value;
}

std::int64_t EditSigned(const IControls& controls, std::string_view edit, int width)
{
    // A width of 2 gives -32768 to 32767. The shift needs a width from 1 to 7.
    const std::int64_t half = std::int64_t{1} << (8 * width - 1);
    return EditInteger(controls, edit, -half, half - 1);
}

std::int64_t EditUnsigned(const IControls& controls, std::string_view edit, int width)
{
    // A width of 2 gives 0 to 65535, a width of 4 up to 4294967295; at 8 the shift would be as
    // wide as the type, which is undefined.
    return EditInteger(controls, edit, 0, (std::int64_t{1} << (8 * width)) - 1);
}

std::int64_t EditAveraging(const IControls& controls, std::string_view edit)
{
    return EditInteger(controls, edit, kLeastAveraging, kMostAveraging);
}

std::int64_t EditFrequencyHz(const IControls& controls, std::string_view edit, char separator)
{
    const std::string text = controls.Text(edit);
    bool belowHz = false;
    const auto hz = HzOfMHzText(text, separator, &belowHz);
    // The range is judged before `belowHz`, so text that fails on both counts gets the range
    // message.
    if (!hz || *hz < 0 || *hz > kMaxFrequencyHz)
        throw std::runtime_error(
            OutOfRangeMessage(Caption(edit), text, "число", "0", NumberText(kMaxFrequencyMHz, separator)));
    if (belowHz)
        throw std::runtime_error(BelowHzMessage(Caption(edit), text));
    return *hz;
}

double EditFixedPoint(const IControls& controls, std::string_view edit, char separator, int width, int fraction)
{
    // Returns the number already multiplied by the scale but not truncated, which is left to the
    // caller. Width 2 with 1 fraction byte has scale 256 and takes -128 to 127.99609375, the
    // values whose scaled form fits a signed 16-bit field; 10.5 returns 2688.
    const double scale = static_cast<double>(std::int64_t{1} << (8 * fraction));
    const double half = static_cast<double>(std::int64_t{1} << (8 * width - 1));
    return EditNumber(controls, edit, separator, -half / scale, (half - 1) / scale) * scale;
}

double RfOutPower(const IControls& controls, std::string_view edit, char separator)
{
    const bool wide = controls.Checked("cbUse4Bytes");
    // Dividing by the same scale undoes EditFixedPoint's multiplication: the caller gets the power
    // as typed, checked against the range of the format cbUse4Bytes selects.
    return EditFixedPoint(controls, edit, separator, wide ? 4 : 2, wide ? 2 : 1) / (wide ? 65536 : 256);
}

std::string CheckedParameter(const IControls& controls)
{
    // The first ticked button in table order wins; an empty name means none is ticked.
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

std::string ParameterName(std::uint16_t id)
{
    // Dropping the two letters "rb" from the button's name leaves the parameter's name. An
    // identifier in neither table is shown as its number.
    for (const auto& [name, parameter] : kParameterButtons)
        if (parameter == id)
            return std::string(name.substr(2));
    for (const auto& [name, parameter] : kOtherParameters)
        if (parameter == id)
            return std::string(name);
    return std::to_string(id);
}

std::string RequestName(std::uint16_t command, std::optional<std::uint16_t> parameter)
{
    const auto commands = CommandItems();
    // A command number past the end takes the list's last item instead of reading outside it. The
    // list must not be empty, or size() - 1 would wrap round.
    std::string name(commands[std::min<std::size_t>(command, commands.size() - 1)]);
    if (parameter)
        name.append(" ").append(ParameterName(*parameter));
    return name;
}

namespace {

// The page's address and size in fields `width` bytes wide; a range they cannot hold is refused.
Data MemoryRange(const IControls& c, int width)
{
    const std::int64_t address = EditInteger(c, "edROM_RAM_address");
    const std::int64_t size = EditInteger(c, "edROM_RAM_size");
    CheckMemoryRange(address, size, width);
    return width == 4 ? std::move(Data().U32(address).U32(size)) : std::move(Data().U16(address).U16(size));
}

} // namespace

ParameterRequest XrGetRequest(const IControls& c)
{
    const std::uint16_t id = CheckedId(c);
    switch (id) {
    // The boot ROM's address and size are 2-byte values, those of the EPROM and RAM 4-byte ones;
    // the width given to MemoryRange has to equal the one in the request.
    case P_BOOTROM: return Request(id, 2, 2, MemoryRange(c, 2));
    case P_EPROM:
    case P_RAM: return Request(id, 2, 4, MemoryRange(c, 4));
    case P_REGUL_CURVE: return Request(id, 4, 2, RegulCurveSelection(c));
    // One 6-byte value: the index in its low word and two zero words to fill it, so index 5 goes
    // as 05 00 00 00 00 00.
    case P_CALIBR_FREQ: return Request(id, 1, 6, Data().U16(EditUnsigned(c, "edCALIBR_FREQ_index", 2)).U16(0).U16(0));
    default: break;
    }
    // The instrument answers in the format asked for: the parameter's own, so nothing is cut.
    if (const auto format = OwnFormat(c, id))
        return Request(id, format->valueCount, format->bytesPerValue, {}, format->fractionBytes);
    // Reached for parameters without a format in OwnFormat, such as P_CALIBR and P_RF_OUT_LIST,
    // and when no button is ticked.
    return Request(id, 0, 2);
}

std::optional<ParameterRequest> XrSetRequest(const IClientView& v)
{
    const std::uint16_t id = CheckedId(v);
    // The width must be that of the field the value is appended to: then too large a number throws
    // here instead of being cut by Data.
    const auto u = [&](std::string_view name, int width) { return EditUnsigned(v, name, width); };
    const auto set = [&](const Data& data) { return Request(v, id, data); };
    switch (id) {
    case P_FREQUENCY: return FrequencySet(v);
    case P_MODE: return set(Data().U16(v.ItemIndex("rgMODE")));
    case P_AVERAGING: return set(Data().U8(EditAveraging(v, "edAVERAGING")));
    case P_INTERVAL: return set(Data().U32(u("edINTERVAL1", 4)).U32(u("edINTERVAL2", 4)));
    case P_SYNC_IN:
        // The boxes share the second byte as bits 1, 2 and 4: invert and pass together give 5.
        return set(Data().U8(v.ItemIndex("rgSYNC_IN_mode"))
                       .U8(Flag(v, "cbSYNC_IN_invert") | 2 * Flag(v, "cbSYNC_IN_gen") | 4 * Flag(v, "cbSYNC_IN_pass")));
    case P_SYNC_OUT:
        return set(Data().U8(v.ItemIndex("rgSYNC_OUT_mode")).U8(Flag(v, "cbSYNC_OUT_invert")).U8(u("edSYNC_OUT_Duration", 1)));
    case P_SYNC_OUT2:
        return set(Data().U16(Flag(v, "cbSYNC_OUT2_use")).U16(u("edSYNC_OUT2_start", 2)).U16(u("edSYNC_OUT2_step", 2)));
    case P_RF_OUT: return RfOutSet(v);
    case P_ETHERNET: return EthernetSet(v);
    case P_SER_NUM: return set(TextData(v, "mSER_NUM"));
    case P_DATES: return set(TextData(v, "mDATES"));
    case P_RUN_TIME: return set(Data().U32(u("edRUN_TIME_total", 4)).U32(u("edRUN_TIME_repair", 4)));
    case P_EXT_REF_GEN: return set(Data().U8(Flag(v, "cbEXT_REF_GEN_on")));
    case P_ADC_PARAM:
        // Offsets may be negative, hence the signed reading; -1 goes as FF FF.
        return set(Data()
                       .U16(EditSigned(v, "edADC_PARAM_Offset1", 2))
                       .U16(EditSigned(v, "edADC_PARAM_Offset2", 2))
                       .U16(EditSigned(v, "edADC_PARAM_Offset3", 2)));
    case P_CONFIG: return set(Data().U16(ConfigWord(v)));
    // The edit numbered 1 goes first and the one numbered 0 second, so the order on the wire is
    // the reverse of their names.
    case P_GEN_SYNC: return set(Data().U32(u("edGEN_SYNC_1", 4)).U32(u("edGEN_SYNC_0", 4)));
    case P_BOOTROM:
    case P_EPROM:
    case P_RAM:
    case P_RF_OUT_LIST:
    case P_CALIBR:
    // No write is built from the page's controls for these; the caller must handle the empty
    // result before using it.
    case P_REGUL_CURVE: return std::nullopt;
    default: return Request(kNoParameter, 0, 2);
    }
}

ParameterRequest RegulCurveSelectionSet(const IControls& c)
{
    return Request(P_REGUL_CURVE, 1, 2, RegulCurveSelection(c));
}

ParameterFormat ParameterFormatOf(const IControls& c, std::uint16_t id)
{
    if (const auto format = OwnFormat(c, id))
        return *format;
    // Asking for a parameter OwnFormat does not list is a mistake in the calling code, not in what
    // the user typed, hence logic_error.
    throw std::logic_error("no format for parameter " + std::to_string(id));
}

std::optional<ParameterFormat> OwnFormat(const IControls& c, std::uint16_t id)
{
    using F = ParameterFormat;
    switch (id) {
    // The three numbers are value count, bytes per value and fraction bytes. For P_FREQUENCY and
    // P_RF_OUT they depend on what the controls show now, so a format should be taken together
    // with the values it describes.
    case P_FREQUENCY: return F{3, static_cast<std::uint8_t>(WideFrequencies(c) ? 6 : 4), 0};
    case P_MODE: return F{1, 2, 0};
    case P_AVERAGING: return F{1, 1, 0};
    case P_INTERVAL: return F{2, 4, 0};
    case P_SYNC_IN: return F{2, 1, 0};
    case P_SYNC_OUT: return F{3, 1, 0};
    case P_SYNC_OUT2: return F{3, 2, 0};
    case P_RF_OUT: return c.Checked("cbUse4Bytes") ? F{4, 4, 2} : F{2, 2, 1};
    // Ten 2-byte values are the 20 bytes EthernetBody writes: 4 + 4 + 2 + 6 + 4.
    case P_ETHERNET: return F{10, 2, 0};
    case P_SER_NUM:
    case P_DATES: return F{0, 1, 0};
    case P_RUN_TIME: return F{2, 4, 0};
    case P_EXT_REF_GEN: return F{1, 1, 0};
    case P_ADC_PARAM: return F{3, 2, 0};
    case P_CONFIG: return F{1, 2, 0};
    case P_GEN_SYNC: return F{2, 4, 0};
    default: return std::nullopt;
    }
}

std::vector<std::uint8_t> ReadRequestBytes(const IControls& c, CommandHeader head, std::span<const std::uint16_t> ids)
{
    // Builds one read per identifier, back to back in a single buffer. `head` is a copy, and its
    // remaining fields are repeated unchanged in each header. The length of 2 is the identifier
    // that follows, low byte first. An identifier without a format throws, and no bytes are
    // returned.
    head.Command = XR_GET;
    head.Length = 2;
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t id : ids) {
        const ParameterFormat format = ParameterFormatOf(c, id);
        head.FlagA = format.valueCount;
        // The high half holds the bytes per value and the low half the fraction bytes: P_RF_OUT
        // gives 0x42 in its 4-byte form and 0x21 in its 2-byte form.
        head.FlagB = static_cast<std::uint8_t>(format.bytesPerValue << 4 | format.fractionBytes);
        const HeaderBytes header = EncodeHeader(head);
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.push_back(static_cast<std::uint8_t>(id));
        bytes.push_back(static_cast<std::uint8_t>(id >> 8));
    }
    return bytes;
}

EthernetSettings ReadEthernet(const EthernetTexts& texts)
{
    EthernetSettings s;
    // The checks run in the order MAC, mask, IP, port, gateway, and the first bad text decides the
    // message, so the user is told of one mistake at a time.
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
    // The MAC goes last field first: typed as 1.2.3.4.5.6 it is sent as 06 05 04 03 02 01.
    for (auto m = s.mac.rbegin(); m != s.mac.rend(); ++m)
        data.U8(*m);
    data.U32(s.gateway);
    return data.bytes;
}

std::string AddressCheckMessage(const EthernetSettings& s, std::uint32_t computerAddress)
{
    // Shifts the leading ones out; a proper mask leaves nothing behind. 0xFFFFFF00 becomes 0 after
    // 24 shifts, while 0xFF00FF00 stops at 0x00FF0000 and is refused. The mask is judged first
    // because the tests below use it to split off the host part.
    std::uint32_t ones = s.mask;
    while (ones & 0x80000000u)
        ones <<= 1;
    if (ones != 0)
        return kBadMask;
    // A host part of zero names the subnet itself. A mask of all ones has no host bits, so it ends
    // here whatever the address.
    if ((s.ip & ~s.mask) == 0)
        return "Неправильно заданы IP/маска подсети \nIP-адрес равен номеру подсети";
    // Adding one to a host part of all ones carries out of it and leaves zeros: with mask
    // 0xFFFFFF00 a last byte of 255 becomes 0.
    if (((s.ip + 1) & ~s.mask) == 0)
        return "Неправильно заданы IP/маска подсети \nIP-адрес равен широковещательному";
    if (s.ip == computerAddress)
        return "Неправильно заданы IP адреса \nIP адреса прибора и локального компьютера равны";
    // An empty text means that no check objected.
    return {};
}

} // namespace client
