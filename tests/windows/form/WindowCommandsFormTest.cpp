// The measurement window's commands on the real form inside Meltra's main window, against the
// emulator on loopback: profiles with their keys, undo, hot profiles, marker templates, the
// marker report, Touchstone export and import, the display-parameters dialog following the
// active window, toolbars, and the settings, about and device-information dialogs. File
// dialogs and boxes are answered by a script; modal dialogs by the test once they show.
#include "app/AppTestSupport.h"
#include "app/ProgramDialogs.h"
#include "app/TDeviceManager.h"
#include "app/TMainForm.h"
#include "app/TfrmParamsControl.h"
#include "components/qt/ZlvChart.h"
#include "components/qt/ZlvSpinEdit.h"
#include "support/ModalDialogs.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "app/MeasurementModeWindows.h"
#include "windows/TfrmChartForm.h"
#include "windows/TraceMemories.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>

using namespace app_test;
using test_support::ModalDialogs;
using test_support::WaitUntil;

namespace {

class WindowCommandsForm : public ::testing::Test {
protected:
    WindowCommandsForm()
    {
        windows::RegisterMeasurementWindows();
        // The hot-profile list the build puts beside the program.
        std::filesystem::copy_file(std::filesystem::path(K5T_SOURCE_DIR) / "app/Data/hotprof.xml",
                                   folders.Data() / "hotprof.xml");
    }
    ~WindowCommandsForm() override
    {
        if (main) {
            for (QMdiSubWindow* sub : main->MdiArea().subWindowList())
                sub->close();
            WaitUntil([&] { return main->DeviceManager().DeviceCount() == 0u; });
            main.reset();
        }
        for (DeviceMode mode : {DeviceMode::SwrAndGfc, DeviceMode::DynMeas})
            SetModeWindowBuilder(mode, {});
    }

