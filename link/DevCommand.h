#pragma once
// The instrument packet protocol: a little-endian frame of a 16-byte header and `Length` body bytes,
// the same for requests and replies, and DevCommand, one packet in memory. The same object carries
// a request and then, overwritten in place, its reply.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// --- Frame ---------------------------------------------------------------------------------------

inline constexpr uint16_t PACKET_SIGNATURE = 0x55AA; // bytes AA 55 on the wire
inline constexpr int HEADER_SIZE = 16;

struct CommandHeader {
    uint16_t Signature = 0;
    uint16_t Command = 0;
    int16_t Status = 0;       // bit 15 set (negative) means an error
    uint16_t Length = 0;      // body bytes that follow the header
    uint8_t FlagA = 0;        // number of values in a parameter body
    uint8_t FlagB = 0;        // value format: bytes per value << 4 | fractional bytes
    std::array<uint8_t, 2> Reserved{};
    uint32_t Id = 0;          // sequence number of the request

    bool operator==(const CommandHeader&) const = default;
};

using HeaderBytes = std::array<uint8_t, HEADER_SIZE>;

HeaderBytes EncodeHeader(const CommandHeader& header);
CommandHeader DecodeHeader(std::span<const uint8_t, HEADER_SIZE> bytes);

// --- Commands ------------------------------------------------------------------------------------

inline constexpr uint16_t XR_TEST = 0;
inline constexpr uint16_t XR_RESET = 1;
inline constexpr uint16_t XR_INIT = 2;
inline constexpr uint16_t XR_SET = 3;
inline constexpr uint16_t XR_GET = 4;
inline constexpr uint16_t XR_GET_LIST = 5;
inline constexpr uint16_t XR_RUN = 6;

// --- Reply statuses (read as signed: every error status is negative) ----------------------------

inline constexpr int16_t XR_NO_ERROR = 0;
inline constexpr int16_t XR_PARAMETER_CORRECTED = 1;
inline constexpr int16_t XR_PARAMETER_IGNORED = 2;
inline constexpr int16_t XR_TIMEOUT = 3;
inline constexpr int16_t XR_CRITICAL_ERROR = static_cast<int16_t>(0x8000);
inline constexpr int16_t XR_UNKNOWN_COMMAND = static_cast<int16_t>(0x8001);
inline constexpr int16_t XR_UNKNOWN_PARAMETER = static_cast<int16_t>(0x8002);
inline constexpr int16_t XR_PARAMETER_INCORRECT = static_cast<int16_t>(0x8003);
inline constexpr int16_t XR_NO_PARAMETERS = static_cast<int16_t>(0x8004);
inline constexpr int16_t XR_SMALL_SIZE = static_cast<int16_t>(0x8005);
inline constexpr int16_t XR_PLD_ERROR = static_cast<int16_t>(0x8006);
inline constexpr int16_t XR_LO1_NO_PLL = static_cast<int16_t>(0x8007);
inline constexpr int16_t XR_LO2_NO_PLL = static_cast<int16_t>(0x8008);
inline constexpr int16_t XR_LO3_NO_PLL = static_cast<int16_t>(0x8009);
inline constexpr int16_t XR_SYNC_TIMEOUT = static_cast<int16_t>(0x800A);
inline constexpr int16_t XR_SYNTH_TIMEOUT = static_cast<int16_t>(0x800B);
inline constexpr int16_t XR_ADC_ERROR = static_cast<int16_t>(0x800C);
inline constexpr int16_t XR_SIZE_ERROR = static_cast<int16_t>(0x800D);
inline constexpr int16_t XR_SIGNATURE_ERROR = static_cast<int16_t>(0x800E);
inline constexpr int16_t XR_EPROM_ERROR = static_cast<int16_t>(0x800F);
inline constexpr int16_t XR_EPROM_MISMATCH = static_cast<int16_t>(0x8010);
inline constexpr int16_t XR_CALIBR_T2_ERROR = static_cast<int16_t>(0x8011);
inline constexpr int16_t XR_CALIBR_T2_SIZE_ERROR = static_cast<int16_t>(0x8012);
inline constexpr int16_t XR_LVDS_TIMEOUT = static_cast<int16_t>(0x8013);
inline constexpr int16_t XR_LVDS_DEVICE_ERROR = static_cast<int16_t>(0x8014);
inline constexpr int16_t XR_LVDS_REGISTER_ERROR = static_cast<int16_t>(0x8015);

