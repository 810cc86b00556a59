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
#include "link/DevCommand.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// A later part of the calibration frequency list whose file no first part chose.
inline std::string NoFrequencyListFileMessage(std::uint16_t index)
{
    return "Не выбран файл списка частот калибровки: часть " + std::to_string(index) +
           " списка не записана (файл выбирают при чтении части 0)";
}

// Names of controls an answer leaves as they are: those the user changed since its request was
// made.
using KeptControls = std::set<std::string, std::less<>>;

// Fills the controls from an answer, but those `kept`; the names of the controls filled.
std::vector<std::string> EncodeSetCommandBody(IClientView& view, SweepChart& chart, DialogNames& names,
                                              std::span<const std::uint8_t> body, std::uint8_t flagB,
                                              std::uint16_t command, const KeptControls& kept = {});

// The controls an answer of parameter `id` may fill; none is changed.
std::vector<std::string> ParameterControls(IClientView& view, std::uint16_t id);

// The body bytes of a whole XR_GET or XR_SET answer: identifier, then the values its FlagA
// announces (a list of frequencies: only its head; a curve: its head and the values its length
// word counts) and at least those its parameter's fields read, in the size its FlagB gives; or
// the parameter's fields of fixed widths, whatever FlagA and FlagB say, a memory read with the
// bytes of the range it names. A text, or a parameter no field shows, is whole as it comes.
std::size_t WholeAnswerBytes(const CommandHeader& header, std::span<const std::uint8_t> body);

// The file name prefix of the developer page as a path: a Windows path "c:\a\b" lies under the
// data folder (<data>/a/b), whose folders are made when missing; others are taken as they stand.
std::filesystem::path PrefixPath(const std::string& prefix);

} // namespace client
