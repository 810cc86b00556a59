// A user for a test of the real programs in a verification, loaded with LD_PRELOAD.
// In Meltra (K5T_TEST_STEP set): walks the form "Поверка прибора" with "Далее>>", keeping every
// preset but the calibration's (5001 points at averaging 12, a sweep the emulator measures for
// many seconds), answering Yes to every question, up to the first page whose text is
// K5T_TEST_STEP, and then writes "K5T_TEST: the step is in front" on its standard error, answering
// the step's questions still. On SIGUSR1 the user chooses Файл → "Выход"; on SIGWINCH the user
// leaves the step with "<<Назад" and says "K5T_TEST: the window shows stopped" once another page
// is in front.
#include "PlantedUser.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using planted_user::Every;
using planted_user::Find;
using planted_user::Say;

// The text of the page in front: the memo shown.
QString PageText()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QPlainTextEdit* memo : top->findChildren<QPlainTextEdit*>())
            if (memo->objectName().startsWith(QLatin1String("mem_")) && memo->isVisible())
                return memo->toPlainText();
    return {};
}

void Type(QLineEdit& edit, const char* text)
{
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QString::fromLatin1(text));
}

// Answers Yes (else OK) to the question open, if one is: true when one was.
bool AnswerBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return false;
    QAbstractButton* answer = box->button(QMessageBox::Yes);
    if (!answer)
        answer = box->button(QMessageBox::Ok);
    if (answer)
        QTest::mouseClick(answer, Qt::LeftButton);
    return true;
}

// One look on the way: true once the page is in front.
bool Walk(const QString& step)
{
    if (PageText() == step)
        return true;
    auto* next = Find<QPushButton>("but_next");
    if (!next || !next->isVisible() || !next->isEnabled())
        return false;
    if (PageText() == QStringLiteral("Введите параметры калибровки")) {
        Type(*Find<QLineEdit>("edt_clb_pn"), "5001");
        Type(*Find<QLineEdit>("edt_clb_aver"), "12");
    }
    QTest::mouseClick(next, Qt::LeftButton);
    return false;
}

void WalkTheVerification()
{
    const char* step = std::getenv("K5T_TEST_STEP");
    if (!step)
        return;
    planted_user::ExitOnSignal([step = QString::fromUtf8(step)] {
        if (auto* back = Find<QPushButton>("but_prev"))
            QTest::mouseClick(back, Qt::LeftButton);
        Every(5, [step] {
            if (PageText() == step)
                return false;
            Say("the window shows stopped");
            return true;
        });
    });
    // At the step the user goes on answering its questions.
    Every(20, [step = QString::fromUtf8(step), there = false]() mutable {
        if (AnswerBox() || there)
            return false;
        there = Walk(step);
        if (there)
            Say("the step is in front");
        return false;
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WalkTheVerification)
