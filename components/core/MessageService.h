#pragma once
// The one way the programs show message boxes, ask questions and ask for file names. Window
// logic calls MessageService(); the programs install the Qt service (components/qt) at their
// start, tests install their own with SetMessageService and answer every box and dialog
// themselves. Nothing here needs Qt, so plain logic classes reach it without widgets.
#include <optional>
#include <string>

namespace components {

// The buttons and icons of a box, as the Windows message box flags combine them.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Error, Warning, Information, Question };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string text;    // UTF-8; "\n" breaks lines
    std::string caption; // window title
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
};

struct FileDialogRequest {
    bool save = false;         // a save dialog (asks before overwriting), else an open dialog
    std::string title;         // the dialog's caption
    std::string filter;        // Qt form: "Файлы профилей (*.xml);;Все файлы (*)"
    std::string folder;        // folder shown first; empty: the current one
    std::string fileName;      // name proposed
    std::string defaultSuffix; // added to a typed name without one ("xml"); empty: none
};

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // Shows a modal box and returns the button pressed (Ok for a plain box; closing the box
    // answers Cancel, or No where there is no Cancel).
    virtual Answer Show(const MessageRequest& request) = 0;
    // Asks for a file name; nothing when the user cancelled.
    virtual std::optional<std::string> AskFileName(const FileDialogRequest& request) = 0;
};

// The service in use: the one installed last. Without one, asking for a box is a fault of the
// program: std::logic_error.
IMessageService& MessageService();
// Installs a service (not owned; null: none) and returns the previous one.
IMessageService* SetMessageService(IMessageService* service);

// Shortcuts for the common boxes.
Answer ShowMessage(const std::string& text, const std::string& caption,
                   Buttons buttons = Buttons::Ok, Icon icon = Icon::None);
void ShowError(const std::string& text, const std::string& caption = "Ошибка");
bool AskYesNo(const std::string& text, const std::string& caption);

} // namespace components
