/*
 * Pins the exact texts shown to the user: instrument codes, channel captions, calibration prompts
 * and error reports. The expected strings include tabs, line ends and double spaces, so a change
 * of layout alone fails these tests. The caption function writes through its arguments, while the
 * others return a string that is compared whole.
 */
#include "engine/MeasurementTexts.h"

#include <gtest/gtest.h>

namespace {

// What the identification knows goes into the message: the range of the model refused, both
// models of a changed instrument; without an identification, and for other codes, the code's
// own message.
TEST(MeasurementTexts, InstrumentCodeTextNamesWhatTheIdentificationKnows)
{
    const auto info = [](std::uint8_t model, std::uint32_t upper) {
        sDeviceInfo i;
        i.model = model;
        i.upperFrequency = upper;
        return i;
    };
    struct Case {
        int code;
        sDeviceInfo identified;
        std::uint8_t found;
        std::string text;
    };
    // For 20509 the text names the found model first and the identified one second, so swapping
    // the two arguments would reverse its meaning. 10054 ignores the identification even when one
    // is given.
    const Case cases[] = {
        {20508, info(MODEL_K5T_04, 4000), MODEL_UNKNOWN, "Частота вне диапазона прибора К5Т-04: 10…4000 МГц"},
        {20508, info(MODEL_K5T_18, 20000), MODEL_UNKNOWN, "Частота вне диапазона прибора К5Т-18: 10…20000 МГц"},
        {20508, info(MODEL_UNKNOWN, 0), MODEL_UNKNOWN, "Частота вне диапазона прибора"},
        {20509, info(MODEL_K5T_18, 20000), MODEL_K5T_04,
         "Прибор определился как К5Т-04, а окно открыто для К5Т-18: его план и пределы не для этого "
         "прибора, и ничего не послано. Закройте окно и откройте его снова (\"Файл → Новый\")."},
        {10054, info(MODEL_K5T_04, 4000), MODEL_UNKNOWN, "Соединение с прибором разорвано"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstrumentCodeText(c.code, c.identified, c.found), c.text) << c.code;
}

TEST(MeasurementTexts, ChannelCaptions)
{
    // "Калиброванный" needs both flags; either one false gives "Некалиброванный". Mode 1 keeps the
    // units passed in and repeats them in the caption, mode 2 replaces dBm with dB, and mode 3
    // empties the units, as a ratio has none.
    struct Case {
        std::uint8_t mode;
        bool accounting, matches;
        const char* unitsIn;
        const char* caption;
        const char* units;
    } cases[] = {
        {0, true, true, "раз", "Мощность, дБм", "дБм"},
        {1, true, true, "дБ", "Модуль коэффициента передачи (КП), дБ (Калиброванный)", "дБ"},
        {1, true, false, "раз", "Модуль коэффициента передачи (КП), раз (Некалиброванный)", "раз"},
        {2, false, true, "дБм", "Модуль коэффициента отражения (КО), дБ  (Некалиброванный)", "дБ"},
        {3, true, true, "дБ", "КСВН (Калиброванный)", ""},
        {3, false, false, "дБ", "КСВН (Некалиброванный)", ""},
        {7, true, true, "дБ", "old", "дБ"},
    };
    for (const auto& c : cases) {
        // Starting from "old" shows that an unlisted mode, 7 here, leaves the caption and the
        // units as they were.
        std::string caption = "old";
        std::string units = c.unitsIn;
        ChannelCaption(c.mode, c.accounting, c.matches, caption, units);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(units, c.units);
    }
}

TEST(MeasurementTexts, CalibrationQuestionsAndMessages)
{
    EXPECT_EQ(CalibrationLoadQuestion(1),
              "Калибровка на ХХ.\t\t\t\n\t\t\t\nПодключите нагрузку ХХ к измерительному разъему "
              "датчика КСВН. \t\t\t\nПродолжить выполнение калибровки?");
    EXPECT_EQ(CalibrationLoadQuestion(2),
              "Калибровка на КЗ.\t\t\t\n\t\t\t\nПодключите нагрузку КЗ к измерительному разъему "
              "датчика КСВН. \t\t\t\nПродолжить выполнение калибровки?");
    const std::string tabs(24, '\t');
    EXPECT_EQ(IncompatibleCalibrationsMessage(),
              "Калибровочные данные для правого канала " + tabs +
                  " не могут быть использованы т.к. они не" + tabs +
                  " совместимы с калибровочными данными " + tabs + " для левго канала");
}

TEST(MeasurementTexts, ErrorReports)
{
    // The hexadecimal form is the code's 32-bit two's complement: 0x100000000 - 32765 =
    // 0xFFFF8003. A positive code such as 10054 is printed without leading zeros.
    EXPECT_EQ(DeviceErrorText("Нет связи", -32765, "uK5TFilters", 120),
              "Нет связи\r\nКод ошибки: 0xFFFF8003 (-32765)\r\n Файл \"uK5TFilters\" строка 120");
    EXPECT_EQ(DeviceErrorText("x", 10054, "f", 1),
              "x\r\nКод ошибки: 0x2746 (10054)\r\n Файл \"f\" строка 1");
    // This shorter report gives the code in decimal only, and its line break is \n\r, not the \r\n
    // of the report above.
    EXPECT_EQ(InstrumentErrorText("Ошибка в работе прибора", -32765),
              "Ошибка в работе прибора\n\r Номер ошибки: -32765");
}

} // namespace
