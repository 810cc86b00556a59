/*
 * These tests pin the exact texts for instrument models and operating modes, down to the alphabet
 * of look-alike letters, and the lookup from a text back to its mode.
 */
#include "app/Device.h"
#include "app/DeviceMode.h"
#include "platform/cp1251.h"

#include <gtest/gtest.h>

TEST(DeviceTypeNames, CyrillicModelNamesLatinForTheOthersAndUnknownOutside)
{
    // Compared as Windows-1251 bytes because the letters look alike: \xCA and \xD2 are the
    // Cyrillic К and Т, where Latin ones would be \x4B and \x54.
    EXPECT_EQ(platform::Utf8ToCp1251(DeviceTypeNames(1)), "\xCA\x35\xD2\x2D\x30\x34");
    EXPECT_EQ(DeviceTypeNames(2), "К5Т-18");
    EXPECT_EQ(DeviceTypeNames(3), "К5Т-40");
    EXPECT_EQ(DeviceTypeNames(4), "K5T-40+");
    EXPECT_EQ(platform::Utf8ToCp1251(DeviceTypeNames(4)), "K5T-40+"); // Latin letters
    EXPECT_EQ(DeviceTypeNames(0), "Не определен");
    EXPECT_EQ(DeviceTypeNames(5), "Не определен");
    EXPECT_EQ(DeviceTypeNames(-1), "Не определен");
    // 0x101 keeps only its low byte, 1, and so names the first model.
    EXPECT_EQ(DeviceTypeNames(0x101), "К5Т-04"); // read as a byte
}

TEST(DeviceMode, EveryTextOfAModeFindsItAndNothingElseDoes)
{
    const std::vector<std::pair<std::string, DeviceMode>> texts{
        {"Модуль КП и КО", DeviceMode::SwrAndGfc},
        {"swr_and_gfc", DeviceMode::SwrAndGfc},
        {"sg", DeviceMode::SwrAndGfc},
        {"Синтез. частот и индикатор мощности", DeviceMode::GenAndPm},
        {"gen_and_pm", DeviceMode::GenAndPm},
        {"gp", DeviceMode::GenAndPm},
        {"Динамические характеристики", DeviceMode::DynMeas},
        {"dyn_meas", DeviceMode::DynMeas},
        {"dm", DeviceMode::DynMeas},
        {"va04", DeviceMode::Verification04},
        {"Поверка K5T-04", DeviceMode::Verification04},
        {"va18", DeviceMode::Verification18},
        {"Поверка K5T-18", DeviceMode::Verification18},
    };
    for (const auto& [text, mode] : texts) {
        // ASSERT, since the next line dereferences the result.
        ASSERT_TRUE(FindMode(text)) << text;
        EXPECT_EQ(*FindMode(text), mode) << text;
    }
    // The match is exact: case counts, a trailing blank is not trimmed, and К5Т in Cyrillic does
    // not match the Latin K5T of the caption.
    for (const char* text : {"SG", "", "sg ", "Поверка К5Т-04", "va"})
        EXPECT_FALSE(FindMode(text)) << text;
    EXPECT_EQ(ModeCaption(DeviceMode::DynMeas), "Динамические характеристики");
    EXPECT_EQ(ModeCaption(DeviceMode::Verification18), "Поверка K5T-18");
    EXPECT_EQ(DialogModeTexts(), (std::vector<std::string>{"Модуль КП и КО", "Синтез. частот и индикатор мощности",
                                                           "Динамические характеристики"}));
}
