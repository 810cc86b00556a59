#include "client/AnswerDispatch.h"

#include "client/EditNumbers.h"
#include "client/PacketDisplay.h"
#include "client/SeriesFile.h"
#include "link/DevCommand.h"
#include "platform/cp1251.h"
#include "platform/float_format.h"
#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace client {

namespace {

// The answer as the dispatch reads it.
class Answer {
public:
    Answer(IClientView& view, std::span<const std::uint8_t> body, std::uint8_t flagB, std::uint16_t command,
           const KeptControls& kept)
        : view(view), kept(kept), body(body), command(command), size(flagB >> 4), fraction(flagB & 15),
          separator(view.DecimalSeparator()), signedValues(view.Checked("cbSignedFigers"))
    {
        const std::vector<std::string> memo = view.Lines("mReadBody");
        lines = static_cast<int>(std::min<std::size_t>(memo.size(), kMaxAnswerValues));
        for (int i = 0; i < lines; ++i) {
            const double number = NumberOr(memo[i], separator, 0);
            values.push_back(RoundToInt64(i == 0 ? number : std::ldexp(number, 8 * fraction)));
        }
    }
    // An answer of parameter `id` with every field there and every value 0 that changes no
    // control: it names the controls an answer of the parameter fills.
    Answer(IClientView& view, std::uint16_t id)
        : view(view), kept(kNoneKept), body(kZeroBody), command(XR_SET), size(4), fraction(0),
          separator(view.DecimalSeparator()), signedValues(false), namesOnly(true), lines(kMaxAnswerValues),
          values{id}
    {
    }
    // Value i, 0 beyond the values read.
    std::int64_t v(int i) const { return i >= 0 && i < std::ssize(values) ? values[static_cast<std::size_t>(i)] : 0; }
    double d(int i) const { return static_cast<double>(v(i)); }
    std::string Decimal(int i) const { return std::to_string(v(i)); }
    std::string Number(double value) const { return NumberText(value, separator); }
    std::string MHz(double hz) const { return Number(hz * 0.000001); }
    // The unsigned little-endian field of `width` bytes at `offset` after the identifier, read
    // from the bytes as they came (so whatever value size FlagB gives); 0 beyond the body.
    std::uint64_t Field(std::size_t offset, int width) const
    {
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i) {
            const std::size_t at = 2 + offset + static_cast<std::size_t>(i);
            value = value << 8 | (at < body.size() ? body[at] : 0);
        }
        return value;
    }
    // The 16-bit word `index` after the identifier, signed as the display reads values.
    std::int64_t Word(std::size_t index) const
    {
        const auto word = static_cast<std::int64_t>(Field(2 * index, 2));
        return signedValues && word >= 0x8000 ? word - 0x10000 : word;
    }
    // The number of whole 16-bit words after the identifier.
    std::size_t Words() const { return body.size() > 2 ? (body.size() - 2) / 2 : 0; }
    // Body text after the identifier, up to its first zero byte.
    std::string Text() const
    {
        if (body.size() <= 2)
            return {};
        const auto* begin = reinterpret_cast<const char*>(body.data()) + 2;
        return platform::Cp1251ToUtf8(std::string_view(begin, strnlen(begin, body.size() - 2)));
    }
    // A control the user changed since the request was made keeps the user's text, tick or
    // item; when a read says otherwise, it no longer looks current.
    void Set(std::string_view name, const std::string& text) const
    {
        if (Fill(name))
            view.SetText(name, text);
        else
            Disagrees(name, view.Text(name) != text);
    }
    void Check(std::string_view name, bool checked) const
    {
        if (Fill(name))
            view.SetChecked(name, checked);
        else
            Disagrees(name, view.Checked(name) != checked);
    }
    void Index(std::string_view name, std::int64_t index) const
    {
        if (Fill(name))
            view.SetItemIndex(name, static_cast<int>(index));
        else
            Disagrees(name, view.ItemIndex(name) != index);
    }
    void Disagrees(std::string_view name, bool differs) const
    {
        if (command == XR_GET && differs)
            view.SetCurrent(name, false);
    }
    // Whether the control is filled (not kept); counts it as filled.
    bool Fill(std::string_view name) const
    {
        if (kept.contains(name))
            return false;
        filled.emplace_back(name);
        return !namesOnly;
    }

