// Program settings: the file, the open-window counts and the dialog over a stand-in main window.
#include "app/Tfrm_prog_set.h"

#include "platform/files.h"
#include "support/Files.h"
#include "support/LogRecorder.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <libxml/parser.h>

using test_support::TempFolder;

namespace {

std::vector<std::string> AttributeNames(xmlNode* element)
{
    std::vector<std::string> names;
    for (xmlAttr* a = element->properties; a; a = a->next)
        names.push_back(reinterpret_cast<const char*>(a->name));
    return names;
}

TEST(ProgramSettingsFile, AllFalseWritesThreeEntriesOfTypeNameAndValue)
{
    TempFolder folder;
    // A position is passed in although saveMainFrmPos is false. It must not reach the file, which
    // is why three entries are expected below and not four.
    WriteProgramSettings(folder / "settings.xml", {}, {1, 2, 3, 4});
    const std::string bytes = test_support::ReadFile(folder / "settings.xml");
    // Parser options of 0 keep the whitespace between elements as text nodes. The indent check
    // through e->prev and the check of the last node both depend on that; with XML_PARSE_NOBLANKS
    // those nodes could vanish.
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, 0);
    ASSERT_NE(doc, nullptr);
    xmlNode* item = xmlFirstElementChild(xmlDocGetRootElement(doc));
    int entries = 0;
    for (xmlNode* e = xmlFirstElementChild(item); e; e = xmlNextElementSibling(e), ++entries) {
        EXPECT_EQ(AttributeNames(e), (std::vector<std::string>{"Type", "Name", "Value"}));
        // xmlGetProp returns an allocated copy, so each pass has to release it with xmlFree.
        xmlChar* value = xmlGetProp(e, BAD_CAST "Value");
        EXPECT_STREQ(reinterpret_cast<const char*>(value), "false");
        xmlFree(value);
        EXPECT_EQ(reinterpret_cast<const char*>(e->prev->content), std::string("\n\t\t\t"));
    }
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(item->last->type, XML_ELEMENT_NODE); // no closing text
    xmlFreeDoc(doc);
}

// The reader fills its outputs as it goes, so a fault leaves the earlier entries set and the later
// ones at their defaults. In "no position", SaveSettingsOnExit and SaveMainFrmPos arrive as true,
// the missing MainFrmPos stops the reading, and HideMainFrmToolBar stays false although the file
// says true.
TEST(ProgramSettingsFile, ReadingStopsAtTheFirstFaultKeepingWhatWasRead)
{
    TempFolder folder;
    const std::string head = "<Profile><Item Name='DefaultSettings'>"
                             "<Item Type='ProgramValue' Name='SaveSettingsOnExit' Value='true'/>";
    const std::string tail = "</Item></Profile>";
    // The flags are the values expected after reading, not the ones in the file. In "position not
    // read" the file holds 1, 2, 3, 4, but SaveMainFrmPos is false, so the position keeps its
    // defaults and the reading still succeeds.
    struct Case {
        const char* name;
        std::string body;
        bool ok, saveOnExit, savePos, hide;
        MainFormPosition pos;
        std::vector<std::string> logged; // the fault's own words, after the file's name
    } cases[] = {
        {"missing", "", false, false, false, false, {}, {": нет такого файла или папки"}},
        {"no position",
         "<Item Name='SaveMainFrmPos' Value='true'/><Item Name='HideMainFrmToolBar' Value='true'/>",
         false, true, true, false, {}, {"Нет настройки MainFrmPos"}},
        {"position",
         "<Item Name='SaveMainFrmPos' Value='true'/>"
         "<Item Name='MainFrmPos' Left='-8' Top='20' Width='800' Height='600'/>"
         "<Item Name='HideMainFrmToolBar' Value='true'/>",
         true, true, true, true, {-8, 20, 800, 600}, {}},
        {"position not read",
         "<Item Name='SaveMainFrmPos' Value='false'/>"
         "<Item Name='MainFrmPos' Left='1' Top='2' Width='3' Height='4'/>"
         "<Item Name='HideMainFrmToolBar' Value='false'/>",
         true, true, false, false, {}, {}},
        {"one", "<Item Name='SaveMainFrmPos' Value='1'/>", false, true, false, false, {},
         {"Величина не принадлежит типу bool"}},
    };
    for (const Case& c : cases) {
        const std::string path = folder / "settings.xml";
        // The cases share one path, so the file of the previous case has to go first. An empty
        // body then means that no file exists at all.
        std::filesystem::remove(path);
        if (!c.body.empty())
            test_support::WriteFile(path, head + c.body + tail);
        ProgramSettingsValues values;
        MainFormPosition pos;
        test_support::LogRecorder log;
        std::string reason;
        EXPECT_EQ(ReadProgramSettings(path, values, pos, &reason), c.ok) << c.name;
        // The log and the reason name the file and the fault.
        const std::vector<std::string> logged = log.After("Ошибка при загрузке настроек программы");
        // Stops on a count mismatch, because the loop below indexes c.logged by the position in
        // logged.
        ASSERT_EQ(logged.size(), c.logged.size()) << c.name;
        for (std::size_t i = 0; i < logged.size(); ++i) {
            EXPECT_NE(logged[i].find(path), std::string::npos) << logged[i];
            // Only the end of the entry is compared with the table, as the path before it differs
            // from run to run and is looked for separately.
            EXPECT_TRUE(logged[i].ends_with(c.logged[i])) << logged[i];
            EXPECT_EQ(reason, logged[i]);
        }
        EXPECT_EQ(values.saveSettingsOnExit, c.saveOnExit) << c.name;
        EXPECT_EQ(values.saveMainFrmPos, c.savePos) << c.name;
        EXPECT_EQ(values.hideMainFrmToolBar, c.hide) << c.name;
        EXPECT_EQ(pos.left, c.pos.left) << c.name;
        EXPECT_EQ(pos.height, c.pos.height) << c.name;
    }
}

