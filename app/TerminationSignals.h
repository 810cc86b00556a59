#pragma once
// SIGINT and SIGTERM as an ordinary event of the GUI thread: the handler only writes a byte to
// a pipe, and a socket notifier calls the program's reaction from the event loop (the main
// window closes as with "&Выход"). One instance per program.
#include "components/core/MessageService.h"
#include "components/qt/QtMessageService.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

// The boxes of the program's start-up while a termination signal may come: the signals are
// taken before the first box can show, and one that comes then closes the box that is open and
// answers every later start-up box at once, as closing it would; the program then ends as at
// any end, as soon as its main window stands. Installed as the message service from
// construction until Done.
class StartUpTermination : public components::IMessageService {
public:
    StartUpTermination();
    ~StartUpTermination() override;

    // A termination signal came.
    void Request();
    bool Requested() const { return requested_; }
    // The start-up is over: boxes go to the service that was in use before.
    void Done();

    components::Answer Show(const components::MessageRequest& request) override;
    std::optional<std::string> AskFileName(const components::FileDialogRequest& request) override;

private:
    components::IMessageService& Inner() { return previous_ ? *previous_ : qtService_; }

    components::QtMessageService qtService_;
    components::IMessageService* previous_ = nullptr;
    bool installed_ = true;
    bool requested_ = false;
};

