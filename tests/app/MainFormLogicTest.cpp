/*
 * Checks the window placement and the status bar texts by value, with no window opened.
 */
#include "app/MainFormLogic.h"

#include <gtest/gtest.h>

TEST(FitMainForm, CentresTheDesignSizeOrCutsItToTheWorkArea)
{
    // The spare space is halved: (1024 - 796) / 2 = 114 and (700 - 570) / 2 = 65.
    EXPECT_EQ(FitMainForm(std::nullopt, 796, 570, 1024, 700), (FormRect{114, 65, 796, 570}));
    EXPECT_EQ(FitMainForm(std::nullopt, 796, 570, 700, 500), (FormRect{0, 0, 700, 500}));
    EXPECT_EQ(FitMainForm(std::nullopt, 796, 570, 700, 900), (FormRect{0, 165, 700, 570}));
    // An odd remainder rounds down: 229 / 2 gives 114.
    EXPECT_EQ(FitMainForm(std::nullopt, 796, 570, 1025, 701), (FormRect{114, 65, 796, 570}));
}

TEST(FitMainForm, TakesASavedRectangleOnlyWhenItLiesInsideTheWorkArea)
{
    // Touches both far edges exactly: 24 + 1000 = 1024 and 30 + 670 = 700.
    const FormRect fits{24, 30, 1000, 670};
    EXPECT_EQ(FitMainForm(fits, 796, 570, 1024, 700), fits);
    const FormRect onePixelTooWide{25, 30, 1000, 670};
    EXPECT_EQ(FitMainForm(onePixelTooWide, 796, 570, 1024, 700), (FormRect{114, 65, 796, 570}));
    const FormRect onePixelTooHigh{24, 31, 1000, 670};
    EXPECT_EQ(FitMainForm(onePixelTooHigh, 796, 570, 1024, 700), (FormRect{114, 65, 796, 570}));
}

TEST(StatusInfoTexts, TruncatedTemperaturesAndTheRfButton)
{
    using Texts = std::array<std::string, 3>;
    EXPECT_EQ(StatusInfoTexts(36.9, 0.0, false), (Texts{"36°C", "", "КНОПКА СВЧ ВЫКЛ."}));
    // Truncation goes toward zero and leaves no minus sign: -0.5 becomes 0.
    EXPECT_EQ(StatusInfoTexts(-0.5, 41.2, true), (Texts{"0°C", "41°C", ""}));
    EXPECT_EQ(StatusInfoTexts(-12.7, -0.1, true), (Texts{"-12°C", "0°C", ""}));
}