// Remove tells a kind that was never added (-1) from one whose windows are closed (0). Kind 0 goes
// 1, 2, then back to 1, 0, and stays at 0 on one Remove too many. Kind 9 gives -1 both times, so a
// failed Remove does not register the kind.
TEST(WindowKindCounts, CountsOpenWindowsPerKind)
{
    WindowKindCounts counts;
    EXPECT_EQ(counts.Remove(9), -1);
    EXPECT_EQ(counts.Add(0), 1);
    EXPECT_EQ(counts.Add(0), 2);
    EXPECT_EQ(counts.Add(1), 1);
    EXPECT_EQ(counts.Remove(0), 1);
    EXPECT_EQ(counts.Remove(0), 0);
    EXPECT_EQ(counts.Remove(0), 0);
    EXPECT_EQ(counts.Remove(9), -1);
}

// The main window's side: the toolbar follows the settings form.
class StandInMainWindow : public QMainWindow, public i_mediator {
public:
    StandInMainWindow() { toolbar = addToolBar("ToolBar2"); }
    // Reads the form back through settings, so the pointer must be set before the form reports a
    // change. Create assigns it only once the form's constructor has returned, which means the
    // constructor itself must not call here.
    void SettingsChanged() override
    {
        ++changes;
        toolbar->setVisible(!settings->GetHideMainToolBar());
    }
    QToolBar* toolbar;
    Tfrm_prog_set* settings = nullptr;
    int changes = 0;
};

// Member order matters. The application comes before main because Qt widgets need a QApplication,
// and destruction runs backwards, so main goes while the message service and the folder still
// exist.
class ProgramSettingsDialog : public ::testing::Test {
protected:
    // Looks a box up by its Qt object name, so renaming the widget in the form breaks the tests;
    // an unknown name gives null.
    QCheckBox* Box(const char* name) { return main.settings->findChild<QCheckBox*>(name); }
    void Create()
    {
        main.settings = new Tfrm_prog_set(&main, &main, folder / "settings.xml");
    }
    QApplication& application = test_support::Application();
    TempFolder folder;
    test_support::ScriptedMessageService boxes;
    StandInMainWindow main;
};

TEST_F(ProgramSettingsDialog, AMissingFileIsReportedOnceAndCreatedAtTheEnd)
{
    Create();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ошибка при загрузке настроек программы\nНе удалось открыть файл " +
                                                      (folder / "settings.xml").string() + ": нет такого файла или папки"});
    EXPECT_EQ(boxes.shown[0].icon, components::Icon::Error);
    EXPECT_FALSE(main.settings->GetSaveSettingsOnExit());
    // Loading the settings must not count as a change: the mediator has not been called by the
    // time the constructor returns.
    EXPECT_EQ(main.changes, 0);
    // The destructor writes the file even though SaveSettingsOnExit is false here, which the
    // successful read below proves.
    delete main.settings;
    ProgramSettingsValues values;
    MainFormPosition pos;
    EXPECT_TRUE(ReadProgramSettings(folder / "settings.xml", values, pos));
}

