#include "support/LoopbackListener.h"
#include "support/Poll.h"
#include "support/ScriptedInstrument.h"

#include "link/CommandExchanger.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "link/LiveOutputs.h"
#include "link/ResultCodes.h"
#include "platform/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace scripted;
using namespace std::chrono_literals;

namespace {

// The manager of the instrument object: keeps the names of the events it is given.
class EventLog : public IEventProcessor {
public:
    void ProcessEvent(GraphEvent* event) override
    {
        EXPECT_EQ(event->GetEventType(), graph_event::TypeHardwareError);
        EXPECT_EQ(event->GetEventKind(), graph_event::KindNotification);
        names.push_back(event->GetEventName());
        delete event;
    }
    void SetManager(IEventProcessor*) override {}
    IEventProcessor* GetProcessor() override { return this; }

    std::vector<std::string> names;
};

struct Instrument {
    explicit Instrument(std::vector<Step> script)
        : scripted(std::move(script)), exchanger(ConnectTo(scripted)), hw(&exchanger)
    {
        exchanger.SetReplyLimit(600);
        hw.SetManager(&events);
    }
    std::vector<std::string> Finish() { return scripted.Finish(); }

    ScriptedInstrument scripted;
    CommandExchanger exchanger;
    EventLog events;
    K5THardWare hw;
};

Bytes Values(int size, std::initializer_list<std::int64_t> values)
{
    Bytes out;
    for (const std::int64_t v : values)
        out = out + Le(static_cast<std::uint64_t>(v), size);
    return out;
}

std::uint8_t Format(int size, int fractional)
{
    return static_cast<std::uint8_t>(size << 4 | fractional);
}

// One parameter exchange: the values sent and those the instrument answers with.
Step Param(std::uint16_t command, std::uint32_t id, std::uint16_t parameter, int count, int size,
           int fractional, const Bytes& sent, const Bytes& echoed, std::int16_t status = XR_NO_ERROR)
{
    const auto flagA = static_cast<std::uint8_t>(count);
    return Answer(Request(command, id, flagA, Format(size, fractional), Le(parameter, 2) + sent),
                  Reply(command, id, status, flagA, Format(size, fractional),
                        status < 0 ? Bytes{} : Le(parameter, 2) + echoed));
}

Step Set(std::uint32_t id, std::uint16_t parameter, int count, int size, int fractional,
         const Bytes& sent, const Bytes& echoed, std::int16_t status = XR_NO_ERROR)
{
    return Param(XR_SET, id, parameter, count, size, fractional, sent, echoed, status);
}

Step Get(std::uint32_t id, std::uint16_t parameter, int count, int size, const Bytes& sent,
         const Bytes& echoed, std::int16_t status = XR_NO_ERROR)
{
    return Param(XR_GET, id, parameter, count, size, 0, sent, echoed, status);
}

Step Reset(std::uint32_t id, std::int16_t status = XR_NO_ERROR)
{
    return Answer(Request(XR_RESET, id, 0, 0), Reply(XR_RESET, id, status, 0, 0));
}

// --- Identification steps -------------------------------------------------------------------------

Bytes DateText(const Bytes& cp1251)
{
    Bytes text = cp1251;
    text.resize(100, 0);
    return text;
}

// "Изготовлен 17.9.2009 Программа DSP от Sep 17 2009 Прошивка ПЛИС от 1.2.2008" in Windows-1251.
const Bytes kFullDates = {
    0xC8, 0xE7, 0xE3, 0xEE, 0xF2, 0xEE, 0xE2, 0xEB, 0xE5, 0xED, ' ', '1', '7', '.', '9', '.', '2', '0',
    '0', '9', ' ', 0xCF, 0xF0, 0xEE, 0xE3, 0xF0, 0xE0, 0xEC, 0xEC, 0xE0, ' ', 'D', 'S', 'P', ' ',
    0xEE, 0xF2, ' ', 'S', 'e', 'p', ' ', '1', '7', ' ', '2', '0', '0', '9', ' ', 0xCF, 0xF0, 0xEE,
    0xF8, 0xE8, 0xE2, 0xEA, 0xE0, ' ', 0xCF, 0xCB, 0xC8, 0xD1, ' ', 0xEE, 0xF2, ' ', '1', '.', '2',
    '.', '2', '0', '0', '8'};
// "Программа DSP от 31.12.2005".
const Bytes kOldDsp = {0xCF, 0xF0, 0xEE, 0xE3, 0xF0, 0xE0, 0xEC, 0xEC, 0xE0, ' ', 'D', 'S', 'P', ' ',
                       0xEE, 0xF2, ' ', '3', '1', '.', '1', '2', '.', '2', '0', '0', '5'};

Bytes Cp1251(const char* utf8)
{
    const std::string text = platform::Utf8ToCp1251(utf8);
    return Bytes(text.begin(), text.end());
}

Step Dates(std::uint32_t id, const Bytes& text, std::int16_t status = XR_NO_ERROR)
{
    return Get(id, P_DATES, 100, 1, Bytes(100, 0), DateText(text), status);
}

Step Probe4GHz(std::uint32_t id, std::int64_t echoed)
{
    return Set(id, P_FREQUENCY, 3, 4, 0, Values(4, {4001000000, 1, 0}), Values(4, {echoed, 1, 0}));
}

Step Probe100GHz(std::uint32_t id, std::int64_t echoed)
{
    return Set(id, P_FREQUENCY, 3, 6, 0, Values(6, {100000000000, 1, 0}), Values(6, {echoed, 1, 0}));
}

Step ModulationProbe(std::uint32_t id, std::int16_t status = XR_NO_ERROR)
{
    const Bytes off = Values(4, {0, 0x000AF600, 0x000AF600}); // -10 dBm, 10 on both
    return Set(id, P_AM, 3, 4, 0, off, off, status);
}

// The modulation probe answered with a damaged reply (a link error): the connection is dropped.
Step DamagedModulationProbe(std::uint32_t id)
{
    const Bytes off = Values(4, {0, 0x000AF600, 0x000AF600});
    CommandHeader damaged;
    damaged.Signature = 0x1234;
    damaged.Command = XR_SET;
    damaged.FlagA = 3;
    damaged.FlagB = Format(4, 0);
    damaged.Id = id;
    return Answer(Request(XR_SET, id, 3, Format(4, 0), Le(P_AM, 2) + off),
                  Frame(damaged, Le(P_AM, 2) + off));
}

Step TemperatureProbe(std::uint32_t id, std::int16_t status = XR_NO_ERROR)
{
    return Get(id, P_TEMPERATURE, 2, 2, Values(2, {0, 0}), Values(2, {25, 31}), status);
}

Step RfButtonProbe(std::uint32_t id, std::int16_t status = XR_NO_ERROR)
{
    return Get(id, P_RF_BUTTON, 1, 2, Values(2, {0}), Values(2, {1}), status);
}

Step GenSyncProbe(std::uint32_t id, std::int16_t status = XR_NO_ERROR)
{
    return Set(id, P_GEN_SYNC, 2, 4, 0, Values(4, {100000, 100000}), Values(4, {100000, 100000}), status);
}

} // namespace