// Statuses 0 to 3 count as success for XR_SET and XR_GET.
constexpr bool IsSuccessStatus(int16_t status) { return status >= XR_NO_ERROR && status <= XR_TIMEOUT; }

// --- Parameter identifiers ------------------------------------------------------------------------

inline constexpr uint16_t P_FREQUENCY = 0;
inline constexpr uint16_t P_MODE = 3;
inline constexpr uint16_t P_AVERAGING = 4;
inline constexpr uint16_t P_INTERVAL = 5;
inline constexpr uint16_t P_TEMPERATURE = 6;
inline constexpr uint16_t P_SYNC_IN = 7;
inline constexpr uint16_t P_SYNC_OUT = 8;
inline constexpr uint16_t P_SYNC_OUT2 = 9;
inline constexpr uint16_t P_RF_OUT = 12;
inline constexpr uint16_t P_ETHERNET = 13;
inline constexpr uint16_t P_SER_NUM = 14;
inline constexpr uint16_t P_DATES = 15;
inline constexpr uint16_t P_RUN_TIME = 16;
inline constexpr uint16_t P_EXT_REF_GEN = 17;
inline constexpr uint16_t P_BOOTROM = 18;
inline constexpr uint16_t P_ADC_PARAM = 20;
inline constexpr uint16_t P_CONFIG = 23;
inline constexpr uint16_t P_RAM = 24;
inline constexpr uint16_t P_EPROM = 25;
inline constexpr uint16_t P_RF_OUT_LIST = 26;
inline constexpr uint16_t P_POWER_CALIBR = 27;
inline constexpr uint16_t P_LVDS_COMMAND = 28;
inline constexpr uint16_t P_CALIBR = 29;
inline constexpr uint16_t P_REGUL_CURVE = 30;
inline constexpr uint16_t P_AM = 31;
inline constexpr uint16_t P_MINMAX = 32;
inline constexpr uint16_t P_KEYBOARD_PROGRAM = 33;
inline constexpr uint16_t P_RF_BUTTON = 34;
inline constexpr uint16_t P_CALIBR_FREQ = 35;
inline constexpr uint16_t P_GEN_SYNC = 37;
inline constexpr uint16_t P_LVDS_ENABLE = 65;

// Bits of the P_CONFIG value.
namespace config_bits {
inline constexpr uint16_t SYNTH = 0x01;
inline constexpr uint16_t nCALIBR = 0x02;
inline constexpr uint16_t nA_AVER = 0x04;
inline constexpr uint16_t ENABLE_A = 0x08;
inline constexpr uint16_t ENABLE_B = 0x10;
inline constexpr uint16_t ENABLE_R = 0x20;
} // namespace config_bits

// Flags of the second P_SYNC_IN value.
namespace sync_in_flags {
inline constexpr uint8_t INVERT = 1;
inline constexpr uint8_t GENERATOR = 2;
inline constexpr uint8_t PASS_THROUGH = 4;
} // namespace sync_in_flags

// --- Value formats and parameter layouts ----------------------------------------------------------

// `FlagB` of a parameter body: bytes per value in the high nibble, fractional bytes in the low one.
constexpr uint8_t ValueFormat(int size, int fractional) { return static_cast<uint8_t>(size << 4 | fractional); }
constexpr int FormatSize(uint8_t format) { return format >> 4; }
constexpr int FormatFractional(uint8_t format) { return format & 0x0F; }

