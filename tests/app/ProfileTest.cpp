// The profile document: layout of a saved file, loading and its failures, clients.
#include "documents/profile.h"
#include "documents/profile_controls.h"

#include "support/Files.h"
#include "components/core/XmlHelpers.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>

using test_support::TempFolder;

namespace {

// A document read the way any XML reader reads a saved file: blank text kept.
struct PlainParse {
    explicit PlainParse(const std::string& bytes)
        : doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                            XML_PARSE_NONET))
    {
    }
    // Nodes taken from root() live as long as this object.
    ~PlainParse() { xmlFreeDoc(doc); }
    xmlNode* root() const { return xmlDocGetRootElement(doc); }
    xmlDoc* doc;
};

std::string Content(xmlNode* node)
{
    // The result joins the text of all nodes below this one. It is a copy, released with xmlFree
    // after it has been taken over.
    xmlChar* text = xmlNodeGetContent(node);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return result;
}

// A client that writes one attribute and records what it read.
class RecordingClient : public i_profile_client {
public:
    RecordingClient(std::string type, std::string value) : type_(std::move(type)), value(std::move(value)) {}
    std::string get_client_type() const override { return type_; }
    NewXmlNode write_profile() override
    {
        NewXmlNode item = create_profile_item(type_);
        // The element written here is the one read_profile finds again with "Item/@Text", a path
        // that starts at the client's own item.
        add_element_with_attrib(2, item.get(), "%s%s", "Item", "Type", "Value", "Text", value);
        append_text(item.get(), "\n\t");
        return item;
    }
    void read_profile(xmlNode* item) override
    {
        // The failure comes before value or reads change, so a failing client keeps what it had.
        if (fail)
            throw std::domain_error("сломано");
        value = read_node_string(item, "Item/@Text");
        // Counted after the value was read, so reads stands for completed reads.
        ++reads;
    }
    std::string type_;
    std::string value;
    bool fail = false;
    int reads = 0;
};

TEST(Profile, EmptyProfileSavesDeclarationAndRootWithItsLineBreaks)
{
    TempFolder folder;
    profile p;
    p.save_to_file(folder / "empty.xml");
    const std::string bytes = test_support::ReadFile(folder / "empty.xml");
    PlainParse parsed(bytes);
    ASSERT_NE(parsed.root(), nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(parsed.doc->encoding), "windows-1251");
    EXPECT_STREQ(reinterpret_cast<const char*>(parsed.root()->name), "Profile");
    // CR LF on disk reads back as LF.
    EXPECT_EQ(Content(parsed.root()), "\n\t\n");
    // Saving again writes the same file: the closing line break goes only into the copy.
    p.save_to_file(folder / "again.xml");
    EXPECT_EQ(test_support::ReadFile(folder / "again.xml"), bytes);
}

TEST(Profile, ClientsRoundTripThroughATextInWindows1251)
{
    RecordingClient writer("окно", "Значение");
    profile saved;
    saved.add_client(&writer);
    // The clients write their items here; without this step the text would hold an empty profile.
    saved.collect_from_clients();
    std::string text;
    saved.save_to_string(text);
    EXPECT_NE(text.find("encoding='windows-1251'"), std::string::npos);
    EXPECT_NE(text.find("\xC7\xED\xE0\xF7"), std::string::npos); // "Знач" in Windows-1251

    // The reader has the same type as the writer, which is how its item is found, and starts
    // empty, so its final value must come from the text.
    RecordingClient reader("окно", "");
    profile loaded;
    loaded.add_client(&reader);
    loaded.load_from_string(text);
    loaded.set_profile();
    EXPECT_EQ(reader.value, "Значение");
}

TEST(Profile, FailedLoadsKeepThePreviousRoot)
{
    TempFolder folder;
    test_support::WriteFile(folder / "text.xml", "это не XML");
    test_support::WriteFile(folder / "other.xml", "<HotProfiles/>");
    // The cases are text that is not XML, a file that is not there and XML with another root. The
    // first two share one message.
    struct Case {
        std::string file;
        const char* error;
    } cases[] = {
        {folder / "text.xml", ns_profile::ReadFileFailed},
        {folder / "missing.xml", ns_profile::ReadFileFailed},
        {folder / "other.xml", ns_profile::WrongFormat},
    };
    for (const Case& c : cases) {
        profile p;
        // This item marks the old document; finding it after the failure shows that the document
        // was not replaced.
        p.add_item(create_profile_item("Старый"));
        try {
            p.load_from_file(c.file);
            // Unlike FAIL, this records the failure and goes on with the remaining files.
            ADD_FAILURE() << c.file;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error) << c.file;
        }
        EXPECT_NO_THROW(p.get_item("Старый")) << c.file;
    }
    profile p;
    EXPECT_THROW(
        {
            try {
                // The element is never closed, so parsing fails. Reading from a text has a message
                // of its own, apart from that for files.
                p.load_from_string("<a>");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), ns_profile::ReadTextFailed);
                throw;
            }
        },
        std::runtime_error);
}

