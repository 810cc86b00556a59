// Control-state items on a real Qt form: every control kind saved, loaded into a fresh form with
// its handlers running, the file's layout, and loads that must change nothing.
#include "documents/qt/QtProfileControls.h"
#include "documents/profile.h"

#include "support/Files.h"
#include "components/core/XmlHelpers.h"
#include "components/qt/ZlvSpinEdit.h"
#include "platform/cp1251.h"
#include "support/LogRecorder.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <cmath>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <qcustomplot.h>

using test_support::TempFolder;

namespace {

// A window with one control of every kind, a profile client of the type "тестовое_окно".
class TestForm : public QWidget, public i_profile_client {
public:
    TestForm()
    {
        // The controls are built and given their starting values first. The handlers are connected
        // at the very end, so none of this setup is counted.
        auto* layout = new QVBoxLayout(this);
        edit = Add<QLineEdit>("edt_title");
        spin = Add<components::TZlvSpinEdit>("sp_start");
        check = Add<QCheckBox>("chb_avg");
        radioA = Add<QRadioButton>("rb_a");
        radioB = Add<QRadioButton>("rb_b");
        chart = Add<QCustomPlot>("Chart");
        for (const char* name : {"Series1", "Series2"}) {
            // The graph count already includes the new graph, so the first trace lies around -20 -
            // 10 = -30 and the second around -40. The object name set below is the name under
            // which the series is saved.
            QCPGraph* graph = chart->addGraph();
            graph->setObjectName(name);
            for (double mhz = 10; mhz <= 4000; mhz += 100)
                graph->addData(mhz, -20 - chart->graphCount() * 10 + 5 * std::sin(mhz / 400));
        }
        chart->rescaleAxes();
        // A curve is a series of the chart but not one of its graphs. The layout test relies on
        // this: it is counted in SeriesNumber but gets no element of its own. The chart takes
        // ownership of it.
        auto* curve = new QCPCurve(chart->xAxis, chart->yAxis);
        curve->setObjectName("Smith");
        tree = Add<QTreeWidget>("tv_channels");
        // Absolute indexes run depth first: A is 0, A1 is 1, A2 is 2 and B is 3.
        auto* top = new QTreeWidgetItem(tree, {"A"});
        new QTreeWidgetItem(top, {"A1"});
        new QTreeWidgetItem(top, {"A2"});
        new QTreeWidgetItem(tree, {"B"});
        combo = Add<QComboBox>("cb_mode");
        combo->addItems({"Мощность", "Модуль КП", "Модуль КО"});
        // Qt selects the first line when lines are added to an empty combo box. Clearing that
        // gives a starting state that differs from every saved selection.
        combo->setCurrentIndex(-1);
        // Just the direct children go into the layout. A deeper search would also pull out the
        // inner widgets of the spin box, the chart and the tree.
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            layout->addWidget(w);
        radioA->setChecked(true);
        radioA->setText("Вход A");
        radioB->setText("Вход B");
        check->setText("Усреднение");
        chart->setMinimumHeight(180);
        tree->setMaximumHeight(120);
        tree->expandAll();

        connect(edit, &QLineEdit::textChanged, this, [this] { ++edited; });
        connect(check, &QCheckBox::toggled, this, [this] { ++toggled; });
        // Adding the bool counts switches to on; switching off adds 0.
        connect(radioB, &QRadioButton::toggled, this, [this](bool on) { radioBChecked += on; });
        connect(tree, &QTreeWidget::currentItemChanged, this, [this] { ++treeChanged; });
    }

    std::string get_client_type() const override { return "тестовое_окно"; }
    NewXmlNode write_profile() override
    {
        NewXmlNode item = create_profile_item(get_client_type());
        QtProfileControlOwner owner(const_cast<TestForm*>(this));
        // One element is written per entry of names, in that order.
        save_controls_to_profile(owner, names, item.get());
        // This text puts the item's closing tag on a line of its own, one tab in. Without it the
        // tag would follow the last control's element directly.
        append_text(item.get(), "\n\t");
        return item;
    }
    void read_profile(xmlNode* item) override
    {
        // The item is borrowed from the profile document for the time of the call. A control
        // listed in names but absent from the item keeps its state.
        QtProfileControlOwner owner(this);
        load_controls_from_profile(owner, names, item);
    }