    IClientView& view;
    const KeptControls& kept;
    std::span<const std::uint8_t> body;
    std::uint16_t command;
    int size;
    int fraction;
    char separator;
    bool signedValues;
    bool namesOnly = false;
    int lines = 0;
    std::vector<std::int64_t> values;
    mutable std::vector<std::string> filled; // the controls the answer filled

private:
    static inline const KeptControls kNoneKept;
    // A body long enough for every field a names-only answer looks at.
    static constexpr std::array<std::uint8_t, 16> kZeroBody{};
};

struct Context {
    const Answer& a;
    SweepChart& chart;
    DialogNames& names;
};

// "a.b" of a 16-bit word: its high and low byte.
std::string WordText(std::int64_t word)
{
    word &= 0xFFFF;
    return std::to_string(word >> 8) + "." + std::to_string(word & 255);
}

// A power as the instrument keeps it in a byte: 128 and above are negative.
double SignedPower(double power)
{
    return power >= 128 ? power - 256 : power;
}

// A 48-bit frequency in three 16-bit words, least significant first.
double Frequency48(const Answer& a, int first)
{
    return a.d(first) + (a.d(first + 1) + a.d(first + 2) * 65536) * 65536;
}

void Frequency(Context& c)
{
    const Answer& a = c.a;
    a.Set("edFREQUENCY_FreqStart", a.Decimal(1));
    a.Set("edSetFrequency", a.MHz(a.d(1)));
    a.Set("edBeginFreq", a.MHz(a.d(1)));
    if (a.body.size() <= 8)
        return;
    a.Set("edFREQUENCY_FreqQuantity", a.Decimal(2));
    a.Set("edFREQUENCY_FreqStep", a.Decimal(3));
    a.Set("edEndFreq", a.MHz(a.d(1) + (a.d(2) - 1) * a.d(3)));
    a.Set("edNumOfPoints", a.Decimal(2));
}

// The temperatures are 16-bit words whatever value size the answer's FlagB gives.
void Temperature(Context& c)
{
    const Answer& a = c.a;
    const auto t = [&](std::size_t i) {
        const auto word = static_cast<double>(a.Word(i));
        return a.Number(a.fraction == 1 ? word / 256 : word);
    };
    std::string text = t(0);
    for (std::size_t i = 1; i < a.Words(); ++i) {
        text += ';';
        text += t(i);
    }
    a.Set("edGetTemperature", text);
    a.Set("Label_Temperature", text + "°C");
}

void SyncIn(Context& c)
{
    const Answer& a = c.a;
    a.Index("rgSYNC_IN_mode", a.v(1));
    a.Check("cbSYNC_IN_invert", a.v(2) & 1);
    a.Check("cbSYNC_IN_gen", a.v(2) & 2);
    a.Check("cbSYNC_IN_pass", a.v(2) & 4);
}

void SyncOut(Context& c)
{
    const Answer& a = c.a;
    a.Index("rgSYNC_OUT_mode", a.v(1));
    a.Check("cbSYNC_OUT_invert", a.v(2) != 0);
    a.Set("edSYNC_OUT_Duration", a.Decimal(3));
}

void SyncOut2(Context& c)
{
    const Answer& a = c.a;
    a.Check("cbSYNC_OUT2_use", a.v(1) != 0);
    a.Set("edSYNC_OUT2_start", a.Decimal(2));
    a.Set("edSYNC_OUT2_step", a.Decimal(3));
    a.Set("edSetGPNDac", a.Decimal(2));
}

void RfOut(Context& c)
{
    const Answer& a = c.a;
    std::int64_t mode = a.v(1);
    for (int i = 0; i < 2 && mode >= 256; ++i)
        mode /= 256;
    a.Index("rgRF_OUT_mode", mode);
    const std::string power = a.Number(SignedPower(a.d(2) / (a.size == 2 ? 256 : 65536)));
    a.Set("edRF_OUT_power", power);
    if (a.size != 2) {
        const std::int64_t count = a.v(3) >= 65536 ? a.v(3) / 65536 : a.v(3);
        a.Set("edRF_OUT_quantity", std::to_string(count));
        a.Set("edRF_OUT_powerstep", a.Number(a.d(4) / 65536));
    }
    // The power the answer carries, whatever the developer page's field kept.
    a.Set("edSetPower", power);
    a.Set("edPower", power);
}

