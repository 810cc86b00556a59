#include "support/WidgetEvents.h"
#include "components/qt/QtGuiInvoker.h"
#include "components/qt/QtMessageService.h"
#include "components/qt/QtTranslation.h"
#include "support/LogRecorder.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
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

// A box raised while an owner lives belongs to the owner's window: a child of it, over it. The
// window closed or gone closes the box, which answers as a closed box does; a window already
// closed gets no box, and the log says so.
TEST(MessageService, ABoxGoesWithTheWindowOfItsOwner)
{
    test_support::Application();
    enum class Then { Answer, Close, Delete, ClosedBefore };
    struct Case {
        const char* name;
        Then then;
        Answer answer;
        bool shown;
    };
    const Case cases[] = {{"answered", Then::Answer, Answer::Yes, true},
                          {"the window closed", Then::Close, Answer::No, true},
                          {"the window gone", Then::Delete, Answer::No, true},
                          {"the window closed before", Then::ClosedBefore, Answer::No, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::LogRecorder log;
        QPointer<QWidget> window = new QWidget;
        auto* field = new QLineEdit(window);
        window->setGeometry(100, 100, 400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (c.then == Then::ClosedBefore)
            window->close();
        test_support::ModalDialogs dialogs({[&](QDialog& box) {
            EXPECT_EQ(box.parentWidget(), window);
            EXPECT_TRUE(window->frameGeometry().contains(box.geometry().center()));
            if (c.then == Then::Answer)
                static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
            else if (c.then == Then::Close)
                window->close();
            else
                delete window.data();
        }});
        Answer answer = Answer::Ok;
        {
            const MessageBoxOwner owner(field);
            answer = QtMessageService().Show({"Сохранить изменения?", "Вопрос", Buttons::YesNo, Icon::Question});
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(dialogs.Done(), c.shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        const std::string closed = "Окно «Вопрос» закрыто без ответа: Сохранить изменения?";
        EXPECT_EQ(log.Texts() == std::vector<std::string>{closed}, !c.shown);
        delete window.data();
    }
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
    test_support::LogRecorder log;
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
    // Each box said in the log that it waited for the user.
    EXPECT_EQ(log.Texts(), std::vector<std::string>(2, "Окно «Вопрос» ждёт ответа: Сохранить изменения?"));
}

// A program's file dialog showing a folder, made as the programs make theirs (the locale chosen
// first, then the application and Qt's translation), in a child process of its own, whose
// environment names the locale given or none; it prints the folder's type and date of change and
// saves a picture of the dialog.
[[noreturn]] void ShowAFolderInAFileDialog(const std::map<std::string, std::string>& locale, const std::string& picture)
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LANG"})
        ::unsetenv(name);
    for (const auto& [name, value] : locale)
        ::setenv(name.c_str(), value.c_str(), 1);
    UseRussianLocaleByDefault();
    int argc = 1;
    char name[] = "k5t_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    InstallQtTranslation(application);
    {
        // Goes before the end, which runs no destructor.
        const QTemporaryDir folder;
        QDir(folder.path()).mkdir("Profiles");
        QFileDialog dialog(nullptr, "", folder.path());
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        auto* model = dialog.findChild<QFileSystemModel*>();
        const QModelIndex root = model->index(folder.path());
        test_support::WaitUntil([&] { return model->rowCount(root) == 1; });
        test_support::SaveScreenshot(dialog, picture);
        std::fprintf(stderr, "[%s] [%s]\n", qPrintable(model->index(0, 2, root).data().toString()),
                     qPrintable(model->index(0, 3, root).data().toString()));
        std::fflush(stderr);
    }
    std::_Exit(0); // the application and Qt's other objects are left to the system, as at a program's end
}

// With no locale in the environment, or the locale of no language, the file dialogs show a
// folder and a date in Russian; a user's own locale is kept.
TEST(QtTranslation, FileDialogsSpeakRussianUnlessTheEnvironmentNamesALocale)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, without the tests' application
    struct Case {
        std::map<std::string, std::string> locale;
        const char* shown;
        const char* picture = "file_dialog_without_locale";
    };
    const char* const russian = "\\[Папка\\] \\[[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}\\]";
    const Case cases[] = {
        {{}, russian},
        {{{"LANG", "C.UTF-8"}}, russian},
        {{{"LC_ALL", "POSIX"}, {"LANG", "en_US.UTF-8"}}, russian},
        {{{"LANG", "en_US.UTF-8"}}, "\\[Папка\\] \\[[0-9]{1,2}/[0-9]{1,2}/[0-9]{2} ", "file_dialog_en_US"},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "C"}}, "\\[Папка\\] \\[[0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} ",
         "file_dialog_de_DE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EXIT(ShowAFolderInAFileDialog(c.locale, c.picture), testing::ExitedWithCode(0), c.shown);
    }
}
