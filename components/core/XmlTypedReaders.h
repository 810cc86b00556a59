#pragma once
// Readers of single values for marker templates and relation presets: each takes the first node
// a path selects below a node and returns its value, or the caller's default on any failure
// (no such node, a value of the wrong kind, the XML library out of memory), so a template written
// by another version or edited by hand still loads with sensible values. A fault of the program
// is not such a failure: it goes on to the caller.
#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <string_view>

std::string GetXmlString(xmlNode* node, std::string_view path, std::string_view defaultValue);
std::int32_t GetXmlInt(xmlNode* node, std::string_view path, std::int32_t defaultValue);
double GetXmlFloat(xmlNode* node, std::string_view path, double defaultValue);
// "true" and "false" in any letter case; any other text gives the default.
bool GetXmlBool(xmlNode* node, std::string_view path, bool defaultValue);
