#pragma once
// The tuner page ("Настройка"): frequency, output power and the DACs set, the temperatures
// read, the external reference and the synchronisation output switched, and an instrument
// prepared for shipping: its limits and DAC constants (P_MINMAX), run-time counters, serial
// number and dates. Most buttons fill the developer page's fields and run its requests; every
// button sends XR_RESET first. Writes that change the instrument for good ask first, and the
// limits go out only when every field reads and lies in its range.
#include "client/PageHost.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace client {

inline constexpr std::size_t kMinMaxWords = 12;

// The repair-hours reset writes the total back only as read whole in the run time's own format.
inline constexpr const char* kRunTimeNotWhole =
    "Прибор передал время наработки не в его формате: ничего не записано";

// The P_MINMAX words from the group's fields: the frequencies in Hz (MHz × 10^6, whole part,
// 0 ≤ Hz < 2^48) as three words each, the powers × 256 (whole part, a signed word), the
// reference DAC, 0 and the 4-20 GHz DAC shifted left by 4 (both 0..4095). Throws the message
// naming the first field that does not read or lies outside its range.
std::array<std::uint16_t, kMinMaxWords> MinMaxWords(const IControls& controls, char separator);

class TunerPage {
public:
    static constexpr int kReadWaitMs = 30000;

    explicit TunerPage(IPageHost& host) : host_(host) {}

    // Runs the page's handler for a click on `name`: false when the page has none.
    bool Run(std::string_view name);
    // The controls the page has a handler for.
    static std::vector<std::string_view> Controls() { return NamesOf(Handlers()); }
    // How the page's edits take keys.
    static std::span<const KeyRule> Keys();

    // How long the DAC saves wait for the limits read.
    void SetReadWaitMs(int ms) { readWaitMs_ = ms; }

private:
    static HandlerTable<void (TunerPage::*)()> Handlers();
    void Reset();
    void SetParameter();
    void btSetFrequency();
    void btSetPower();
    void btSetGPNDac();
    void btSetRefDac();
    void btGetTemperature();
    void ReadEnded(std::uint16_t parameter, std::string_view request);
    void cbSyncOutInvers();
    void cbExtRefGen();
    void btSetZeroAllWorkTime();
    void btSetZeroRepairWorkTime();
    void btGetSerial();
    void btSetSerial();
    void btGetDates();
    void btSetDates();
    void ReadText(std::string_view parameter);
    void WriteText(std::uint16_t parameter, std::string_view memo, std::string_view source,
                   const std::string& question);
    void SendMinMaxRead();
    void btGetParams();
    bool btSetParams();
    bool WriteMinMax(const std::array<std::uint16_t, kMinMaxWords>& words);
    void btSetParamsClick();
    void btSaveRefDac();
    void btSaveUnlevel420Dac();
    void SaveDac(std::string_view edit);
    // The question before a write of `parameter`.
    bool Confirm(const std::string& question, std::uint16_t parameter);

    IPageHost& host_;
    int readWaitMs_ = kReadWaitMs;
};

} // namespace client