    // One window per mode ("sg", "dm"), each on an emulator of its own.
    void Open(const std::vector<std::string>& modes)
    {
        std::string line;
        for (size_t i = 0; i < modes.size(); ++i) {
            emulators.push_back(std::make_unique<Emulator>());
            line += "-a127.0.0.1:" + std::to_string(emulators.back()->Port()) + "-m" + modes[i] + " ";
        }
        main = std::make_unique<TMainForm>(std::vector<std::string>{line});
        main->SetEndProgram([] {});
        main->resize(1280, 860);
        main->show();
        main->activateWindow(); // shortcuts of the window's widgets follow the focus
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        ASSERT_TRUE(WaitUntil([&] { return main->MdiArea().subWindowList().size() == static_cast<int>(modes.size()); }));
        for (QMdiSubWindow* sub : main->MdiArea().subWindowList())
            forms.push_back(qobject_cast<windows::TfrmChartForm*>(sub->widget()));
        form = forms.front();
        Activate(form);
    }
    void Activate(windows::TfrmChartForm* window)
    {
        main->MdiArea().setActiveSubWindow(window->SubWindow());
        WaitUntil([&] { return main->MdiArea().activeSubWindow() == window->SubWindow(); });
    }
    template <class T>
    T* Find(const char* name, windows::TfrmChartForm* in = nullptr)
    {
        T* found = (in ? in : form)->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clicks the button of a toolbar action, or triggers a menu action.
    void Trigger(const char* name)
    {
        QAction* action = Find<QAction>(name);
        for (QToolBar* bar : form->findChildren<QToolBar*>())
            if (QWidget* button = bar->widgetForAction(action)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        action->trigger();
    }
    void Type(const char* edit, const char* text)
    {
        auto* spin = Find<components::TZlvSpinEdit>(edit);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    }
    // A toolbar button is shown through its action.
    bool ButtonShown(const std::string& name)
    {
        auto* button = Find<QWidget>(name.c_str());
        auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == button)
                return action->isVisible();
        return false;
    }
    double Value(const char* edit) { return Find<components::TZlvSpinEdit>(edit)->GetValue(); }
    // The decimals an edit shows.
    int Decimals(const char* edit)
    {
        const QString text = Find<components::TZlvSpinEdit>(edit)->text();
        const auto point = text.indexOf(QRegularExpression("[.,]"));
        return point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
    }
    components::TZlvChart& Chart(windows::TfrmChartForm* in = nullptr) { return *Find<components::TZlvChart>("Chart", in); }
    components::CMarker& Marker(int index) { return Chart().GetMarkers()->GetMarksManager()->Marker(index); }
    std::string Data(const std::string& name) const { return (folders.Data() / name).string(); }
    // A Touchstone file in the data folder with a row at each of the values, in MHz.
    void WriteTouchstone(const std::string& name, const std::vector<long long>& megahertz) const
    {
        std::ofstream file(Data(name));
        file << "# HZ S DB R 50\n";
        for (const long long f : megahertz)
            file << f * 1000000 << " -1 0 -2 0 0 0 0 0\n";
    }
    // The X values (frequency or power) of a chart series.
    std::vector<double> Keys(int graph)
    {
        std::vector<double> found;
        for (const auto& point : *Chart().graph(graph)->data())
            found.push_back(point.key);
        return found;
    }
    // Imports `name` with the real command; the trace selector, when it shows, takes "Память3" for
    // S11 and "Память1" for S21. True when it showed.
    bool ImportTouchstone(const std::string& name)
    {
        boxes.fileNames.push_back(Data(name));
        ModalDialogs selector({[](QDialog& dialog) {
                                  dialog.findChild<QListWidget*>("lb_s11_line")->setCurrentRow(2);
                                  dialog.findChild<QListWidget*>("lb_s21_line")->setCurrentRow(0);
                                  QTest::mouseClick(dialog.findChild<QPushButton*>("bt_save"), Qt::LeftButton);
                              }},
                              "frm_to_s2p_save_lines_selector");
        QTest::mouseClick(Find<QPushButton>("but_load_s2p_data"), Qt::LeftButton);
        return selector.Done();
    }

    QApplication& application = test_support::Application();
    TestFolders folders;
    test_support::ScriptedMessageService boxes;
    ProgramDialogs dialogs;
    std::vector<std::unique_ptr<Emulator>> emulators;
    std::unique_ptr<TMainForm> main;
    std::vector<windows::TfrmChartForm*> forms;
    windows::TfrmChartForm* form = nullptr;
};

} // namespace

TEST_F(WindowCommandsForm, ProfileSavedAndOpenedWithItsKeysRestoresControlsDecimalsAndMarkers)
{
    Open({"sg"});
    boxes.shown.clear();
    Type("edtPointsNumber", "1001");
    // "frequency_fract" through the display dialog: "1 Гц" gives six decimals.
    Trigger("mi_params_dialog");
    auto& paramsDialog = main->ParamsControl();
    ASSERT_TRUE(paramsDialog.isVisible());
    auto* accuracy = paramsDialog.findChild<QComboBox*>("ComboBoxFreqAcc");
    accuracy->setCurrentIndex(1);
    emit accuracy->activated(1);
    QTest::mouseClick(paramsDialog.findChild<QPushButton*>("BitBtnOK"), Qt::LeftButton);
    EXPECT_EQ(Decimals("edtMinFreq"), 6);
    Marker(2).Activate();
    Marker(2).SetOnFreq(1500, true);

    boxes.fileNames.push_back(Data("Profiles/narrow"));
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(Data("Profiles/narrow.xml")));
    EXPECT_EQ(boxes.dialogs.back().title, "Сохранить профиль");

    Type("edtPointsNumber", "101");
    Marker(2).Deactivate();
    Trigger("mi_params_dialog");
    paramsDialog.findChild<QComboBox*>("ComboBoxFreqAcc")->setCurrentIndex(0);
    emit paramsDialog.findChild<QComboBox*>("ComboBoxFreqAcc")->activated(0);
    QTest::mouseClick(paramsDialog.findChild<QPushButton*>("BitBtnOK"), Qt::LeftButton);
    ASSERT_EQ(Decimals("edt_fixed_frequency"), 3);
    boxes.fileNames.push_back(Data("Profiles/narrow.xml"));
    QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(Value("edtPointsNumber"), 1001);
    EXPECT_EQ(Decimals("edt_fixed_frequency"), 6);
    EXPECT_TRUE(Marker(2).GetActivated());
    EXPECT_DOUBLE_EQ(Marker(2).GetFreq(), 1500);
}

