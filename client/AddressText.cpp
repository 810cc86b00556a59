/*
 * Reads dotted address text into numbers and rebuilds it: NormaliseAddress takes its numbers from
 * DottedParts, which puts 0 for each field DottedFields could not read.
 */
#include "client/AddressText.h"

#include "client/EditNumbers.h"

namespace client {

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    // Without this return a blank text would reach substr with npos and throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::vector<std::optional<std::int64_t>> DottedFields(const std::string& text, int count)
{
    std::string rest = Trim(text);
    std::vector<std::optional<std::int64_t>> parts;
    for (int i = 0; i + 1 < count; ++i) {
        if (const auto comma = rest.find(','); comma != std::string::npos)
            rest[comma] = '.';
        const auto dot = rest.find('.');
        if (dot == std::string::npos) {
            parts.push_back(std::nullopt);
            continue;
        }
        parts.push_back(ParseInteger(rest.substr(0, dot)));
        rest.erase(0, dot + 1);
        rest.erase(0, rest.find_first_not_of(' '));
    }
    parts.push_back(ParseInteger(rest));
    return parts;
}

std::vector<std::int64_t> DottedParts(const std::string& text, int count)
{
    std::vector<std::int64_t> parts;
    for (const auto& field : DottedFields(text, count))
        parts.push_back(field.value_or(0));
    return parts;
}

std::string NormaliseAddress(const std::string& text)
{
    std::string address;
    for (const std::int64_t part : DottedParts(text, 4)) {
        if (!address.empty())
            address += '.';
        address += std::to_string(part);
    }
    return address;
}

} // namespace client
