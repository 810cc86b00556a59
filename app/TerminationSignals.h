#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal closed) as an ordinary event of the GUI thread: the
// handler only writes a byte to a pipe, and a socket notifier calls the program's reaction from
// the event loop (the main window closes as with "&Выход"). A second signal, while that end
// goes on, ends the program at once. One instance per program.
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

// The boxes of the program while a termination signal may come: the signals are taken before
// the first box can show, and one that comes closes the box that is open and answers every
// later box at once, as closing it would, its text logged; the program then ends as at any end
// (during the start-up as soon as its main window stands), whatever box was open. Installed as
// the message service for its life.
class TerminationBoxes : public components::IMessageService {
public:
    TerminationBoxes();
    ~TerminationBoxes() override;

    // A termination signal came.
    void Request();
    bool Requested() const { return requested_; }

    components::Answer Show(const components::MessageRequest& request) override;
    std::optional<std::string> AskFileName(const components::FileDialogRequest& request) override;

private:
    components::IMessageService& Inner() { return previous_ ? *previous_ : qtService_; }

    components::QtMessageService qtService_;
    components::IMessageService* previous_ = nullptr;
    bool requested_ = false;
};