TEST(K5THardWare, IdentifiesModelDatesAndFeatures)
{
    struct Case {
        const char* name;
        std::vector<Step> script;
        sDeviceInfo expected;
    };
    const Case cases[] = {
        {"-04 clamps 4.001 GHz to 4 GHz, new DSP: every probe",
         {Reset(1), Dates(2, kFullDates), Probe4GHz(3, 4000000000), ModulationProbe(4),
          TemperatureProbe(5), RfButtonProbe(6), GenSyncProbe(7)},
         {MODEL_K5T_04, 40073, 39479, 40073, 1, 1, 1, 1, 4000}},
        {"-18 answers 20 GHz; no dates (unknown command) and so no later probes",
         {Reset(1), Dates(2, {}, XR_UNKNOWN_COMMAND), Reset(3), Probe4GHz(4, 4001000000),
          Probe100GHz(5, 20000000000), ModulationProbe(6), TemperatureProbe(7)},
         {MODEL_K5T_18, 0, 0, 0, 1, 0, 1, 0, 20000}},
        {"-40 answers 40 GHz; no dates (unknown parameter); refused modulation is reset",
         {Reset(1), Dates(2, {}, XR_UNKNOWN_PARAMETER), Reset(3), Probe4GHz(4, 4001000000),
          Probe100GHz(5, 40000000000), ModulationProbe(6, XR_UNKNOWN_PARAMETER), Reset(7),
          TemperatureProbe(8)},
         {MODEL_K5T_40, 0, 0, 0, 0, 0, 1, 0, 40000}},
        {"other answers 30 GHz; DSP of 2005-12-31 skips the RF button and generator sync",
         {Reset(1), Dates(2, kOldDsp), Probe4GHz(3, 4001000000), Probe100GHz(4, 30000000000),
          ModulationProbe(5), TemperatureProbe(6, XR_UNKNOWN_PARAMETER), Reset(7)},
         {MODEL_OTHER, 0, 0, 38717, 1, 0, 0, 0, 30000}},
        {"refused RF button and generator sync are each followed by a reset",
         {Reset(1), Dates(2, kFullDates), Probe4GHz(3, 4000000000), ModulationProbe(4),
          TemperatureProbe(5), RfButtonProbe(6, XR_UNKNOWN_PARAMETER), Reset(7),
          GenSyncProbe(8, XR_UNKNOWN_COMMAND), Reset(9)},
         {MODEL_K5T_04, 40073, 39479, 40073, 1, 0, 1, 0, 4000}},
        {"a probe that meets a link error finds no feature; the identification goes on",
         {Reset(1), Dates(2, kFullDates), Probe4GHz(3, 4000000000), DamagedModulationProbe(4),
          TemperatureProbe(5), RfButtonProbe(6), GenSyncProbe(7)},
         {MODEL_K5T_04, 40073, 39479, 40073, 0, 1, 1, 1, 4000}},
        // Texts too short for a date give 0, in the instrument's own bytes, where a byte need
        // not be a character (0x98 is none).
        {"unknown FPGA date",
         {Reset(1), Dates(2, Cp1251("Программа DSP от 31.12.2005 Прошивка ПЛИС от неизвестна")),
          Probe4GHz(3, 4000000000), ModulationProbe(4), TemperatureProbe(5)},
         {MODEL_K5T_04, 0, 0, 38717, 1, 0, 1, 0, 4000}},
        {"manufacture month without a date",
         {Reset(1), Dates(2, Cp1251("Изготовлен сентябрь")), Probe4GHz(3, 4000000000),
          ModulationProbe(4), TemperatureProbe(5)},
         {MODEL_K5T_04, 0, 0, 0, 1, 0, 1, 0, 4000}},
        {"a byte without a character",
         {Reset(1), Dates(2, Cp1251("Программа DSP от 31.12.2005 ") + Bytes{0x98}),
          Probe4GHz(3, 4000000000), ModulationProbe(4), TemperatureProbe(5)},
         {MODEL_K5T_04, 0, 0, 38717, 1, 0, 1, 0, 4000}},
    };
    for (const Case& c : cases) {
        Instrument instrument(c.script);
        EXPECT_EQ(instrument.hw.ConnectAndIdentify(), RESULT_OK) << c.name;
        sDeviceInfo info;
        instrument.hw.GetInfo(info);
        const sDeviceInfo& e = c.expected;
        EXPECT_EQ(info.model, e.model) << c.name;
        EXPECT_EQ(info.upperFrequency, e.upperFrequency) << c.name;
        EXPECT_EQ(info.manufactureDate, e.manufactureDate) << c.name;
        EXPECT_EQ(info.fpgaDate, e.fpgaDate) << c.name;
        EXPECT_EQ(info.dspDate, e.dspDate) << c.name;
        EXPECT_EQ(info.amplitudeModulation, e.amplitudeModulation) << c.name;
        EXPECT_EQ(info.rfButton, e.rfButton) << c.name;
        EXPECT_EQ(info.temperature, e.temperature) << c.name;
        EXPECT_EQ(info.generatorSync, e.generatorSync) << c.name;
        EXPECT_EQ(instrument.events.names, std::vector<std::string>{}) << c.name;
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{}) << c.name;
    }
}