    void SetStates()
    {
        // Every value below differs from the one the constructor leaves, so a control that is not
        // restored shows up in a comparison. These calls run the handlers as well and raise this
        // form's counters.
        edit->setText("Фильтр 1 ГГц");
        spin->SetValue(1500);
        check->setChecked(true);
        // The two buttons share a parent and are auto-exclusive, so this also switches radioA off.
        radioB->setChecked(true);
        chart->graph(0)->setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
        chart->graph(1)->setPen(QPen(QColor(0, 0, 128), 3));
        // This is A2, absolute index 2.
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        combo->setCurrentIndex(2);
    }

    struct States {
        QString edit, spin;
        bool check, radioA, radioB;
        QPen pen0, pen1;
        QString treeItem;
        int combo;
        // The defaulted comparison covers every member, so a field added here is compared without
        // further work.
        bool operator==(const States&) const = default;
    };
    States Read() const
    {
        const QTreeWidgetItem* current = tree->currentItem();
        // The tree item counts when it is both current and selected; otherwise its text is empty.
        // A current item without a selection therefore reads as none.
        return {edit->text(), spin->text(), check->isChecked(), radioA->isChecked(),
                radioB->isChecked(), chart->graph(0)->pen(), chart->graph(1)->pen(),
                current && current->isSelected() ? current->text(0) : QString(), combo->currentIndex()};
    }

    // The order here is the order of the elements in the file. Tests replace or extend the list to
    // act as an older form or to name a control that is not there.
    std::vector<std::string> names = {"edt_title", "sp_start", "chb_avg", "rb_a", "rb_b",
                                      "Chart", "tv_channels", "cb_mode"};
    QLineEdit* edit;
    components::TZlvSpinEdit* spin;
    QCheckBox* check;
    QRadioButton* radioA;
    QRadioButton* radioB;
    QCustomPlot* chart;
    QTreeWidget* tree;
    QComboBox* combo;
    int edited = 0, toggled = 0, radioBChecked = 0, treeChanged = 0;

private:
    template <class W>
    W* Add(const char* name)
    {
        // The form is the parent and deletes the control. The object name is what the profile
        // functions look it up by.
        auto* w = new W(this);
        w->setObjectName(name);
        return w;
    }
};

void Save(TestForm& form, const std::string& path)
{
    profile p;
    // The profile keeps a pointer to the form, which must outlive p. Collecting has to come before
    // saving, since it is what puts the form's item into the document.
    p.add_client(&form);
    p.collect_from_clients();
    p.save_to_file(path);
}

void Load(TestForm& form, const std::string& path)
{
    profile p;
    p.add_client(&form);
    // Loading just fills the document; the form changes in set_profile. An exception from either
    // call passes to the test.
    p.load_from_file(path);
    p.set_profile();
}

std::string Attribute(xmlNode* node, const char* name)
{
    // libxml2 returns a copy that must be freed with xmlFree, after the text has been taken from
    // it. An absent attribute and an empty one both give "".
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The children of a node as a picture: text nodes as they are, elements as "<Type:Name>".
std::vector<std::string> Children(xmlNode* node)
{
    std::vector<std::string> out;
    // Just one level is listed. An element without a Type still gets its colon, as in "<:name>".
    for (xmlNode* c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE)
            out.push_back(reinterpret_cast<const char*>(c->content));
        else
            out.push_back("<" + Attribute(c, "Type") + ":" + Attribute(c, "Name") + ">");
    }
    return out;
}

class ProfileControls : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget, and the test bodies build their
    // forms after this.
    void SetUp() override { test_support::Application(); }
    TempFolder folder;
};

TEST_F(ProfileControls, AFormComesBackInAFreshFormWithItsHandlersRun)
{
    TestForm saved;
    saved.SetStates();
    saved.resize(320, 640);
    test_support::SaveScreenshot(saved, "profile_test_form");
    Save(saved, folder / "form.xml");

    TestForm fresh;
    Load(fresh, folder / "form.xml");
    EXPECT_TRUE(fresh.Read() == saved.Read());
    // One call per handler means that the load set each of these controls once, with no value in
    // between. SetStates ran on the other form and does not count here.
    EXPECT_EQ(fresh.edited, 1);
    EXPECT_EQ(fresh.toggled, 1);
    EXPECT_EQ(fresh.radioBChecked, 1);
    EXPECT_EQ(fresh.treeChanged, 1);
}