// A settings file far larger than any real one (here a good one padded with a comment) is not
// read: the box says why and names the file, and the end of the run writes good settings.
TEST_F(ProgramSettingsDialog, AFileFarTooLargeIsRefusedUnreadWithItsReason)
{
    const std::string settings = "<?xml version='1.0' encoding='windows-1251'?>\n<Profile><Item Name=\"DefaultSettings\">"
                                 "<Item Type=\"ProgramValue\" Name=\"SaveSettingsOnExit\" Value=\"true\"/>"
                                 "<Item Type=\"ProgramValue\" Name=\"SaveMainFrmPos\" Value=\"false\"/>"
                                 "<Item Type=\"ProgramValue\" Name=\"HideMainFrmToolBar\" Value=\"false\"/></Item></Profile>\n";
    test_support::WriteFile(folder / "settings.xml",
                            settings + "<!--" + std::string(platform::kLargestSettingsFile, ' ') + "-->\n");
    Create();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The expected size adds 8 to the settings text and the padding: 4 characters for the
    // comment's opening, 3 for its end and 1 for the newline.
    EXPECT_EQ(boxes.shown[0].text, "Ошибка при загрузке настроек программы\nФайл «" + std::string(folder / "settings.xml")
                                       + "» слишком велик (" + std::to_string(settings.size() + platform::kLargestSettingsFile + 8)
                                       + " байт при допустимых " + std::to_string(platform::kLargestSettingsFile)
                                       + "); он не прочитан.");
    // The file says true for this setting, so false shows that its content was not taken over.
    EXPECT_FALSE(main.settings->GetSaveSettingsOnExit());
    delete main.settings;
    ProgramSettingsValues values;
    MainFormPosition pos;
    EXPECT_TRUE(ReadProgramSettings(folder / "settings.xml", values, pos));
}

TEST_F(ProgramSettingsDialog, TheToolbarBoxActsLiveAndCancelRestoresIt)
{
    Create();
    // isVisible is true only when the parents are shown as well, so without this the toolbar
    // checks would see false whatever the form did.
    main.show();
    main.settings->show();
    QTest::mouseClick(Box("chb_hide_main_frm_toolbar"), Qt::LeftButton);
    EXPECT_EQ(main.changes, 1);
    EXPECT_FALSE(main.toolbar->isVisible());
    QTest::mouseClick(Box("chb_save_set_on_exit"), Qt::LeftButton);
    test_support::SaveScreenshot(*main.settings, "program_settings");
    QTest::mouseClick(main.settings->findChild<QPushButton*>("but_cancel"), Qt::LeftButton);
    // One call came from the toolbar box and one from Cancel. The click on chb_save_set_on_exit in
    // between is undone by Cancel without a call of its own.
    EXPECT_EQ(main.changes, 2);
    EXPECT_TRUE(main.toolbar->isVisible());
    EXPECT_FALSE(main.settings->GetSaveSettingsOnExit());
    EXPECT_FALSE(main.settings->isVisible());

    // The same form is shown again after Cancel, this time to check that OK keeps the hidden
    // toolbar.
    main.settings->show();
    QTest::mouseClick(Box("chb_hide_main_frm_toolbar"), Qt::LeftButton);
    QTest::mouseClick(main.settings->findChild<QPushButton*>("but_ok"), Qt::LeftButton);
    EXPECT_TRUE(main.settings->GetHideMainToolBar());
    EXPECT_FALSE(main.toolbar->isVisible());
}

TEST_F(ProgramSettingsDialog, ThePositionComesBackAtTheNextStart)
{
    Create();
    QTest::mouseClick(Box("chb_save_main_frm_pos"), Qt::LeftButton);
    main.move(40, 50);
    main.resize(700, 500);
    // The position is read back from the window and not assumed to be 40, 50. It must be taken
    // before the form is deleted, since the destructor stores the main window's geometry.
    const QPoint pos = main.pos();
    delete main.settings;

    // The first Create reported the missing file; clearing that box lets the check below speak for
    // the second start alone.
    boxes.shown.clear();
    Create();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(main.settings->GetSaveMainFormPos());
    EXPECT_EQ(main.settings->GetMainFormLeft(), pos.x());
    EXPECT_EQ(main.settings->GetMainFormTop(), pos.y());
    EXPECT_EQ(main.settings->GetMainFormWidth(), 700);
    EXPECT_EQ(main.settings->GetMainFormHeight(), 500);
}

TEST_F(ProgramSettingsDialog, ANullMediatorIsRefused)
{
    try {
        Tfrm_prog_set form(nullptr, nullptr, folder / "settings.xml");
        // Reached only if the constructor did not throw.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tfrm_prog_set::Tfrm_prog_set, критическая ошибка, не удалось "
                               "получить указатель на mediator");
    }
}

TEST_F(ProgramSettingsDialog, AFailedSaveSaysSo)
{
    // A plain file stands where the path needs a folder, so the settings file cannot be created
    // there.
    test_support::WriteFile(folder / "blocker", "a file where the folder should be");
    main.settings = new Tfrm_prog_set(&main, &main, folder / "blocker/settings.xml");
    // The constructor has already reported that it could not read the file. Clearing the boxes
    // here, and starting the log recorder only afterwards, leaves just the messages of
    // SaveSettings to compare.
    boxes.shown.clear();
    test_support::LogRecorder log;
    EXPECT_FALSE(main.settings->SaveSettings());
    // The box and the log name the file and the reason.
    const std::string text = "Не удалось сохранить настройки программы\nне удалось создать файл «" +
                             (folder / "blocker/settings.xml").string() + "»: на месте папки лежит файл";
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{text});
    EXPECT_EQ(boxes.shown[0].icon, components::Icon::Error);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{text});
}

} // namespace
