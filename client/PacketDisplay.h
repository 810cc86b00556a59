#pragma once
// Packets as text and text as packets: the header in the value column of a header grid (with
// the command and status combos following rows 0 and 1), the body as one value per line, each
// value little-endian with (FlagB >> 4) bytes and (FlagB & 15) fractional bytes. Parameter
// commands (XR_SET, XR_GET) begin with the parameter identifier line. The manual page edits
// this text and sends it back as a packet.
#include "client/Controls.h"
#include "link/DevCommand.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client {

// The controls of one direction on the manual page.
struct HeadSide {
    std::string_view grid;
    std::string_view command;
    std::string_view status;
    std::string_view body;
};
inline constexpr HeadSide kWriteSide{"sgWriteHead", "cobWriteCommand", "cobWriteStatus", "mWriteBody"};
inline constexpr HeadSide kReadSide{"sgReadHead", "cobReadCommand", "cobReadStatus", "mReadBody"};

inline constexpr int kHeadRows = 8;
// Labels of the grid rows, the command combo's and the status combo's items.
std::span<const std::string_view> HeadRowLabels();
std::span<const std::string_view> CommandItems();
std::span<const std::string_view> StatusItems();
// The status combo's item that names an answer's status ("Unknown status" for one it has not).
std::string_view StatusName(std::int16_t status);

inline constexpr std::string_view kWrongSignature = "Неправильная сигнатура";
inline constexpr std::string_view kCriticalAnswer = "Критическая ошибка в ответе ";
inline constexpr std::string_view kBadValueSize = "Ошибочное значение FlagB>>4";
inline constexpr std::string_view kBadFraction = "Ошибочное значение FlagB&0x0f";

// Header to grid; clears the body memo. Nothing is told: the exchange tells a wrong signature
// with the request it failed, the window a negative answer status.
void EncodeCommandHead(IClientView& view, const HeadSide& side, const CommandHeader& header);

// An answer with a negative status: the status, and the request it answers as messages name it.
struct Refusal {
    std::int16_t status;
    std::string request;
};
// The critical-error message for refusals, one line per status in the order they came:
// "Критическая ошибка в ответе -32767 на запрос XR_RESET", "… на запросы A, B".
std::string RefusalsText(std::span<const Refusal> refusals);
// The rule a value cell's edit follows (rows 0, 1, 4, 5 and 6 move the combos and flag rows).
void HeadCellEdited(IControls& controls, const HeadSide& side, int row);
// The combos write their choice into rows 0 and 1.
void CommandComboChanged(IControls& controls, const HeadSide& side);
void StatusComboChanged(IControls& controls, const HeadSide& side);
// Marks each answer cell that differs from the request's with "* "; true when none differ.
bool Compare(IControls& controls);
// Grid to header (Signature and Reserved kept); a cell that is not an integer, or one its field
// cannot hold, throws std::runtime_error with the message naming the cell (and its range).
CommandHeader DecodeCommandHead(const IControls& controls, const HeadSide& side, CommandHeader header);

// The body's lines; an impossible FlagB gives its one error line.
std::vector<std::string> BodyLines(std::span<const std::uint8_t> body, std::uint8_t flagB,
                                   std::uint16_t command, bool signedValues, char separator);
// Lines to body bytes in `buffer` (at most `length` and the buffer's size); the count written.
// An impossible FlagB writes nothing and gives its error line in `error`. A line that goes out
// and does not read (the identifier an integer, a value a number with `separator`) throws
// std::runtime_error naming the line.
std::size_t DecodeCommandBody(const std::vector<std::string>& lines, std::span<std::uint8_t> buffer,
                              std::uint16_t length, std::uint8_t flagB, std::uint16_t command,
                              char separator, std::string* error);

// The number a value of `size` bytes (1 to 15) holds, before its fraction is applied.
double RawValue(const std::uint8_t* bytes, int size, bool signedValue);

} // namespace client
