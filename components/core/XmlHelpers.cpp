/*
 * Finds nodes by XPath, reads their text as typed values, writes attributes and adds indented
 * elements. Reading goes from read_node_value through select_single_node to node_value, or to
 * TypedValue when a type is named. The attribute setters turn their value into text and meet in
 * SetAttribute, which checks the element, the name and the text. AddElementWithAttrib checks its
 * format and arguments in full before it creates a node, then uses the same setters. New nodes
 * stay owned by a NewXmlNode until the tree has accepted them.
 */
#include "components/core/XmlHelpers.h"

#include <libxml/xpath.h>

#include <charconv>
#include <memory>

namespace {

const char NodeNotFound[] = "Не найден узел расположенный по следующему пути: ";
const char ValueNotRead[] = "Не удалось прочитать значение указанной величины";
const char NotBool[] = "Величина не принадлежит типу bool";
const char BadFormat[] = "Функция add_element_with_attrib."
                         "                                "
                         "Ошибка в строке формат значений атрибутов";

const xmlChar* Chars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// Without a handler libxml2 prints XPath errors to stderr. The failure is still seen by the caller
// as a null result.
void IgnoreXPathError(void*, xmlError*) {}

// Takes ownership of a string libxml2 allocated: it is copied and then released with xmlFree. Null
// becomes an empty string.
std::string TakeXmlString(xmlChar* text)
{
    if (!text)
        return {};
    std::string out(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return out;
}

std::string_view TrimXmlBlanks(std::string_view text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // A character that is not blank exists at this point, so find_last_not_of cannot fail. The
    // result is a view into `text` and lives only as long as it does.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The text without surrounding blanks and one leading '+' before a digit or a point; nothing
// when the '+' leads something else.
std::optional<std::string_view> NumberText(std::string_view text)
{
    text = TrimXmlBlanks(text);
    if (!text.empty() && text.front() == '+') {
        // from_chars does not accept '+', so it is dropped. The sign test that follows keeps "+-5"
        // from being read as -5.
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-' || text.front() == '+')
            return std::nullopt;
    }
    return text;
}

// The number must fill the whole trimmed text. As an int, " +12 " gives 12, while "12px" and "3.5"
// give nothing because from_chars stops early, and 2147483648 gives nothing because it is out of
// range.
template <typename T>
std::optional<T> ParseWhole(std::string_view text)
{
    auto number = NumberText(text);
    if (!number || number->empty())
        return std::nullopt;
    T value{};
    const char* end = number->data() + number->size();
    auto [ptr, ec] = std::from_chars(number->data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Uses node_text, so an element can be read by its content as well as an attribute. "double" and
// "float" both give a double. Text that does not parse and an unknown type name end in the same
// exception.
XmlValue TypedValue(xmlNode* found, std::string_view type)
{
    const std::string text = node_text(found);
    if (type == "string")
        return text;
    if (type == "int") {
        if (auto value = parse_xml_int(text))
            return *value;
    } else if (type == "double" || type == "float") {
        if (auto value = parse_xml_double(text))
            return *value;
    }
    throw std::runtime_error(ValueNotRead);
}

void CheckElement(xmlNode* element, std::string_view call)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        throw XmlDomError(std::string(call) + ": узел не является элементом");
}

void SetAttribute(xmlNode* element, std::string_view name, std::string_view value)
{
    CheckElement(element, "setAttributeNode");
    const std::string attribute(name), text(value);
    CheckXmlName(attribute, "createAttribute");
    CheckXmlText(text, "createAttribute");
    // xmlSetProp replaces the value when the attribute already exists, so setting a name twice
    // leaves one attribute.
    if (!xmlSetProp(element, Chars(attribute), Chars(text)))
        throw XmlDomError("setAttributeNode: атрибут " + attribute + " не установлен");
}

NewXmlNode NewText(xmlDoc* doc, const std::string& text)
{
    NewXmlNode node(xmlNewDocText(doc, Chars(text)));
    if (!node)
        throw std::bad_alloc();
    return node;
}

void InsertTextBefore(xmlNode* sibling, const std::string& text)
{
    NewXmlNode node = NewText(sibling->doc, text);
    if (!xmlAddPrevSibling(sibling, node.get()))
        throw XmlDomError("insertBefore: узел не добавлен");
    // The tree owns the node from here on; before this, a throw lets NewXmlNode free it.
    node.release();
}

// A depth of zero or less gives no tabs; the test also keeps a negative depth from becoming a huge
// size.
std::string Tabs(int depth) { return std::string(depth > 0 ? static_cast<size_t>(depth) : 0, '\t'); }

// The texts below are built by appending: GCC 12 reports a false overlap (-Wrestrict) for a
// literal put in front of a temporary string.

// A line break followed by the indent.
std::string LineBreak(std::string_view indent)
{
    std::string text(1, '\n');
    text += indent;
    return text;
}

// The text is not escaped, so the caller must choose a quote that does not occur in it, as
// xpath_literal does.
std::string Enclosed(std::string_view text, char quote)
{
    std::string out(1, quote);
    out += text;
    out += quote;
    return out;
}

// The value types a format can name: %s text, %i integer, %d double, %b bool.
enum class AttribKind { Text, Int, Double, Bool };

// Reads "%s%i" as Text, Int: the first pass takes "s" and leaves "%i", the second takes "i" and
// leaves nothing. An empty format throws std::out_of_range; one that does not start with '%' or
// has an unknown letter throws std::invalid_argument. A lone "%" gives an empty list, meaning no
// attributes.
std::vector<AttribKind> ParseAttribFormat(std::string_view format)
{
    if (format.empty())
        throw std::out_of_range(BadFormat);
    if (format.front() != '%')
        throw std::invalid_argument(BadFormat);
    std::vector<AttribKind> kinds;
    while (format.find('%') != std::string_view::npos && format != "%") {
        const size_t start = format.find('%') + 1;
        const size_t next = format.find('%', start);
        // For the last token `next` is npos, and substr cuts the oversized count to the end of the
        // format.
        const std::string_view token = format.substr(start, next - start);
        format = next == std::string_view::npos ? std::string_view() : format.substr(next);
        // Two '%' in a row end the list: "%s%%i" gives only Text, and the argument count must then
        // match that one kind.
        if (token.empty())
            break;
        if (token == "s")
            kinds.push_back(AttribKind::Text);
        else if (token == "i")
            kinds.push_back(AttribKind::Int);
        else if (token == "d")
            kinds.push_back(AttribKind::Double);
        else if (token == "b")
            kinds.push_back(AttribKind::Bool);
        else
            throw std::invalid_argument(BadFormat);
        if (format.empty())
            break;
    }
    return kinds;
}

bool ArgumentFits(AttribKind kind, const XmlAttribArg& value)
{
    switch (kind) {
    case AttribKind::Text:
        return std::holds_alternative<std::string_view>(value);
    case AttribKind::Int:
        return std::holds_alternative<std::int32_t>(value);
    case AttribKind::Double:
        // An integer is accepted where a double is expected, but not the other way round;
        // SetAttribArg converts it.
        return std::holds_alternative<double>(value) || std::holds_alternative<std::int32_t>(value);
    case AttribKind::Bool:
        return std::holds_alternative<bool>(value);
    }
    return false;
}

// Arguments come in pairs, the name at 2i and its value at 2i+1, so "%s%i" needs four. The size
// test comes first because the loop indexes without checking bounds.
void CheckAttribArgs(const std::vector<AttribKind>& kinds, const std::vector<XmlAttribArg>& args)
{
    if (args.size() != 2 * kinds.size())
        throw std::invalid_argument(BadFormat);
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!std::holds_alternative<std::string_view>(args[2 * i])
            || !ArgumentFits(kinds[i], args[2 * i + 1]))
            throw std::invalid_argument(BadFormat);
    }
}

// Relies on CheckAttribArgs having matched kind and value; a mismatch would make std::get throw
// std::bad_variant_access.
void SetAttribArg(xmlNode* element, AttribKind kind, std::string_view name, const XmlAttribArg& value)
{
    switch (kind) {
    case AttribKind::Text:
        set_attrib_string(element, name, std::get<std::string_view>(value));
        break;
    case AttribKind::Int:
        set_attrib_int(element, name, std::get<std::int32_t>(value));
        break;
    case AttribKind::Double:
        // An int32 fits a double exactly, so 5 is written as "5".
        if (auto integer = std::get_if<std::int32_t>(&value))
            set_attrib_double(element, name, *integer);
        else
            set_attrib_double(element, name, std::get<double>(value));
        break;
    case AttribKind::Bool:
        set_attrib_bool(element, name, std::get<bool>(value));
        break;
    }
}

} // namespace

xmlNode* select_single_node(xmlNode* node, std::string_view path)
{
    const std::string expression(path);
    // libxml2 reads the expression up to the first NUL, so a path with one inside would be
    // evaluated as a different, shorter path.
    if (!node || expression.find('\0') != std::string::npos)
        return nullptr;
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContext*)> context(
        xmlXPathNewContext(owner_document(node)), xmlXPathFreeContext);
    if (!context)
        throw std::bad_alloc();
    // Relative paths start at this node rather than at the document.
    context->node = node;
    context->error = IgnoreXPathError;
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObject*)> result(
        xmlXPathEvalExpression(Chars(expression), context.get()), xmlXPathFreeObject);
    // A malformed path gives no result object, and an expression such as count(a) gives a number
    // instead of nodes; both count as not found.
    if (!result || result->type != XPATH_NODESET || xmlXPathNodeSetIsEmpty(result->nodesetval))
        return nullptr;
    return xmlXPathNodeSetItem(result->nodesetval, 0);
}

