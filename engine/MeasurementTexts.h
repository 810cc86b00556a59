#pragma once
// Texts that the device filters show: channel captions, calibration questions and messages,
// and their error reports.
#include "link/sDeviceInfo.h"

#include <cstdint>
#include <string>

// Units text of a channel shown as a linear ratio.
inline constexpr const char* LinearUnitsText = "раз";
inline constexpr const char* DbUnitsText = "дБ";

// Caption and units of a display channel for a measurement mode (0 power, 1 transmission,
// 2 reflection, 3 VSWR), with its calibration state. `units` comes in as "дБ" or "раз"; other
// modes leave both texts as they are.
void ChannelCaption(std::uint8_t mode, bool accountingCalib, bool calibMatches,
                    std::string& caption, std::string& units);

// The question before step 1 (open load) or step 2 (short circuit) of a reflection calibration.
std::string CalibrationLoadQuestion(int step);

// The information message raised when the right calibration cannot serve beside the left one.
std::string IncompatibleCalibrationsMessage();

// Error report of the measurement filter: the result code's message, the code in hexadecimal
// and decimal, and the source place of the failing step.
std::string DeviceErrorText(const std::string& codeMessage, int code, const std::string& sourceFile,
                            int line);

// The message of a result code of an instrument call, naming what the identification knows: a
// frequency refused names the range of the identified model (10…upper MHz), a new connection
// that reached another model names both. Other codes, and an instrument not identified, get the
// code's own message (ErrorCodeText).
std::string InstrumentCodeText(int code, const sDeviceInfo& identified, std::uint8_t foundModel);

// A sweep's reply of `length` bytes where its plan asks `expected`: "Ответ прибора короче
// ожидаемого: 64 байт вместо 70" (or "длиннее").
std::string ReplyLengthText(int length, int expected);

// Error report of the calibration and power-sweep filters: a message and the code in decimal.
// Without a message (a failure the instrument did not describe, a lost link) the result code's
// own message stands in its place.
std::string InstrumentErrorText(const std::string& message, int code);

// What the user is told when the RF-off that ended work did not reach the instrument named
// `instrument`: that its output may still be on, why (the code's message and the code), and that
// the RF-off is sent again once the instrument answers.
std::string RfOffNotSentText(const std::string& instrument, int code);
// What the log keeps of an owed RF-off that went out at a later try.
std::string RfOffSentAgainText(const std::string& instrument);
// The user who was told that the output may stay on learns that the RF-off has reached it.
std::string RfOffReachedText(const std::string& instrument);
// At the program's end: an RF-off still owed, which the instrument never confirmed.
std::string RfOffNeverConfirmedText(const std::string& instrument);

// Text of the synchronisation-wait form: the instrument's address and `dots` full stops.
std::string SyncWaitText(const std::string& address, unsigned dots);
