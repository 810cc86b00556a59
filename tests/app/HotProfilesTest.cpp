// Hot profiles: the shortcut texts, the list file, the editor driven through its widgets and the
// window's menu.
#include "app/Tfrm_hot_profiles.h"

#include "support/Files.h"
#include "platform/cp1251.h"
#include "support/LogRecorder.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using test_support::TempFolder;

namespace {

// Modifiers are written in the fixed order Shift, Ctrl, Alt, whatever the order in which the flags
// were combined.
TEST(HotKeyText, ShortcutsAndTheirTexts)
{
    // The low byte is a Windows virtual key code and the flags are added to it. Function keys run
    // on from F1 at 0x70, so F24 is 0x70 + 23 = 0x87.
    struct Case {
        TShortCut shortcut;
        const char* text;
    } cases[] = {
        {scCtrl | scShift | 0x74, "Shift+Ctrl+F5"},
        {scAlt | 'A', "Alt+A"},
        {0, ""},
        {scCtrl | '7', "Ctrl+7"},
        {scCtrl | 0x87, "Ctrl+F24"},
        {scAlt | scCtrl | 0x08, "Ctrl+Alt+BkSp"},
        {scCtrl | 0x2E, "Ctrl+Del"},
        {scShift | scAlt | 0x21, "Shift+Alt+PgUp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToText(c.shortcut), c.text) << c.text;
        EXPECT_EQ(TextToShortCut(c.text), c.shortcut) << c.text;
    }
    // This stands outside the table because it does not survive the way back: the keypad digit and
    // the ordinary digit share one text.
    EXPECT_EQ(ShortCutToText(scCtrl | 0x63), "Ctrl+3"); // keypad digit
    // Reading is more lenient than writing: letter case and the order of the modifiers do not
    // matter.
    EXPECT_EQ(TextToShortCut("ctrl+shift+f5"), scCtrl | scShift | 0x74);
    // Text that names no key gives 0, the same value as no shortcut, even when its modifiers are
    // valid. F25 is just past the last function key.
    for (const char* none : {"xyz", "Ctrl+", "F25", "Ctrl+Shift+Бета", "+"})
        EXPECT_EQ(TextToShortCut(none), 0) << none;
}

TEST(HotKeyText, QtKeysMapBothWays)
{
    EXPECT_EQ(ShortCutFromKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), scCtrl | scShift | 0x74);
    EXPECT_EQ(KeyCombinationFromShortCut(scAlt | 'A'), Qt::ALT | Qt::Key_A);
    // Qt writes Ctrl before Shift, unlike ShortCutToText, so the two texts must not be compared
    // with each other.
    EXPECT_EQ(QKeySequence(KeyCombinationFromShortCut(scCtrl | scShift | 0x74)).toString(),
              "Ctrl+Shift+F5");
    // A key without a counterpart gives 0 as a whole; the Ctrl flag is not left behind on its own.
    EXPECT_EQ(ShortCutFromKeyCombination(Qt::CTRL | Qt::Key_Launch0), 0);
}

class HotProfilesFile : public ::testing::Test {
protected:
    // The folder must be declared before path, since members are initialised in this order and
    // path is built from it.
    TempFolder folder;
    std::string path = folder / "hotprof.xml";
    // The second entry covers the edge cases: spaces around the name, which must be kept, and no
    // shortcut. The list starts as edited so that the tests can see the flag being cleared.
    THotProfilesList list{{{"Фильтр", "/data/Profiles/фильтр.xml", scCtrl | scShift | 0x74},
                           {"  Без клавиши  ", "b.xml", 0}},
                          true};
};

TEST_F(HotProfilesFile, AListComesBackFromItsFile)
{
    WriteHotProfiles(path, list);
    // Writing clears the flag in the caller's list, so a later save has nothing to do until the
    // next edit.
    EXPECT_FALSE(list.edited);
    // The file is Windows-1251, so it is converted before it is compared with the UTF-8 literals.
    const std::string text = platform::Cp1251ToUtf8(test_support::ReadFile(path));
    EXPECT_NE(text.find("<Profile>\r\n\t<Item Name=\"HotProfiles\">\r\n\t\t\t<Item Name=\"Фильтр\" "
                        "FileName=\"/data/Profiles/фильтр.xml\" HotKey=\"Shift+Ctrl+F5\"/>"),
              std::string::npos)
        << text;
    // A missing shortcut is written as an empty HotKey attribute and not left out; the reader
    // treats an absent attribute as a fault.
    EXPECT_NE(text.find("HotKey=\"\"/></Item>\r\n</Profile>"), std::string::npos) << text;

    // The list is not empty on purpose: reading appends to it, so one entry plus two from the file
    // gives three, and the file's entries start at index 1. Reading also clears the flag.
    THotProfilesList read{{{"уже было", "", 0}}, true};
    EXPECT_TRUE(ReadHotProfiles(path, read));
    EXPECT_FALSE(read.edited);
    ASSERT_EQ(read.items.size(), 3u);
    EXPECT_EQ(read.items[1], list.items[0]);
    EXPECT_EQ(read.items[2], list.items[1]);
}

// This acts out two windows sharing one file, where the one closed last must not undo the changes
// of the other.
TEST_F(HotProfilesFile, AListNotEditedSinceItWasReadLeavesTheFileAlone)
{
    WriteHotProfiles(path, list);
    THotProfilesList first, second;
    ReadHotProfiles(path, first);
    ReadHotProfiles(path, second);
    first.items.pop_back();
    first.edited = true;
    WriteHotProfiles(path, first);
    // The second list still holds both entries, but its flag is false after reading, so nothing is
    // written. A write here would bring the removed entry back and make the count 2.
    SaveHotProfiles(second, path); // closed last, unchanged
    THotProfilesList read;
    ReadHotProfiles(path, read);
    EXPECT_EQ(read.items.size(), 1u);
}

TEST_F(HotProfilesFile, AFaultEndsTheReadingKeepingEarlierEntries)
{
    test_support::WriteFile(path, "<Profile><Item Name='HotProfiles'>"
                            "<Item Name='a' FileName='a.xml' HotKey='Alt+A'/>"
                            "<Item Name='b' FileName='b.xml'/>"
                            "<Item Name='c' FileName='c.xml' HotKey=''/></Item></Profile>");
    THotProfilesList read;
    // Entry b has no HotKey attribute, so reading stops there: a, read before it, stays in the
    // list, and c is not reached although it is well formed.
    EXPECT_FALSE(ReadHotProfiles(path, read));
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].HotKey, scAlt | 'A');

    // The recorders must exist before the calls below, as the boxes and log lines go to them
    // without being passed as arguments.
    test_support::ScriptedMessageService boxes;
    test_support::LogRecorder log;
    THotProfilesList none;
    LoadHotProfiles(none, folder / "missing.xml");
    // The box and the log name the file and the reason.
    const std::string reason = "Не удалось открыть файл " + (folder / "missing.xml").string() + ": нет такого файла или папки";
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ошибка при загрузке списка горячих профилей\n" + reason});
    EXPECT_EQ(log.After("Ошибка при загрузке списка горячих профилей"), std::vector<std::string>{reason});
    EXPECT_TRUE(none.items.empty());
    // Without this flag the save would be skipped and no error would appear.
    none.edited = true;
    // The parent folder does not exist, so the file cannot be created.
    SaveHotProfiles(none, folder / "no-folder/hotprof.xml");
    const std::string notSaved = "Не удалось сохранить список горячих профилей\nне удалось создать файл «" +
                                 (folder / "no-folder/hotprof.xml").string() + "»: нет такого файла или папки";
    EXPECT_EQ(boxes.Texts().back(), notSaved);
    EXPECT_EQ(log.Texts().back(), notSaved);
}