// `FlagB` of an XR_RUN request and reply: points × 256 (the letter A) or integer points.
inline constexpr uint8_t RUN_FORMAT_FRACTIONAL = 0x41;
inline constexpr uint8_t RUN_FORMAT_INTEGER = 0x40;

// How the main program sends a parameter: `count` values (`FlagA`) of `size` bytes with
// `fractional` fractional bytes (`FlagB`).
struct ParameterLayout {
    uint16_t id;
    int count;
    int size;
    int fractional;

    constexpr uint8_t FlagA() const { return static_cast<uint8_t>(count); }
    constexpr uint8_t FlagB() const { return ValueFormat(size, fractional); }
    constexpr int BodySize() const { return count * size + 2; }
};

inline constexpr ParameterLayout L_FREQUENCY{P_FREQUENCY, 3, 4, 0};      // start Hz; points; step Hz
inline constexpr ParameterLayout L_FREQUENCY_WIDE{P_FREQUENCY, 3, 6, 0}; // models -18 and -40
inline constexpr ParameterLayout L_MODE{P_MODE, 1, 2, 0};                // 0 standby, 1 generator, 2 measurement
inline constexpr ParameterLayout L_AVERAGING{P_AVERAGING, 1, 1, 0};      // averaging exponent 1..14
inline constexpr ParameterLayout L_INTERVAL{P_INTERVAL, 2, 4, 0};        // 0; dwell per point in µs
inline constexpr ParameterLayout L_TEMPERATURE{P_TEMPERATURE, 2, 2, 0};  // two temperatures
inline constexpr ParameterLayout L_SYNC_IN{P_SYNC_IN, 2, 1, 0};          // mode; sync_in_flags
inline constexpr ParameterLayout L_SYNC_OUT{P_SYNC_OUT, 3, 1, 0};        // mode; invert; duration
inline constexpr ParameterLayout L_SYNC_OUT2{P_SYNC_OUT2, 3, 2, 0};      // use; start 0; 4095 / divisor
inline constexpr ParameterLayout L_RF_OUT{P_RF_OUT, 2, 2, 1};            // output mode; power dBm
inline constexpr ParameterLayout L_RF_OUT_SWEEP{P_RF_OUT, 4, 4, 2};      // 1; start dBm; points; step dB
inline constexpr ParameterLayout L_DATES{P_DATES, 100, 1, 0};            // zero-padded text
inline constexpr ParameterLayout L_EXT_REF_GEN{P_EXT_REF_GEN, 1, 1, 0};  // 0 off, otherwise on
inline constexpr ParameterLayout L_CONFIG{P_CONFIG, 1, 2, 0};            // config_bits
inline constexpr ParameterLayout L_POWER_CALIBR{P_POWER_CALIBR, 3, 4, 0}; // Hz; code; dBm × 256 (low 16 bits)
// The highest frequency of a power calibration point, in whole Hz: what its field holds.
inline constexpr std::int64_t PowerCalibrationTopHz = (std::int64_t{1} << (8 * L_POWER_CALIBR.size)) - 1;
inline constexpr ParameterLayout L_AM{P_AM, 3, 4, 0};                    // on; (time << 16) | dBm × 256, twice
inline constexpr ParameterLayout L_RF_BUTTON{P_RF_BUTTON, 1, 2, 0};      // 0 off, otherwise on
inline constexpr ParameterLayout L_GEN_SYNC{P_GEN_SYNC, 2, 4, 0};        // two values × 1000
// P_RF_OUT_LIST: n output powers in dBm.
constexpr ParameterLayout RfOutListLayout(int n) { return {P_RF_OUT_LIST, n, 2, 1}; }

// --- Value encoding --------------------------------------------------------------------------------

// A value of `size` bytes (1..8) little-endian with `fractional` fractional bytes: the number
// × 256^fractional rounded to an integer; two's-complement signed when fractional > 0, unsigned
// otherwise. Higher bytes than `size` are dropped when storing.
double ReadFixedPoint(const uint8_t* bytes, int size, int fractional);
void WriteFixedPoint(double value, uint8_t* bytes, int size, int fractional);