TEST_F(WindowCommandsForm, CtrlZUndoesTheLastChangeAndDisablesUndo)
{
    Open({"sg"});
    auto* undo = Find<QAction>("mi_undo");
    ASSERT_TRUE(WaitUntil([&] { return !undo->isEnabled(); }));
    Type("edtPointsNumber", "1001");
    EXPECT_TRUE(undo->isEnabled());
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Value("edtPointsNumber"), 501);
    EXPECT_FALSE(undo->isEnabled());
    QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier); // only a beep
    EXPECT_EQ(Value("edtPointsNumber"), 501);
}

TEST_F(WindowCommandsForm, HotProfileSetUpInTheEditorLoadsFromItsMenu)
{
    Open({"sg"});
    Type("edtPointsNumber", "51");
    boxes.fileNames.push_back(Data("Profiles/hot"));
    Trigger("mi_save_profile");
    Type("edtPointsNumber", "501");
    boxes.shown.clear();

    ModalDialogs hotEditor({[&](QDialog& editor) {
                            editor.findChild<QLineEdit*>("EditName")->setText("Пятьдесят одна");
                            editor.findChild<QLineEdit*>("EditFileName")->setText(QString::fromStdString(Data("Profiles/hot.xml")));
                            QTest::keyClick(editor.findChild<QLineEdit*>("HotKey"), Qt::Key_F7, Qt::ControlModifier);
                            QTest::mouseClick(editor.findChild<QPushButton*>("ButtonAdd"), Qt::LeftButton);
                            QTest::mouseClick(editor.findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
                        }},
                        "frm_hot_profiles");
    Trigger("mi_hot_profiles_setup");
    EXPECT_TRUE(hotEditor.Done());
    auto* menu = Find<QMenu>("PopupMenuHotProfiles");
    ASSERT_EQ(menu->actions().size(), 3); // set-up, separator, the new entry
    QAction* entry = menu->actions().at(2);
    EXPECT_EQ(entry->text(), "Пятьдесят одна");
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F7));
    menu->popup(form->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    ASSERT_TRUE(WaitUntil([&] { return Value("edtPointsNumber") == 51; }));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(main->statusBar()->currentMessage().toStdString(), "Загружен профиль " + Data("Profiles/hot.xml"));

    main->activateWindow(); // back from the editor
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    Type("edtPointsNumber", "501"); // the focus stays in the window's edit
    QTest::keyClick(Find<QWidget>("edtPointsNumber"), Qt::Key_F7, Qt::ControlModifier); // its hot key
    EXPECT_EQ(Value("edtPointsNumber"), 51);
}

TEST_F(WindowCommandsForm, MarkerTemplatesGoToDataMarkersAndComeBackMarkersToggleReportOpens)
{
    Open({"sg"});
    Marker(0).Activate();
    Marker(0).SetOnFreq(700, true);
    boxes.fileNames.push_back(Data("Markers/set.mrk"));
    Trigger("tbt_save_markers");
    EXPECT_EQ(std::filesystem::path(boxes.dialogs.back().folder), folders.Data() / "Markers");
    ASSERT_TRUE(std::filesystem::exists(Data("Markers/set.mrk")));
    Marker(0).SetOnFreq(2500, true);
    boxes.fileNames.push_back(Data("Markers/set.mrk"));
    Trigger("tbt_open_markers");
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_DOUBLE_EQ(Marker(0).GetFreq(), 700);
    boxes.fileNames.push_back(Data("Markers/none.mrk"));
    Trigger("tbt_open_markers");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ошибка при открытии файла"});

    Trigger("tbt_markers_on_off");
    EXPECT_FALSE(Chart().GetMarkers()->GetActivated());
    Trigger("tbt_markers_on_off");
    EXPECT_TRUE(Chart().GetMarkers()->GetActivated());

    ModalDialogs reportForm({[](QDialog& report) { report.reject(); }}, "frmReportManager");
    Trigger("tbt_report_manager");
    EXPECT_TRUE(reportForm.Done());
}

