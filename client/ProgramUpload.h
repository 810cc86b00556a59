#pragma once
// Program uploads of the service tool: the DSP program into the boot ROM (P_BOOTROM, 512-byte
// chunks, then read back and compared) and the keyboard program (P_KEYBOARD_PROGRAM, 256-byte
// chunks at consecutive addresses).
//
// The file is read and checked before anything goes out (a DSP program of 2 to 65536 bytes,
// the boot ROM offset being 16 bits, starting with 2F 00 or DF 00), then a Yes/No question
// names the file and its size. Each chunk waits for its answer; an error status, no answer in
// time or a lost connection stops the upload and throws, for the click's one error box, what
// stopped it and how far it went; so does a read-back that differs. The DSP
// upload disables the request controls while it runs and ends with the window back in its
// connected state (XR_RESET).
#include "client/ToolHost.h"

namespace client {

inline constexpr std::size_t kDspChunk = 512;
inline constexpr std::size_t kDspMaxSize = 65536;
inline constexpr std::size_t kKeyboardChunk = 256;

inline constexpr const char* kOpenFileFailed = "Ошибка открытия файла";
inline constexpr const char* kBadProgramFormat = "Неправильный формат программы";
inline constexpr const char* kVerifyFailed = "Ошибка при проверке";
inline constexpr const char* kProgramIncomplete = "Программа в приборе записана не полностью";

void btDSPUpdateClick(IToolHost& host);
void btKeybUpdateClick(IToolHost& host);

} // namespace client
