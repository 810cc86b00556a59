#pragma once
// The XML document the profiles, settings, marker templates and relation presets live in: a
// libxml2 tree owned by this class, read from outside bytes safely and saved in Windows-1251.
//
// Reading: the network is never touched, entities are not substituted and no external DTD is
// loaded, so a shared document cannot make the parser read another file or a URL. Blank text
// between elements is dropped (as the DOM of the Windows program did); `format_xml_node`
// indents the tree again before saving.
//
// Line breaks: the tree holds LF only. Saving writes every line break as CR LF, so indentation
// never appears as "&#13;" and a text read back is the text that was saved.
//
// Reading refuses a document whose DTD declares entities (no file of the program uses them).
//
// Saving: the declaration <?xml version='1.0' encoding='windows-1251'?>, CR LF, then the
// document's nodes (a processing instruction named "xml" in the tree stands for that
// declaration and is not written twice). A character that Windows-1251 cannot hold is written
// as a numeric character reference ("&#937;"), which every XML reader turns back into it.
#include <libxml/tree.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// A failing document call (bad name, bad text, a node the tree cannot take), reported with the
// call and the reason.
class XmlDomError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlDocument {
public:
    // An empty document.
    XmlDocument();
    // Throws std::runtime_error "Ошибка в XML документе: ..." for text that is not well-formed
    // or that declares entities.
    static XmlDocument Parse(std::string_view bytes);
    // Throws std::runtime_error when the file cannot be read or is not well-formed, and
    // platform::FileTooLarge, unread, when it is larger than `limit` bytes.
    static XmlDocument Load(const std::filesystem::path& path, std::uintmax_t limit = UINTMAX_MAX);

    xmlDoc* doc() const { return document.get(); }
    // The document as a node, the starting point of paths such as "markerPreset/markerList".
    xmlNode* node() const { return reinterpret_cast<xmlNode*>(document.get()); }
    // The root element, or nullptr.
    xmlNode* root() const { return xmlDocGetRootElement(document.get()); }

    // The bytes a save writes.
    std::string SaveToBytes() const;
    // Saves through a temporary file; a failed save throws std::runtime_error and leaves the
    // old file as it was.
    void Save(const std::filesystem::path& path) const;

private:
    struct FreeDoc {
        void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
    };
    explicit XmlDocument(xmlDoc* parsed);
    std::unique_ptr<xmlDoc, FreeDoc> document;
};

// A node created for a document but not yet placed in its tree; freed unless appended.
struct FreeUnlinkedNode {
    void operator()(xmlNode* n) const { xmlFreeNode(n); }
};
using NewXmlNode = std::unique_ptr<xmlNode, FreeUnlinkedNode>;

// The document's create-element, create-processing-instruction and append-child operations.
// Names are checked (XmlDomError for a name XML does not allow).
NewXmlNode create_element(xmlDoc* doc, std::string_view name);
NewXmlNode create_processing_instruction(xmlDoc* doc, std::string_view target,
                                         std::string_view data);
// Appends as the parent's last child and returns the child. A document takes one element and
// no text: anything else there is an XmlDomError.
xmlNode* append_child(xmlNode* parent, NewXmlNode child);

// The document a node belongs to (the node itself when it is a document).
xmlDoc* owner_document(xmlNode* node);

// Throws XmlDomError unless `name` is a name XML allows.
void CheckXmlName(std::string_view name, std::string_view call);
// Throws XmlDomError unless `text` is UTF-8 made only of characters XML can carry.
void CheckXmlText(std::string_view text, std::string_view call);
