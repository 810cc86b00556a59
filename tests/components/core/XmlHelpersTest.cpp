/*
 * Checks the XML helpers from end to end: typed reads by XPath, writing attributes and elements,
 * indentation, and saving and loading Windows-1251 files. Values are often written, saved to
 * bytes, parsed again and then read, so that escaping and encoding are covered as well as the tree
 * in memory. Failures are compared by exception type and message, because missing nodes,
 * unreadable values and malformed documents are reported differently. Several tests also check
 * that a refused call leaves the tree as it was.
 */
#include "components/core/XmlHelpers.h"
#include "components/core/XmlTypedReaders.h"

#include "platform/cp1251.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

using test_support::TempFolder;

namespace {

// The path that was asked for follows this text directly, so the trailing space is part of the
// message.
const char NodeNotFound[] = "Не найден узел расположенный по следующему пути: ";
const char ValueNotRead[] = "Не удалось прочитать значение указанной величины";
// The long run of spaces belongs to the message and has to match exactly.
const char BadFormat[] = "Функция add_element_with_attrib.                                "
                         "Ошибка в строке формат значений атрибутов";

// Runs the call and returns the message of an E or a type derived from it. Another exception type
// passes through and fails the test, and a call that throws nothing returns a marker that matches
// no expected message.
template <typename E, typename F>
std::string ThrownMessage(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

// Writes the direct children in order, text in square brackets and other nodes as <name>, so
// whitespace added by formatting shows up in a comparison. For example, an indented element gives
// "[\n\t]<a>".
std::string Children(xmlNode* parent)
{
    std::string out;
    for (xmlNode* c = parent->children; c; c = c->next) {
        // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in "[" + a temporary.
        const bool text = c->type == XML_TEXT_NODE;
        out += text ? '[' : '<';
        out += text ? node_text(c) : std::string(reinterpret_cast<const char*>(c->name));
        out += text ? ']' : '>';
    }
    return out;
}

// The document's bytes as UTF-8 text (the tests' literals are UTF-8).
std::string Saved(const XmlDocument& doc) { return platform::Cp1251ToUtf8(doc.SaveToBytes()); }

} // namespace

TEST(XmlRead, IntegerAttributeAndItsFailures)
{
    auto doc = XmlDocument::Parse(R"(<r><a Value="42"/><b Value="4x2"/><c/><d Value=" -7 "/>)"
                                  R"(<e Value="2147483648"/><f Value="1.0"/><g>15</g></r>)");
    xmlNode* r = doc.root();
    EXPECT_EQ(read_node_int(select_single_node(r, "a"), "@Value"), 42);
    EXPECT_EQ(read_node_int(r, "d/@Value"), -7);
    EXPECT_EQ(read_node_int(r, "g"), 15) << "a typed read takes an element's text";
    // Trailing characters, a value one above the 32-bit maximum and a decimal point are all
    // refused, while the blanks around -7 above were accepted.
    for (const char* path : {"b/@Value", "e/@Value", "f/@Value"})
        EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { read_node_int(r, path); }), ValueNotRead) << path;
    // A missing attribute is a different failure from an unreadable one, and its message names the
    // path.
    EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { read_node_int(r, "c/@Value"); }),
              std::string(NodeNotFound) + "c/@Value");
}

TEST(XmlRead, PathsThatSelectNothingOrAreNoPaths)
{
    auto doc = XmlDocument::Parse("<r a='1'/>");
    // count(@a) is valid XPath but yields a number instead of nodes; "[[" and the empty path do
    // not parse. All are reported like a path that finds nothing.
    for (const char* path : {"x", "@b", "count(@a)", "[[", ""})
        EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { read_node_string(doc.root(), path); }),
                  std::string(NodeNotFound) + path);
    EXPECT_THROW(read_node_string(nullptr, "@a"), std::runtime_error);
}

TEST(XmlRead, BooleanIsExactLowerCase)
{
    auto doc = XmlDocument::Parse(R"(<r t="true" f="false" u="True" n="1"/>)");
    EXPECT_TRUE(read_node_bool(doc.root(), "@t"));
    EXPECT_FALSE(read_node_bool(doc.root(), "@f"));
    // Only the exact words pass here, and the failure is a domain_error, unlike the runtime_error
    // of the integer reads.
    for (const char* path : {"@u", "@n"})
        EXPECT_EQ(ThrownMessage<std::domain_error>([&] { read_node_bool(doc.root(), path); }),
                  "Величина не принадлежит типу bool");
}