void Ethernet(Context& c)
{
    const Answer& a = c.a;
    const auto both = [&](std::string_view field, const std::string& text) {
        a.Set(std::string("edETHERNET_") + std::string(field), text);
        a.Set(std::string("edUser_") + std::string(field), text);
    };
    both("ip", WordText(a.v(2)) + "." + WordText(a.v(1)));
    both("mask", WordText(a.v(4)) + "." + WordText(a.v(3)));
    both("port", std::to_string(a.v(5) & 0xFFFF));
    both("mac", WordText(a.v(8)) + "." + WordText(a.v(7)) + "." + WordText(a.v(6)));
    both("gateway", WordText(a.v(10)) + "." + WordText(a.v(9)));
}

// A text parameter's fields; a text with a byte Windows-1251 does not define leaves them as
// they were, with `refused` shown.
void TextParameter(Context& c, std::string_view developer, std::string_view user, std::string_view tuner,
                   std::string_view refused)
{
    const Answer& a = c.a;
    std::string text;
    try {
        text = a.Text();
    } catch (const platform::EncodingError&) {
        a.view.ShowError(std::string(refused));
        return;
    }
    a.Set(developer, "");
    a.Set(user, "");
    if (a.lines <= 1)
        return;
    a.Set(developer, text);
    a.Set(user, text);
    a.Set(tuner, text);
}

void RunTime(Context& c)
{
    const Answer& a = c.a;
    a.Set("edRUN_TIME_total", a.Decimal(1));
    a.Set("edRUN_TIME_repair", a.Decimal(2));
    a.Set("edUser_total", std::to_string(a.v(1) / 60));
    a.Set("edUser_repair", std::to_string(a.v(2) / 60));
}

void ExtRefGen(Context& c)
{
    c.a.Check("cbEXT_REF_GEN_on", c.a.v(1) != 0);
    c.a.Check("cbExtRefGen", c.a.v(1) != 0);
}

// A memory range of fields `width` bytes wide: address, then size.
void AddressAndSize(Context& c, int width)
{
    c.a.Set("edROM_RAM_address", std::to_string(c.a.Field(0, width)));
    c.a.Set("edROM_RAM_size", std::to_string(c.a.Field(static_cast<std::size_t>(width), width)));
}

// The offsets are signed 16-bit words, shown signed whether or not "Знаковые числа" is checked.
void AdcParam(Context& c)
{
    const Answer& a = c.a;
    for (int i = 1; i <= 3; ++i) {
        const std::string offset = std::to_string(static_cast<std::int16_t>(a.v(i) & 0xFFFF));
        a.Set("edADC_PARAM_Offset" + std::to_string(i), offset);
        a.Set("edADC" + std::to_string(i) + "Offset", offset);
    }
}

void Config(Context& c)
{
    const Answer& a = c.a;
    a.Check("cbSYNTH", a.v(1) & config_bits::SYNTH);
    a.Check("cbnCALIBR", a.v(1) & config_bits::nCALIBR);
    a.Check("cbnA_AVER", a.v(1) & config_bits::nA_AVER);
    a.Check("cbENABLE_A", a.v(1) & config_bits::ENABLE_A);
    a.Check("cbENABLE_B", a.v(1) & config_bits::ENABLE_B);
    a.Check("cbENABLE_R", a.v(1) & config_bits::ENABLE_R);
}

