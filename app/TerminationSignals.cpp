/*
 * Turns the three termination signals into a call made from the event loop, and keeps message
 * boxes from holding up the end that follows. The handler and the TerminationSignals object share
 * the pipe and the counter at file scope, because a signal handler is given nothing but the signal
 * number. TerminationBoxes is separate: once Request has run, it answers for the message service
 * it replaced.
 */
#include "app/TerminationSignals.h"

#include "platform/EventLog.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int TakenSignals[] = {SIGINT, SIGTERM, SIGHUP};

int signalPipe[2] = {-1, -1};
std::atomic<int> signalsTaken{0};
static_assert(std::atomic<int>::is_always_lock_free, "taken in a signal handler");

// The first signal ends the program in order, from the event loop; a second one, while that end
// is slow, ends it at once, as the signal would without a handler.
extern "C" void OnTerminationSignal(int signal)
{
    // fetch_add returns the count before this signal: 0 for the first, which goes on to the pipe,
    // and 1 or more for a later one, which is raised again with its default action.
    if (signalsTaken.fetch_add(1) > 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    // Both ends are non-blocking, so the handler can't hang on a full pipe and the reading loop
    // below stops once the pipe is empty. Without a pipe no handler is installed.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        onSignal_();
    });
    for (const int signal : TakenSignals)
        Handle(signal, OnTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    // The default actions come back before the pipe closes, so no handler writes to a closed
    // descriptor.
    for (const int signal : TakenSignals)
        Handle(signal, SIG_DFL);
    if (signalPipe[0] >= 0) {
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

TerminationBoxes::TerminationBoxes() : previous_(components::SetMessageService(this)) {}

TerminationBoxes::~TerminationBoxes() { components::SetMessageService(previous_); }

void TerminationBoxes::Request()
{
    requested_ = true;
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        box->reject();
}

components::Answer TerminationBoxes::Show(const components::MessageRequest& request)
{
    using components::Answer;
    if (!requested_)
        return Inner().Show(request);
    LogEvent(("Окно «" + request.caption + "» закрыто без ответа: " + request.text).c_str(), false);
    return request.buttons == components::Buttons::Ok       ? Answer::Ok
           : request.buttons == components::Buttons::YesNo ? Answer::No
                                                            : Answer::Cancel;
}

std::optional<std::string> TerminationBoxes::AskFileName(const components::FileDialogRequest& request)
{
    if (requested_)
        return std::nullopt;
    return Inner().AskFileName(request);
}