TEST(XmlRead, UntypedValuesFollowTheNodeValueRules)
{
    auto doc = XmlDocument::Parse(R"(<r a="x &amp; y"><e>text<i/></e><!--note--></r>)");
    xmlNode* r = doc.root();
    EXPECT_EQ(read_node_string(r, "@a"), "x & y");
    EXPECT_EQ(read_node_string(r, "e/text()"), "text");
    EXPECT_EQ(read_node_string(r, "comment()"), "note");
    EXPECT_EQ(read_node_string(r, "e"), "") << "an element has no value";
    // Without a type an element yields no value at all, which the string read turns into an empty
    // text; asking for "string" takes the element's text instead.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(read_node_value(r, "e")));
    EXPECT_EQ(std::get<std::string>(read_node_value(r, "e", "string")), "text");
    EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { read_node_value(r, "@a", "date"); }), ValueNotRead);
}

TEST(XmlRead, QuotedNamesCannotChangeTheQuery)
{
    auto doc = XmlDocument::Parse("<r/>");
    // An XPath 1.0 literal has no escape character, so a name with both kinds of quote cannot be
    // written as one plain literal.
    const char* names[] = {"plain", "it's", "say \"hi\"", "both ' and \"", "x' or '1'='1"};
    for (const char* name : names) {
        xmlNode* item = add_child_element(doc.root(), "Item");
        set_attrib_string(item, "Name", name);
        set_attrib_string(item, "Value", std::string("v:") + name);
    }
    for (const char* name : names)
        EXPECT_EQ(read_node_string(doc.root(), "Item[@Name=" + xpath_literal(name) + "]/@Value"),
                  std::string("v:") + name);
    // If the quote ended the literal, the condition would hold for every Item and the read would
    // return a value; as a plain name it matches none.
    EXPECT_THROW(read_node_string(doc.root(), "Item[@Name=" + xpath_literal("' or '1'='1") + "]"),
                 std::runtime_error);
}

TEST(XmlWrite, AttributesReadBackExactly)
{
    XmlDocument doc;
    xmlNode* e = add_child_element(doc.node(), "e");
    struct Case {
        double value;
        const char* text;
    } doubles[] = {{1e-7, "1e-07"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1e300, "1e+300"},
                   {-0.0, "-0"}, {123456789.125, "123456789.125"}};
    for (const auto& c : doubles) {
        set_attrib_double(e, "d", c.value);
        EXPECT_EQ(read_node_string(e, "@d"), c.text);
        // Each number is read from freshly parsed bytes, so the saved text has to be enough to
        // restore the same double.
        auto back = XmlDocument::Parse(doc.SaveToBytes());
        const double read = std::get<double>(read_node_value(back.root(), "@d", "double"));
        EXPECT_EQ(read, c.value);
        // -0.0 equals 0.0, so the sign needs its own check.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.text;
    }
    for (std::int32_t value : {0, -1, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()}) {
        set_attrib_int(e, "i", value);
        EXPECT_EQ(read_node_int(XmlDocument::Parse(doc.SaveToBytes()).root(), "@i"), value);
    }
    set_attrib_double(e, "inf", -INFINITY);
    EXPECT_EQ(std::get<double>(read_node_value(e, "@inf", "double")), -INFINITY);
    set_attrib_bool(e, "b", false);
    set_attrib_bool(e, "b", true);
    // A parser turns literal tabs and line ends inside an attribute into spaces, so this value
    // survives only if they are saved as character references.
    set_attrib_string(e, "s", "<&\"'\t\r\n>");
    auto back = XmlDocument::Parse(doc.SaveToBytes());
    EXPECT_TRUE(read_node_bool(back.root(), "@b"));
    EXPECT_EQ(read_node_string(back.root(), "@s"), "<&\"'\t\r\n>");
    // Attribute order is kept: the second write of b changes the existing attribute instead of
    // moving it behind s.
    EXPECT_EQ(xmlHasProp(e, BAD_CAST "b")->next, xmlHasProp(e, BAD_CAST "s")) << "b was replaced in place";
}

