#pragma once
// The service page ("tsService") and the developer controls outside the pages: LVDS register
// commands, the registers of the two programmable logic devices and of the measuring ADC, raw
// command bytes for the ADS1256 converter, the canned packet sequence, the two DAC buttons and
// the manual page's "Сохранить в файл". The registers are reached through the instrument's RAM
// window (P_RAM), the LVDS devices through P_LVDS_ENABLE and P_LVDS_COMMAND.
#include "client/PageHost.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client {

inline constexpr std::uint32_t kPldRegisters = 0xFE0000;      // register n at + 2 × n
inline constexpr std::uint32_t kAdcRegisterIndex = 0xFE0020;  // also the ADC command bytes
inline constexpr std::uint32_t kAdcRegisterData = 0xFE0022;
inline constexpr std::uint32_t kAdcCommandControl = 0xFE0038; // byte count and channel mask

// The developer buttons' eleven packets (Status 0, Id 0) back to back, ending with the
// averaging as given.
std::vector<std::uint8_t> CannedSequence(std::uint8_t averaging);

class ServicePage {
public:
    explicit ServicePage(IPageHost& host) : host_(host) {}

    // Runs the page's handler for a click on `name`: false when the page has none.
    bool Run(std::string_view name);
    // The controls the page has a handler for.
    static std::vector<std::string_view> Controls() { return NamesOf(Handlers()); }
    // How the page's edits take keys.
    static std::span<const KeyRule> Keys();

    // Selects a register of the ADC logic and writes it. Without a whole answer to the select
    // (then nothing more is sent) or the write it throws what happened, naming the request.
    void WritePldRegister(std::uint16_t reg, std::uint16_t value);
    // Selects a register of the ADC logic and reads it. Without a full answer to the select and
    // the read it throws what happened (connection lost, no answer, refusal, short answer), so
    // no value of an older answer is ever taken.
    std::uint16_t ReadPldRegister(std::uint16_t reg);
    // An LVDS command with the value's 14 bits, only while connected.
    void SendLvdsCommand(std::int64_t value);

private:
    static HandlerTable<void (ServicePage::*)()> Handlers();
    void Button2Click() { SendCanned(6); }
    void Button3Click() { SendCanned(100); }
    void Reset();
    void cbLVDSStatus();
    void btSendLVDSCommand();
    void btPLDSend();
    void btPLDReceive();
    void btADC_PLDSend();
    void btADC_PLDReceive();
    void btSetIFFilter();
    void btSetVideoFilter();
    void btSetTicks();
    void btStart();
    void btGetResult();
    void btADCWrite();
    void btADCRead();
    void btSetPGA();
    void rgADS1256Commands();
    void SendCanned(std::uint8_t averaging);
    void bSetDAC();
    void bSetRefFreq();
    void btSaveMemoToFile();
    std::uint32_t SendSetRam(std::uint32_t address, std::span<const std::uint16_t> words);
    void SetRam(std::uint32_t address, std::span<const std::uint16_t> words);
    void Answered(std::uint32_t id, const std::string& request);
    std::uint32_t GetRam(std::uint32_t address, std::uint32_t count, std::span<const std::uint16_t> words = {});
    const std::vector<std::uint8_t>& RegisterAnswer(std::uint32_t id, std::uint16_t command, std::uint16_t reg,
                                                    std::size_t size);
    std::uint32_t Rewrite(std::string_view edit, std::uint32_t high, std::uint32_t mask = 0xFFFFFFFF);
    std::uint16_t FilterValue(std::string_view edit);

    IPageHost& host_;
};

} // namespace client