TEST(Profile, AMissingItemChangesNoClient)
{
    RecordingClient first("first", "before");
    RecordingClient second("second", "before");
    profile p;
    p.add_client(&first);
    p.add_client(&second);
    // The first client has an item with a new value, the second has none.
    p.load_from_string("<Profile><Item Name='first'><Item Text='after'/></Item></Profile>");
    EXPECT_THROW(p.set_profile(), ns_profile::wrong_client_type);
    // The first client is registered first and its item exists, yet it reads nothing: every item
    // is looked up before a client is handed one.
    EXPECT_EQ(first.reads, 0);
    EXPECT_EQ(first.value, "before");
}

TEST(Profile, AClientFailureNamesTheClient)
{
    RecordingClient client("dyn_meas", "");
    client.fail = true;
    profile p;
    p.add_client(&client);
    // The item may be empty but has to be there; otherwise the lookup would fail before the client
    // is called.
    p.load_from_string("<Profile><Item Name='dyn_meas'/></Profile>");
    try {
        p.set_profile();
        FAIL();
    } catch (const std::runtime_error& e) {
        // The client threw std::domain_error, which is not a std::runtime_error. The profile turns
        // it into one whose text is the module's name followed by the client's own words.
        EXPECT_STREQ(e.what(), "Ошибка в модуле dyn_meas сломано");
    }
}

TEST(Profile, ItemsAreFoundByExactNameAndTheFirstOfEqualNamesWins)
{
    profile p;
    p.load_from_string("<Profile><Item Name='a' N='1'/><Item Name='a' N='2'/>"
                       "<Item Name=\"it's\" N='3'/></Profile>");
    // Two items are called a; N tells them apart, and the first in document order is returned.
    EXPECT_EQ(read_node_string(p.get_item("a"), "@N"), "1");
    EXPECT_EQ(read_node_string(p.get_item("it's"), "@N"), "3");
    // Case counts, so A is not a. The last name has quotes that would change the meaning of a
    // query if pasted into it; it has to be compared as a plain name and match nothing.
    for (const char* missing : {"A", "b", "a' or '1'='1"}) {
        try {
            p.get_item(missing);
            ADD_FAILURE() << missing;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), ns_profile::GetItemFailed);
        }
    }
}

TEST(Profile, ASettingsFileReadAsAWindowProfileHasNoItemForTheWindow)
{
    RecordingClient window("swr_and_gfc", "");
    profile p;
    p.add_client(&window);
    p.load_from_string("<Profile><Item Name='DefaultSettings'/></Profile>");
    EXPECT_THROW(p.set_profile(), ns_profile::wrong_client_type);
}

TEST(Profile, AFailedSaveSaysSoAndReplacesNothing)
{
    TempFolder folder;
    // A folder where the file should be: the save cannot put its file there.
    const std::string path = folder / "p.xml";
    std::filesystem::create_directory(path);
    // The file inside keeps the folder from being empty, and reading it afterwards shows that the
    // failed save removed nothing.
    test_support::WriteFile(path + "/kept", "old");
    profile p;
    try {
        p.save_to_file(path);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), ns_profile::WriteFileFailed);
    }
    EXPECT_EQ(test_support::ReadFile(path + "/kept"), "old");
    // A missing parent folder is an error too; saving does not create it.
    EXPECT_THROW(profile().save_to_file(folder / "no-such-folder/p.xml"), std::runtime_error);
}

TEST(Profile, TextWindows1251CannotHoldComesBackUnchanged)
{
    TempFolder folder;
    RecordingClient writer("c", "Ω 漢字"); // no bytes for them in Windows-1251
    profile saved;
    saved.add_client(&writer);
    saved.collect_from_clients();
    saved.save_to_file(folder / "p.xml");
    // Ω is U+03A9, decimal 937, so it is written as a numeric character reference. The second "&#"
    // shows that the next character outside the encoding is treated likewise.
    EXPECT_NE(test_support::ReadFile(folder / "p.xml").find("Text=\"&#937; &#"), std::string::npos);
    RecordingClient reader("c", "");
    profile loaded;
    loaded.add_client(&reader);
    loaded.load_from_file(folder / "p.xml");
    loaded.set_profile();
    // The XML parser turns the references back into characters, so the client needs no decoding of
    // its own.
    EXPECT_EQ(reader.value, "Ω 漢字");
}

TEST(Profile, ErrorTextsKeepTheirRunsOfTabsAndSpaces)
{
    struct Case {
        std::string text;
        char blank;
        size_t run;
    } cases[] = {
        {ns_profile::CreateDocumentFailed, '\t', 22},
        {ns_profile::CreateRootFailed, '\t', 15},
        {ns_profile::ControlNotFound, ' ', 36},
        {ns_profile::SaveKindUnknown, ' ', 30},
        {ns_profile::LoadKindUnknown, ' ', 30},
        {ns_profile::BadTreeIndex, ' ', 31},
        {ns_profile::BadComboIndex, ' ', 31},
    };
    for (const Case& c : cases) {
        // The first run of two or more.
        const size_t start = c.text.find(std::string(2, c.blank));
        ASSERT_NE(start, std::string::npos);
        const size_t end = c.text.find_first_not_of(c.blank, start);
        EXPECT_EQ(end - start, c.run) << c.text;
    }
    EXPECT_TRUE(ns_profile::CreateRootFailed.ends_with("\t Не удалось создать корневой элемент профиля."));
    // The trailing blank belongs to the text, because the control's name is appended directly to
    // it.
    EXPECT_TRUE(ns_profile::BadComboIndex.ends_with("объекта TComboBox с именем "));
}

} // namespace
