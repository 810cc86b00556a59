/*
 * Turns a key code with modifier flags into readable text and back, and uses that text to load and
 * store a list of named profile files as XML. Both directions share the same two tables, so a
 * key's name is spelled in one place. The reader reports failure by its return value and the
 * writer by an exception; the Load and Save wrappers turn either into a message box. The list's
 * edited flag links them: reading clears it, and writing does nothing while it is clear.
 */
#include "documents/HotProfiles.h"

#include "documents/profile.h"
#include "components/core/XmlHelpers.h"
#include "components/core/MessageService.h"
#include "platform/EventLog.h"
#include "platform/paths.h"

#include <algorithm>
#include <cctype>

namespace {

const char HotProfilesNotRead[] = "Ошибка при загрузке списка горячих профилей";

struct KeyName {
    std::uint8_t key;
    const char* name;
};

// KeyText searches this table by code and KeyCode by name without regard to case, and the first
// match wins, so neither a code nor a name may appear twice.
constexpr KeyName KeyNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},  {0x0D, "Enter"}, {0x1B, "Esc"},   {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"}, {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"}, {0x2D, "Ins"},   {0x2E, "Del"},
    {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6F, "Num /"}, {0xBA, ";"},
    {0xBB, "="},    {0xBC, ","},    {0xBD, "-"},     {0xBE, "."},     {0xBF, "/"},
    {0xC0, "`"},    {0xDB, "["},    {0xDC, "\\"},    {0xDD, "]"},     {0xDE, "'"},
};

struct Prefix {
    TShortCut flag;
    const char* text;
};

// ShortCutToText emits the prefixes in this order. Each text includes its plus sign, so the key
// name is simply appended.
constexpr Prefix Prefixes[] = {{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}};

std::string Upper(std::string_view text)
{
    std::string out(text);
    // toupper is undefined for negative values other than EOF, so bytes above 0x7F have to arrive
    // as unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string KeyText(std::uint8_t key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::string(1, static_cast<char>(key));
    // 0x65 gives "5", the same text as the main-row key 0x35, and KeyCode maps that text to 0x35.
    if (key >= 0x60 && key <= 0x69) // keypad digits
        return std::string(1, static_cast<char>('0' + key - 0x60));
    // The range is F1 to F24: for 0x74, 0x74 - 0x70 + 1 = 5 gives "F5".
    if (key >= 0x70 && key <= 0x87) {
        std::string name(1, 'F'); // appended: GCC 12 sees a false overlap (-Wrestrict) in "F" + …
        name += std::to_string(key - 0x70 + 1);
        return name;
    }
    for (const KeyName& k : KeyNames) {
        if (k.key == key)
            return k.name;
    }
    return {};
}

// The key code of a key name; 0 for none.
std::uint8_t KeyCode(std::string_view name)
{
    const std::string upper = Upper(name);
    // The key code of a letter or digit is its upper-case ASCII code. The length test makes a lone
    // "F" the letter and leaves "F5" to the next branch.
    if (upper.size() == 1 && std::isalnum(static_cast<unsigned char>(upper[0])))
        return static_cast<std::uint8_t>(upper[0]);
    if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F'
        && std::all_of(upper.begin() + 1, upper.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        // At most two digits get here, so stoi can neither throw nor overflow. "F0" and "F25" fail
        // the range test, match nothing in the table and give 0.
        const int number = std::stoi(upper.substr(1));
        if (number >= 1 && number <= 24)
            return static_cast<std::uint8_t>(0x70 + number - 1);
    }
    for (const KeyName& k : KeyNames) {
        if (Upper(k.name) == upper)
            return k.key;
    }
    return 0;
}

} // namespace

std::string ShortCutToText(TShortCut shortcut)
{
    // A key without a name gives an empty text even when flags are set. 0x6074 splits into key
    // 0x74 and flags 0x2000 and 0x4000, which gives "Shift+Ctrl+F5".
    const std::string key = KeyText(static_cast<std::uint8_t>(shortcut & 0xFF));
    if (key.empty())
        return {};
    std::string text;
    for (const Prefix& p : Prefixes) {
        if (shortcut & p.flag)
            text += p.text;
    }
    return text + key;
}

TShortCut TextToShortCut(std::string_view text)
{
    TShortCut flags = 0;
    // Repeats until a whole pass strips nothing, because one pass tests the prefixes in table
    // order only: "Alt+Shift+A" loses "Alt+" in the first pass and "Shift+" in the second.
    for (bool found = true; found;) {
        found = false;
        for (const Prefix& p : Prefixes) {
            const std::string_view prefix(p.text);
            // A lone "+" key after the prefixes is a key name, not a prefix.
            if (text.size() > prefix.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix)) {
                flags |= p.flag;
                text.remove_prefix(prefix.size());
                found = true;
            }
        }
    }
    const std::uint8_t key = KeyCode(text);
    // Without a known key the flags are dropped too, since 0 is the only value that means no
    // shortcut.
    return key ? static_cast<TShortCut>(flags | key) : 0;
}

std::filesystem::path HotProfilesPath() { return platform::DataPath("hotprof.xml"); }

bool ReadHotProfiles(const std::filesystem::path& path, THotProfilesList& list, std::string* reason)
{
    // Cleared before the reading starts, so after a failure WriteHotProfiles still returns early
    // and does not replace the file with a partial list.
    list.edited = false;
    try {
        profile file;
        file.load_from_file(path);
        for (xmlNode* entry : child_items(file.get_item("HotProfiles"))) {
            SHotProfileItem item;
            item.Name = read_node_string(entry, "@Name");
            item.FileName = read_node_string(entry, "@FileName");
            // An unknown key text gives 0, so the entry stays in the list without a shortcut.
            item.HotKey = TextToShortCut(read_node_string(entry, "@HotKey"));
            list.items.push_back(std::move(item));
        }
        return true;
    } catch (const std::runtime_error&) {
        const std::string text = FileFailureText(path);
        LogEvent((std::string(HotProfilesNotRead) + ": " + text).c_str(), false);
        if (reason)
            *reason = text;
        return false;
    }
}

void WriteHotProfiles(const std::filesystem::path& path, THotProfilesList& list)
{
    if (!list.edited)
        return;
    profile file;
    NewXmlNode hot = create_profile_item("HotProfiles");
    for (const SHotProfileItem& item : list.items) {
        add_element_with_attrib(3, hot.get(), "%s%s%s", "Item", "Name", item.Name, "FileName",
                                item.FileName, "HotKey", ShortCutToText(item.HotKey));
    }
    file.add_item(std::move(hot));
    file.save_to_file(path);
    // Reached only if saving did not throw; after a failure the list stays edited and a later call
    // tries again.
    list.edited = false;
}

void LoadHotProfiles(THotProfilesList& list, const std::filesystem::path& path)
{
    std::string reason;
    if (!ReadHotProfiles(path, list, &reason))
        components::ShowMessage(std::string(HotProfilesNotRead) + "\n" + reason, "Ошибка",
                                components::Buttons::Ok, components::Icon::Error);
}

void SaveHotProfiles(THotProfilesList& list, const std::filesystem::path& path)
{
    try {
        WriteHotProfiles(path, list);
    } catch (const std::runtime_error&) {
        const std::string text = "Не удалось сохранить список горячих профилей\n" + FileFailureText(path);
        // WriteHotProfiles only throws, whereas ReadHotProfiles logs its own failure, so the log
        // entry for saving is made here.
        LogEvent(text.c_str(), false);
        components::ShowMessage(text, "Ошибка",
                                components::Buttons::Ok, components::Icon::Error);
    }
}
