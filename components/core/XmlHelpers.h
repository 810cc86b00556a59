#pragma once
// The small vocabulary over the XML tree that profiles, settings, marker templates and
// relation presets share: read the value of the node a path selects below a node, set typed
// attributes, add child elements, and indent a subtree before saving.
//
// Paths are XPath expressions evaluated relative to the node; the first node selected is used.
// Values follow the node-value rules of the DOM: an attribute, text, comment or processing
// instruction gives its text, an element or a document gives no value. A typed read parses
// the whole text of the node (an element's text content) in the C locale.
//
// Failing tree calls throw XmlDomError (see XmlDocument.h).
#include "components/core/XmlDocument.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// What a read gives: nothing (a node without value, or a typed read with nothing to read),
// the node's text, or the typed value.
using XmlValue = std::variant<std::monostate, std::string, std::int32_t, double>;

// `type`: empty for the node's text, else "int", "double", "float" or "string".
// Throws std::runtime_error "Не найден узел расположенный по следующему пути: " + path when the
// path selects nothing (or is no path), and "Не удалось прочитать значение указанной величины"
// when the value does not convert to the type.
XmlValue read_node_value(xmlNode* node, std::string_view path, std::string_view type = {});
// The text, empty when the node has no value.
std::string read_node_string(xmlNode* node, std::string_view path);
std::int32_t read_node_int(xmlNode* node, std::string_view path);
// "true" or "false" exactly; other text throws std::domain_error "Величина не принадлежит типу bool".
bool read_node_bool(xmlNode* node, std::string_view path);

// Each sets (or replaces) one attribute and returns 0. Booleans are written "true"/"false",
// integers in decimal, doubles in the shortest form that reads back to the same double.
int set_attrib_bool(xmlNode* element, std::string_view name, bool value);
int set_attrib_string(xmlNode* element, std::string_view name, std::string_view value);
int set_attrib_int(xmlNode* element, std::string_view name, std::int32_t value);
int set_attrib_double(xmlNode* element, std::string_view name, double value);

// Appends a new element as the node's last child and returns it.
xmlNode* add_child_element(xmlNode* node, std::string_view name);

// Indents the subtree: between a start tag and a first child element, between two adjacent
// child elements and between a last child element and the end tag a line break, `indent` and
// `step` (a tab when empty) per level. Text content is not changed. Returns the node.
xmlNode* format_xml_node(xmlNode* node, std::string_view indent = {}, std::string_view step = {});

// One attribute argument of add_element_with_attrib.
using XmlAttribArg = std::variant<std::string_view, std::int32_t, double, bool>;

namespace xml_helpers_detail {
template <typename T>
XmlAttribArg ToAttribArg(const T& value)
{
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, bool>)
        return value;
    else if constexpr (std::is_integral_v<V>)
        return static_cast<std::int32_t>(value);
    else if constexpr (std::is_floating_point_v<V>)
        return static_cast<double>(value);
    else
        return std::string_view(value);
}

template <typename T>
constexpr bool IsAttribArg()
{
    using V = std::decay_t<T>;
    return std::is_arithmetic_v<V> || std::is_convertible_v<const T&, std::string_view>;
}

template <typename T>
constexpr bool FitsInt32()
{
    using V = std::decay_t<T>;
    if constexpr (!std::is_integral_v<V> || std::is_same_v<V, bool>)
        return true;
    else
        return std::is_signed_v<V> ? sizeof(V) <= sizeof(std::int32_t) : sizeof(V) < sizeof(std::int32_t);
}

xmlNode* AddElementWithAttrib(int depth, xmlNode* parent, std::string_view format,
                              std::string_view name, const std::vector<XmlAttribArg>& args);
} // namespace xml_helpers_detail

// Adds below `parent` a text node (a line feed and `depth` tabs) and then the element `name`
// with one attribute per token of `format`: "%s" a name and a text, "%i" a name and an
// integer, "%d" a name and a double (an integer is taken too), "%b" a name and a bool.
// Everything after "%%" or a final lone "%" is ignored.
// A format not starting with '%', an unknown token, or arguments that do not match the format
// throw std::invalid_argument before the tree is touched; an empty format throws
// std::out_of_range.
template <typename... Args>
xmlNode* add_element_with_attrib_ex(int depth, xmlNode* parent, std::string_view format,
                                    std::string_view name, const Args&... args)
{
    static_assert((xml_helpers_detail::IsAttribArg<Args>() && ...),
                  "attribute arguments are texts, integers, doubles or bools");
    static_assert((xml_helpers_detail::FitsInt32<Args>() && ...),
                  "integer attribute arguments must fit in 32 signed bits");
    return xml_helpers_detail::AddElementWithAttrib(depth, parent, format, name,
                                                    {xml_helpers_detail::ToAttribArg(args)...});
}

template <typename... Args>
int add_element_with_attrib(int depth, xmlNode* parent, std::string_view format,
                            std::string_view name, const Args&... args)
{
    add_element_with_attrib_ex(depth, parent, format, name, args...);
    return 0;
}

// XPath selection shared with the typed readers: the first node `path` selects below `node`,
// or nullptr (also for an expression that is not a path).
xmlNode* select_single_node(xmlNode* node, std::string_view path);
// The node's value under the node-value rules; nothing for an element or a document.
std::optional<std::string> node_value(xmlNode* node);
// The whole text of a node for a typed read (an element's text content).
std::string node_text(xmlNode* node);
// Strict C-locale number reads of a whole text (surrounding XML blanks and a leading '+'
// allowed); nothing when the text is not such a number.
std::optional<std::int32_t> parse_xml_int(std::string_view text);
std::optional<double> parse_xml_double(std::string_view text);
// A text that an XPath string literal holds unchanged, quoted for use in a path such as
// "Item[@Name=" + xpath_literal(name) + "]".
std::string xpath_literal(std::string_view text);