TEST(HotProfilesEditorRules, SelectionFollowsTheButtons)
{
    THotProfilesList list{{{"a", "", 0}, {"b", "", 0}, {"c", "", 0}}, false};
    // The editor works on the caller's list directly, so its changes show in list at once.
    HotProfilesEditor editor(list);
    EXPECT_EQ(editor.Selected(), 0);
    editor.Select(2);
    editor.Delete();
    // The removed line was the last one, so the selection moves up to the new last line and does
    // not point past the end.
    EXPECT_EQ(editor.Selected(), 1);
    EXPECT_TRUE(list.edited);
    // A name of blanks only is refused with a text for the user, and the list stays as it was.
    EXPECT_EQ(editor.Add({" \t ", "x", 0}), "Не задано имя горячего профиля");
    EXPECT_EQ(editor.Add({" d ", "x", 0}), std::nullopt);
    // Blanks matter only for the check; an accepted name is stored with them.
    EXPECT_EQ(list.items.back().Name, " d ");
    // The new entry becomes the selected one: with a, b and " d " that is index 2.
    EXPECT_EQ(editor.Selected(), 2);
    editor.Select(0);
    EXPECT_EQ(editor.Replace({"A", "y", 0}), std::nullopt);
    EXPECT_EQ(list.items[0].Name, "A");
    editor.Delete();
    editor.Delete();
    editor.Delete();
    // Three entries took three deletions. The selection of an empty list is -1, and CanChange then
    // turns false.
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_FALSE(editor.CanChange());
    editor.Delete(); // nothing selected: nothing removed
    EXPECT_TRUE(list.items.empty());
}

