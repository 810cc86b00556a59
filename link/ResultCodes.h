#pragma once
// Result codes of the instrument link and the engine (int):
//   0                success;
//   negative         an instrument status of a reply read as signed, or a negative sweep status;
//   1 to 3           an instrument status that is not an error (sweep operations only);
//   10000 to 11999   WinSock error numbers (platform/winsock_errors.h), passed on unchanged;
//   20481 and up     the program's own codes (0x5000 range), below.
// ErrorCodeText (engine/ErrorCodeText.h) turns every code into a message.
#include "platform/winsock_errors.h"

inline constexpr int RESULT_OK = 0;

inline constexpr int ERR_ASYNC_SEND = 20481;         // the request of a resumable exchange was not sent
inline constexpr int ERR_ASYNC_EXCEPTION = 20482;    // an exception while reading a resumable reply
inline constexpr int ERR_RECEIVE_TIMEOUT = 20486;    // no complete reply within the time limits
inline constexpr int ERR_SEND_TIMEOUT = 20487;       // a send did not complete within its time limit
inline constexpr int ERR_REPLY_INCOMPLETE = 20488;   // reply not complete yet (not an error)
inline constexpr int ERR_CHANNEL_MEMORY = 20491;     // a data channel's arrays could not be allocated
inline constexpr int ERR_FILE_OPEN = 20493;          // a file could not be opened
inline constexpr int ERR_CALIBRATION_FILE = 20494;   // the contents of a calibration file are wrong
inline constexpr int ERR_TOUCHSTONE_FILE = 20495;    // a Touchstone file is malformed
inline constexpr int ERR_FILE_WRITE = 20496;         // a file could not be written
inline constexpr int ERR_FILE_READ = 20497;          // a file could not be read
inline constexpr int ERR_DETECTOR_FILE = 20499;      // a detector characteristic file could not be parsed
inline constexpr int ERR_WAITING_SYNC = 20500;       // sweep not complete: waiting for the sync signal
inline constexpr int ERR_FILE_DATA = 20501;          // data read from a file are wrong
inline constexpr int ERR_BAD_SIGNATURE = 20502;      // damaged reply: wrong packet signature
inline constexpr int ERR_BYTES_MISSING = 20503;      // the transport reported success with bytes missing
inline constexpr int ERR_COMMAND_LINE = 20504;       // a command-line error
inline constexpr int ERR_REPLY_TOO_LONG = 20505;     // a reply announces more body bytes than the buffer holds
inline constexpr int ERR_REPLY_MISMATCH = 20506;     // a reply with another command or number than its request
inline constexpr int ERR_INVALID_ARGUMENT = 20507;   // an instrument call's argument it cannot send
inline constexpr int ERR_FREQUENCY_RANGE = 20508;    // a frequency its field or the model cannot take
inline constexpr int ERR_MODEL_CHANGED = 20509;      // a new connection reached another model
