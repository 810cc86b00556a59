#pragma once
// The developer page's XR_SET of a memory or a table from a series file: boot ROM, EPROM and
// RAM contents, the output power list, the calibration table and a regulation curve.
//
// The file is read and checked whole before anything goes out (TablePlan); then a Yes/No
// question names what goes where, and No sends nothing. Memory chunks go out one by one, each
// waiting for the answer to its own request, with the request controls disabled meanwhile; a
// failed chunk (error status, no answer in time, lost connection) stops the write with
// edROM_RAM_address at that chunk, resets the exchange and throws, for the click's one error
// box, what stopped it and how far it went.
// Tables are one request each, sent without waiting. Refusals throw std::runtime_error with
// the message to show.
#include "client/ToolHost.h"

#include <cstdint>
#include <string>

namespace client {

inline constexpr const char* kSeriesFilter = "Данные для АРМ (*.prn);;Все файлы (*)";
inline constexpr const char* kWriteIncomplete = "Данные в приборе записаны не полностью";

// Asks for the file first. A cancelled dialog sends nothing, except for P_REGUL_CURVE, which
// then selects the curve of the page's frequency instead.
void btXR_SETTableClick(IToolHost& host, std::uint16_t id);
// The file a caller chose and confirmed already: no dialog, no question.
void WriteTableFromFile(IToolHost& host, std::uint16_t id, const std::string& fileName);

} // namespace client