// Elements and documents have no value of their own and give nullopt, which differs from an empty
// string. node_text reads their content instead.
std::optional<std::string> node_value(xmlNode* node)
{
    switch (node->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_NAMESPACE_DECL:
        return TakeXmlString(xmlNodeGetContent(node));
    default:
        return std::nullopt;
    }
}

// For an element this is the text of all its descendants joined together, not only of its direct
// children.
std::string node_text(xmlNode* node) { return TakeXmlString(xmlNodeGetContent(node)); }

std::optional<std::int32_t> parse_xml_int(std::string_view text) { return ParseWhole<std::int32_t>(text); }

std::optional<double> parse_xml_double(std::string_view text) { return ParseWhole<double>(text); }

// XPath 1.0 literals have no escape for quotes, so the quote character is chosen by what the text
// lacks: it's becomes "it's" in double quotes. Only a text with both kinds needs concat.
std::string xpath_literal(std::string_view text)
{
    if (text.find('\'') == std::string_view::npos)
        return Enclosed(text, '\'');
    if (text.find('"') == std::string_view::npos)
        return Enclosed(text, '"');
    // Both quotes: concat('...', "'", '...').
    std::string out = "concat(";
    // The text is split at each apostrophe, and every apostrophe is put back as a literal of its
    // own. For a'b"c the pieces are 'a', "'" and 'b"c'. At least one apostrophe is present here,
    // so concat gets the two or more arguments it requires.
    size_t start = 0;
    while (true) {
        const size_t quote = text.find('\'', start);
        out += Enclosed(text.substr(start, quote - start), '\'');
        if (quote == std::string_view::npos)
            break;
        out += ", \"'\", ";
        start = quote + 1;
    }
    return out + ")";
}

