/*
 * Each reader selects a node, takes its text and, for numbers and bools, converts it; an empty
 * optional at any of these steps ends in the caller's default. The string and bool readers go
 * through node_value, which gives nothing for an element, while the int and float readers go
 * through node_text, which also takes an element's text content.
 */
#include "components/core/XmlTypedReaders.h"

#include "components/core/XmlHelpers.h"

#include <new>
#include <optional>
#include <strings.h>

namespace {

// What `read` gives for the selected node, or nothing, also when the XML library runs out of
// memory on the way.
template <typename Read>
std::optional<std::string> ReadSelected(xmlNode* node, std::string_view path, Read read)
{
    try {
        if (xmlNode* found = select_single_node(node, path))
            return read(found);
    } catch (const std::bad_alloc&) {
    }
    // Reached when the path selects nothing and when std::bad_alloc was caught; other exceptions
    // pass through to the caller.
    return std::nullopt;
}

std::optional<std::string> SelectedValue(xmlNode* node, std::string_view path)
{
    return ReadSelected(node, path, node_value);
}

// The whole text a typed read parses.
std::optional<std::string> SelectedText(xmlNode* node, std::string_view path)
{
    return ReadSelected(node, path, node_text);
}

} // namespace

std::string GetXmlString(xmlNode* node, std::string_view path, std::string_view defaultValue)
{
    auto value = SelectedValue(node, path);
    return value ? *value : std::string(defaultValue);
}

std::int32_t GetXmlInt(xmlNode* node, std::string_view path, std::int32_t defaultValue)
{
    auto text = SelectedText(node, path);
    // The text must be a number as a whole, so "12 px" gives the default, not 12.
    auto value = text ? parse_xml_int(*text) : std::nullopt;
    return value.value_or(defaultValue);
}

double GetXmlFloat(xmlNode* node, std::string_view path, double defaultValue)
{
    auto text = SelectedText(node, path);
    auto value = text ? parse_xml_double(*text) : std::nullopt;
    return value.value_or(defaultValue);
}

bool GetXmlBool(xmlNode* node, std::string_view path, bool defaultValue)
{
    auto value = SelectedValue(node, path);
    // The comparison covers the whole text without trimming, so " true" gives the default.
    if (value && strcasecmp(value->c_str(), "false") == 0)
        return false;
    if (value && strcasecmp(value->c_str(), "true") == 0)
        return true;
    return defaultValue;
}