TEST_F(WindowCommandsForm, TouchstoneExportThenImportIntoTwoMemories)
{
    Open({"sg"});
    Trigger("tbtStart");
    auto* plot = &Chart();
    ASSERT_TRUE(WaitUntil([&] { return plot->graph(0)->data()->size() == 501 && plot->graph(1)->data()->size() == 501; }, 20000));
    Trigger("tbtStop");
    ASSERT_TRUE(WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }, 10000));

    boxes.fileNames.push_back(Data("sweep.s2p"));
    {
        ModalDialogs exportSelector(
            {[](QDialog& selector) { QTest::mouseClick(selector.findChild<QPushButton*>("bt_save"), Qt::LeftButton); }},
            "frm_to_s2p_save_lines_selector");
        QTest::mouseClick(Find<QPushButton>("but_save_2p_data"), Qt::LeftButton);
        EXPECT_TRUE(exportSelector.Done());
    }
    ASSERT_TRUE(std::filesystem::exists(Data("sweep.s2p")));
    // Offered in the data folder's "Touchstone" with the Touchstone files first, then where the
    // user saved last.
    EXPECT_EQ(std::filesystem::path(boxes.dialogs.back().folder), folders.Data() / "Touchstone");
    EXPECT_EQ(boxes.dialogs.back().filter, "Файлы Touchstone (*.s2p);;Все файлы (*)");

    boxes.fileNames.push_back(Data("sweep.s2p"));
    ModalDialogs importSelector({[](QDialog& selector) {
                              selector.findChild<QListWidget*>("lb_s11_line")->setCurrentRow(2); // "Память3"
                              selector.findChild<QListWidget*>("lb_s21_line")->setCurrentRow(0); // "Память1"
                              QTest::mouseClick(selector.findChild<QPushButton*>("bt_save"), Qt::LeftButton);
                          }},
                          "frm_to_s2p_save_lines_selector");
    QTest::mouseClick(Find<QPushButton>("but_load_s2p_data"), Qt::LeftButton);
    EXPECT_TRUE(importSelector.Done());
    EXPECT_EQ(std::filesystem::path(boxes.dialogs.back().folder), folders.Data());
    EXPECT_EQ(boxes.dialogs.back().filter, "Файлы Touchstone (*.s2p);;Все файлы (*)");
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    // The default choice of the export wrote the right trace as S11 and the left as S21.
    QCPGraph* memory3 = plot->graph(8);
    QCPGraph* memory1 = plot->graph(6);
    ASSERT_EQ(memory3->data()->size(), 501);
    ASSERT_EQ(memory1->data()->size(), 501);
    EXPECT_TRUE(memory3->visible());
    EXPECT_NEAR(memory3->data()->at(250)->value, plot->graph(1)->data()->at(250)->value, 1e-4);
    EXPECT_NEAR(memory1->data()->at(250)->value, plot->graph(0)->data()->at(250)->value, 1e-4);
    for (int slot : {0, 1, 2, 3}) // the memories filled and the next ones offer their buttons
        EXPECT_TRUE(ButtonShown(windows::TraceMemories::ButtonName(slot))) << slot;
    EXPECT_FALSE(ButtonShown(windows::TraceMemories::ButtonName(4)));
    Marker(0).Activate();
    Marker(0).SetOnFreq(500, true);
    Marker(1).Activate();
    Marker(1).SetOnFreq(3500, true);
    Chart().GetMarkers()->Update();
    Chart().replot();
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(test_support::SaveScreenshot(*main, "window_commands_sg"));
}