// Little-endian integers inside a body (inline: a sweep's conversion reads one per point and
// detector).
int16_t ReadInt16(const uint8_t* bytes);
inline int32_t ReadInt32(const uint8_t* bytes)
{
    return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                                uint32_t{bytes[3]} << 24);
}

// --- Sweep reply (XR_RUN) ------------------------------------------------------------------------

// Body: per point three int32 values (detectors A, B, R), then an int16 SweepStatus.
inline constexpr int SWEEP_POINT_SIZE = 12;
inline constexpr int SWEEP_STATUS_SIZE = 2;

// Points of a sweep body of `length` bytes; 0 for a body without a status.
constexpr int SweepPointCount(int length) { return length < SWEEP_STATUS_SIZE ? 0 : (length - SWEEP_STATUS_SIZE) / SWEEP_POINT_SIZE; }

// The SweepStatus of a body of `length` bytes: its last two bytes as int16, 0 when `length` < 2.
int16_t SweepStatusOf(const uint8_t* body, int length);

// Detector code of point `point` and detector `detector` (0 A, 1 B, 2 R) of a sweep body in `format`:
// stored value / 256 for RUN_FORMAT_FRACTIONAL, the stored value otherwise.
inline double SweepCode(const uint8_t* body, int point, int detector, uint8_t format)
{
    const int32_t stored = ReadInt32(body + point * SWEEP_POINT_SIZE + detector * 4);
    return format == RUN_FORMAT_FRACTIONAL ? stored / 256.0 : stored;
}

// --- DevCommand -----------------------------------------------------------------------------------

class DevCommand {
public:
    static constexpr int DefaultCapacity = 7000;

    // Owns a new zero-filled buffer of `capacity` bytes.
    explicit DevCommand(int capacity = DefaultCapacity);
    // Borrows the caller's buffer of `capacity` bytes, which must outlive the packet;
    // a null buffer makes the packet own a new one of DefaultCapacity bytes.
    DevCommand(uint8_t* buffer, int capacity);
    // A copy owns a new buffer of the same capacity holding the same bytes.
    DevCommand(const DevCommand& other);
    DevCommand& operator=(const DevCommand&) = delete;
    ~DevCommand();

    CommandHeader header;

    uint8_t* Body() { return body_; }
    const uint8_t* Body() const { return body_; }
    int Capacity() const { return capacity_; }
    bool IsBorrowed() const { return owned_ == nullptr; }
    int FillCount() const { return fill_; }
    // True when a body of `length` bytes fits the buffer.
    bool HoldsBody(int length) const { return length >= 0 && length <= capacity_; }

    // Starts a new packet in the same buffer: a zero header and an empty body. The buffer's bytes
    // stay as they were; only the first `Length` of them ever go out.
    void Clear();
    // Copies the bytes to the body at the fill position and sets `Length` to the new fill count.
    // Throws std::length_error, appending nothing, when they do not fit the buffer.
    void AppendBody(std::span<const uint8_t> bytes);
    // The first n body bytes (n limited to the capacity); the fill count drops by n, not below 0.
    std::vector<uint8_t> TakeBody(int n);
    // Pads an odd `Length` with one zero byte and sets `Signature` 0x55AA and `Status` 0x8000.
    // Throws std::length_error when the padded body would not fit the buffer.
    void Seal();

    // Takes a received reply header in place of the current one: 0, ERR_BAD_SIGNATURE when the
    // signature is wrong, ERR_REPLY_TOO_LONG when the announced body does not fit the buffer.
    int AcceptReplyHeader(std::span<const uint8_t, HEADER_SIZE> bytes);

    // XR_RUN reply readers over the body received for the current header.
    int SweepPoints() const;
    int16_t SweepStatus() const;

private:
    std::unique_ptr<uint8_t[]> owned_;
    uint8_t* body_;
    int capacity_;
    int fill_ = 0;
};
