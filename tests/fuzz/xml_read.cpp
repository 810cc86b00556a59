// Outside XML documents through the reading helpers: the first line of the input is a path,
// the rest a document. Nothing may crash, leak or read outside the document.
#include "components/core/XmlHelpers.h"
#include "components/core/XmlTypedReaders.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace {

template <typename F>
void Quietly(F&& call)
{
    try {
        call();
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string_view path = input.substr(0, lineEnd);
    const std::string_view bytes = lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);
    try {
        XmlDocument doc = XmlDocument::Parse(bytes);
        for (xmlNode* start : {doc.node(), doc.root()}) {
            Quietly([&] { read_node_value(start, path, "double"); });
            Quietly([&] { read_node_string(start, path); });
            Quietly([&] { read_node_int(start, path); });
            Quietly([&] { read_node_bool(start, path); });
            GetXmlString(start, path, "");
            GetXmlInt(start, path, 0);
            GetXmlFloat(start, path, 0);
            GetXmlBool(start, path, false);
        }
        format_xml_node(doc.root());
        Quietly([&] { XmlDocument::Parse(doc.SaveToBytes()); });
    } catch (const std::runtime_error&) {
    }
    return 0;
}