// A Touchstone file reaching beyond the К5Т-04 of the window is named with its band and the model's
// before any memory is replaced: one wholly beyond, or around the model's range with no row within
// it, is not imported and the traces are not asked for, the memories keeping what they held; of one
// partly beyond, the points within are imported into the memories chosen.
TEST_F(WindowCommandsForm, ATouchstoneFileBeyondTheModelIsNamedBeforeAnyMemoryIsReplaced)
{
    Open({"sg"});
    WriteTouchstone("within.s2p", {1000, 2000, 3000});
    WriteTouchstone("beyond.s2p", {12000, 15000, 18000});
    WriteTouchstone("partly.s2p", {2000, 3000, 4000, 5000, 6000});
    WriteTouchstone("around.s2p", {5, 4005});
    ASSERT_TRUE(ImportTouchstone("within.s2p"));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    ASSERT_EQ(Keys(8), (std::vector<double>{1000, 2000, 3000}));

    const std::string head = "Частоты файла Touchstone вне диапазона прибора К5Т-04 10…4000 МГц:\nфайл ";
    struct Case {
        const char* file;
        std::string text;
        bool selector;
        std::vector<double> memories; // the frequencies "Память1" and "Память3" hold afterwards
    };
    const Case cases[] = {
        {"beyond.s2p", head + "12000…18000 МГц — не импортирован.", false, {1000, 2000, 3000}},
        {"around.s2p", head + "5…4005 МГц — не импортирован.", false, {1000, 2000, 3000}},
        {"partly.s2p", head + "2000…6000 МГц — импортируется в полосе 2000…4000 МГц.", true, {2000, 3000, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.shown.clear();
        EXPECT_EQ(ImportTouchstone(c.file), c.selector);
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(boxes.shown[0].icon, components::Icon::Warning);
        EXPECT_EQ(Keys(8), c.memories);
        EXPECT_EQ(Keys(6), c.memories);
    }
}

// No chart is drawn through fewer than two points: a Touchstone file with one row in the band the
// window takes (one in all, or one within the К5Т-04's range of a file reaching beyond it on either
// side, on both, or from the range's top frequency), in either window, is told as not imported for
// that reason, the traces are not asked for and the memories keep what they held.
TEST_F(WindowCommandsForm, ATouchstoneFileWithFewerThanTwoRowsInTheBandIsNotImported)
{
    Open({"sg", "dm"});
    WriteTouchstone("three.s2p", {1000, 2000, 3000});
    WriteTouchstone("powers.s2p", {-30, -20, -10});
    WriteTouchstone("one.s2p", {1000});
    WriteTouchstone("one_within.s2p", {1000, 5000, 6000});
    WriteTouchstone("one_within_above.s2p", {5, 8, 4000, 4500});
    WriteTouchstone("one_within_around.s2p", {5, 2000, 4005});
    WriteTouchstone("one_at_the_top.s2p", {4000, 5000});
    WriteTouchstone("one_power.s2p", {-10});
    for (const int window : {0, 1}) {
        form = forms[window];
        Activate(form);
        ASSERT_TRUE(ImportTouchstone(window == 0 ? "three.s2p" : "powers.s2p"));
        ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    }

    const std::string one = "Файл Touchstone не импортирован: в нём одна строка данных, а график строится не менее "
                            "чем по двум точкам.";
    const std::string oneWithin =
        "Файл Touchstone не импортирован: в нём одна строка данных в диапазоне прибора "
        "К5Т-04 10…4000 МГц, а график строится не менее чем по двум точкам.";
    struct Case {
        int window; // 0 "sg", 1 "dm"
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        {0, "one.s2p", one},
        {0, "one_within.s2p", oneWithin},
        {0, "one_within_above.s2p", oneWithin},
        {0, "one_within_around.s2p", oneWithin},
        {0, "one_at_the_top.s2p", oneWithin},
        {1, "one_power.s2p", one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        form = forms[c.window];
        Activate(form);
        const std::vector<double> held = c.window == 0 ? std::vector<double>{1000, 2000, 3000}
                                                       : std::vector<double>{-30, -20, -10};
        boxes.shown.clear();
        EXPECT_FALSE(ImportTouchstone(c.file));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.text});
        if (!boxes.shown.empty()) {
            EXPECT_EQ(boxes.shown[0].icon, components::Icon::Warning);
        }
        EXPECT_EQ(Keys(8), held);
        EXPECT_EQ(Keys(6), held);
    }
    EXPECT_TRUE(test_support::SaveScreenshot(*main, "touchstone_one_row_not_imported"));
}

// The power sweep window's traces run over power, which no model's range bounds: a file of them is
// imported without a word.
TEST_F(WindowCommandsForm, ATouchstoneFileOfPowersIsImportedIntoThePowerSweepWindow)
{
    Open({"dm"});
    WriteTouchstone("powers.s2p", {-30, -20, -10});
    EXPECT_TRUE(ImportTouchstone("powers.s2p"));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(Keys(8), (std::vector<double>{-30, -20, -10}));
}

TEST_F(WindowCommandsForm, DisplayDialogFollowsTheActiveWindowToolbarsHideAndDialogsOpen)
{
    Open({"sg", "dm"});
    // A profile of the dynamic window is refused by the sweep window with the open command's prefix.
    boxes.shown.clear();
    form = forms[1];
    Activate(form);
    boxes.fileNames.push_back(Data("Profiles/dm"));
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(Data("Profiles/dm.xml")));
    form = forms[0];
    Activate(form);
    boxes.fileNames.push_back(Data("Profiles/dm.xml"));
    QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Во время загрузки профиля возникла следующая ошибка: "
                                                      "Указанный файл не содержит профиль для окон данного типа"});

    auto& paramsDialog = main->ParamsControl();
    Trigger("mi_params_dialog");
    ASSERT_TRUE(paramsDialog.isVisible());
    auto* traces = paramsDialog.findChild<QComboBox*>("ComboBoxTrace");
    EXPECT_EQ(traces->count(), 15);
    QMenu* view = Find<QMenu>("mi_view"); // opening "Вид" checks the item of the shown dialog
    view->popup(form->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(WaitUntil([&] { return view->isVisible(); }));
    EXPECT_TRUE(Find<QAction>("mi_params_dialog")->isChecked());
    view->hide();
    const auto attached = paramsDialog.Window();
    Activate(forms[1]);
    EXPECT_NE(paramsDialog.Window(), attached);
    EXPECT_NE(paramsDialog.Window(), nullptr);
    Activate(forms[0]);
    EXPECT_EQ(paramsDialog.Window(), attached);
    forms[0]->SubWindow()->close(); // a closed window leaves the dialog
    ASSERT_TRUE(WaitUntil([&] { return main->DeviceManager().DeviceCount() == 1u; }));
    EXPECT_NE(paramsDialog.Window(), attached);
    form = forms[1];
    Activate(form);
    Trigger("mi_params_dialog");
    EXPECT_FALSE(paramsDialog.isVisible());
    EXPECT_EQ(paramsDialog.Window(), nullptr);

    // "Вид" → "Панели инструментов" → "Метки", clicked twice.
    QMenu* bars = Find<QMenu>("mi_toolbars");
    for (bool shown : {true, false}) {
        bars->popup(form->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(WaitUntil([&] { return bars->isVisible(); }));
        QAction* marks = nullptr;
        for (QAction* item : bars->actions())
            if (item->text() == "Метки")
                marks = item;
        ASSERT_NE(marks, nullptr);
        EXPECT_EQ(marks->isChecked(), shown);
        QTest::mouseClick(bars, Qt::LeftButton, {}, bars->actionGeometry(marks).center());
        EXPECT_TRUE(WaitUntil([&] { return Find<QToolBar>("ToolbarMarkers")->isVisible() != shown; }));
    }
    QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier); // the parameter panel
    EXPECT_FALSE(Find<QWidget>("ToolWindowParams")->isVisible());
    QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(Find<QWidget>("ToolWindowParams")->isVisible());

    const struct {
        const char* action;
        const char* dialog;
    } opened[] = {{"mi_program_settings", "frm_prog_set"}, {"mi_about", "AboutBox"}, {"mi_device_info", "frmDeviceInfo"}};
    for (const auto& o : opened) {
        ModalDialogs shown({[](QDialog& dialog) { dialog.reject(); }}, o.dialog);
        Trigger(o.action);
        EXPECT_TRUE(shown.Done()) << o.action;
    }
}
