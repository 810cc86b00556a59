#pragma once
// The folders the programs keep their files in.
//  - The data folder ("Data\x" on Windows): $K5T_DATA_DIR when set; else, in Meltra and the
//    service tool (UseUserDataDir), the user's $XDG_DATA_HOME/Meltra (~/.local/share/Meltra);
//    else (the test programs) the folder "Data" beside the program, which holds the program's
//    starting files.
//  - The common program files folder: $K5T_SHARED_DIR when set, else $XDG_DATA_HOME,
//    else ~/.local/share. Detector characteristics lie in "Zelvar Shared/Detectors" under it.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path ProgramDir();
std::filesystem::path DataDir();
// A path written the Windows way relative to the data folder ("Profiles\\a.xml").
std::filesystem::path DataPath(std::string_view relative);
// Makes the user's folder $XDG_DATA_HOME/Meltra (~/.local/share/Meltra) the data folder of this
// process unless $K5T_DATA_DIR names another, and gives the data folder the starting files of the
// folder "Data" beside the program that it lacks, making it when missing; a file there is never
// replaced. False with, in `error`, a message for the user that names the folder, tells why it
// cannot be used (not made, not filled, not writable) and that $K5T_DATA_DIR names another. Meltra and the
// service tool call it once at start, before any other thread runs, so that nothing the user
// keeps is written beside the program.
bool UseUserDataDir(std::string* error = nullptr);
std::filesystem::path SharedDir();
std::filesystem::path DetectorsDir();
// Turns '\\' separators into '/' (paths named in files and on command lines).
std::string ToNativeSeparators(std::string_view path);

} // namespace platform
