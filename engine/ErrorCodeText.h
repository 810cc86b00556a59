#pragma once
// The one table that turns any result code (link/ResultCodes.h) into a message for the user.
#include <string>

// The message of a result code. The key is the low 16 bits of the code taken as unsigned, so a
// negative instrument status and its 0x8000-based value give the same message. Callers add the
// number themselves where they want it shown.
std::string ErrorCodeText(int code);
