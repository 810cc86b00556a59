#pragma once
// Copies a parameter answer (XR_SET or XR_GET) into every page control that shows the
// parameter, taking the values back from the lines of the answer's body memo (so the display's
// signed or unsigned reading holds), the text parameters from the raw body. Regulation curves
// are also saved as series files and drawn; calibration frequency lists go to three text files.
// Memory ranges and temperatures have fixed layouts and are read from the bytes at the widths
// of their fields, so an answer reads the same whatever value size its FlagB gives.
// File errors leave as std::runtime_error with the tool's message.
#include "client/Controls.h"
#include "client/SweepChart.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace client {

// The file names the dialogs hold between actions.
struct DialogNames {
    std::string openDialog3; // OpenDialog3: the last regulation curve written
    std::string saveDialog1; // SaveDialog1: the calibration frequency list
};

inline constexpr int kMaxAnswerValues = 10250;

inline constexpr std::string_view kSerialNotCp1251 =
    "Серийный номер от прибора содержит байт, которого нет в кодировке Windows-1251: поля серийного номера не изменены";
inline constexpr std::string_view kDatesNotCp1251 =
    "Дополнительная информация от прибора содержит байт, которого нет в кодировке Windows-1251: поля дополнительной "
    "информации не изменены";

void EncodeSetCommandBody(IClientView& view, SweepChart& chart, DialogNames& names,
                          std::span<const std::uint8_t> body, std::uint8_t flagB, std::uint16_t command);

// The file name prefix of the developer page as a path: a Windows path "c:\a\b" lies under the
// data folder (<data>/a/b), whose folders are made when missing; others are taken as they stand.
std::filesystem::path PrefixPath(const std::string& prefix);

} // namespace client