TEST(XmlWrite, BadNamesAndTextsAreRefused)
{
    XmlDocument doc;
    xmlNode* e = add_child_element(doc.node(), "e");
    // A document has a single root element, so a second one is refused.
    EXPECT_THROW(add_child_element(doc.node(), "second"), XmlDomError);
    EXPECT_THROW(add_child_element(e, "1bad"), XmlDomError);
    EXPECT_THROW(set_attrib_string(e, "a b", "x"), XmlDomError);
    // The control character is not allowed in XML, and the byte 0xFF below is not valid UTF-8.
    EXPECT_THROW(set_attrib_string(e, "a", "\x01"), XmlDomError);
    EXPECT_THROW(set_attrib_string(e, "a", "\xff"), XmlDomError);
    // The refused calls left neither an empty attribute nor a half-made child behind.
    EXPECT_EQ(e->properties, nullptr);
    EXPECT_EQ(e->children, nullptr);
}

TEST(XmlWrite, ElementWithAttributesFromAFormat)
{
    auto doc = XmlDocument::Parse("<parent/>");
    xmlNode* parent = doc.root();
    // The format has one token for each name and value pair that follows the element name. The
    // first argument is the depth: 2 puts a line feed and two tabs before the new element.
    EXPECT_EQ(add_element_with_attrib(2, parent, "%s%b", "Item", "Name", "x", "Checked", true), 0);
    EXPECT_EQ(Children(parent), "[\n\t\t]<Item>");
    EXPECT_EQ(read_node_string(parent, "Item/@Name"), "x");
    EXPECT_EQ(read_node_string(parent, "Item/@Checked"), "true");

    // This variant returns the new element instead of 0. %d also takes an integer, so 7 is written
    // as "7".
    xmlNode* item = add_element_with_attrib_ex(3, parent, "%s%s%i%i%d%d", "Row", "a", "1", "b", "2",
                                               "c", 3, "d", -4, "e", 0.5, "f", 7);
    EXPECT_EQ(item, parent->last);
    EXPECT_EQ(read_node_string(item, "@f"), "7");
    EXPECT_EQ(read_node_string(item, "@e"), "0.5");
    EXPECT_EQ(read_node_int(item, "@d"), -4);
}

TEST(XmlWrite, FormatTokens)
{
    auto doc = XmlDocument::Parse("<parent/>");
    xmlNode* parent = doc.root();
    // What follows "%%" or a final lone '%' is ignored.
    for (const char* format : {"%s%%i", "%s%", "%s%%"}) {
        xmlNode* e = add_element_with_attrib_ex(0, parent, format, "A", "n", "v");
        EXPECT_EQ(read_node_string(e, "@n"), "v") << format;
        EXPECT_EQ(e->properties->next, nullptr) << format;
    }
    EXPECT_EQ(add_element_with_attrib_ex(0, parent, "%", "Empty")->properties, nullptr);
}

TEST(XmlWrite, BadFormatsAndArgumentsLeaveTheTreeAlone)
{
    auto doc = XmlDocument::Parse("<parent/>");
    xmlNode* parent = doc.root();
    // The malformed formats, mismatched types and wrong argument counts below share one exception
    // type and message.
    auto bad = [&](auto&& call) { return ThrownMessage<std::invalid_argument>(call); };
    EXPECT_EQ(bad([&] { add_element_with_attrib(1, parent, "s%s", "A", "n", "v"); }), BadFormat);
    EXPECT_EQ(bad([&] { add_element_with_attrib(1, parent, "%x", "A", "n", "v"); }), BadFormat);
    EXPECT_EQ(bad([&] { add_element_with_attrib(1, parent, "%s", "A", "n", 5); }), BadFormat);
    // Integers are accepted for %d, but a fraction is not accepted for %i, nor an integer for %b.
    EXPECT_EQ(bad([&] { add_element_with_attrib(1, parent, "%i", "A", "n", 0.5); }), BadFormat);
    EXPECT_EQ(bad([&] { add_element_with_attrib(1, parent, "%b", "A", "n", 1); }), BadFormat);
    EXPECT_EQ(bad([&] { add_element_with_attrib(1, parent, "%s%s", "A", "n", "v"); }), BadFormat);
    EXPECT_EQ(bad([&] { add_element_with_attrib(1, parent, "%s", "A", "n", "v", "extra"); }), BadFormat);
    // An empty format is reported with a different exception type from a malformed one.
    EXPECT_THROW(add_element_with_attrib(1, parent, "", "A"), std::out_of_range);
    EXPECT_THROW(add_element_with_attrib(1, parent, "%s", "A", "bad name", "v"), XmlDomError);
    EXPECT_THROW(add_element_with_attrib(1, parent, "%s", "bad name", "n", "v"), XmlDomError);
    // Not even the indentation text was added, so the checks have to come before the first change
    // to the parent.
    EXPECT_EQ(parent->children, nullptr);
}