TEST_F(ProfileControls, TheFileHasTheLayoutOfAProfileInWindows1251)
{
    TestForm form;
    form.SetStates();
    Save(form, folder / "form.xml");
    // The raw bytes are searched before parsing, because libxml2 turns the text into UTF-8 and the
    // encoding on disk would no longer be visible.
    const std::string bytes = test_support::ReadFile(folder / "form.xml");
    EXPECT_NE(bytes.find("\xD4\xE8\xEB\xFC\xF2\xF0"), std::string::npos); // "Фильтр" in Windows-1251

    // No option for dropping blanks is given, so the line breaks and tabs between elements remain
    // as text nodes and can be compared.
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, 0);
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(doc->encoding), "windows-1251");
    xmlNode* root = xmlDocGetRootElement(doc);
    // The form's item has a Name but no Type, hence nothing before the colon.
    EXPECT_EQ(Children(root), (std::vector<std::string>{"\n\t", "<:тестовое_окно>", "\n"}));
    xmlNode* item = xmlFirstElementChild(root);
    EXPECT_EQ(Children(item),
              (std::vector<std::string>{"\n\t\t", "<Edit:edt_title>", "\n\t\t", "<Edit:sp_start>",
                                        "\n\t\t", "<CheckBox:chb_avg>", "\n\t\t", "<RadioButton:rb_a>",
                                        "\n\t\t", "<RadioButton:rb_b>", "\n\t\t", "<Chart:Chart>",
                                        "\n\t\t", "<TreeView:tv_channels>", "\n\t\t",
                                        "<ComboBox:cb_mode>", "\n\t"}));
    xmlNode* chart = find_named_item(item, "Chart");
    // The two graphs and the curve make 3, while the children checked next are the graphs alone.
    EXPECT_EQ(Attribute(chart, "SeriesNumber"), "3");
    EXPECT_EQ(Children(chart), (std::vector<std::string>{"\n\t\t\t", "<ChartSeries:Series1>",
                                                         "\n\t\t\t", "<ChartSeries:Series2>", "\n\t\t"}));
    xmlNode* series1 = find_named_item(chart, "Series1");
    EXPECT_EQ(Attribute(series1, "Color"), "255"); // red as 0x00BBGGRR
    // Qt::DashLine is written as 1, although Qt's own enumerator for it has the value 2. The
    // number in the file is not Qt's.
    EXPECT_EQ(Attribute(series1, "Style"), "1");
    EXPECT_EQ(Attribute(find_named_item(chart, "Series2"), "Width"), "3");
    EXPECT_EQ(Attribute(find_named_item(item, "tv_channels"), "SelectedItemAbsoluteIndex"), "2");
    EXPECT_EQ(Attribute(find_named_item(item, "chb_avg"), "Checked"), "true");
    // The nodes found above belong to this document and are invalid from here on.
    xmlFreeDoc(doc);
}

// A pen colour is a signed decimal in the file: negative numbers are system colours, drawn in
// the palette's colour of their role and written back as that plain colour.
TEST_F(ProfileControls, ASeriesColourComesBackThroughItsSignedNumber)
{
    TestForm source;
    source.SetStates();
    Save(source, folder / "source.xml");
    const std::string text = test_support::ReadFile(folder / "source.xml");
    // The expected colour is asked of the running application, since it depends on the palette in
    // use.
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    struct Case {
        std::string number;
        QColor drawn;
    } cases[] = {
        {"16744448", QColor(0, 128, 255)}, // 0x00FF8000: blue in the high byte
        {"-2147483635", highlight},        // 0x8000000D: the highlight colour
    };
    for (const Case& c : cases) {
        // Each case starts from the unchanged text; otherwise the second would find no "255" to
        // replace.
        std::string changed = text;
        // Color="255" is 11 characters long. The first match is Series1, whose pen SetStates made
        // red.
        changed.replace(changed.find("Color=\"255\""), 11, "Color=\"" + c.number + "\"");
        test_support::WriteFile(folder / "changed.xml", changed);
        TestForm form;
        Load(form, folder / "changed.xml");
        EXPECT_EQ(form.chart->graph(0)->pen().color(), c.drawn) << c.number;

        Save(form, folder / "again.xml");
        xmlDoc* doc = xmlReadFile((folder / "again.xml").c_str(), nullptr, 0);
        ASSERT_NE(doc, nullptr);
        xmlNode* chart = find_named_item(xmlFirstElementChild(xmlDocGetRootElement(doc)), "Chart");
        const QColor& d = c.drawn;
        // The channels are packed with red lowest. For (0, 128, 255) that is 0 + 32768 + 16711680
        // = 16744448, the number read in. The highlight colour comes back as such a plain number
        // and not as the negative one.
        EXPECT_EQ(Attribute(find_named_item(chart, "Series1"), "Color"),
                  std::to_string(d.red() | d.green() << 8 | d.blue() << 16)) << c.number;
        xmlFreeDoc(doc);
    }
}

