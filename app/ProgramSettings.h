#pragma once
// The program-wide settings file "settings.xml" of the data folder, and the count of open
// windows per window kind.
//
// The file is a profile document whose root holds one item "DefaultSettings" (no closing
// text) with the entries, each preceded by "\n\t\t\t":
//   <Item Type="ProgramValue" Name="SaveSettingsOnExit" Value="true|false"/>
//   <Item Type="ProgramValue" Name="SaveMainFrmPos" Value="…"/>
//   <Item Type="ProgramValue" Name="HideMainFrmToolBar" Value="…"/>
//   <Item Type="ProgramValue" Name="MainFrmPos" Left=… Top=… Width=… Height=…/>  (only when the
//   position is saved)
#include <filesystem>
#include <map>

struct ProgramSettingsValues {
    bool saveSettingsOnExit = false;
    bool saveMainFrmPos = false;
    bool hideMainFrmToolBar = false;
};

// The main window's position (frame corner) and size; all 0 until read.
struct MainFormPosition {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Reads in the file's order: SaveSettingsOnExit, SaveMainFrmPos, MainFrmPos (only when
// SaveMainFrmPos is true), HideMainFrmToolBar. A failure (missing or unreadable file, missing
// entry, bad value) ends the reading there: the values read before stay, the result is false,
// and `reason` names the file and says why (a file far larger than any settings file is not
// read).
bool ReadProgramSettings(const std::filesystem::path& path, ProgramSettingsValues& values,
                         MainFormPosition& position, std::string* reason = nullptr);
// Writes the whole file atomically; `position` is written when values.saveMainFrmPos is set.
// Throws std::runtime_error (the old file stays).
void WriteProgramSettings(const std::filesystem::path& path, const ProgramSettingsValues& values,
                          const MainFormPosition& position);

// How many windows of each kind are open.
class WindowKindCounts {
public:
    // One more; the new count.
    int Add(int kind);
    // One fewer, never below 0; the count left, or -1 for a kind never added.
    int Remove(int kind);

private:
    std::map<int, int> counts_;
};
