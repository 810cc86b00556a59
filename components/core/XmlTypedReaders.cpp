#include "components/core/XmlTypedReaders.h"

#include "components/core/XmlHelpers.h"

#include <optional>
#include <strings.h>

namespace {

// The value of the selected node, or nothing; never throws.
std::optional<std::string> SelectedValue(xmlNode* node, std::string_view path) noexcept
{
    try {
        if (xmlNode* found = select_single_node(node, path))
            return node_value(found);
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<std::string> SelectedText(xmlNode* node, std::string_view path) noexcept
{
    try {
        if (xmlNode* found = select_single_node(node, path))
            return node_text(found);
    } catch (...) {
    }
    return std::nullopt;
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
    if (value && strcasecmp(value->c_str(), "false") == 0)
        return false;
    if (value && strcasecmp(value->c_str(), "true") == 0)
        return true;
    return defaultValue;
}