TEST_F(ProfileControls, BadFilesChangeNeitherTheFormNorTheFile)
{
    TestForm source;
    source.SetStates();
    Save(source, folder / "good.xml");
    // The literals in this source are UTF-8, so the replacements are made on a UTF-8 copy and the
    // result is encoded again.
    const std::string good = platform::Cp1251ToUtf8(test_support::ReadFile(folder / "good.xml"));
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        // If the text to replace is not found, replace throws. A case can therefore not pass by
        // loading the good file unchanged.
        text.replace(text.find(from), from.size(), to);
        return platform::Utf8ToCp1251(text);
    };
    profile settings;
    // This is a well-formed profile whose item bears another name than the form's type, so it
    // fails at the lookup and not at the format.
    settings.add_item(create_profile_item("DefaultSettings"));
    settings.save_to_file(folder / "settings.xml");
    struct Case {
        std::string name, bytes, error;
    } cases[] = {
        {"text.xml", "это не XML", ns_profile::ReadFileFailed},
        {"root.xml", "<HotProfiles/>", ns_profile::WrongFormat},
        {"settings.xml", test_support::ReadFile(folder / "settings.xml"), "wrong_client_type"},
        {"kind.xml", with("тестовое_окно", "dyn_meas"), "wrong_client_type"},
        // The check box comes third: nothing before it may be set either.
        {"checked.xml", with("Checked=\"true\"", "Checked=\"True\""),
         "Ошибка в модуле тестовое_окно Величина не принадлежит типу bool"},
        {"combo.xml", with("SelectedItemIndex=\"2\"", "SelectedItemIndex=\"3\""),
         "Ошибка в модуле тестовое_окно " + ns_profile::BadComboIndex + "cb_mode"},
        {"tree.xml", with("SelectedItemAbsoluteIndex=\"2\"", "SelectedItemAbsoluteIndex=\"4\""),
         "Ошибка в модуле тестовое_окно " + ns_profile::BadTreeIndex + "tv_channels"},
        {"int.xml", with("Width=\"3\"", "Width=\"три\""),
         "Ошибка в модуле тестовое_окно Не удалось прочитать значение указанной величины"},
    };
    for (const Case& c : cases) {
        const std::string path = folder / c.name;
        test_support::WriteFile(path, c.bytes);
        // Each case gets a fresh form, so a change made by one cannot hide in the next one's
        // starting state.
        TestForm form;
        const TestForm::States before = form.Read();
        // The recorder has to exist before the load, whose messages it collects.
        test_support::LogRecorder log;
        std::string error;
        try {
            Load(form, path);
        } catch (const ns_profile::wrong_client_type&) {
            error = "wrong_client_type";
        } catch (const std::exception& e) {
            error = e.what();
        }
        // A load that succeeds leaves error empty, which matches none of the cases.
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(form.Read() == before) << c.name;
        // Equal states could also come from setting values and undoing them. A count of 0 rules
        // that out for the title, which is first in the list: the whole item is checked before a
        // control is set.
        EXPECT_EQ(form.edited, 0) << c.name;
        EXPECT_EQ(test_support::ReadFile(path), c.bytes) << c.name;
        // What the fixed text of an unreadable file leaves out, the parser's words, is logged.
        if (c.error == ns_profile::ReadFileFailed) {
            // Finding the prefix at position 0 means the logged line starts with it. If nothing
            // was logged, at(0) throws and the test fails.
            EXPECT_EQ(log.After(ns_profile::ReadFileFailed).at(0).rfind("Ошибка в XML документе: ", 0), 0u)
                << c.name;
        }
    }
}

