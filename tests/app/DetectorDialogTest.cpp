// The detector characteristic dialog on its real controls, with a detectors folder of the
// test's own and the file dialog answered by the test.
#include "AppTestSupport.h"
#include "app/Tfrm_select_detect_cahr.h"
#include "engine/CalculateData.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace app_test;

namespace {

// The three inputs A, B and R start on the same calibr.txt, and the dialog changes these very
// detector objects, so the tests can check both what it shows and what was loaded. The dialog is
// declared last and so destroyed first, while the detectors and the scripted boxes still exist.
class DetectorDialog : public testing::Test {
protected:
    DetectorDialog()
    {
        // Qt needs the application object before the first widget is made.
        test_support::Application();
        // The table must be on disk before the detectors below are built from it.
        WriteFile(folders.Detectors() / "calibr.txt", DetectorTable());
        for (auto& detector : detectors)
            detector = std::make_unique<CalculateData>(folders.Detectors() / "calibr.txt");
        dialog = std::make_unique<Tfrm_select_detect_cahr>(nullptr, *detectors[0], *detectors[1], *detectors[2]);
    }
    // Controls are found by object name, so a control renamed in the dialog must be renamed in
    // these tests too; findChild gives null for an unknown name.
    QString Edit(const char* name) { return dialog->findChild<QLineEdit*>(name)->text(); }
    void Click(const char* name) { QTest::mouseClick(dialog->findChild<QPushButton*>(name), Qt::LeftButton); }

    TestFolders folders;
    test_support::ScriptedMessageService boxes;
    std::array<std::unique_ptr<CalculateData>, 3> detectors;
    std::unique_ptr<Tfrm_select_detect_cahr> dialog;
};

TEST_F(DetectorDialog, AFileInTheFolderLoadsWithoutCopyAndShowsItsName)
{
    EXPECT_EQ(Edit("edit_path_a"), "calibr.txt");
    WriteFile(folders.Detectors() / "new_b.txt", DetectorTable(5));
    boxes.fileNames = {(folders.Detectors() / "new_b.txt").string()};
    Click("but_load_b");
    ASSERT_EQ(boxes.dialogs.size(), 1u);
    EXPECT_EQ(boxes.dialogs[0].folder, folders.Detectors().string());
    EXPECT_FALSE(boxes.dialogs[0].save);
    // A copy would have been announced in a box, so an empty list means the file was used where it
    // lies.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Edit("edit_path_a"), "calibr.txt");
    EXPECT_EQ(Edit("edit_path_b"), "new_b.txt");
    EXPECT_EQ(detectors[1]->GetDetectorPath(), folders.Detectors() / "new_b.txt");
    // The argument of DetectorTable shifts the power at this code: -60 + 5 = -55 here, and -60 + 2
    // = -58 in the one-for-all test.
    EXPECT_EQ(detectors[1]->CodeToPower(1, 100), -55);
}

TEST_F(DetectorDialog, AFileFromElsewhereIsCopiedOverTheFoldersFileOfThatName)
{
    // The folder already holds a det.txt with another table. It is overwritten without a question:
    // the copy notice is the only box expected below.
    WriteFile(folders.Detectors() / "det.txt", DetectorTable(1));
    const fs::path picked = folders.Root() / "elsewhere" / "det.txt";
    WriteFile(picked, DetectorTable(7));
    boxes.fileNames = {picked.string()};
    Click("but_load_r");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Файл детекторной характеристики был скопирован в\n"
                                                      "специализированную папку, т.к. он был выбран из другой папки"});
    EXPECT_EQ(boxes.shown[0].caption, "Добавление файла детекторной характеристики");
    EXPECT_EQ(ReadFile(folders.Detectors() / "det.txt"), DetectorTable(7));
    // The detector reads the copy in the folder from now on, not the file that was picked.
    EXPECT_EQ(detectors[2]->GetDetectorPath(), folders.Detectors() / "det.txt");
    EXPECT_EQ(Edit("edit_path_r"), "det.txt");
}

TEST_F(DetectorDialog, OneForAllDisablesBAndRAndLoadsThePickIntoEveryInput)
{
    auto* oneForAll = dialog->findChild<QCheckBox*>("chb_one_for_all");
    QTest::mouseClick(oneForAll, Qt::LeftButton);
    EXPECT_FALSE(dialog->findChild<QPushButton*>("but_load_b")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("but_load_r")->isEnabled());
    EXPECT_TRUE(dialog->findChild<QPushButton*>("but_load_a")->isEnabled());
    WriteFile(folders.Detectors() / "all.txt", DetectorTable(2));
    boxes.fileNames = {(folders.Detectors() / "all.txt").string()};
    Click("but_load_a");
    for (const char* edit : {"edit_path_a", "edit_path_b", "edit_path_r"})
        EXPECT_EQ(Edit(edit), "all.txt") << edit;
    for (const auto& detector : detectors)
        EXPECT_EQ(detector->CodeToPower(1, 100), -58);
    dialog->show();
    test_support::SaveScreenshot(*dialog, "detector_dialog");
    // The space key clears the box again, which gives input B its own button back.
    QTest::keyClick(oneForAll, Qt::Key_Space);
    EXPECT_TRUE(dialog->findChild<QPushButton*>("but_load_b")->isEnabled());
}

