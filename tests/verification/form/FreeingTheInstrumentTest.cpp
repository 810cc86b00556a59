// The verification form started by Meltra frees its instrument once the procedure has ended:
// after «Выход» or on its last step, and after closing the form then, "Файл → Новый" on the same
// instrument opens the chosen window.
#include "VerificationFormSupport.h"
#include "app/MeasurementModeWindows.h"
#include "app/TDeviceManager.h"
#include "app/TMainForm.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageService.h"
#include "verification/qt/VerificationMode.h"
#include "windows/TfrmChartForm.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace verif_form_test;

namespace {

void SelectRow(QListWidget& list, const QString& text)
{
    const auto items = list.findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(items[0]).center());
}

struct FreeingTheInstrument : ::testing::Test {
    QApplication& application = test_support::Application();
    VerificationFolders folders;
    app_test::Emulator emulator;
    test_support::ScriptedMessageService boxes;
    std::unique_ptr<TMainForm> main;

    FreeingTheInstrument()
    {
        RegisterVerificationWindows();
        windows::RegisterMeasurementWindows();
        app_test::WriteFile(folders.List(), "127.0.0.1\r\n");
        // the measurement window's hot profiles, as Meltra's data folder holds them
        fs::copy(fs::path(K5T_SOURCE_DIR) / "app/Data/hotprof.xml", folders.Data() / "hotprof.xml");
    }
    ~FreeingTheInstrument() override
    {
        main.reset();
        for (DeviceMode mode : {DeviceMode::Verification04, DeviceMode::Verification18,
                                DeviceMode::SwrAndGfc, DeviceMode::DynMeas})
            SetModeWindowBuilder(mode, {});
    }

    // Meltra started with "-m va04" on the emulator; its verification form.
    Tfrm_verif_aut* Launch()
    {
        main = std::make_unique<TMainForm>(
            std::vector<std::string>{"-a127.0.0.1:" + std::to_string(emulator.Port()) + "-mva04"});
        main->SetEndProgram([] {});
        main->show();
        if (!test_support::WaitUntil([&] { return main->DeviceManager().DeviceCount() == 1u; }))
            return nullptr;
        return qobject_cast<Tfrm_verif_aut*>(main->MdiArea().subWindowList().at(0));
    }
    // "Файл → Новый" with the dialog's steps run in turn.
    bool FileNew(std::deque<test_support::ModalDialogs::Step> steps)
    {
        test_support::ModalDialogs dialogs(std::move(steps));
        Find<QAction>(*main, "FileNew1").trigger();
        return dialogs.Done();
    }
    // The emulator's instrument chosen in the dialog with clicks.
    void ChooseInstrument(QDialog& dialog)
    {
        SelectRow(Find<QListWidget>(dialog, "lbDevice"), "127.0.0.1");
        auto& port = Find<QLineEdit>(dialog, "edPort");
        port.selectAll();
        QTest::keyClicks(&port, QString::number(emulator.Port()));
        QTest::mouseClick(&Find<QPushButton>(dialog, "btOk"), Qt::LeftButton);
    }
    static void ChooseTheMeasurementMode(QDialog& dialog)
    {
        SelectRow(Find<QListWidget>(dialog, "lbMode"), "Модуль КП и КО");
        QTest::mouseClick(&Find<QPushButton>(dialog, "btOk"), Qt::LeftButton);
    }
};

// Whichever way the procedure ends, on the page it ends on the form no longer holds the
// instrument: "Файл → Новый" on it closes the form, as closing the form itself does.
TEST_F(FreeingTheInstrument, OnceTheProcedureHasEndedFileNewOpensTheInstrumentAgain)
{
    struct Ending {
        const char* name;
        std::function<bool(Operator&)> end;
        std::string page; // the text of the page it ends on
        // The boxes shown on the way; none given where the calibrations ask their own.
        std::optional<std::vector<std::string>> boxes;
    };
    const Ending endings[] = {
        {"«Выход»", [](Operator& op) { return op.Click("but_exit", op.WaitForStep()); },
         "Поверка прервана. Отчет не сформирован.", std::vector<std::string>{"Прервать поверку?"}},
        {"its last step reached", [](Operator& op) { return op.WalkToEnd(); }, "Поверка завершена",
         std::nullopt},
    };
    for (const Ending& ending : endings)
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(std::string(ending.name) + (closed ? ", the form closed then" : ", the form left open"));
            main.reset();
            boxes.shown.clear();
            QPointer<Tfrm_verif_aut> form = Launch();
            ASSERT_NE(form, nullptr);
            Operator op(*form);
            ASSERT_TRUE(ending.end(op));
            const std::vector<std::string> shown = boxes.Texts();
            if (ending.boxes) {
                EXPECT_EQ(shown, *ending.boxes);
            }
            EXPECT_EQ(Memo(*form, 3).toPlainText().toStdString(), ending.page);
            if (closed) {
                form->close();
                ASSERT_TRUE(test_support::WaitUntil([&] { return main->DeviceManager().DeviceCount() == 0u; }));
                EXPECT_TRUE(form.isNull());
                EXPECT_TRUE(test_support::WaitUntil([&] { return emulator.ClientCount() == 0; }));
            }
            EXPECT_TRUE(FileNew({[&](QDialog& d) { ChooseInstrument(d); }, ChooseTheMeasurementMode}));
            EXPECT_EQ(boxes.Texts(), shown);
            EXPECT_TRUE(form.isNull());
            EXPECT_EQ(main->DeviceManager().DeviceCount(), 1u);
            const auto windows = main->MdiArea().subWindowList();
            ASSERT_EQ(windows.size(), 1);
            EXPECT_NE(windows.at(0)->findChild<windows::TfrmChartForm*>(), nullptr);
            EXPECT_EQ(emulator.ClientCount(), 1);
            EXPECT_TRUE(test_support::SaveScreenshot(*main, "verification_ended_then_file_new"));
        }
}

// While the procedure runs the form keeps its instrument: closing it only minimises it, and
// "Файл → Новый" on the instrument is refused.
TEST_F(FreeingTheInstrument, WhileTheProcedureRunsTheInstrumentStaysInUse)
{
    QPointer<Tfrm_verif_aut> form = Launch();
    ASSERT_NE(form, nullptr);
    form->close();
    EXPECT_TRUE(form->isMinimized());
    EXPECT_TRUE(FileNew({[&](QDialog& d) { ChooseInstrument(d); }}));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Этот прибор уже используется"});
    EXPECT_FALSE(form.isNull());
    EXPECT_EQ(main->DeviceManager().DeviceCount(), 1u);
}

} // namespace
