/*
 * Turns packet headers and bodies into the text of the manual page and back. The header passes
 * through a grid whose cells, combos and FlagB parts are kept in step by HeadCellEdited and the
 * two combo handlers, while the body passes through lines of numbers. FlagB governs both body
 * directions: its high four bits give the bytes per value, its low four the fractional bytes.
 * Showing is lenient and falls back to "unknown" items, but reading back for sending throws on
 * text it cannot take.
 */
#include "client/PacketDisplay.h"

#include "client/EditNumbers.h"
#include "platform/float_format.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace client {

namespace {

// Indexed by the Row values, so the labels and that enum must keep the same order.
constexpr std::string_view kRowLabels[kHeadRows] = {
    "Команда", "Статус", "Длина тела", "Флаг А", "Флаг В", "Флаг В:размер", "Флаг В:дробь", "Индификатор"};

// An item's position is the command code it stands for, and the last item takes every code beyond
// the list.
constexpr std::string_view kCommands[] = {
    "XR_TEST", "XR_RESET", "XR_INIT", "XR_SET", "XR_GET", "XR_GET_LIST", "XR_RUN", "Unknown command"};

// Items 0 to 3 are the statuses 0 to 3, the following ones count up from −32768, and the last
// takes whatever has no name. Inserting an item shifts the status of all after it.
constexpr std::string_view kStatuses[] = {
    "XR_NO_ERROR", "XR_PARAMETER_CORRECTED", "XR_PARAMETER_IGNORED", "XR_TIMEOUT",
    "XR_CRITICAL_ERROR=0x8000", "XR_UNKNOWN_COMMAND", "XR_UNKNOWN_PARAMETER", "XR_PARAMETER_INCORRECT",
    "XR_NO_PARAMETERS", "XR_SMALL_SIZE", "XR_PLD_ERROR", "XR_LO1_NO_PLL", "XR_LO2_NO_PLL",
    "XR_LO3_NO_PLL", "XR_SYNC_TIMEOUT", "XR_SYNTH_TIMEOUT", "XR_ADC_ERROR", "XR_SIZE_ERROR",
    "XR_SIGNATURE_ERROR", "XR_EPROM_ERROR", "XR_EPROM_MISMATCH", "XR_CALIBR_T2_ERROR",
    "XR_CALIBR_T2_SIZE_ERROR", "XR_LVDS_TIMEOUT", "XR_LVDS_DEVICE_ERROR", "XR_LVDS_REGISTER_ERROR",
    "Unknown status"};

constexpr int kStatusOffset = 32772; // status −32768 is item 4

enum Row { kCommand, kStatus, kLength, kFlagA, kFlagB, kSize, kFraction, kId };

// How a message names a line of the body memo (counted from 1).
std::string BodyLineName(std::size_t line)
{
    return "Тело, строка " + std::to_string(line + 1);
}

bool IsParameterCommand(std::uint16_t command)
{
    return command == XR_SET || command == XR_GET;
}

// The error line of an impossible value format, empty for a good one.
std::string FormatError(std::uint8_t flagB)
{
    const int size = flagB >> 4;
    const int fraction = flagB & 15;
    if (size == 0)
        return std::string(kBadValueSize);
    // A value cannot have more fractional bytes than bytes: FlagB 0x22 passes, 0x23 does not.
    if (size < fraction)
        return std::string(kBadFraction);
    return {};
}

// The status combo's item of a status cell's value.
int StatusIndex(std::int64_t value)
{
    const int last = static_cast<int>(std::size(kStatuses)) - 1;
    // A status typed as unsigned 16 bits is folded to its signed form: 32769 becomes −32767, which
    // is item 5. Positive values above 3 and negative ones outside the list, such as −1, end at
    // the last item.
    std::int64_t status = value > 0x7FFF ? value - 0x10000 : value;
    if (status > 3)
        status = last;
    else if (status < 0)
        status += kStatusOffset;
    return static_cast<int>(status < 0 || status > last ? last : status);
}

std::int64_t CellInteger(const IControls& controls, const HeadSide& side, int row)
{
    // Text that is no integer counts as 0 here, so an edit in progress does not throw;
    // DecodeCommandHead is the strict reader.
    return IntegerOr(controls.Cell(side.grid, row), 0);
}

} // namespace

std::span<const std::string_view> HeadRowLabels() { return kRowLabels; }
std::span<const std::string_view> CommandItems() { return kCommands; }
std::span<const std::string_view> StatusItems() { return kStatuses; }
std::string_view StatusName(std::int16_t status) { return kStatuses[StatusIndex(status)]; }

void EncodeCommandHead(IClientView& view, const HeadSide& side, const CommandHeader& header)
{
    const std::string values[kHeadRows] = {
        std::to_string(header.Command), std::to_string(header.Status), std::to_string(header.Length),
        std::to_string(header.FlagA), std::to_string(header.FlagB), std::to_string(header.FlagB >> 4),
        std::to_string(header.FlagB & 15), std::to_string(header.Id)};
    for (int row = 0; row < kHeadRows; ++row) {
        view.SetCell(side.grid, row, values[row]);
        // Only rows that drive other controls are passed on. The FlagB row fills size and
        // fraction, which the loop then writes again with the same numbers.
        if (row == kCommand || row == kStatus || row == kFlagB)
            HeadCellEdited(view, side, row);
    }
    view.SetLines(side.body, {});
}

