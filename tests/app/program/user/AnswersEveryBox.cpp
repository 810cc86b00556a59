// A user for a test of the real Meltra, loaded with LD_PRELOAD: every message box that shows is
// answered with its OK button once it has stood for a turn of the timer, as a user reads and
// closes it; boxes with other buttons are left open. The program's own log tells which boxes
// showed ("Окно «…» ждёт ответа: …").
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

void AnswerBoxes()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    auto seen = std::make_shared<QPointer<QMessageBox>>();
    QObject::connect(timer, &QTimer::timeout, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            *seen = nullptr;
            return;
        }
        if (seen->data() != box) { // first seen: read on the next turn
            *seen = box;
            return;
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
    });
    timer->start(200);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(AnswerBoxes)
