#include "components/qt/QtMessageService.h"
#include "components/qt/QtHelpers.h"
#include "platform/EventLog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QShowEvent>
#include <QTimer>

namespace components {

namespace {

struct CurrentOwner {
    bool active = false;
    QPointer<QWidget> window;
};

CurrentOwner& Owner()
{
    static CurrentOwner owner;
    return owner;
}

// The window a widget belongs to: the MDI child window holding it, else its top-level window.
QWidget* OwnerWindow(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
            return w;
    return nullptr;
}

QMessageBox::StandardButtons ButtonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The answer of a box closed without a button.
Answer ClosedAnswer(Buttons buttons)
{
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

// A box over the window it belongs to, modal to it, that closes when the window closes; a child
// of the window, so it goes with it.
class OwnedBox : public QMessageBox {
public:
    OwnedBox(const MessageRequest& request, QWidget* owner)
        : QMessageBox(IconOf(request.icon), Q(request.caption), Q(request.text), ButtonsOf(request.buttons),
                      owner ? owner : QApplication::activeWindow()),
          owner_(owner)
    {
        if (!owner)
            return;
        setWindowModality(Qt::WindowModal);
        owner->installEventFilter(this);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // takes its size
        if (owner_)
            move(owner_->mapToGlobal(owner_->rect().center()) - rect().center());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == owner_ && event->type() == QEvent::Hide)
            reject();
        return QMessageBox::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> owner_;
};

// The owner's window to the front, the MDI child made the active one.
void BringToFront(QWidget& owner)
{
    auto* child = qobject_cast<QMdiSubWindow*>(&owner);
    if (child && child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
    else
        owner.raise();
}

} // namespace

MessageBoxOwner::MessageBoxOwner(QWidget* widget)
    : previousActive_(Owner().active), previous_(Owner().window)
{
    Owner() = {true, OwnerWindow(widget)};
}

MessageBoxOwner::~MessageBoxOwner()
{
    Owner() = {previousActive_, previous_};
}

bool MessageBoxOwner::Active()
{
    return Owner().active;
}

QWidget* MessageBoxOwner::Window()
{
    return Owner().window;
}

Answer QtMessageService::Show(const MessageRequest& request)
{
    QWidget* owner = MessageBoxOwner::Window();
    if (MessageBoxOwner::Active() && (!owner || !owner->isVisible())) {
        LogEvent(("Окно «" + request.caption + "» закрыто без ответа: " + request.text).c_str(), false);
        return ClosedAnswer(request.buttons);
    }
    if (owner)
        BringToFront(*owner);
    // On the heap: a box whose window goes is deleted with it, in the middle of its loop.
    QPointer<OwnedBox> box = new OwnedBox(request, owner);
    // The first thing the box's own event loop does.
    QTimer::singleShot(0, box.data(), [&request] {
        LogEvent(("Окно «" + request.caption + "» ждёт ответа: " + request.text).c_str(), false);
    });
    const int result = box->exec();
    delete box.data();
    switch (result) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return ClosedAnswer(request.buttons);
    }
}

std::optional<std::string> QtMessageService::AskFileName(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), Q(request.title), Q(request.folder),
                       Q(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.empty())
        dialog.setDefaultSuffix(Q(request.defaultSuffix));
    if (!request.fileName.empty())
        dialog.selectFile(Q(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace components