XmlValue read_node_value(xmlNode* node, std::string_view path, std::string_view type)
{
    xmlNode* found = select_single_node(node, path);
    if (!found)
        throw std::runtime_error(NodeNotFound + std::string(path));
    // With a type the content is converted or an exception is thrown. Without one the node's own
    // value is returned, and an element gives std::monostate.
    if (!type.empty())
        return TypedValue(found, type);
    if (auto value = node_value(found))
        return *value;
    return std::monostate();
}

std::string read_node_string(xmlNode* node, std::string_view path)
{
    XmlValue value = read_node_value(node, path);
    // A value that is not a string reads as empty text; a missing node has already thrown in
    // read_node_value.
    if (auto text = std::get_if<std::string>(&value))
        return *text;
    return {};
}

std::int32_t read_node_int(xmlNode* node, std::string_view path)
{
    // std::get cannot fail here: for "int" TypedValue either returns an int32 or throws.
    return std::get<std::int32_t>(read_node_value(node, path, "int"));
}

// Only the exact words that set_attrib_bool writes are accepted; "True", "1" or " true" throw
// std::domain_error.
bool read_node_bool(xmlNode* node, std::string_view path)
{
    const std::string text = read_node_string(node, path);
    if (text == "false")
        return false;
    if (text == "true")
        return true;
    throw std::domain_error(NotBool);
}