TEST(K5THardWare, RefusedResetAfterARefusedProbeEndsTheIdentification)
{
    Instrument instrument({Reset(1), Dates(2, kFullDates), Probe4GHz(3, 4000000000),
                           ModulationProbe(4, XR_UNKNOWN_PARAMETER), Reset(5, XR_CRITICAL_ERROR)});
    EXPECT_EQ(instrument.hw.ConnectAndIdentify(), XR_CRITICAL_ERROR);
    EXPECT_EQ(instrument.events.names, std::vector<std::string>{"Ошибка в работе прибора"});
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(K5THardWare, FrequenciesAboveFourGigahertzUseTheWideFormAfterIdentification)
{
    // The 40+ model (code 4) takes frequencies up to its 30 GHz: a 4-byte start would be cut.
    Instrument instrument({Reset(1), Dates(2, kOldDsp), Probe4GHz(3, 4001000000),
                           Probe100GHz(4, 30000000000), ModulationProbe(5), TemperatureProbe(6),
                           Set(7, P_FREQUENCY, 3, 6, 0, Values(6, {10000000000, 2, 10000000000}),
                               Values(6, {10000000000, 2, 10000000000}))});
    ASSERT_EQ(instrument.hw.ConnectAndIdentify(), RESULT_OK);
    double stop = 20000, start = 10000;
    int points = 2;
    EXPECT_EQ(instrument.hw.SetFrequencySweep(&stop, &start, &points), RESULT_OK);
    EXPECT_DOUBLE_EQ(start, 10000);
    EXPECT_DOUBLE_EQ(stop, 20000);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(K5THardWare, DateTextThatIsNoDateEndsTheIdentificationWithAnException)
{
    const Bytes badDate = {'3', '1', '.', '2', '.', '2', '0', '0', '9'}; // 31 February
    Instrument instrument({Reset(1), Dates(2, badDate)});
    EXPECT_ANY_THROW(instrument.hw.ConnectAndIdentify());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(K5THardWare, TypedSettersSendTheirBodiesAndReturnTheAcceptedValues)
{
    std::vector<std::uint8_t> list(3499 * 2);
    for (std::size_t i = 0; i < list.size(); i += 2)
        list[i + 1] = 0xFF; // -1 dBm
    Instrument instrument({
        // The instrument corrects -10.5 dBm to -10 dBm.
        Set(1, P_RF_OUT, 2, 2, 1, Bytes{0x00, 0x01, 0x80, 0xF5}, Bytes{0x00, 0x01, 0x00, 0xF6},
            XR_PARAMETER_CORRECTED),
        Set(2, P_RF_OUT, 4, 4, 2, Values(4, {0x10000, -10 * 0x10000, 6 * 0x10000, 2 * 0x10000}),
            Values(4, {0x10000, -10 * 0x10000, 6 * 0x10000, 2 * 0x10000})),
        Set(3, P_CONFIG, 1, 2, 0, Values(2, {0xFFEB}), Values(2, {0xFFEB})),
        Set(4, P_AVERAGING, 1, 1, 0, Bytes{14}, Bytes{14}),
        Set(5, P_FREQUENCY, 3, 4, 0, Values(4, {10000000, 11, 1000000}), Values(4, {10000000, 11, 1000000})),
        Set(6, P_FREQUENCY, 3, 4, 0, Values(4, {10000000, 1, 0}), Values(4, {10000000, 1, 0})),
        Set(7, P_INTERVAL, 2, 4, 0, Values(4, {0, 3000}), Values(4, {0, 3999})),
        Set(8, P_AM, 3, 4, 0, Values(4, {1, 0x000AF600, 0x0005EB80}), Values(4, {1, 0, 0})),
        Set(9, P_SYNC_OUT, 3, 1, 0, Bytes{2, 1, 7}, Bytes{2, 1, 7}),
        Set(10, P_SYNC_OUT2, 3, 2, 0, Values(2, {1, 0, 2047}), Values(2, {1, 0, 2047})),
        Set(11, P_EXT_REF_GEN, 1, 1, 0, Bytes{1}, Bytes{1}),
        Set(12, P_GEN_SYNC, 2, 4, 0, Values(4, {1500, 2000}), Values(4, {1500, 2000})),
        Set(13, P_POWER_CALIBR, 3, 4, 0, Values(4, {1000000000, 1234, 0xFA80}),
            Values(4, {1000000000, 1234, 0xFA80})),
        Get(14, P_TEMPERATURE, 2, 2, Values(2, {0, 0}), Values(2, {25, 31})),
        Get(15, P_RF_BUTTON, 1, 2, Values(2, {0}), Values(2, {1})),
        Set(16, P_MODE, 1, 2, 0, Values(2, {2}), Values(2, {2})),
        Answer(Request(XR_SET, 17, 3499 & 0xFF, 0x21, Le(P_RF_OUT_LIST, 2) + list),
               Reply(XR_SET, 17, 0, 3499 & 0xFF, 0x21)),
        Reset(18),
    });
    K5THardWare& hw = instrument.hw;

    int mode = 1;
    double power = -10.5;
    EXPECT_EQ(hw.SetOutputPower(&mode, &power), RESULT_OK);
    EXPECT_EQ(power, -10);

    double start = -10, stop = 0, step = 2;
    EXPECT_EQ(hw.SetPowerSweep(&start, &stop, &step), RESULT_OK);
    EXPECT_EQ(stop, 0);

    int exponent = 20;
    EXPECT_EQ(hw.SetAveragingAndInputs(&exponent, true, true, false, true), RESULT_OK);
    EXPECT_EQ(exponent, 14);

    double stopMHz = 20, startMHz = 10;
    int points = 11;
    EXPECT_EQ(hw.SetFrequencySweep(&stopMHz, &startMHz, &points), RESULT_OK);
    EXPECT_DOUBLE_EQ(stopMHz, 20);
    EXPECT_EQ(points, 11);

    double stepMHz = 0;
    startMHz = 10;
    stopMHz = 20;
    EXPECT_EQ(hw.SetFrequencySweepByStep(&startMHz, &stopMHz, &stepMHz), RESULT_OK);
    EXPECT_DOUBLE_EQ(stopMHz, 10);

    int first = 5, dwell = 3;
    EXPECT_EQ(hw.SetPointDwell(&first, &dwell), RESULT_OK);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(dwell, 3); // 3999 µs

    int on = 1;
    double level1 = -10, level2 = -20.5;
    std::int16_t time1 = 10, time2 = 5;
    EXPECT_EQ(hw.SetAmplitudeModulation(&on, &level1, &time1, &level2, &time2), RESULT_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(level2, -20.5); // the levels and times stay as sent
    EXPECT_EQ(time2, 5);

    int syncMode = 2, duration = 7;
    bool invert = true;
    EXPECT_EQ(hw.SetSyncOut(&syncMode, &invert, &duration), RESULT_OK);

    bool use = true;
    EXPECT_EQ(hw.SetSyncOut2(&use, 2), RESULT_OK);
    EXPECT_TRUE(use);

    bool reference = true;
    EXPECT_EQ(hw.SetExtRefGen(&reference), RESULT_OK);

    double value1 = 1.5, value2 = 2;
    EXPECT_EQ(hw.SetGenSync(&value1, &value2), RESULT_OK);
    EXPECT_EQ(value1, 1.5);

    double frequency = 1000, level = -5.5;
    int code = 1234;
    EXPECT_EQ(hw.SetPowerCalibrationPoint(&frequency, &code, &level), RESULT_OK);
    EXPECT_EQ(level, -5.5);
    EXPECT_EQ(frequency, 1000);

    double t1 = 0, t2 = 0;
    EXPECT_EQ(hw.ReadTemperature(&t1, &t2), RESULT_OK);
    EXPECT_EQ(t1, 25);
    EXPECT_EQ(t2, 31);

    bool button = false;
    EXPECT_EQ(hw.ReadRfButton(&button), RESULT_OK);
    EXPECT_TRUE(button);

    int operating = 2;
    EXPECT_EQ(hw.SetMode(&operating), RESULT_OK);

    EXPECT_EQ(hw.SetOutputPowerList(std::vector<double>(3499, -1.0)), RESULT_OK);
    EXPECT_EQ(hw.SetOutputPowerList(std::vector<double>(3500, -1.0)), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(hw.SetSyncOut2(&use, 0), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(hw.SendResetCommand(), RESULT_OK);

    EXPECT_EQ(instrument.events.names, std::vector<std::string>{});
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(K5THardWare, ErrorStatusIsReportedAndLeavesTheCallersValues)
{
    Instrument instrument({
        Set(1, P_RF_OUT, 2, 2, 1, Bytes{0x00, 0x01, 0x80, 0xF5}, {}, XR_PARAMETER_INCORRECT),
        Set(2, P_POWER_CALIBR, 3, 4, 0, Values(4, {1000000000, 1234, 0xFA80}), {}, XR_PARAMETER_INCORRECT),
        Set(3, P_FREQUENCY, 3, 4, 0, Values(4, {10000000, 11, 0}), {}, XR_PARAMETER_INCORRECT),
    });
    int mode = 1;
    double power = -10.5;
    EXPECT_EQ(instrument.hw.SetOutputPower(&mode, &power), -32765);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(power, -10.5);

    double frequency = 1000, level = -5.5;
    int code = 1234;
    EXPECT_EQ(instrument.hw.SetPowerCalibrationPoint(&frequency, &code, &level), -32765);
    EXPECT_EQ(frequency, 1000);
    EXPECT_EQ(level, -5.5);

    // The frequency sweep keeps only its clamping: a stop below the start is raised to it.
    double stop = 5, start = 10;
    int points = 11;
    EXPECT_EQ(instrument.hw.SetFrequencySweep(&stop, &start, &points), -32765);
    EXPECT_EQ(stop, 10);
    EXPECT_EQ(start, 10);
    EXPECT_EQ(points, 11);
    EXPECT_EQ(instrument.events.names, std::vector<std::string>(3, "Ошибка в работе прибора"));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// An output level goes out in dBm × 256 as 16 bits: a level beyond them is refused before
// anything is sent, instead of going out as its low bytes (200 dBm would set -56 dBm); the
// caller's values stay. The edges of the encoding go out.
TEST(K5THardWare, LevelTheEncodingCannotHoldIsRefused)
{
    Instrument instrument({
        Set(1, P_RF_OUT, 2, 2, 1, Values(2, {0x100, 127 * 256}), Values(2, {0x100, 127 * 256})),
        Set(2, P_RF_OUT, 2, 2, 1, Values(2, {0x100, 0x8000}), Values(2, {0x100, 0x8000})),
        Reset(3),
    });
    K5THardWare& hw = instrument.hw;
    for (const double refused : {200.0, 128.0, -128.5, 1e10, -1e10, std::nan("")}) {
        int mode = 1;
        double power = refused;
        EXPECT_EQ(hw.SetOutputPower(&mode, &power), ERR_INVALID_ARGUMENT) << refused;
        EXPECT_EQ(mode, 1);
        EXPECT_TRUE(power == refused || std::isnan(refused)) << power;
    }
    EXPECT_EQ(hw.SetOutputPowerList(std::vector<double>{0, 200}), ERR_INVALID_ARGUMENT);
    for (const double taken : {127.0, -128.0}) {
        int mode = 1;
        double power = taken;
        EXPECT_EQ(hw.SetOutputPower(&mode, &power), RESULT_OK);
        EXPECT_EQ(power, taken);
    }
    EXPECT_EQ(hw.SendResetCommand(), RESULT_OK);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The levels of the amplitude modulation and of a power calibration point go out as dBm × 256,
// truncated, in 16 bits: a level beyond them is refused before anything is sent, instead of
// going out as its low bytes (200 dBm would set -56 dBm); the caller's values stay. The edges
// of the encoding go out.
TEST(K5THardWare, ModulationAndCalibrationLevelsTheEncodingCannotHoldAreRefused)
{
    Instrument instrument({
        Set(1, P_AM, 3, 4, 0, Values(4, {1, 0x000A7FFD, 0x000A8000}), Values(4, {1, 0x000A7FFD, 0x000A8000})),
        Reset(2),
    });
    K5THardWare& hw = instrument.hw;
    for (const double refused : {200.0, 128.0, -128.01, 1e10, std::nan("")}) {
        for (const bool first : {true, false}) {
            int on = 1;
            double level1 = first ? refused : -10, level2 = first ? -10 : refused;
            std::int16_t time1 = 10, time2 = 10;
            EXPECT_EQ(hw.SetAmplitudeModulation(&on, &level1, &time1, &level2, &time2), ERR_INVALID_ARGUMENT)
                << refused;
            EXPECT_TRUE(std::isnan(refused) || (first ? level1 : level2) == refused);
        }
        double frequency = 1000, level = refused;
        int code = 1234;
        EXPECT_EQ(hw.SetPowerCalibrationPoint(&frequency, &code, &level), ERR_INVALID_ARGUMENT) << refused;
        EXPECT_EQ(frequency, 1000);
        EXPECT_EQ(code, 1234);
    }
    int on = 1;
    double level1 = 127.99, level2 = -128;
    std::int16_t time1 = 10, time2 = 10;
    EXPECT_EQ(hw.SetAmplitudeModulation(&on, &level1, &time1, &level2, &time2), RESULT_OK);
    EXPECT_EQ(level2, -128);
    EXPECT_EQ(hw.SendResetCommand(), RESULT_OK);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// Frequencies go out in Hz: in the 4-byte field before the identification and on a -04, in the
// 6-byte one on the wider models. A sweep plan whose values the field cannot hold, or whose top
// lies beyond the identified model's upper frequency, is refused before anything is sent,
// instead of going out as its low bytes (5000.5 MHz set 705.53 MHz on a -04, and 10…18000 MHz
// swept 10…820.13 MHz); so is a power calibration point at such a frequency (a 4-byte field).
// The model's own top goes out.
TEST(K5THardWare, FrequencyTheFieldOrTheModelCannotTakeIsRefused)
{
    const std::vector<Step> unidentified;
    const std::vector<Step> k5t04 = {Reset(1), Dates(2, kOldDsp), Probe4GHz(3, 4000000000),
                                     ModulationProbe(4), TemperatureProbe(5)};
    const std::vector<Step> k5t18 = {Reset(1), Dates(2, kOldDsp), Probe4GHz(3, 4001000000),
                                     Probe100GHz(4, 20000000000), ModulationProbe(5), TemperatureProbe(6)};
    struct Case {
        const char* name;
        const std::vector<Step>& identification;
        double start, stop;
        int points;
    };
    const Case cases[] = {
        {"not identified: 5000.5 MHz over the 4-byte field", unidentified, 5000.5, 5000.5, 1},
        {"not identified: a 4295 MHz step over the 4-byte field", unidentified, 10, 8600, 3},
        {"-04: 5000.5 MHz", k5t04, 5000.5, 5000.5, 1},
        {"-04: 10…18000 MHz", k5t04, 10, 18000, 50},
        {"-04: a top within the field, 1 Hz above 4000 MHz", k5t04, 10, 4000.000001, 2},
        {"-18: 1 Hz above 20000 MHz", k5t18, 10, 20000.000001, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> script = c.identification;
        script.push_back(Reset(static_cast<std::uint32_t>(script.size() + 1)));
        Instrument instrument(script);
        K5THardWare& hw = instrument.hw;
        if (!c.identification.empty()) {
            ASSERT_EQ(hw.ConnectAndIdentify(), RESULT_OK);
        }
        double start = c.start, stop = c.stop;
        int points = c.points;
        EXPECT_EQ(hw.SetFrequencySweep(&stop, &start, &points), ERR_FREQUENCY_RANGE);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(points, c.points);
        start = c.start;
        stop = c.stop;
        double step = (c.stop - c.start) / std::max(c.points - 1, 1);
        EXPECT_EQ(hw.SetFrequencySweepByStep(&start, &stop, &step), ERR_FREQUENCY_RANGE);
        double frequency = c.stop, level = 0;
        int code = 1234;
        EXPECT_EQ(hw.SetPowerCalibrationPoint(&frequency, &code, &level), ERR_FREQUENCY_RANGE);
        EXPECT_EQ(frequency, c.stop);
        EXPECT_EQ(hw.SendResetCommand(), RESULT_OK);
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
    std::vector<Step> script = k5t04;
    script.push_back(Set(6, P_FREQUENCY, 3, 4, 0, Values(4, {10000000, 2, 3990000000}),
                         Values(4, {10000000, 2, 3990000000})));
    Instrument instrument(script);
    ASSERT_EQ(instrument.hw.ConnectAndIdentify(), RESULT_OK);
    double start = 10, stop = 4000;
    int points = 2;
    EXPECT_EQ(instrument.hw.SetFrequencySweep(&stop, &start, &points), RESULT_OK);
    EXPECT_EQ(stop, 4000);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(K5THardWare, ShortReplyBodyUpdatesOnlyTheValuesThatArrived)
{
    Instrument instrument({Answer(
        Request(XR_SET, 1, 3, 0x40, Le(P_FREQUENCY, 2) + Values(4, {10000000, 11, 1000000})),
        Reply(XR_SET, 1, XR_PARAMETER_CORRECTED, 3, 0x40, Le(P_FREQUENCY, 2) + Values(4, {20000000})))});
    double stop = 20, start = 10;
    int points = 11;
    EXPECT_EQ(instrument.hw.SetFrequencySweep(&stop, &start, &points), RESULT_OK);
    EXPECT_DOUBLE_EQ(start, 20);
    EXPECT_EQ(points, 11);
    EXPECT_DOUBLE_EQ(stop, 30);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The plan of a sweep's next portion goes out behind the reset before the reset's reply is read:
// this instrument takes both requests before it answers either.
TEST(K5THardWare, ResetAndFrequencySweepGoOutAsOneBatch)
{
    const Bytes plan = Le(P_FREQUENCY, 2) + Values(4, {10000000, 11, 1000000});
    const Bytes corrected = Le(P_FREQUENCY, 2) + Values(4, {20000000, 11, 1000000});
    struct Case {
        std::int16_t resetStatus;
        std::int16_t planStatus;
        int result;
        double start; // as it comes back
        std::size_t errors;
    } cases[] = {
        {XR_NO_ERROR, XR_PARAMETER_CORRECTED, RESULT_OK, 20, 0},
        {XR_CRITICAL_ERROR, XR_NO_ERROR, XR_CRITICAL_ERROR, 10, 1},
        {XR_NO_ERROR, -32765, -32765, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resetStatus);
        SCOPED_TRACE(c.planStatus);
        Instrument instrument({Answer(
            Request(XR_RESET, 1, 0, 0) + Request(XR_SET, 2, 3, 0x40, plan),
            Reply(XR_RESET, 1, c.resetStatus, 0, 0) +
                Reply(XR_SET, 2, c.planStatus, 3, 0x40, c.planStatus < 0 ? Bytes{} : corrected))});
        double stop = 20, start = 10;
        int points = 11;
        EXPECT_EQ(instrument.hw.ResetAndSetFrequencySweep(&stop, &start, &points), c.result);
        EXPECT_DOUBLE_EQ(start, c.start);
        EXPECT_EQ(instrument.events.names.size(), c.errors);
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
}

// --- Sweeps ---------------------------------------------------------------------------------------

namespace {

Bytes Sweep(int points, std::int16_t status = 0)
{
    Bytes body;
    for (int i = 0; i < points * 3; ++i)
        body = body + Le(static_cast<std::uint32_t>((i + 1) * 256), 4);
    return body + Le(static_cast<std::uint16_t>(status), 2);
}

// The XR_RUN of a started run goes out as built: status and number 0.
Bytes StartedRun(std::uint8_t format)
{
    CommandHeader h;
    h.Signature = PACKET_SIGNATURE;
    h.Command = XR_RUN;
    h.FlagB = format;
    return Frame(h, {});
}

Step SyncInOn(std::uint32_t id)
{
    return Set(id, P_SYNC_IN, 2, 1, 0, Bytes{1, 0}, Bytes{1, 0});
}

} // namespace

TEST(K5THardWare, RunMeasurementReadsOneSweep)
{
    struct Case {
        const char* name;
        Bytes reply;
        std::size_t capacity;
        int result;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"good sweep", Reply(XR_RUN, 1, 0, 0, 0x40, Sweep(3)), 100, RESULT_OK, {}},
        {"one point fills the buffer exactly", Reply(XR_RUN, 1, 0, 0, 0x40, Sweep(1)), 14, RESULT_OK, {}},
        {"status only", Reply(XR_RUN, 1, 0, 0, 0x40, Le(0, 2)), 100, RESULT_OK, {}},
        {"sweep status negative", Reply(XR_RUN, 1, 0, 0, 0x40, Sweep(2, -3)), 100, -3,
         {"Ошибка во время обработки данных"}},
        {"instrument time-out status", Reply(XR_RUN, 1, XR_TIMEOUT, 0, 0x40, Sweep(1)), 100, XR_TIMEOUT, {}},
        {"error status", Reply(XR_RUN, 1, XR_SYNC_TIMEOUT, 0, 0x40), 100, XR_SYNC_TIMEOUT,
         {"Ошибка в работе прибора"}},
        {"longer than the buffer", Reply(XR_RUN, 1, 0, 0, 0x40, Sweep(3)), 37, ERR_REPLY_TOO_LONG, {}},
    };
    for (const Case& c : cases) {
        Instrument instrument({Answer(Request(XR_RUN, 1, 0, 0), c.reply)});
        std::vector<std::uint8_t> buffer(c.capacity + 8, 0xEE);
        int length = -1;
        std::uint8_t format = 0;
        EXPECT_EQ(instrument.hw.RunMeasurement(std::span(buffer).first(c.capacity), length, &format),
                  c.result) << c.name;
        EXPECT_EQ(Bytes(buffer.end() - 8, buffer.end()), Bytes(8, 0xEE)) << c.name << ": overrun";
        if (c.result == RESULT_OK) {
            const Bytes body(c.reply.begin() + 16, c.reply.end());
            EXPECT_EQ(length, static_cast<int>(body.size())) << c.name;
            EXPECT_EQ(format, 0x40) << c.name;
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), body) << c.name;
        }
        EXPECT_EQ(instrument.events.names, c.events) << c.name;
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{}) << c.name;
    }
}

TEST(K5THardWare, RunMeasurementWithSyncInputWaitsWithoutBlocking)
{
    const Bytes reply = Reply(XR_RUN, 2, 0, 0, 0x40, Sweep(5));
    Instrument instrument({
        SyncInOn(1),
        Step{Request(XR_RUN, 2, 0, 0),
             {Chunk{Bytes(reply.begin(), reply.begin() + 30)}, Chunk{Bytes(reply.begin() + 30, reply.end()), 700ms}}},
    });
    int mode = 1;
    bool invert = false;
    ASSERT_EQ(instrument.hw.SetSyncIn(&mode, &invert), RESULT_OK);
    std::vector<std::uint8_t> buffer(100);
    int length = 0;
    int waits = 0;
    int result;
    while ((result = instrument.hw.RunMeasurement(buffer, length, nullptr)) == ERR_WAITING_SYNC)
        ++waits;
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_GE(waits, 2);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), Sweep(5));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

namespace {

// The started run's reply: `points` points in the fractional format.
void ExpectFractionalSweep(Instrument& instrument, int points)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(points) * 12 + 2);
    int length = 0;
    std::uint8_t format = 0;
    EXPECT_EQ(instrument.hw.get_data(buffer, length, &format), RESULT_OK);
    EXPECT_EQ(format, 0x41);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), Sweep(points));
}

} // namespace

TEST(K5THardWare, StartedRunIsReadLaterOnce)
{
    const Bytes reply = Reply(XR_RUN, 0, 0, 0, 0x41, Sweep(4));
    Instrument instrument({Step{StartedRun(0x41),
                                {Chunk{Bytes(reply.begin(), reply.begin() + 16)},
                                 Chunk{Bytes(reply.begin() + 16, reply.end()), 150ms}}}});
    ASSERT_EQ(instrument.hw.StartRun('A'), RESULT_OK);
    ExpectFractionalSweep(instrument, 4);
    try {
        std::vector<std::uint8_t> buffer(4 * 12 + 2);
        int length = 0;
        std::uint8_t format = 0;
        instrument.hw.get_data(buffer, length, &format);
        FAIL() << "a second read of one run";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "K5THardWare::get_data.  if( !f_run_sent ) ");
    }
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(K5THardWare, StartedRunWithSyncInputPollsUntilTheDataAreIn)
{
    const Bytes reply = Reply(XR_RUN, 0, 0, 0, 0x40, Sweep(6));
    Instrument instrument({
        SyncInOn(1),
        Step{StartedRun(0x40),
             {Chunk{Bytes(reply.begin(), reply.begin() + 40)}, Chunk{Bytes(reply.begin() + 40, reply.end()), 700ms}}},
    });
    int mode = 1;
    bool invert = false;
    ASSERT_EQ(instrument.hw.SetSyncIn(&mode, &invert), RESULT_OK);
    ASSERT_EQ(instrument.hw.StartRun(0), RESULT_OK);
    std::vector<std::uint8_t> buffer(6 * 12 + 2);
    int length = 0;
    int waits = 0;
    int result;
    while ((result = instrument.hw.get_data(buffer, length, nullptr)) == ERR_WAITING_SYNC)
        ++waits;
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_GE(waits, 2);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), Sweep(6));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(K5THardWare, WriteDuringAStartedRunDropsItsReplyWithTheConnection)
{
    const Bytes reply = Reply(XR_RUN, 0, 0, 0, 0x40, Sweep(6));
    Instrument instrument({
        Answer(StartedRun(0x40), reply),
        Set(1, P_MODE, 1, 2, 0, Values(2, {0}), Values(2, {0})),
    });
    ASSERT_EQ(instrument.hw.StartRun(0x40), RESULT_OK);
    int mode = 0;
    EXPECT_EQ(instrument.hw.SetMode(&mode), RESULT_OK);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(instrument.scripted.Connections(), 2);
}

TEST(K5THardWare, StartedRunRefusedByTheInstrumentLeavesNoBytesBehind)
{
    Instrument instrument({
        Answer(StartedRun(0x40), Reply(XR_RUN, 0, XR_PLD_ERROR, 0, 0x40, Sweep(2))),
        Set(1, P_MODE, 1, 2, 0, Values(2, {0}), Values(2, {0})),
    });
    EXPECT_EQ(instrument.hw.StartRun(0x40), XR_PLD_ERROR);
    int mode = 0;
    EXPECT_EQ(instrument.hw.SetMode(&mode), RESULT_OK);
    EXPECT_EQ(instrument.events.names, std::vector<std::string>{"Ошибка в работе прибора"});
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// Between the portions of a sweep the reset, the plan (when the sweep has more than one portion)
// and the start of the run go out in one send, before any of their replies is read; the run's
// reply is read by get_data. A refused reset or plan fails the call, and the run's reply is
// dropped with the connection as though it had never been started: the next exchange runs on a
// new connection, untouched by it.
TEST(K5THardWare, ResetPlanAndStartGoOutTogether)
{
    const Bytes plan = Le(P_FREQUENCY, 2) + Values(4, {10000000, 11, 1000000});
    struct Case {
        const char* name;
        bool withPlan;
        std::int16_t resetStatus;
        std::int16_t planStatus;
        int result;
        int connections;
    } cases[] = {
        {"reset, plan and start", true, XR_NO_ERROR, XR_NO_ERROR, RESULT_OK, 1},
        {"reset and start", false, XR_NO_ERROR, XR_NO_ERROR, RESULT_OK, 1},
        {"reset refused", true, XR_CRITICAL_ERROR, XR_NO_ERROR, XR_CRITICAL_ERROR, 2},
        {"plan refused", true, XR_NO_ERROR, -32765, -32765, 2},
        {"reset refused, no plan", false, XR_CRITICAL_ERROR, XR_NO_ERROR, XR_CRITICAL_ERROR, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t next = c.withPlan ? 3 : 2;
        Bytes requests = Request(XR_RESET, 1, 0, 0), replies = Reply(XR_RESET, 1, c.resetStatus, 0, 0);
        if (c.withPlan) {
            requests = requests + Request(XR_SET, 2, 3, 0x40, plan);
            replies = replies + Reply(XR_SET, 2, c.planStatus, 3, 0x40, c.planStatus < 0 ? Bytes{} : plan);
        }
        Instrument instrument({
            Answer(requests + StartedRun(0x41), replies + Reply(XR_RUN, 0, 0, 0, 0x41, Sweep(11))),
            Set(next, P_MODE, 1, 2, 0, Values(2, {0}), Values(2, {0})),
        });
        double stop = 20, start = 10;
        int points = 11;
        EXPECT_EQ(c.withPlan ? instrument.hw.ResetSetFrequencySweepAndSendRun(&stop, &start, &points, 'A')
                             : instrument.hw.ResetAndSendRun('A'),
                  c.result);
        if (c.result == RESULT_OK)
            ExpectFractionalSweep(instrument, 11);
        int mode = 0;
        EXPECT_EQ(instrument.hw.SetMode(&mode), RESULT_OK);
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
        EXPECT_EQ(instrument.scripted.Connections(), c.connections);
    }
}

// The worker's stop while the instrument still measures (its reply to the run not come, the
// link's receive time-out the real 100 s): the wait gives up at once, the run's reply goes with
// the connection, and the next request goes out on a new one and is answered. A run asked for
// while the stop holds is not sent at all, alone or behind a reset and a plan, nor the batch it
// would go behind.
TEST(K5THardWare, TheStopGivesUpTheWaitForARunAndTheNextRequestGoesOutAtOnce)
{
    struct Case {
        const char* name;
        Bytes run;
        std::function<int(K5THardWare&)> read;
    };
    std::vector<std::uint8_t> buffer(100);
    int length = 0;
    const Case cases[] = {
        {"one sweep", Request(XR_RUN, 1, 0, 0),
         [&](K5THardWare& hw) { return hw.RunMeasurement(buffer, length, nullptr); }},
        {"started run", StartedRun(0x41), [&](K5THardWare& hw) { return hw.StartRun('A'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t next = c.run == StartedRun(0x41) ? 1 : 2;
        ScriptedInstrument scripted({Step{c.run, {}}, Set(next, P_MODE, 1, 2, 0, Values(2, {0}), Values(2, {0}))});
        CommandExchanger exchanger(
            std::make_unique<EthernetInterface>("127.0.0.1", scripted.Port(), EthernetInterface::Timeouts{}));
        K5THardWare hw(&exchanger);
        std::atomic<bool> stop{false};
        hw.SetRunStop([&] { return stop.load(); });
        const auto start = std::chrono::steady_clock::now();
        std::thread owner([&] {
            // the run is out and the instrument measures
            test_support::PollUntil([&] { return scripted.StepsDone() >= 1; });
            stop = true;
            hw.WakeRunWait();
        });
        EXPECT_EQ(c.read(hw), WSAEINTR);
        owner.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(c.read(hw), WSAEINTR);              // the stop still holds: nothing goes out,
        EXPECT_EQ(hw.ResetAndSendRun('A'), WSAEINTR); // nor a run behind a reset
        double stopMHz = 20, startMHz = 10;
        int points = 11;
        EXPECT_EQ(hw.ResetSetFrequencySweepAndSendRun(&stopMHz, &startMHz, &points, 'A'),
                  WSAEINTR); // or a plan
        stop = false;
        int mode = 0;
        EXPECT_EQ(hw.SetMode(&mode), RESULT_OK);
        EXPECT_EQ(scripted.Finish(), std::vector<std::string>{});
        EXPECT_EQ(scripted.Connections(), 2);
    }
}

// An RF-off the lost link kept from the instrument (its request and the repeat on a new
// connection reset unanswered) is owed: the owner's SwitchOwedRfOff sends it over a new
// connection, once; a write of the output that reached the instrument since (a new sweep's)
// settles it, and then nothing more goes out.
TEST(K5THardWare, AnRfOffTheLinkLostIsOwedUntilAWriteOfTheOutputReachesTheInstrument)
{
    const Bytes off = Values(2, {0, 0});
    const Bytes on = Bytes{0x00, 0x01, 0x80, 0xF5}; // mode 1, -10.5 dBm
    struct Case {
        const char* name;
        bool newSweep; // the output is written on before the owner's end
    };
    for (const Case c : {Case{"nothing since", false}, Case{"a new sweep since", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<Step> script = {
            Step{Request(XR_SET, 1, 2, Format(2, 1), Le(P_RF_OUT, 2) + off), {}, After::Reset},
            Step{Request(XR_SET, 2, 2, Format(2, 1), Le(P_RF_OUT, 2) + off), {}, After::Reset}};
        script.push_back(c.newSweep ? Set(3, P_RF_OUT, 2, 2, 1, on, on)
                                    : Set(3, P_RF_OUT, 2, 2, 1, off, off));
        Instrument instrument(std::move(script));
        int mode = 0;
        double level = 0.0;
        EXPECT_EQ(instrument.hw.SetOutputPower(&mode, &level), WSAECONNRESET);
        EXPECT_TRUE(instrument.hw.RfOffOwed());
        if (c.newSweep) {
            mode = 1;
            level = -10.5;
            EXPECT_EQ(instrument.hw.SetOutputPower(&mode, &level), RESULT_OK);
        }
        EXPECT_EQ(instrument.hw.SwitchOwedRfOff(), RESULT_OK);
        EXPECT_FALSE(instrument.hw.RfOffOwed());
        EXPECT_EQ(instrument.hw.SwitchOwedRfOff(), RESULT_OK); // nothing owed: nothing sent
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
        EXPECT_EQ(instrument.scripted.Connections(), 3);
    }
}

// An owed RF-off whose instrument never comes back is tried once per call and stays owed; a
// refusal by the instrument settles it (sent again it would be refused the same).
TEST(K5THardWare, AnOwedRfOffIsTriedOnceAndARefusalSettlesIt)
{
    const Bytes off = Values(2, {0, 0});
    const auto lost = [&](std::uint32_t id) {
        return Step{Request(XR_SET, id, 2, Format(2, 1), Le(P_RF_OUT, 2) + off), {}, After::Reset};
    };
    Instrument instrument({lost(1), lost(2), lost(3), lost(4),
                           Set(5, P_RF_OUT, 2, 2, 1, off, {}, XR_PARAMETER_INCORRECT)});
    int mode = 0;
    double level = 0.0;
    EXPECT_EQ(instrument.hw.SetOutputPower(&mode, &level), WSAECONNRESET);
    EXPECT_EQ(instrument.hw.SwitchOwedRfOff(), WSAECONNRESET);
    EXPECT_TRUE(instrument.hw.RfOffOwed());
    EXPECT_EQ(instrument.hw.SwitchOwedRfOff(), -32765);
    EXPECT_FALSE(instrument.hw.RfOffOwed());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

namespace {

const Bytes kRfOffBody = Values(2, {0, 0});

Bytes RfOffRequest(std::uint32_t id)
{
    return Request(XR_SET, id, 2, Format(2, 1), Le(P_RF_OUT, 2) + kRfOffBody);
}

// A -04 with an old DSP program: its identification takes five exchanges.
std::vector<Step> Identification04()
{
    return {Reset(1), Dates(2, kOldDsp), Probe4GHz(3, 4000000000), ModulationProbe(4),
            TemperatureProbe(5)};
}

Bytes RfOffReply(std::uint32_t id)
{
    return Reply(XR_SET, id, XR_NO_ERROR, 2, Format(2, 1), Le(P_RF_OUT, 2) + kRfOffBody);
}

// A step whose reply comes `late` after its request.
Step AnsweredLate(Bytes request, Bytes reply, std::chrono::milliseconds late)
{
    return Step{std::move(request), {Chunk{std::move(reply), late}}};
}

// An identified instrument on a link with the measurement's own answer time (100 s), then the
// steps given.
struct IdentifiedInstrument {
    explicit IdentifiedInstrument(Step silent) : IdentifiedInstrument(std::vector<Step>{std::move(silent)}) {}
    explicit IdentifiedInstrument(std::vector<Step> steps)
        : scripted(WithIdentification(std::move(steps))),
          exchanger(std::make_unique<EthernetInterface>("127.0.0.1", scripted.Port(),
                                                        EthernetInterface::Timeouts{})),
          hw(&exchanger)
    {
        EXPECT_EQ(hw.ConnectAndIdentify(), RESULT_OK);
    }
    static std::vector<Step> WithIdentification(std::vector<Step> steps)
    {
        std::vector<Step> script = Identification04();
        script.insert(script.end(), steps.begin(), steps.end());
        return script;
    }

    ScriptedInstrument scripted;
    CommandExchanger exchanger;
    K5THardWare hw;
};

} // namespace

// What ends work sends is bounded whatever the instrument does, by the end's own bound and not
// the measurement's answer time: an instrument that takes the RF-off and never answers, one whose
// new connection takes the model check and never answers, one that refuses the connection. The
// RF-off then stays owed, and the result has words of its own.
TEST(K5THardWare, TheEndsRfOffIsBoundedWhateverTheInstrumentDoesAndStaysOwed)
{
    struct Case {
        const char* name;
        Step silent;        // what the instrument takes and never answers
        bool newConnection; // the link was dropped before the end
    };
    const Case cases[] = {
        {"the RF-off never answered", Step{RfOffRequest(6), {}}, false},
        {"the RF-off on a new connection never answered", Step{RfOffRequest(6), {}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdentifiedInstrument instrument(c.silent);
        if (c.newConnection)
            instrument.hw.AbortRun();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(instrument.hw.SwitchRfOffAtEnd(), ERR_RECEIVE_TIMEOUT);
        EXPECT_LT(std::chrono::steady_clock::now() - start, K5THardWare::EndingBound + 3s);
        EXPECT_TRUE(instrument.hw.RfOffOwed());
        EXPECT_EQ(instrument.scripted.Finish(), std::vector<std::string>{});
    }
    SCOPED_TRACE("the connection refused");
    std::uint16_t port = 0;
    ::close(
        test_support::ListenOnLoopback(port, "refusing instrument")); // nothing listens there now
    CommandExchanger exchanger(
        std::make_unique<EthernetInterface>("127.0.0.1", port, EthernetInterface::Timeouts{}));
    K5THardWare hw(&exchanger);
    const auto start = std::chrono::steady_clock::now();
    const int refused = hw.SwitchRfOffAtEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - start, K5THardWare::EndingBound + 3s);
    EXPECT_EQ(refused, WSAECONNREFUSED);
    EXPECT_TRUE(hw.RfOffOwed());
}

// The worker's stop gives up whatever exchange it waits in, not only a run's: a parameter's
// answer, or the model check of a new connection, never sent by an instrument that took the
// request. The end's RF-off that follows is not given up for the stop.
TEST(K5THardWare, TheExchangeStopGivesUpAnyWaitButNotTheEndsRfOff)
{
    struct Case {
        const char* name;
        Step silent;
        bool newConnection;
    };
    const Case cases[] = {
        {"a parameter's answer",
         Step{Request(XR_SET, 6, 1, Format(2, 0), Le(P_MODE, 2) + Values(2, {1})), {}}, false},
        {"a new connection's model check", Step{Probe4GHz(6, 0).request, {}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdentifiedInstrument instrument(c.silent);
        if (c.newConnection)
            instrument.hw.AbortRun();
        std::atomic<bool> stop{false};
        instrument.hw.SetExchangeStop([&] { return stop.load(); });
        const auto start = std::chrono::steady_clock::now();
        std::thread owner([&] {
            test_support::PollUntil([&] { return instrument.scripted.StepsDone() >= 6; });
            stop = true;
            instrument.hw.WakeRunWait();
        });
        int mode = 1;
        EXPECT_EQ(instrument.hw.SetMode(&mode), WSAEINTR);
        owner.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(instrument.scripted.Finish(), std::vector<std::string>{});
    }
    // The stop still holds: the end's RF-off goes out all the same, answered.
    const std::uint32_t next = 1;
    ScriptedInstrument scripted(
        {Answer(RfOffRequest(next),
                Reply(XR_SET, next, XR_NO_ERROR, 2, Format(2, 1), Le(P_RF_OUT, 2) + kRfOffBody))});
    CommandExchanger exchanger(ConnectTo(scripted));
    K5THardWare hw(&exchanger);
    hw.SetExchangeStop([] { return true; });
    hw.SetRunStop([] { return true; });
    EXPECT_EQ(hw.SwitchRfOffAtEnd(), RESULT_OK);
    EXPECT_FALSE(hw.RfOffOwed());
    EXPECT_EQ(scripted.Finish(), std::vector<std::string>{});
}

// An RF-off the link loses is owed only while the output may be on: not after an RF-off the
// instrument answered, again once an RF-on went out (whether or not it was answered).
TEST(K5THardWare, AnRfOffTheLinkLosesIsOwedOnlyWhileTheOutputMayBeOn)
{
    const Bytes on = Bytes{0x00, 0x01, 0x80, 0xF5}; // mode 1, -10.5 dBm
    const auto lost = [](const Bytes& request) { return Step{request, {}, After::Reset}; };
    const auto rfOn = [&](std::uint32_t id) {
        return Request(XR_SET, id, 2, Format(2, 1), Le(P_RF_OUT, 2) + on);
    };
    Instrument instrument({Set(1, P_RF_OUT, 2, 2, 1, kRfOffBody, kRfOffBody), lost(RfOffRequest(2)),
                           lost(RfOffRequest(3)), lost(rfOn(4)), lost(rfOn(5)),
                           lost(RfOffRequest(6)), lost(RfOffRequest(7))});
    int mode = 0;
    double level = 0.0;
    ASSERT_EQ(instrument.hw.SetOutputPower(&mode, &level), RESULT_OK);
    EXPECT_EQ(instrument.hw.SetOutputPower(&mode, &level), WSAECONNRESET);
    EXPECT_FALSE(instrument.hw.RfOffOwed());
    mode = 1;
    level = -10.5;
    EXPECT_EQ(instrument.hw.SetOutputPower(&mode, &level), WSAECONNRESET);
    mode = 0;
    level = 0.0;
    EXPECT_EQ(instrument.hw.SetOutputPower(&mode, &level), WSAECONNRESET);
    EXPECT_TRUE(instrument.hw.RfOffOwed());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The program's last resort (ended outside its own order, its display gone): of the instruments
// recorded, each whose output may be on gets an RF-off of its own over a new connection and one
// whose output was switched off since gets nothing, not even a connection; the count is of the
// RF-offs answered, so an instrument gone since, its output maybe on, is tried and not counted.
TEST(LiveOutputs, TheLastResortSwitchesOffEachOutputThatMayBeOnAndNoOther)
{
    const Bytes on = Bytes{0x00, 0x01, 0x80, 0xF5}; // mode 1, -10.5 dBm
    const auto switchOn = [](K5THardWare& hw) {
        int mode = 1;
        double level = -10.5;
        return hw.SetOutputPower(&mode, &level);
    };
    Step switchedOn = Set(1, P_RF_OUT, 2, 2, 1, on, on);
    switchedOn.after = After::Close; // the last resort's connection is the next one
    const Step answeredRfOff =
        Answer(RfOffRequest(1), Reply(XR_SET, 1, XR_NO_ERROR, 2, Format(2, 1), Le(P_RF_OUT, 2) + kRfOffBody));
    Instrument leftOn({switchedOn, answeredRfOff});
    Instrument alsoLeftOn({switchedOn, answeredRfOff});
    Instrument offSince(
        {Set(1, P_RF_OUT, 2, 2, 1, on, on), Set(2, P_RF_OUT, 2, 2, 1, kRfOffBody, kRfOffBody)});
    std::uint16_t port = 0;
    ::close(test_support::ListenOnLoopback(port, "gone instrument")); // nothing listens there now
    CommandExchanger goneLink(std::make_unique<EthernetInterface>("127.0.0.1", port, FastTimeouts()));
    K5THardWare gone(&goneLink); // never switched off
    for (Instrument* instrument : {&leftOn, &alsoLeftOn, &offSince})
        ASSERT_EQ(switchOn(instrument->hw), RESULT_OK);
    int mode = 0;
    double level = 0.0;
    ASSERT_EQ(offSince.hw.SetOutputPower(&mode, &level), RESULT_OK);

    EXPECT_EQ(live_outputs::SwitchLiveOutputsOff(), 2);
    for (Instrument* instrument : {&leftOn, &alsoLeftOn}) {
        EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
        EXPECT_EQ(instrument->scripted.Connections(), 2);
    }
    EXPECT_EQ(offSince.Finish(), std::vector<std::string>{});
    EXPECT_EQ(offSince.scripted.Connections(), 1);
}

// An end of work that met a silent instrument waits for it once: the owed RF-off its owner asks
// for right after (the device's end following the worker's) sends nothing and tells the same
// failure; once the pause has passed it goes out again, over a new connection. (A refusal or a
// reset costs no wait: such an RF-off is tried again at once, as the test above shows.)
TEST(K5THardWare, AnOwedRfOffIsTriedAgainNoSoonerThanThePauseAfterAFailedOne)
{
    std::vector<Step> script = Identification04();
    script.push_back(Step{RfOffRequest(6), {}});
    script.push_back(Answer(RfOffRequest(7), RfOffReply(7))); // a new connection, RF-off first
    ScriptedInstrument scripted(std::move(script));
    CommandExchanger exchanger(std::make_unique<EthernetInterface>("127.0.0.1", scripted.Port(),
                                                                   EthernetInterface::Timeouts{}));
    K5THardWare hw(&exchanger);
    ASSERT_EQ(hw.ConnectAndIdentify(), RESULT_OK);
    ASSERT_EQ(hw.SwitchRfOffAtEnd(), ERR_RECEIVE_TIMEOUT);
    const auto failed = std::chrono::steady_clock::now();
    EXPECT_EQ(hw.SwitchOwedRfOff(), ERR_RECEIVE_TIMEOUT);
    EXPECT_EQ(scripted.Connections(), 1);
    EXPECT_TRUE(hw.RfOffOwed());
    int result = ERR_RECEIVE_TIMEOUT;
    EXPECT_TRUE(test_support::PollUntil(
        [&] { return (result = hw.SwitchOwedRfOff()) != ERR_RECEIVE_TIMEOUT; }, 20s));
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - failed, K5THardWare::OwedRfOffPause);
    EXPECT_FALSE(hw.RfOffOwed());
    EXPECT_EQ(scripted.Finish(), std::vector<std::string>{});
}

namespace {

Step ModeSet(std::uint32_t id, std::int64_t mode)
{
    return Set(id, P_MODE, 1, 2, 0, Values(2, {mode}), Values(2, {mode}));
}

// The end of the power meter's generator: its mode written, then the RF-off.
int EndWithAModeWrite(K5THardWare& hw)
{
    return hw.SwitchRfOffAtEnd(0.0, [&] {
        int mode = 0;
        return hw.SetMode(&mode);
    });
}

constexpr auto kSlow = 1500ms; // under the bound of each answer, over half of it
// Far under the measurement's answer time (100 s), far over the design's few seconds.
constexpr auto kEndsWithinSeconds = 20s;

} // namespace

// The end's bound is on the instrument's silence, not on its work: an instrument that answers
// each request just inside the bound gets all the end sends, its answers taken, however many
// exchanges the end needs — on the connection at hand, and on a new one, where the RF-off goes
// out first and the model check waits for the next exchange after the end.
TEST(K5THardWare, AnEndWaitsForEachAnswerNotForTheirSum)
{
    for (const bool newConnection : {false, true}) {
        SCOPED_TRACE(newConnection ? "a new connection" : "the connection at hand");
        IdentifiedInstrument instrument(std::vector<Step>{
            AnsweredLate(ModeSet(6, 0).request, ModeSet(6, 0).reply.front().bytes, kSlow),
            AnsweredLate(RfOffRequest(7), RfOffReply(7), kSlow),
            Probe4GHz(8, 4000000000), // the next exchange checks the new connection
            ModeSet(9, 1)});
        if (newConnection)
            instrument.hw.AbortRun();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(EndWithAModeWrite(instrument.hw), RESULT_OK);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kEndsWithinSeconds);
        EXPECT_FALSE(instrument.hw.RfOffOwed());
        if (!newConnection) // the connection checked before the end is not checked again
            instrument.hw.AbortRun();
        int mode = 1;
        EXPECT_EQ(instrument.hw.SetMode(&mode), RESULT_OK);
        EXPECT_EQ(instrument.scripted.Finish(), std::vector<std::string>{});
    }
}

// An end whose RF-off meets a reset is sent again on a new connection, under the same bound of
// each wait: a new connection that then never answers ends the end within seconds.
TEST(K5THardWare, AnEndsRepeatOnANewConnectionHasTheSameBound)
{
    IdentifiedInstrument instrument(
        std::vector<Step>{Step{RfOffRequest(6), {}, After::Reset}, Step{RfOffRequest(7), {}}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(instrument.hw.SwitchRfOffAtEnd(), ERR_RECEIVE_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kEndsWithinSeconds);
    EXPECT_TRUE(instrument.hw.RfOffOwed());
    EXPECT_EQ(instrument.scripted.Finish(), std::vector<std::string>{});
}

// An RF-off answered after the end's bound is settled by that answer when it comes: nothing is
// sent again after it, whether the idle owner's retry or the owner's last chance at its end
// takes it.
TEST(K5THardWare, AnRfOffAnsweredAfterTheBoundIsSettledByItsLateAnswer)
{
    const auto late = K5THardWare::EndingBound + 500ms;
    const std::pair<const char*, int (K5THardWare::*)()> takers[] = {
        {"the idle retry", &K5THardWare::RetryOwedRfOff},
        {"the owner's last chance", &K5THardWare::SwitchOwedRfOff}};
    for (const auto& [name, take] : takers) {
        SCOPED_TRACE(name);
        IdentifiedInstrument instrument(
            std::vector<Step>{AnsweredLate(RfOffRequest(6), RfOffReply(6), late)});
        EXPECT_EQ(instrument.hw.SwitchRfOffAtEnd(), ERR_RECEIVE_TIMEOUT);
        EXPECT_TRUE(instrument.hw.RfOffOwed());
        ASSERT_TRUE(test_support::PollUntil([&] { return instrument.scripted.StepsDone() >= 6; }));
        std::this_thread::sleep_for(K5THardWare::OwedRfOffPause); // the owner's pace
        EXPECT_EQ((instrument.hw.*take)(), RESULT_OK);
        EXPECT_FALSE(instrument.hw.RfOffOwed());
        EXPECT_EQ(instrument.scripted.Finish(), std::vector<std::string>{});
        EXPECT_EQ(instrument.scripted.Connections(), 1);
    }
}

// The idle owner's retry waits for the instrument as a measurement does, and its stop (the
// user's next action) gives it up at once; the late answer is still awaited after it.
TEST(K5THardWare, AnIdleRetryIsGivenUpAtOnceForTheStop)
{
    IdentifiedInstrument instrument(std::vector<Step>{Step{RfOffRequest(6), {}}});
    EXPECT_EQ(instrument.hw.SwitchRfOffAtEnd(), ERR_RECEIVE_TIMEOUT);
    std::atomic<bool> stop{false};
    instrument.hw.SetExchangeStop([&] { return stop.load(); });
    std::atomic<bool> retrying{false};
    std::atomic<bool> done{false};
    int result = RESULT_OK;
    std::thread idle([&] {
        retrying = true;
        result = instrument.hw.RetryOwedRfOff();
        done = true;
    });
    ASSERT_TRUE(test_support::PollUntil([&] { return retrying.load(); }));
    // The retry outlasts the end's bound: it waits as long as a measurement would.
    std::this_thread::sleep_for(K5THardWare::EndingBound + 500ms);
    EXPECT_FALSE(done.load());
    const auto asked = std::chrono::steady_clock::now();
    stop = true;
    instrument.hw.WakeRunWait();
    idle.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_EQ(result, WSAEINTR);
    EXPECT_TRUE(instrument.hw.RfOffOwed());
    EXPECT_EQ(instrument.scripted.Finish(), std::vector<std::string>{});
}
