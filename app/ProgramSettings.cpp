/*
 * Loads and saves the main window's flags and position as named entries of one profile item, and
 * keeps a count per window kind. Reading finds entries by name and turns the failures it catches
 * into false plus a reason, while writing builds a new item and lets exceptions reach the caller.
 * Both directions repeat the same entry names, so a renamed entry has to change in both functions.
 */
#include "app/ProgramSettings.h"

#include "platform/EventLog.h"
#include "platform/files.h"

#include "documents/profile.h"
#include "components/core/XmlHelpers.h"

namespace {

const char SettingsItem[] = "DefaultSettings";
const char SettingsNotRead[] = "Ошибка при загрузке настроек программы";

xmlNode* Entry(xmlNode* settings, const char* name)
{
    xmlNode* entry = find_named_item(settings, name);
    if (!entry)
        throw std::runtime_error(std::string("Нет настройки ") + name);
    return entry;
}

bool ReadFlag(xmlNode* settings, const char* name) { return read_node_bool(Entry(settings, name), "@Value"); }

void AddFlag(xmlNode* settings, const char* name, bool value)
{
    add_element_with_attrib(3, settings, "%s%s%b", "Item", "Type", "ProgramValue", "Name", name,
                            "Value", value);
}

// Inside a catch block: the file and the reason go to the log and to `reason`; false.
bool NotRead(const std::filesystem::path& path, std::string* reason)
{
    const std::string text = FileFailureText(path);
    LogEvent((std::string(SettingsNotRead) + ": " + text).c_str(), false);
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool ReadProgramSettings(const std::filesystem::path& path, ProgramSettingsValues& values,
                         MainFormPosition& position, std::string* reason)
{
    try {
        profile file;
        file.load_from_file(path);
        xmlNode* settings = file.get_item(SettingsItem);
        values.saveSettingsOnExit = ReadFlag(settings, "SaveSettingsOnExit");
        values.saveMainFrmPos = ReadFlag(settings, "SaveMainFrmPos");
        if (values.saveMainFrmPos) {
            xmlNode* pos = Entry(settings, "MainFrmPos");
            // The four numbers are read before the assignment, so a bad one leaves `position` as
            // it was.
            position = {read_node_int(pos, "@Left"), read_node_int(pos, "@Top"),
                        read_node_int(pos, "@Width"), read_node_int(pos, "@Height")};
        }
        values.hideMainFrmToolBar = ReadFlag(settings, "HideMainFrmToolBar");
        return true;
    } catch (const platform::FileTooLarge& error) {
        // This failure is not logged; its text goes only to a caller that passed `reason`.
        if (reason)
            *reason = error.what();
        return false;
    } catch (const std::runtime_error&) { // the file, the profile, an entry or a number
        return NotRead(path, reason);
    } catch (const std::domain_error&) { // a flag neither "true" nor "false"
        // std::domain_error derives from std::logic_error, so the runtime_error handler above does
        // not catch it.
        return NotRead(path, reason);
    }
}

void WriteProgramSettings(const std::filesystem::path& path, const ProgramSettingsValues& values,
                          const MainFormPosition& position)
{
    profile file;
    NewXmlNode settings = create_profile_item(SettingsItem);
    AddFlag(settings.get(), "SaveSettingsOnExit", values.saveSettingsOnExit);
    AddFlag(settings.get(), "SaveMainFrmPos", values.saveMainFrmPos);
    AddFlag(settings.get(), "HideMainFrmToolBar", values.hideMainFrmToolBar);
    if (values.saveMainFrmPos) {
        // The conversions follow the attributes in order, two strings and then four integers, so a
        // further attribute needs its own conversion.
        add_element_with_attrib(3, settings.get(), "%s%s%i%i%i%i", "Item", "Type", "ProgramValue",
                                "Name", "MainFrmPos", "Left", position.left, "Top", position.top,
                                "Width", position.width, "Height", position.height);
    }
    // The item is moved into the profile, so `settings` must not be used after this.
    file.add_item(std::move(settings));
    file.save_to_file(path);
}

int WindowKindCounts::Add(int kind) { return ++counts_[kind]; }

// A kind whose count has dropped to 0 stays in the map, which keeps it apart from one never added:
// after two Add calls, three Remove calls return 1, 0 and 0.
int WindowKindCounts::Remove(int kind)
{
    auto it = counts_.find(kind);
    if (it == counts_.end())
        return -1;
    if (it->second > 0)
        --it->second;
    return it->second;
}
