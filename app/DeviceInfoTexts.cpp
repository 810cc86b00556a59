/*
 * Turns an instrument's information record into display text: day counts become calendar dates,
 * feature bytes become yes-or-no words, and each value is paired with its label.
 */
#include "app/DeviceInfoTexts.h"

#include "app/Device.h"

#include <chrono>
#include <cmath>

// For example, 40073 days after the epoch gives "17 сентября 2009 г.".
std::string LongDateText(double days)
{
    // Without this test a date of 0 would be shown as the epoch itself, 30 декабря 1899.
    if (days == 0)
        return "Неизвестно";
    using namespace std::chrono;
    constexpr sys_days epoch = 1899y / December / 30;
    // The fraction is the time of day and is dropped: 40073.75 gives the same date as 40073.
    const year_month_day date{epoch + std::chrono::days(static_cast<long>(std::floor(days)))};
    // The names are in the genitive, as they follow the day number. Months count from 1, hence the
    // index minus 1.
    static const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    return std::to_string(static_cast<unsigned>(date.day())) + " "
           + months[static_cast<unsigned>(date.month()) - 1] + " "
           + std::to_string(static_cast<int>(date.year())) + " г.";
}

std::vector<std::pair<std::string, std::string>> DeviceInfoRows(const sDeviceInfo& info,
                                                                const std::string& address)
{
    auto Has = [](std::uint8_t feature) { return std::string(feature ? "Есть" : "Нет"); };
    return {
        {"IP Адрес прибора", address},
        {"Тип прибора", DeviceTypeNames(info.model)},
        {"Диапазон частот", "10-" + std::to_string(info.upperFrequency) + " МГц"},
        {"Дата изготовления", LongDateText(info.manufactureDate)},
        {"Дата прошивки ПО", LongDateText(info.dspDate)},
        {"Дата прошивки ПЛИС", LongDateText(info.fpgaDate)},
        {"Амплитудная модуляция", Has(info.amplitudeModulation)},
        {"Индикация температуры", Has(info.temperature)},
        {"Инд. состояния кн. СВЧ", Has(info.rfButton)},
        {"Внутренний синхрогенератор", Has(info.generatorSync)},
    };
}