TEST(XmlFormat, IndentsBetweenElementsOnly)
{
    auto doc = XmlDocument::Parse("<root><a><x/><y>text</y></a><b>keep</b></root>");
    // Empty strings select the default indentation, a tab for each level with nothing before it.
    format_xml_node(doc.root(), "", "");
    EXPECT_EQ(Children(doc.root()), "[\n\t]<a>[\n\t]<b>[\n]");
    EXPECT_EQ(Children(select_single_node(doc.root(), "a")), "[\n\t\t]<x>[\n\t\t]<y>[\n\t]");
    // An element that holds text is left alone, since added blanks would become part of its value.
    EXPECT_EQ(Children(select_single_node(doc.root(), "b")), "[keep]");
    EXPECT_EQ(Saved(doc), "<?xml version='1.0' encoding='windows-1251'?>\r\n"
                          "<root>\r\n\t<a>\r\n\t\t<x/>\r\n\t\t<y>text</y>\r\n\t</a>\r\n\t<b>keep</b>\r\n</root>\r\n");
    EXPECT_EQ(format_xml_node(nullptr), nullptr);

    auto stepped = XmlDocument::Parse("<root><a/></root>");
    format_xml_node(stepped.node(), "  ", "-");
    // The second argument opens each line and the third is repeated by depth. Starting from the
    // document puts the root at depth 1, so its child gets two dashes and its closing tag one.
    EXPECT_EQ(Children(stepped.root()), "[\n  --]<a>[\n  -]");
}

TEST(XmlFormat, AddedLineFeedsAndIndentationSaveAsCrLf)
{
    XmlDocument doc;
    append_child(doc.node(), create_processing_instruction(doc.doc(), "xml",
                                                           "version='1.0' encoding='windows-1251'"));
    xmlNode* root = add_child_element(doc.node(), "list");
    // The value mixes a bare line feed with a CR LF pair. Only line feeds in text nodes become CR
    // LF on saving; those in the attribute are written as references, so the value comes back
    // unchanged.
    add_element_with_attrib(1, root, "%s", "item", "text", "line1\nline2\r\nend");
    format_xml_node(root);
    const std::string saved = Saved(doc);
    EXPECT_EQ(saved, "<?xml version='1.0' encoding='windows-1251'?>\r\n<list>\r\n\t<item "
                     "text=\"line1&#10;line2&#13;&#10;end\"/>\r\n</list>\r\n");
    auto back = XmlDocument::Parse(doc.SaveToBytes());
    EXPECT_EQ(read_node_string(back.root(), "item/@text"), "line1\nline2\r\nend");
}

TEST(XmlDocumentFile, Windows1251DocumentRoundTripsByteExact)
{
    const std::string utf8 =
        "<?xml version='1.0' encoding='windows-1251'?>\r\n"
        "<Профиль Название=\"Модуль КП и КО, дБ\">\r\n"
        "\t<Параметр Имя=\"Частота\" Значение=\"1e-07\"/>\r\n"
        "\t<Текст>ёЁ №</Текст>\r\n"
        "</Профиль>\r\n";
    // The parser gets real Windows-1251 bytes and has to follow the encoding named in the
    // declaration.
    const std::string bytes = platform::Utf8ToCp1251(utf8);
    auto doc = XmlDocument::Parse(bytes);
    EXPECT_EQ(read_node_string(doc.root(), "Параметр[@Имя='Частота']/@Значение"), "1e-07");
    EXPECT_EQ(read_node_string(doc.root(), "Текст/text()"), "ёЁ №");
    // Parsing drops the blanks between elements, so the indentation has to be rebuilt before the
    // bytes can match again.
    format_xml_node(doc.root());
    EXPECT_EQ(doc.SaveToBytes(), bytes);

    const TempFolder folder;
    const auto path = folder / "doc.xml";
    doc.Save(path);
    auto loaded = XmlDocument::Load(path);
    EXPECT_EQ(Children(loaded.root()), "<Параметр><Текст>") << "blanks between elements are dropped";
    format_xml_node(loaded.root());
    EXPECT_EQ(loaded.SaveToBytes(), bytes);
}