TEST_F(ProfileControls, AnOlderProfileLoadsAndAMissingControlFailsOnlyTheSave)
{
    TestForm older;
    // This form stands for an earlier layout with two controls, so its file has no items for the
    // rest.
    older.names = {"edt_title", "chb_avg"};
    older.SetStates();
    Save(older, folder / "older.xml");

    TestForm form;
    Load(form, folder / "older.xml");
    EXPECT_EQ(form.edit->text(), "Фильтр 1 ГГц");
    EXPECT_EQ(form.combo->currentIndex(), -1); // no item yet: keeps its state

    form.names.push_back("no_such_control");
    // The text is changed first, so that the check after the second load proves that the load
    // really happened.
    form.edit->setText("другой");
    EXPECT_NO_THROW(Load(form, folder / "older.xml"));
    EXPECT_EQ(form.edit->text(), "Фильтр 1 ГГц");
    test_support::LogRecorder log;
    try {
        Save(form, folder / "newer.xml");
        // This is reached when Save did not throw.
        FAIL();
    } catch (const std::runtime_error& e) {
        // A fault of the program: its own words are kept.
        EXPECT_EQ(e.what(), std::string(ns_profile::CollectFailed) + ": " + ns_profile::ControlNotFound);
    }
    // The log has the control error by itself, under a heading that names the client. The
    // exception's text joins the two parts but leaves the client out.
    EXPECT_EQ(log.After(std::string(ns_profile::CollectFailed) + " тестовое_окно"),
              std::vector<std::string>{ns_profile::ControlNotFound});
    // Called without a profile around it, the function throws std::invalid_argument. That is not a
    // std::runtime_error, so the type caught from Save above came from the collecting step.
    QtProfileControlOwner owner(&form);
    NewXmlNode item = create_profile_item("x");
    EXPECT_THROW(
        {
            try {
                save_controls_to_profile(owner, {"no_such_control"}, item.get());
            } catch (const std::invalid_argument& e) {
                EXPECT_EQ(e.what(), ns_profile::ControlNotFound);
                // The message is compared inside, then the exception is passed on so that
                // EXPECT_THROW can check its type.
                throw;
            }
        },
        std::invalid_argument);
}

TEST_F(ProfileControls, ATreeWithoutSelectionWritesMinusOneAndReadsBackAsNone)
{
    TestForm form;
    // The form is saved as built, with no tree item selected and the combo box cleared.
    Save(form, folder / "none.xml");
    const std::string bytes = test_support::ReadFile(folder / "none.xml");
    EXPECT_NE(bytes.find("SelectedItemAbsoluteIndex=\"-1\""), std::string::npos);
    EXPECT_NE(bytes.find("SelectedItemIndex=\"-1\""), std::string::npos);

    TestForm selected;
    // Both controls start with a selection, so -1 has to clear it. On a fresh form an ignored
    // value would look the same.
    selected.SetStates();
    Load(selected, folder / "none.xml");
    EXPECT_TRUE(selected.tree->selectedItems().isEmpty());
    EXPECT_EQ(selected.combo->currentIndex(), -1);
}

TEST_F(ProfileControls, AControlOfAnotherKindIsRefused)
{
    TestForm form;
    auto* label = new QLabel("x", &form);
    label->setObjectName("lbl");
    // The label becomes the one control to save, so no other kind can be the cause of the failure.
    form.names = {"lbl"};
    EXPECT_THROW(Save(form, folder / "l.xml"), std::runtime_error);
    QtProfileControlOwner owner(&form);
    NewXmlNode item = create_profile_item("x");
    try {
        // Through Save the failure arrived as std::runtime_error; the direct call shows the
        // std::out_of_range beneath it.
        save_controls_to_profile(owner, form.names, item.get());
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(e.what(), ns_profile::SaveKindUnknown);
    }
    // Loading skips a control that has no element, so one named lbl has to be added for its kind
    // to be looked at. The 2 is the number of attributes that follow.
    add_element_with_attrib(2, item.get(), "%s%s", "Item", "Name", "lbl", "Text", "x");
    try {
        load_controls_from_profile(owner, form.names, item.get());
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(e.what(), ns_profile::LoadKindUnknown);
    }
}

TEST_F(ProfileControls, TheDeveloperAidListsTheNamesLinedUp)
{
    TestForm form;
    // Shorter names are filled up to nine characters: sp_start gets one extra blank and rb_a five.
    // The eleven characters of tv_channels get none and move its bracket to the right.
    write_control_names_file(&form, folder / "cnts_names.txt");
    // Charts and combo boxes are not listed.
    EXPECT_EQ(test_support::ReadFile(folder / "cnts_names.txt"),
              "cnts_names.push_back( \"edt_title\" );\n"
              "cnts_names.push_back( \"sp_start\"  );\n"
              "cnts_names.push_back( \"chb_avg\"   );\n"
              "cnts_names.push_back( \"rb_a\"      );\n"
              "cnts_names.push_back( \"rb_b\"      );\n"
              "cnts_names.push_back( \"tv_channels\" );\n");
    // A folder that does not exist is not created; the call fails instead.
    EXPECT_THROW(write_control_names_file(&form, folder / "no-folder/x.txt"), std::ios_base::failure);
}

} // namespace
