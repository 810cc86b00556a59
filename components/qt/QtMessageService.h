#pragma once
// The message service of the programs: QMessageBox and QFileDialog over the active window.
// Each box, once it stands and waits for the user, says so in the program's log
// (platform/EventLog.h): "Окно «<caption>» ждёт ответа: <text>".
//
// A box raised while a MessageBoxOwner lives belongs to that owner's window (the MDI child
// window that holds the widget, else its top-level window): the window is brought to the front
// and the box shows over it, modal to it; the box closes when the window closes or goes, and a
// window already closed gets no box (the log says "закрыто без ответа"). Closing the box
// answers as the interface says.
#include "components/core/MessageService.h"

#include <QPointer>
#include <QWidget>

namespace components {

class QtMessageService : public IMessageService {
public:
    Answer Show(const MessageRequest& request) override;
    std::optional<std::string> AskFileName(const FileDialogRequest& request) override;
};

// While it lives, the boxes shown belong to the window of `widget`; owners nest. GUI thread only.
class MessageBoxOwner {
public:
    explicit MessageBoxOwner(QWidget* widget);
    ~MessageBoxOwner();
    MessageBoxOwner(const MessageBoxOwner&) = delete;
    MessageBoxOwner& operator=(const MessageBoxOwner&) = delete;

    // True while an owner lives; its window then is Window(), null once that window went.
    static bool Active();
    static QWidget* Window();

private:
    bool previousActive_;
    QPointer<QWidget> previous_;
};

} // namespace components
