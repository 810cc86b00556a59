#include "support/WidgetEvents.h"
#include "components/qt/QtGuiInvoker.h"
#include "components/qt/QtMessageService.h"
#include "components/qt/QtTranslation.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <atomic>
#include <stdexcept>
#include <thread>

K5T_QT_LEAK_SUPPRESSIONS

using namespace components;

TEST(QtGuiInvoker, RunsAWorkersCallOnTheGuiThreadAndPassesItsException)
{
    test_support::Application();
    QtGuiInvoker invoker;
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> finished{false};
    bool rethrown = false;
    std::thread worker([&] {
        invoker.invokeBlocking([&] { ranOn = std::this_thread::get_id(); });
        try {
            invoker.invokeBlocking([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error&) {
            rethrown = true;
        }
        finished = true;
        invoker.wake();
    });
    invoker.serveUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_EQ(ranOn, gui);
    EXPECT_TRUE(rethrown);
}

TEST(QtGuiInvoker, AWaitInsideAPostedEventRunsACallQueuedBehindIt)
{
    // A window closed from a queued call waits there for its worker, whose drawing call was
    // queued just after the close.
    test_support::Application();
    QtGuiInvoker invoker;
    std::atomic<bool> ran{false};
    bool waited = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            QElapsedTimer clock;
            clock.start();
            invoker.serveUntil([&] { return ran.load() || clock.elapsed() > 5000; });
            waited = ran;
        },
        Qt::QueuedConnection);
    std::thread worker([&] { invoker.invokeQueued([&] { ran = true; }); });
    worker.join(); // the call is queued behind the close
    EXPECT_TRUE(test_support::WaitUntil([&] { return ran.load(); }, 20000));
    EXPECT_TRUE(waited);
}

TEST(QtGuiInvoker, OnTheGuiThreadRunsAtOnce)
{
    test_support::Application();
    QtGuiInvoker invoker;
    int calls = 0;
    invoker.invokeBlocking([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST(MessageService, ATestServiceAnswersAndIsRemovedAgain)
{
    test_support::Application();
    EXPECT_THROW(MessageService(), std::logic_error); // the program installs one at its start
    QtMessageService qt;
    EXPECT_EQ(SetMessageService(&qt), nullptr);
    IMessageService* qtService = &MessageService();
    EXPECT_EQ(qtService, &qt);
    {
        test_support::ScriptedMessageService boxes;
        boxes.answers = {Answer::No};
        EXPECT_FALSE(AskYesNo("Продолжить?", "Вопрос"));
        EXPECT_TRUE(AskYesNo("Ещё раз?", "Вопрос"));
        ShowError("Нет связи");
        ASSERT_EQ(boxes.shown.size(), 3u);
        EXPECT_EQ(boxes.shown[2].caption, "Ошибка");
        EXPECT_EQ(boxes.shown[2].icon, Icon::Error);
        EXPECT_EQ(MessageService().AskFileName({}), std::nullopt);
    }
    EXPECT_EQ(&MessageService(), qtService);
    EXPECT_EQ(SetMessageService(nullptr), &qt);
}

// A question box of the programs with Qt's translation as the programs install it at start, and
// with a translations folder that lacks it: Russian buttons, or Qt's English ones.
TEST(QtTranslation, AQuestionBoxSaysYesAndNoInRussianWhenTheTranslationIsThere)
{
    QApplication& application = test_support::Application();
    const QTemporaryDir empty;
    struct Case {
        QString folder;
        bool installed;
        QString yes, no;
    };
    const Case cases[] = {{QLibraryInfo::path(QLibraryInfo::TranslationsPath), true, "Да", "Нет"},
                          {empty.path(), false, "Yes", "No"}};
    for (const Case& c : cases) {
        QTranslator* translator = InstallQtTranslation(application, c.folder);
        ASSERT_EQ(translator != nullptr, c.installed) << c.folder.toStdString();
        QStringList buttons;
        test_widgets::WithModalDialog(
            [] {
                QtMessageService().Show({"Сохранить изменения?", "Вопрос", Buttons::YesNo, Icon::Question});
            },
            [&](QDialog& dialog) {
                auto& box = dynamic_cast<QMessageBox&>(dialog);
                for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No})
                    buttons << box.button(button)->text().remove('&');
                test_support::SaveScreenshot(box, c.installed ? "question_box_ru" : "question_box_en");
                box.button(QMessageBox::No)->click();
            });
        EXPECT_EQ(buttons, (QStringList{c.yes, c.no}));
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}