class HotProfilesDialog : public ::testing::Test {
protected:
    template <class W>
    W* Find(const char* name) { return dialog.findChild<W*>(name); }
    void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    // Runs `steps` inside the modal dialog, then closes it with `closer`.
    int Run(THotProfilesList& list, std::function<void()> steps, const char* closer)
    {
        // The timer fires only once the modal dialog runs its event loop inside Edit. The closing
        // click comes after the steps even if they return early; without it Edit would not return.
        QTimer::singleShot(0, &dialog, [&, steps, closer] {
            steps();
            Click(closer);
        });
        return dialog.Edit(list);
    }
    // Declared before the dialog because members are built in this order and a widget needs the
    // application to exist first.
    QApplication& application = test_support::Application();
    test_support::ScriptedMessageService boxes;
    Tfrm_hot_profiles dialog;
};

TEST_F(HotProfilesDialog, AddedEntriesStayAfterCancel)
{
    THotProfilesList list;
    const int result = Run(list, [&] {
        // With an empty list there is nothing to act on, so the button starts disabled; the first
        // added entry enables it.
        EXPECT_FALSE(Find<QPushButton>("ButtonDelete")->isEnabled());
        QTest::keyClicks(Find<QLineEdit>("EditName"), "  ");
        Click("ButtonAdd");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Не задано имя горячего профиля"});
        // The answer of the file dialog must be queued before the click that opens the dialog.
        boxes.fileNames.push_back("/home/u/Profiles/узкая полоса.xml");
        // Choosing a file also replaces the blanks in the name field with the file's name, which
        // is why the added entry is called "узкая полоса.xml".
        Click("Button1");
        HotKeyEdit* key = Find<HotKeyEdit>("HotKey");
        QTest::keyClick(key, Qt::Key_F5); // plain keys are refused
        // Shift alone does not make a shortcut either, so the field stays empty until Ctrl is held
        // as well.
        QTest::keyClick(key, Qt::Key_F5, Qt::ShiftModifier);
        EXPECT_EQ(key->text(), "");
        QTest::keyClick(key, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(key->text(), "Shift+Ctrl+F5");
        Click("ButtonAdd");
        EXPECT_TRUE(Find<QPushButton>("ButtonDelete")->isEnabled());
        test_support::SaveScreenshot(dialog, "hot_profiles_editor");
    }, "ButtonCancel");
    // Cancel changes only the result. The entry was added to the caller's list at the click, so it
    // stays and the list still counts as edited.
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0], (SHotProfileItem{"узкая полоса.xml", "/home/u/Profiles/узкая полоса.xml",
                                              scCtrl | scShift | 0x74}));
    EXPECT_TRUE(list.edited);
    ASSERT_EQ(boxes.dialogs.size(), 1u);
    EXPECT_EQ(boxes.dialogs[0].title, "Открыть файл профиля");
    EXPECT_EQ(boxes.dialogs[0].defaultSuffix, "xml");
}