// One typed character that Windows-1251 cannot hold must not block every later save of the file.
TEST(XmlDocumentFile, WhatWindows1251CannotHoldIsWrittenAsACharacterReference)
{
    auto doc = XmlDocument::Parse("<r/>");
    set_attrib_string(doc.root(), "a", "Ом Ω 日本");
    add_element_with_attrib(1, doc.root(), "%s", "unit", "name", "мкΩ");
    const std::string bytes = doc.SaveToBytes();
    // The letters of "Ом" exist in the code page and stay single bytes; the other characters
    // become their decimal code points, such as 937 for the ohm sign.
    EXPECT_NE(bytes.find(platform::Utf8ToCp1251("Ом") + " &#937; &#26085;&#26412;"), std::string::npos)
        << Saved(doc);
    const TempFolder folder;
    const auto path = folder / "refs.xml";
    doc.Save(path);
    auto back = XmlDocument::Load(path);
    EXPECT_EQ(read_node_string(back.root(), "@a"), "Ом Ω 日本");
    // After loading, the references are ordinary characters again.
    EXPECT_EQ(GetXmlString(back.root(), "unit/@name", ""), "мкΩ");
    EXPECT_THROW(XmlDocument::Parse("<r/>").Save("/nonexistent-folder/x.xml"), std::runtime_error);
}

TEST(XmlDocumentFile, MalformedAndMissingFilesSaySo)
{
    // The last text is refused for its repeated attribute, and the empty one for having no root.
    // Comparing rfind at position 0 checks only how the message begins, because the parser's
    // detail follows.
    for (const char* text : {"", "<r>", "<r></s>", "<?xml version='1.0' encoding='windows-1251'?><r a='1' a='2'/>"})
        EXPECT_EQ(ThrownMessage<std::runtime_error>([&] { XmlDocument::Parse(text); }).rfind("Ошибка в XML документе", 0), 0u)
            << text;
    EXPECT_EQ(ThrownMessage<std::runtime_error>([] { XmlDocument::Load("/nonexistent-folder/x.xml"); }),
              "Не удалось открыть файл /nonexistent-folder/x.xml: нет такого файла или папки");
}

// Documents travel between users: one that declares entities, inside or outside, is refused on
// load (no file of the program declares any), and no outside file or DTD is read.
TEST(XmlDocumentFile, DocumentsThatDeclareEntitiesAreRefusedAndNothingOutsideIsRead)
{
    const TempFolder folder;
    const std::string secret = (folder / "secret").string();
    std::ofstream(secret) << "SECRET-CONTENT";
    // The entity is declared only in this outside file, so the second document can show its
    // content only if the file is read.
    std::ofstream(secret + ".dtd") << "<!ENTITY inner 'SECRET-CONTENT'>";
    // one entity used 50 000 times: expanded on every read of a value, it took seconds and
    // gigabytes
    std::string many = "<!DOCTYPE r [<!ENTITY e '" + std::string(4000, 'x') + "'>]><r a='1'>";
    for (int i = 0; i < 50000; ++i)
        many += "&e;";
    many += "</r>";
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY ext SYSTEM 'file://" + secret + "'>]><r a='x'><v>&ext;</v></r>",
        "<!DOCTYPE r [<!ENTITY % dtd SYSTEM 'file://" + secret + ".dtd'>%dtd;]><r>&inner;</r>",
        "<!DOCTYPE r [<!ENTITY % unused 'x'>]><r/>",
        "<!DOCTYPE r [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;'>]><r>&c;</r>",
        many,
    };
    for (const std::string& document : documents) {
        const std::string message = ThrownMessage<std::runtime_error>([&] { XmlDocument::Parse(document); });
        EXPECT_EQ(message.rfind("Ошибка в XML документе", 0), 0u) << document.substr(0, 80);
        // The message must not quote the outside file either.
        EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
    }
    // a document type without entities is read as before
    EXPECT_EQ(read_node_int(XmlDocument::Parse("<!DOCTYPE r [<!ELEMENT r EMPTY>]><r a='7'/>").root(), "@a"), 7);
}
