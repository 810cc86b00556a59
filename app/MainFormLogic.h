#pragma once
// What the main window decides without widgets: where it opens and what its status bar shows
// of the active instrument.
#include <array>
#include <optional>
#include <string>

struct FormRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FormRect&) const = default;
};

// The main window's rectangle in a work area of the given size (coordinates relative to it):
// the saved rectangle when there is one and it lies inside the work area; otherwise the design
// size, cut to the work area, centred (integer halves, rounded toward zero).
FormRect FitMainForm(const std::optional<FormRect>& saved, int designWidth, int designHeight,
                     int workWidth, int workHeight);

// The texts of status panels 1 to 3: temperature 1 truncated toward zero with "°C";
// temperature 2 the same, empty when it is exactly 0.0; "КНОПКА СВЧ ВЫКЛ." while the RF button
// is off, else empty.
std::array<std::string, 3> StatusInfoTexts(double t1, double t2, bool rfButtonOn);