TEST_F(HotProfilesDialog, ReplaceAndDeleteActOnTheSelectedLine)
{
    THotProfilesList list{{{"a", "a.xml", 0}, {"b", "b.xml", scAlt | 'B'}, {"c", "c.xml", 0}}, false};
    Run(list, [&] {
        auto* lines = Find<QListWidget>("ListBoxProfiles");
        EXPECT_EQ(lines->currentRow(), 0);
        // Item views take mouse events in their viewport, so the click goes there, to the centre
        // of the second line.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                          lines->visualItemRect(lines->item(1)).center());
        EXPECT_EQ(Find<QLineEdit>("EditName")->text(), "b");
        EXPECT_EQ(Find<HotKeyEdit>("HotKey")->text(), "Alt+B");
        // Backspace clears the shortcut, and the replacement then stores 0 while the name and file
        // shown in the fields stay the same.
        QTest::keyClick(Find<HotKeyEdit>("HotKey"), Qt::Key_Backspace);
        Click("ButtonReplace");
        lines->setCurrentRow(2);
        Click("ButtonDelete");
        // The last of three lines was deleted, so the selection falls back from 2 to 1.
        EXPECT_EQ(lines->currentRow(), 1);
        EXPECT_EQ(lines->count(), 2);
    }, "ButtonOK");
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1], (SHotProfileItem{"b", "b.xml", 0}));
}

TEST_F(HotProfilesDialog, TheMenuKeepsItsFirstItemAndShortcutsFireTheirEntries)
{
    QWidget window;
    QMenu menu(&window);
    int editorOpened = 0;
    menu.addAction("Настроить горячие профили...", &window, [&] { ++editorOpened; });
    QObject* actions = nullptr;
    THotProfilesList list{{{"Первый", "1.xml", 0}, {"Второй", "2.xml", scCtrl | scShift | 0x74}}, false};
    std::vector<int> chosen;
    // An action carries the index of its entry in the list as its data, and this is what the
    // handler gets to work with.
    auto handler = [&](QAction* action) { chosen.push_back(action->data().toInt()); };
    BuildHotProfilesMenu(list, &menu, actions, handler);
    EXPECT_EQ(menu.actions().size(), 1); // no action list yet: nothing happens

    actions = new QObject(&window);
    BuildHotProfilesMenu(list, &menu, actions, handler);
    list.items.push_back({"Третий", "3.xml", scAlt | 'T'});
    // The second build must remove what the first one added. The count is then one fixed item, a
    // separator and three entries, 5 in all; without the removal it would be 8.
    BuildHotProfilesMenu(list, &menu, actions, handler);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_TRUE(items[1]->isSeparator());
    // Entries start after the fixed item and the separator, so entry 1 of the list is item 3 of
    // the menu.
    EXPECT_EQ(items[3]->text(), "Второй");
    items[0]->trigger();
    EXPECT_EQ(editorOpened, 1);

    auto* field = new QLineEdit(&window); // the shortcuts work while the window has the focus
    window.show();
    window.activateWindow();
    // Shortcuts fire only in an active window, so the keys must not be sent before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_T, Qt::AltModifier);
    items[2]->trigger();
    // The order is that of the triggers: Ctrl+Shift+F5 belongs to entry 1, Alt+T to the later
    // added entry 2, and the menu item at 2 to entry 0.
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 0}));
}

} // namespace
