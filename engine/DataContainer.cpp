#include "engine/DataContainer.h"

#include "engine/FileNumbers.h"
#include "platform/Exception.h"

#include <cmath>
#include <stdexcept>
#include <string>

std::ostream& operator<<(std::ostream& out, const container_base& container)
{
    return container.write(out);
}

namespace engine {
namespace {

constexpr std::size_t kMaxNameLine = 254;
constexpr std::size_t kMaxMarkerLine = 49;
constexpr std::string_view kSubData = "sub_data:";
constexpr std::string_view kNoSubData = "no_sub_data";
constexpr int kValueDigits = 6;

using Element = data_container_element<double>;
using Nested = data_container<double, conditions_base>;

std::string ContainerTypeName(std::string_view recordTypeName)
{
    return "data_container<double," + std::string(recordTypeName) + ">";
}

// One line without its LF or CR LF end; the last line of the input may lack the end. Nothing
// at the end of the input. A line longer than `maxLength` is consumed and marked `tooLong`.
struct Line {
    std::string text;
    bool tooLong = false;
};

std::optional<Line> ReadLine(std::istream& in, std::size_t maxLength)
{
    using traits = std::istream::traits_type;
    if (in.peek() == traits::eof())
        return std::nullopt;
    Line line;
    for (auto c = in.get(); c != traits::eof() && c != '\n'; c = in.get()) {
        if (line.text.size() <= maxLength)
            line.text.push_back(static_cast<char>(c));
    }
    if (!line.text.empty() && line.text.back() == '\r')
        line.text.pop_back();
    line.tooLong = line.text.size() > maxLength;
    return line;
}

std::string ReadNameLine(std::istream& in)
{
    std::optional<Line> line = ReadLine(in, kMaxNameLine);
    if (!line)
        throw platform::Exception(kWrongFileSize);
    if (line->tooLong)
        throw std::runtime_error(kBadConditionsText);
    return line->text;
}

// The value line holds the number alone: its line end follows it at once.
void ReadValueLineEnd(std::istream& in)
{
    using traits = std::istream::traits_type;
    auto c = in.get();
    if (c == '\r')
        c = in.get();
    if (c == traits::eof())
        throw platform::Exception(kWrongFileSize);
    if (c != '\n')
        throw platform::Exception(kWrongNumber);
}

Element ReadElement(std::istream& in, int depth)
{
    Element element(ReadNumberField<double>(in));
    ReadValueLineEnd(in);
    std::optional<Line> marker = ReadLine(in, kMaxMarkerLine);
    if (!marker)
        throw platform::Exception(kWrongFileSize);
    if (!marker->tooLong && marker->text == kSubData) {
        ContainerText nested = ReadContainerText(in, {}, depth + 1);
        element.set_sub_data(new Nested(std::move(nested.conditions), std::move(nested.elements)));
    }
    return element;
}

} // namespace

ContainerText ReadContainerText(std::istream& in, std::string_view acceptedRecord, int depth)
{
    if (depth > kMaxContainerNesting)
        throw platform::Exception(" too many nested containers ");
    ReadNameLine(in); // the container's own type name is not checked
    std::string recordName = ReadNameLine(in);
    ContainerText text;
    if (acceptedRecord.empty() || recordName == acceptedRecord)
        text.conditions = make_conditions(recordName);
    if (!text.conditions)
        throw std::runtime_error(kBadConditionsText);
    text.conditions->read(in);
    // The announced count only bounds the loop: elements are stored as they are read.
    const auto count = ReadNumberField<std::uint32_t>(in);
    for (std::uint32_t i = 0; i < count; ++i)
        text.elements.push_back(ReadElement(in, depth));
    return text;
}

void WriteContainerText(std::ostream& out, std::string_view recordTypeName,
                        const conditions_base* conditions, const std::vector<Element>& elements)
{
    // A record that no reader takes would make the text unreadable.
    if (!conditions || !make_conditions(conditions->type_name()))
        throw std::runtime_error(kBadConditionsText);
    out << ContainerTypeName(recordTypeName) << '\n' << conditions->type_name() << '\n';
    conditions->write(out);
    out << std::to_string(elements.size()) << '\n';
    for (const Element& element : elements) {
        if (!std::isfinite(element.value))
            throw platform::Exception(kWrongNumber);
        out << FormatGeneral(element.value, kValueDigits) << '\n';
        if (const Nested* sub = element.sub_data()) {
            out << kSubData << '\n';
            sub->write(out);
        } else {
            out << kNoSubData << '\n';
        }
    }
}

} // namespace engine