std::string RefusalsText(std::span<const Refusal> refusals)
{
    // A vector searched in order, not a map, keeps the statuses in order of arrival. The views
    // point into the caller's refusals, which outlive this call.
    std::vector<std::pair<std::int16_t, std::vector<std::string_view>>> byStatus;
    for (const Refusal& refusal : refusals) {
        auto same = std::find_if(byStatus.begin(), byStatus.end(),
                                 [&](const auto& s) { return s.first == refusal.status; });
        if (same == byStatus.end())
            same = byStatus.insert(byStatus.end(), {refusal.status, {}});
        same->second.push_back(refusal.request);
    }
    std::string text;
    for (const auto& [status, requests] : byStatus) {
        if (!text.empty())
            text += '\n';
        text += std::string(kCriticalAnswer) + std::to_string(status) +
                (requests.size() == 1 ? " на запрос " : " на запросы ");
        for (std::size_t i = 0; i < requests.size(); ++i)
            text.append(i == 0 ? "" : ", ").append(requests[i]);
    }
    return text;
}

void HeadCellEdited(IControls& controls, const HeadSide& side, int row)
{
    const std::int64_t value = CellInteger(controls, side, row);
    switch (row) {
    case kCommand: {
        // As unsigned, a negative code becomes huge and so falls to the last item, like any code
        // too large.
        const auto code = static_cast<std::uint64_t>(value);
        const std::uint64_t count = std::size(kCommands);
        controls.SetItemIndex(side.command, static_cast<int>(code >= count ? count - 1 : code));
        break;
    }
    case kStatus:
        controls.SetItemIndex(side.status, StatusIndex(value));
        break;
    case kFlagB:
        // FlagB 33 (0x21) shows as size 2 and fraction 1.
        controls.SetCell(side.grid, kSize, std::to_string((value >> 4) & 15));
        controls.SetCell(side.grid, kFraction, std::to_string(value & 15));
        break;
    case kSize:
    case kFraction: {
        // The reverse step: size 2 and fraction 1 give 33. The fraction is masked before the
        // addition so that it cannot carry into the size, and the final mask drops size bits above
        // the fourth.
        const std::int64_t flagB =
            ((CellInteger(controls, side, kSize) << 4) + (CellInteger(controls, side, kFraction) & 15)) & 255;
        controls.SetCell(side.grid, kFlagB, std::to_string(flagB));
        break;
    }
    default:
        break;
    }
}

void CommandComboChanged(IControls& controls, const HeadSide& side)
{
    controls.SetCell(side.grid, kCommand, std::to_string(controls.ItemIndex(side.command)));
}

void StatusComboChanged(IControls& controls, const HeadSide& side)
{
    const int index = controls.ItemIndex(side.status);
    // Undoes StatusIndex: item 4 gives −32768 and item 5 gives −32767, while items up to 3 are
    // their own status.
    controls.SetCell(side.grid, kStatus, std::to_string(index > 3 ? index - kStatusOffset : index));
}

bool Compare(IControls& controls)
{
    bool same = true;
    for (int row = 0; row < kHeadRows; ++row) {
        // Cells are compared as text, and the loop goes on after a difference so that each
        // differing row gets its mark. The mark becomes part of the cell, so this expects a
        // freshly filled answer grid.
        const std::string answer = controls.Cell(kReadSide.grid, row);
        if (answer != controls.Cell(kWriteSide.grid, row)) {
            controls.SetCell(kReadSide.grid, row, "* " + answer);
            same = false;
        }
    }
    return same;
}

// Works on its own copy of the header, so a throw leaves the caller's untouched. The size and
// fraction rows are not read, since FlagB already holds both.
CommandHeader DecodeCommandHead(const IControls& controls, const HeadSide& side, CommandHeader header)
{
    // A cell's integer within what its field holds; the status signed, as shown.
    const auto read = [&](int row, std::int64_t low, std::int64_t high) {
        const std::string text = controls.Cell(side.grid, row);
        const std::string_view label = HeadRowLabels()[static_cast<std::size_t>(row)];
        const auto value = ParseInteger(text);
        if (!value)
            throw std::runtime_error(NotAnIntegerMessage(label, text));
        if (*value < low || *value > high)
            throw std::runtime_error(
                OutOfRangeMessage(label, text, "целое число", std::to_string(low), std::to_string(high)));
        return *value;
    };
    header.Command = static_cast<std::uint16_t>(read(kCommand, 0, UINT16_MAX));
    // Only the signed form is accepted: −32767 passes, while 32769 is refused although the status
    // combo follows it.
    header.Status = static_cast<std::int16_t>(read(kStatus, INT16_MIN, INT16_MAX));
    header.Length = static_cast<std::uint16_t>(read(kLength, 0, UINT16_MAX));
    header.FlagA = static_cast<std::uint8_t>(read(kFlagA, 0, UINT8_MAX));
    header.FlagB = static_cast<std::uint8_t>(read(kFlagB, 0, UINT8_MAX));
    header.Id = static_cast<std::uint32_t>(read(kId, 0, UINT32_MAX));
    return header;
}