// A RAM answer: 4-byte address and byte count, then the 16-bit data words.
void Ram(Context& c)
{
    const Answer& a = c.a;
    const std::uint64_t byteAddress = a.Field(0, 4);
    const auto data = [&](std::size_t word) { return HexText(a.Field(8 + 2 * word, 2), 2); };
    a.Set("edROM_RAM_address", HexText(byteAddress, 8));
    a.Set("edROM_RAM_size", HexText(a.Field(4, 4), 8));
    // Registers of the instrument's logic lie at 2 × (0x7F0000 + register).
    const std::int64_t registerNumber = static_cast<std::int64_t>(byteAddress >> 1) - 0x7F0000;
    if (registerNumber < 0)
        return;
    a.Set("edPLDAddressReceive", HexText(static_cast<std::uint64_t>(registerNumber), 2));
    a.Set("edPLDDataReceive", data(0));
    if (registerNumber >= 16 && registerNumber <= 24)
        for (std::size_t i = 0; i < 4; ++i)
            a.Set("edADCRead" + std::to_string(i + 1) + "byte", data(i));
}

void LvdsCommand(Context& c)
{
    const Answer& a = c.a;
    const auto hex = [&](std::int64_t value) { return HexText(static_cast<std::uint64_t>(value), 2); };
    a.Set("edDataLSBReceive", hex(a.v(1)));
    a.Set("edDataMSBReceive", hex(a.v(2)));
    a.Set("edRegisterAddressReceive", hex(a.v(3)));
    a.Set("edDeviceAddressReceive", hex(a.v(4) & 0x1F));
    a.Check("cbErrorReceive", a.v(4) & 0x20);
    a.Check("cbDoneReceive", a.v(4) & 0x40);
    a.Check("cbReadReceive", a.v(4) & 0x80);
}

void RegulCurve(Context& c)
{
    const Answer& a = c.a;
    const double frequency = Frequency48(a, 1);
    a.Set("edREGUL_CURVE_Freq", std::to_string(TruncToInt64(frequency)));
    a.Check("cbREGUL_CURVE_UseHotTable", a.v(4) != 0);
    a.Set("edREGUL_CURVE_Temp", a.Decimal(5));
    const double temperature = a.v(5) > 255 ? a.d(5) / 256 : a.d(5);
    a.Set("Label_Temperature", a.Number(temperature) + "°C");
    const std::string prefix = a.view.Text("edFileNamePrefix");
    a.Set("edCalibrFileNamePrefix", prefix);
    a.Set("edRegulCurveFreq", a.MHz(frequency));
    if (a.command != XR_GET)
        return;

    // Frequencies enter the file name only as whole unsigned numbers.
    const auto hz = static_cast<std::uint64_t>(std::clamp(frequency, 0.0, 281474976710655.0));
    const std::string base = PrefixPath(prefix).string();
    const std::string fileName = base + "_" + (a.view.Checked("cbREGUL_CURVE_UseHotTable") ? "Hot_" : "Cold_") +
                                 std::to_string(hz) + "Hz.prn";
    c.names.openDialog3 = fileName;
    Series series;
    for (int i = 1; i <= 6; ++i)
        series.Add(i, a.d(i) / 256);
    // The curve's length in bytes is the instrument's word (a whole answer carries its values).
    for (std::int64_t k = 0; k < a.v(6) / 2 && 7 + k < a.lines; ++k) {
        const double word = a.d(static_cast<int>(7 + k));
        series.Add(static_cast<double>(7 + k), (word > 0x7FFF ? word - 65536 : word) / 256);
    }
    SaveSeriesToPrn(a.view, fileName, series);
    series.x.erase(series.x.begin(), series.x.begin() + 6);
    series.y.erase(series.y.begin(), series.y.begin() + 6);
    SaveSeriesToPrn(a.view, base + "_last.prn", series);
    c.chart.ReplaceSeries(a.view, series);
}

void MinMax(Context& c)
{
    const Answer& a = c.a;
    a.Set("edMinFreq", a.MHz(Frequency48(a, 1)));
    a.Set("edMaxFreq", a.MHz(Frequency48(a, 4)));
    a.Set("edMinPower", a.Number(SignedPower(a.d(7) / 256)));
    a.Set("edMaxPower", a.Number(SignedPower(a.d(8) / 256)));
    a.Set("ed24GHzPower", a.Number(a.d(9) / 256));
    a.Set("edRefDac", a.Decimal(10));
    a.Set("edUnlevel420Dac", a.lines - 1 >= 12 ? std::to_string(a.v(12) >> 4) : "Unknown");
}

