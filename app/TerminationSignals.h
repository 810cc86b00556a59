#pragma once
// SIGINT and SIGTERM as an ordinary event of the GUI thread: the handler only writes a byte to
// a pipe, and a socket notifier calls the program's reaction from the event loop (the main
// window closes as with "&Выход"). One instance per program.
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