// Bytes are little-endian, so the last one carries the sign. The size must be at least 1, which
// the body functions ensure by checking FlagB first.
double RawValue(const std::uint8_t* bytes, int size, bool signedValue)
{
    const bool negative = signedValue && bytes[size - 1] >= 0x80;
    if (size <= 8) {
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | bytes[i];
        if (!negative)
            return static_cast<double>(value);
        // Fills the bytes above the value with ones: FE FF becomes −2. Eight bytes need no
        // filling, and a shift by 64 would be undefined.
        if (size < 8)
            value |= ~std::uint64_t{0} << (8 * size);
        return static_cast<double>(static_cast<std::int64_t>(value));
    }
    // Wider values: a negative one as −(its inverted bytes + 1), so small magnitudes stay exact.
    const std::uint8_t flip = negative ? 0xFF : 0;
    double value = 0;
    // For nine bytes, FE followed by eight FF, the inverted bytes give 1 and the result is −2.
    for (int i = size - 1; i >= 0; --i)
        value = value * 256 + (bytes[i] ^ flip);
    return negative ? -(value + 1) : value;
}

std::vector<std::string> BodyLines(std::span<const std::uint8_t> body, std::uint8_t flagB,
                                   std::uint16_t command, bool signedValues, char separator)
{
    if (body.empty())
        return {};
    // Must come before the value loop, which would never advance with a size of 0.
    if (std::string error = FormatError(flagB); !error.empty())
        return {error};
    const int size = flagB >> 4;
    const int fraction = flagB & 15;
    std::vector<std::string> lines;
    std::size_t at = 0;
    if (IsParameterCommand(command) && body.size() >= 2) {
        lines.push_back(std::to_string(body[0] | body[1] << 8));
        at = 2;
    }
    for (; body.size() - at >= static_cast<std::size_t>(size); at += size) {
        // The bytes 80 01 with one fractional byte are 384 / 256, shown as 1.5.
        const double value = std::ldexp(RawValue(body.data() + at, size, signedValues), -8 * fraction);
        lines.push_back(NumberText(value, separator));
    }
    // Two bytes left after the values of an XR_RUN body are shown as a plain integer, without the
    // fraction. This needs values wider than two bytes, since narrower ones would have used them
    // up: ten bytes of size 4 give two values and this word.
    if (command == XR_RUN && body.size() - at == 2) {
        const int word = body[at] | body[at + 1] << 8;
        lines.push_back(std::to_string(signedValues ? static_cast<std::int16_t>(word) : word));
    }
    return lines;
}

std::size_t DecodeCommandBody(const std::vector<std::string>& lines, std::span<std::uint8_t> buffer,
                              std::uint16_t length, std::uint8_t flagB, std::uint16_t command,
                              char separator, std::string* error)
{
    // Tested before FlagB, so a packet without a body reports no format error.
    if (length == 0)
        return 0;
    if (std::string bad = FormatError(flagB); !bad.empty()) {
        if (error)
            *error = bad;
        return 0;
    }
    const std::size_t size = flagB >> 4;
    const int fraction = flagB & 15;
    const std::size_t limit = std::min<std::size_t>(length, buffer.size());
    std::size_t count = 0;
    std::size_t line = 0;
    // A line that goes out must read: none is sent as 0 in its place.
    const auto refuse = [&](std::string_view kind) {
        throw std::runtime_error(NotReadMessage(BodyLineName(line), lines[line], kind));
    };
    if (IsParameterCommand(command) && limit >= 2) {
        std::int64_t id = 0;
        if (!lines.empty()) {
            const auto value = ParseInteger(lines[0]);
            // refuse always throws, so the value is present below. With no lines at all the
            // identifier goes out as 0.
            if (!value)
                refuse("целое число");
            id = *value;
        }
        buffer[0] = static_cast<std::uint8_t>(id);
        buffer[1] = static_cast<std::uint8_t>(id >> 8);
        count = 2;
        line = 1;
    }
    // Stops when the next value would not fit or the lines run out. Lines beyond the limit are not
    // parsed, so bad text there does not throw, and the count returned may be below the length.
    for (; limit >= count + size && line < lines.size(); ++line, count += size) {
        const auto number = platform::StrToFloat(lines[line], separator);
        if (!number)
            refuse("число");
        // The inverse of the scaling in BodyLines: 1.5 with one fractional byte becomes 384,
        // stored as 80 01.
        const std::int64_t value = RoundToInt64(std::ldexp(*number, 8 * fraction));
        // The integer has only eight bytes, and shifting by 64 or more would be undefined, so
        // wider values are filled with the sign: FF for negative, 0 otherwise.
        for (std::size_t i = 0; i < size; ++i)
            buffer[count + i] = i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : (value < 0 ? 0xFF : 0);
    }
    return count;
}

} // namespace client