// Writes the calibration frequencies of one answer into the list file and its "04" and "420"
// companions.
void CalibrFreq(Context& c)
{
    const Answer& a = c.a;
    constexpr int kPerAnswer = 85;
    const auto index = static_cast<std::uint16_t>(a.v(1));
    if (index == 0 && c.names.saveDialog1.empty()) {
        c.names.saveDialog1 = a.view.AskSaveFileName({});
        if (c.names.saveDialog1.empty())
            return;
    }
    // Only the first part asks for the file the later ones append to.
    if (c.names.saveDialog1.empty())
        throw std::runtime_error(NoFrequencyListFileMessage(index));
    const std::filesystem::path chosen(c.names.saveDialog1);
    const std::string file = chosen.filename().string();
    const std::size_t dot = file.find('.');
    const std::string stem = (chosen.parent_path() / file.substr(0, dot)).string();
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    const std::string names[3] = {chosen.string(), stem + "04" + extension, stem + "420" + extension};
    const auto mode = std::ios::binary | (index == 0 ? std::ios::trunc : std::ios::app);
    std::ofstream files[3];
    for (int i = 0; i < 3; ++i) {
        files[i].open(names[i], mode);
        if (!files[i])
            throw std::runtime_error("Не удалось открыть файл: " + names[i]);
    }
    for (int j = 0; j < kPerAnswer; ++j) {
        const double hz = a.d(2 + j);
        if (hz == 0)
            break;
        const std::string line = std::to_string(j + kPerAnswer * index) + " \t" +
                                 platform::FloatToStrF(hz * 0.000001, platform::TFloatFormat::ffGeneral, 11, 0,
                                                       a.separator) +
                                 "\r\n";
        files[0] << line;
        files[hz > 4000000000.0 ? 2 : 1] << line;
    }
    for (auto& f : files)
        f.flush();
    if (!files[0] || !files[1] || !files[2])
        throw std::runtime_error("Не удалось записать в файл: " + names[0]);
}

void Dispatch(Context& c)
{
    const Answer& a = c.a;
    switch (a.v(0)) {
    case P_FREQUENCY: Frequency(c); break;
    case P_MODE: a.Index("rgMODE", a.v(1)); break;
    case P_AVERAGING: a.Set("edAVERAGING", a.Decimal(1)); break;
    case P_INTERVAL:
        a.Set("edINTERVAL1", a.Decimal(1));
        a.Set("edINTERVAL2", a.Decimal(2));
        break;
    case P_TEMPERATURE: Temperature(c); break;
    case P_SYNC_IN: SyncIn(c); break;
    case P_SYNC_OUT: SyncOut(c); break;
    case P_SYNC_OUT2: SyncOut2(c); break;
    case P_RF_OUT: RfOut(c); break;
    case P_ETHERNET: Ethernet(c); break;
    case P_SER_NUM: TextParameter(c, "mSER_NUM", "mUser_serial", "mTuner_serial", kSerialNotCp1251); break;
    case P_DATES: TextParameter(c, "mDATES", "mUser_dates", "mTuner_dates", kDatesNotCp1251); break;
    case P_RUN_TIME: RunTime(c); break;
    case P_EXT_REF_GEN: ExtRefGen(c); break;
    case P_BOOTROM: AddressAndSize(c, 2); break;
    case P_EPROM: AddressAndSize(c, 4); break;
    case P_ADC_PARAM: AdcParam(c); break;
    case P_CONFIG: Config(c); break;
    case P_RAM: Ram(c); break;
    case P_LVDS_COMMAND: LvdsCommand(c); break;
    case P_REGUL_CURVE: RegulCurve(c); break;
    case P_MINMAX: MinMax(c); break;
    case P_CALIBR_FREQ:
        // A list goes into files, into no control.
        if (!a.namesOnly)
            CalibrFreq(c);
        break;
    case P_GEN_SYNC:
        a.Set("edGEN_SYNC_1", a.Decimal(1));
        a.Set("edGEN_SYNC_0", a.Decimal(2));
        break;
    default: break;
    }
}

