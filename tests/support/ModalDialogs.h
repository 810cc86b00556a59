#pragma once
// Answers the modal dialogs that a test's action opens. While the object lives, each modal
// dialog that shows (looked for every 10 ms as the event loop turns) gets the next step, in
// order; a step may leave its dialog open for the next one. Only dialogs other than the modal
// window active when the object was made count, and only those of the given object name when
// one is given. A dialog that shows when no step is left is rejected.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace test_support {

class ModalDialogs {
public:
    using Step = std::function<void(QDialog&)>;

    explicit ModalDialogs(std::deque<Step> steps, QString name = {})
        : steps_(std::move(steps)), name_(std::move(name)), before_(QApplication::activeModalWidget())
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    // Every step ran and no dialog came beyond them.
    bool Done() const { return steps_.empty() && !stray_; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == before_ || busy_)
            return;
        if (!name_.isEmpty() && dialog->objectName() != name_)
            return;
        busy_ = true;
        if (steps_.empty()) {
            stray_ = true; // shown once more than the test expected
            dialog->reject();
        } else {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step(*dialog);
        }
        busy_ = false;
    }

    std::deque<Step> steps_;
    QString name_;
    QPointer<QWidget> before_;
    QTimer timer_;
    bool busy_ = false;
    bool stray_ = false;
};

// Runs `act` on the modal dialog that `trigger` opens; a dialog the act leaves open is
// rejected and the test fails.
inline void WithModalDialog(const std::function<void()>& trigger, const std::function<void(QDialog&)>& act)
{
    ModalDialogs dialogs({[&](QDialog& dialog) {
        act(dialog);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.reject();
        }
    }});
    trigger();
    EXPECT_TRUE(dialogs.Done());
}

} // namespace test_support