TEST_F(DetectorDialog, ABadFileKeepsTheOldPathAndACancelChangesNothing)
{
    // The handler is static and outlives this fixture, so it is reset at the end of the test. An
    // ASSERT in between could return early and skip that reset.
    CalculateData::SetMessageHandler([](const std::string& text) { components::ShowError(text); });
    WriteFile(folders.Detectors() / "bad.txt", "no table here");
    // One answer for each click: first the bad file, then nullopt, which is the user cancelling
    // the file dialog.
    boxes.fileNames = {(folders.Detectors() / "bad.txt").string(), std::nullopt};
    Click("but_load_a");
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(Edit("edit_path_a"), "calibr.txt");
    EXPECT_EQ(detectors[0]->GetDetectorPath(), folders.Detectors() / "calibr.txt");
    Click("but_load_a");
    // Still the one box from the bad file: cancelling adds none.
    EXPECT_EQ(boxes.shown.size(), 1u);
    CalculateData::SetMessageHandler({});
}

TEST_F(DetectorDialog, ACopyThatFailsIsReportedAndThePickIsUsedWhereItIs)
{
    const fs::path picked = folders.Root() / "elsewhere" / "ro.txt";
    WriteFile(picked, DetectorTable(4));
    fs::create_directories(folders.Detectors() / "ro.txt"); // a folder of that name: no copy
    boxes.fileNames = {picked.string()};
    Click("but_load_a");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.starts_with("Ошибка при копировании файла детекторной характеристики:\n"));
    EXPECT_EQ(boxes.shown[0].caption, "Ошибка");
    EXPECT_EQ(detectors[0]->GetDetectorPath(), picked);
    // The full path is shown because the file lies outside the detectors folder; files inside it
    // show their name alone.
    EXPECT_EQ(Edit("edit_path_a"), QString::fromStdString(picked.string()));
}

// The choice is written to k5t.ini when the user makes it; all three paths, CR LF.
TEST_F(DetectorDialog, AChoiceIsWrittenToTheIniFileAtOnce)
{
    WriteFile(folders.Detectors() / "new_r.txt", DetectorTable(3));
    boxes.fileNames = {(folders.Detectors() / "new_r.txt").string()};
    Click("but_load_r");
    EXPECT_TRUE(boxes.shown.empty());
    // The lines stand in the order A, B, R, and a file in the detectors folder is written by name
    // only.
    EXPECT_EQ(ReadFile(folders.Ini()), "calibr.txt\r\ncalibr.txt\r\nnew_r.txt\r\n");
}

// A choice that cannot be written (a read-only data folder, a k5t.ini its owner may not write)
// is told at once, naming the file and the reason; the file stays as it was, mode and line ends
// included, and the choice holds for this run.
TEST_F(DetectorDialog, AChoiceThatCannotBeWrittenIsToldAndHoldsForThisRun)
{
    struct Case {
        const char* name;
        const char* reason;
        bool readOnlyFolder;
    } cases[] = {
        {"read-only folder", "файловая система доступна только для чтения", true},
        {"read-only file", "доступен только для чтения, он не заменён", false},
    };
    // Bare LF on purpose: the program writes CR LF, so any rewrite would show in the comparison
    // below.
    const std::string ini = "calibr.txt\ncalibr.txt\ncalibr.txt\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // This write needs a writable file, so the read-only file case comes last; the case before
        // it leaves the mode at 0644.
        WriteFile(folders.Ini(), ini);
        fs::permissions(folders.Ini(), c.readOnlyFolder ? fs::perms(0644) : fs::perms(0444));
        // Each case picks a different name, pick_1.txt and then pick_2.txt, so the second cannot
        // pass on what the first loaded.
        const std::string picked = "pick_" + std::string(c.readOnlyFolder ? "1" : "2") + ".txt";
        WriteFile(folders.Detectors() / picked, DetectorTable(5));
        boxes.fileNames = {(folders.Detectors() / picked).string()};
        {
            // The bind lasts only for the click. It starts after the files above are written and
            // ends before the next case writes its own. If it cannot be made read-only, the skip
            // leaves the whole test, the second case included.
            std::optional<test_support::ReadOnlyBind> readOnly;
            if (c.readOnlyFolder) {
                readOnly.emplace(folders.Data());
                if (!readOnly->ReadOnly())
                    GTEST_SKIP() << readOnly->Why();
            }
            Click("but_load_a");
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Ошибка");
        EXPECT_NE(boxes.shown[0].text.find("«" + folders.Ini().string() + "»"), std::string::npos) << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[0].text.find(c.reason), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(ReadFile(folders.Ini()), ini);
        EXPECT_EQ(fs::status(folders.Ini()).permissions(), c.readOnlyFolder ? fs::perms(0644) : fs::perms(0444));
        EXPECT_EQ(detectors[0]->GetDetectorPath(), folders.Detectors() / picked);
        EXPECT_EQ(Edit("edit_path_a"), QString::fromStdString(picked));
    }
}

} // namespace
