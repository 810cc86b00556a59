#pragma once
// Hot profiles: named shortcuts to profile files, their list file "hotprof.xml" in the data
// folder, and the text form of a shortcut.
//
// The file is a profile document whose root holds one item "HotProfiles" (no closing text)
// with one entry per hot profile, each preceded by "\n\t\t\t":
//   <Item Name="…" FileName="…" HotKey="Shift+Ctrl+F5"/>
// Each measurement window reads the file when it is created and writes it when it goes away;
// a list not edited since it was read is not written, so a window closed last without edits
// keeps what another window wrote.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A shortcut: the key's virtual-key code in the low byte, flags Shift 0x2000, Ctrl 0x4000,
// Alt 0x8000; 0 for none.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

struct SHotProfileItem {
    std::string Name;     // caption in the menu and the editor
    std::string FileName; // the profile file
    TShortCut HotKey = 0;
    bool operator==(const SHotProfileItem&) const = default;
};

struct THotProfilesList {
    std::vector<SHotProfileItem> items; // in menu order
    bool edited = false;                // changed since it was read
};

// "Shift+", "Ctrl+", "Alt+" in this order for the flags set, then the key's name: a letter or
// digit (keypad digits too) as its character, "F1" … "F24", "BkSp", "Tab", "Enter", "Esc",
// "Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down", "Ins", "Del", or the
// key's own sign for punctuation. "" for none (or a key without a name).
std::string ShortCutToText(TShortCut shortcut);
// The reverse, prefixes in any order and any letter case; 0 for a text that names no shortcut.
TShortCut TextToShortCut(std::string_view text);

// The data folder's "hotprof.xml".
std::filesystem::path HotProfilesPath();

// Appends the file's entries to the list in file order. A failure ends the reading (entries
// appended before stay) and gives false, with the file and the reason in `reason` and in the
// log. The list counts as not edited afterwards.
bool ReadHotProfiles(const std::filesystem::path& path, THotProfilesList& list, std::string* reason = nullptr);
// Writes the whole list atomically when it was edited since it was read; throws
// std::runtime_error on failure (the old file stays).
void WriteHotProfiles(const std::filesystem::path& path, THotProfilesList& list);

// What a window does: read (or write) the list, and on failure show the error box
// "Ошибка при загрузке списка горячих профилей" (or "Не удалось сохранить список горячих
// профилей") followed by the file and the reason.
void LoadHotProfiles(THotProfilesList& list, const std::filesystem::path& path = HotProfilesPath());
void SaveHotProfiles(THotProfilesList& list, const std::filesystem::path& path = HotProfilesPath());