// Like the other setters, returns 0 whenever it returns; failures arrive as exceptions from
// SetAttribute.
int set_attrib_bool(xmlNode* element, std::string_view name, bool value)
{
    SetAttribute(element, name, value ? "true" : "false");
    return 0;
}

int set_attrib_string(xmlNode* element, std::string_view name, std::string_view value)
{
    SetAttribute(element, name, value);
    return 0;
}

int set_attrib_int(xmlNode* element, std::string_view name, std::int32_t value)
{
    SetAttribute(element, name, std::to_string(value));
    return 0;
}

int set_attrib_double(xmlNode* element, std::string_view name, double value)
{
    // to_chars without a precision writes the shortest text that reads back as the same double, at
    // most 24 characters, so 32 are enough. 0.1 is written as "0.1".
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    SetAttribute(element, name, std::string_view(text, static_cast<size_t>(end - text)));
    return 0;
}

xmlNode* add_child_element(xmlNode* node, std::string_view name)
{
    // Checked here as well as in append_child, because owner_document reads the node first.
    if (!node)
        throw XmlDomError("appendChild: нет узла");
    return append_child(node, create_element(owner_document(node), name));
}

// Puts line breaks only where elements touch each other or the tags of their parent, so existing
// text is left alone and a second run adds nothing. With an empty indent and a tab step,
// <a><b/><c/></a> gets a break and a tab before b and before c, and a bare break before the
// closing tag of a.
xmlNode* format_xml_node(xmlNode* node, std::string_view indent, std::string_view step)
{
    if (!node)
        return node;
    const std::string tab = step.empty() ? std::string("\t") : std::string(step);
    const std::string deeper = std::string(indent) + tab;
    const std::string inner = LineBreak(deeper);
    // A document holds no text: only its element is indented.
    const bool holdsText = node->type != XML_DOCUMENT_NODE;

    xmlNode* child = node->children;
    if (holdsText && child && child->type == XML_ELEMENT_NODE)
        InsertTextBefore(child, inner);
    for (; child; child = child->next) {
        // Children are formatted one level deeper; for a text node, which has no children, the
        // call changes nothing.
        format_xml_node(child, deeper, tab);
        if (holdsText && child->type == XML_ELEMENT_NODE && child->next
            && child->next->type == XML_ELEMENT_NODE) {
            InsertTextBefore(child->next, inner);
            // Moves onto the text node just inserted, so the loop's own step reaches the following
            // element.
            child = child->next;
        }
    }
    xmlNode* last = node->last;
    // The closing break uses `indent`, not the deeper one, so the end tag lines up with its start
    // tag.
    if (holdsText && last && last->type == XML_ELEMENT_NODE)
        append_child(node, NewText(node->doc, LineBreak(indent)));
    return node;
}

namespace xml_helpers_detail {

xmlNode* AddElementWithAttrib(int depth, xmlNode* parent, std::string_view format,
                              std::string_view name, const std::vector<XmlAttribArg>& args)
{
    const std::vector<AttribKind> kinds = ParseAttribFormat(format);
    CheckAttribArgs(kinds, args);
    // Must come before parent->doc is read; it also refuses a document as the parent.
    CheckElement(parent, "appendChild");

    // The element is complete before anything is added to the parent.
    NewXmlNode element = create_element(parent->doc, name);
    for (size_t i = 0; i < kinds.size(); ++i)
        SetAttribArg(element.get(), kinds[i], std::get<std::string_view>(args[2 * i]), args[2 * i + 1]);

    // The break and the tabs come before the element, so depth 2 puts it on a new line after two
    // tabs. If the parent already ends in text, libxml2 joins the two.
    append_child(parent, NewText(parent->doc, LineBreak(Tabs(depth))));
    return append_child(parent, std::move(element));
}

} // namespace xml_helpers_detail
