/*
 * Pure calculations for the main window, from plain numbers to a rectangle or texts, with no state
 * kept between calls.
 */
#include "app/MainFormLogic.h"

#include <cmath>
#include <string>

FormRect FitMainForm(const std::optional<FormRect>& saved, int designWidth, int designHeight,
                     int workWidth, int workHeight)
{
    if (saved && saved->left + saved->width <= workWidth && saved->top + saved->height <= workHeight)
        return *saved;
    FormRect rect;
    rect.width = workWidth < designWidth ? workWidth : designWidth;
    rect.height = workHeight < designHeight ? workHeight : designHeight;
    // A work area 1001 wide and a design width of 800 give (1001 - 800) / 2 = 100.
    rect.left = (workWidth - rect.width) / 2;
    rect.top = (workHeight - rect.height) / 2;
    return rect;
}

namespace {

std::string DegreesText(double t)
{
    // Converting NaN or a value beyond long long is undefined behaviour, so such readings give an
    // empty text before the cast.
    if (!std::isfinite(t) || std::fabs(t) > 1e9)
        return {};
    return std::to_string(static_cast<long long>(t)) + "°C";
}

} // namespace

std::array<std::string, 3> StatusInfoTexts(double t1, double t2, bool rfButtonOn)
{
    // The test is on the untruncated value: 0.4 still shows "0°C".
    return {DegreesText(t1), t2 != 0.0 ? DegreesText(t2) : std::string(),
            rfButtonOn ? std::string() : std::string("КНОПКА СВЧ ВЫКЛ.")};
}
