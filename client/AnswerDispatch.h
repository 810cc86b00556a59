#pragma once
// Copies a parameter answer (XR_SET or XR_GET) into every page control that shows the
// parameter, taking the values back from the lines of the answer's body memo (so the display's
// signed or unsigned reading holds), the text parameters from the raw body. Regulation curves
// are also saved as series files and drawn; calibration frequency lists go to three text files.
// File errors leave as std::runtime_error with the tool's message.
#include "client/Controls.h"
#include "client/SweepChart.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace client {

// The file names the dialogs hold between actions.
struct DialogNames {
    std::string openDialog3; // OpenDialog3: the last regulation curve written
    std::string saveDialog1; // SaveDialog1: the calibration frequency list
};

inline constexpr int kMaxAnswerValues = 10250;

void EncodeSetCommandBody(IClientView& view, SweepChart& chart, DialogNames& names,
                          std::span<const std::uint8_t> body, std::uint8_t flagB, std::uint16_t command);

// The file name prefix of the developer page as a path: a Windows path "c:\a\b" lies under the
// data folder (<data>/a/b), whose folders are made when missing; others are taken as they stand.
std::filesystem::path PrefixPath(const std::string& prefix);

} // namespace client