// The length word of a curve answer (its sixth value, unsigned, at most what a packet holds);
// 0 when the body ends before it.
std::size_t CurveLengthBytes(std::span<const std::uint8_t> body, std::size_t size)
{
    const std::size_t at = 2 + 5 * size;
    if (body.size() < at + size)
        return 0;
    std::uint64_t length = 0;
    for (std::size_t i = std::min<std::size_t>(size, sizeof length); i-- > 0;)
        length = length << 8 | body[at + i];
    return static_cast<std::size_t>(std::min<std::uint64_t>(length, 0xFFFF));
}

} // namespace

std::vector<std::string> EncodeSetCommandBody(IClientView& view, SweepChart& chart, DialogNames& names,
                                              std::span<const std::uint8_t> body, std::uint8_t flagB,
                                              std::uint16_t command, const KeptControls& kept)
{
    const int size = flagB >> 4;
    if (size == 0) {
        view.AddLine("mReadBody", std::string(kBadValueSize));
        return {};
    }
    if (size < (flagB & 15)) {
        view.AddLine("mReadBody", std::string(kBadFraction));
        return {};
    }
    const Answer answer(view, body, flagB, command, kept);
    Context context{answer, chart, names};
    Dispatch(context);
    return std::move(answer.filled);
}

std::vector<std::string> ParameterControls(IClientView& view, std::uint16_t id)
{
    const Answer answer(view, id);
    SweepChart chart;
    DialogNames names;
    Context context{answer, chart, names};
    Dispatch(context);
    return std::move(answer.filled);
}

std::size_t WholeAnswerBytes(const CommandHeader& header, std::span<const std::uint8_t> body)
{
    const std::size_t size = header.FlagB >> 4;
    if (size == 0 || body.size() < 2)
        return body.size();
    std::size_t values = 0; // the values the parameter's fields read
    std::size_t bytes = 0;  // or the bytes of its fields of fixed widths
    bool list = false;      // values a list of its own length follows
    switch (body[0] | body[1] << 8) {
    case P_FREQUENCY:
    case P_MODE:
    case P_AVERAGING:
    case P_EXT_REF_GEN:
    case P_CONFIG: values = 1; break;
    case P_CALIBR_FREQ:
        values = 1;
        list = true;
        break;
    case P_INTERVAL:
    case P_SYNC_IN:
    case P_RUN_TIME:
    case P_GEN_SYNC: values = 2; break;
    case P_SYNC_OUT:
    case P_SYNC_OUT2:
    case P_ADC_PARAM: values = 3; break;
    case P_RF_OUT: values = size == 2 ? 2 : 4; break;
    case P_LVDS_COMMAND: values = 4; break;
    case P_REGUL_CURVE:
        // The head, then as many 16-bit values as its length word (value 6, in bytes) counts.
        values = 6 + CurveLengthBytes(body, size) / 2;
        list = true;
        break;
    case P_ETHERNET:
    case P_MINMAX: values = 10; break;
    case P_TEMPERATURE: bytes = 2; break;
    case P_BOOTROM: bytes = 4; break;
    case P_EPROM: bytes = 8; break;
    case P_RAM:
        // A read carries the bytes of the range it names.
        bytes = 8;
        if (header.Command == XR_GET && body.size() >= 10)
            bytes += std::size_t{body[6]} | std::size_t{body[7]} << 8 | std::size_t{body[8]} << 16 |
                     std::size_t{body[9]} << 24;
        break;
    default: break;
    }
    // Fields of fixed widths are read whatever value size the answer carries.
    if (bytes > 0)
        return 2 + bytes;
    // A text or a parameter no field shows has no values to miss.
    if (values == 0)
        return body.size();
    return 2 + std::max(list ? 0 : std::size_t{header.FlagA}, values) * size;
}

std::filesystem::path PrefixPath(const std::string& prefix)
{
    const std::string native = platform::ToNativeSeparators(prefix);
    const bool windowsPath = native.size() >= 2 && native[1] == ':';
    if (!windowsPath)
        return native;
    std::string relative = native.substr(2);
    relative.erase(0, relative.find_first_not_of('/'));
    const std::filesystem::path path = platform::DataDir() / relative;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return path;
}

} // namespace client
