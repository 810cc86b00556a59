/*
 * Turns bytes into a libxml2 tree and back, and guards what enters the tree. Load reads a file and
 * passes it to Parse, which refuses malformed text and entity declarations before an XmlDocument
 * takes ownership; Save writes what SaveToBytes produced. The create functions check names and
 * text, then return a node owned by a NewXmlNode until append_child hands it to a parent. Failures
 * are reported by exceptions: XmlDomError for tree operations, std::runtime_error for reading and
 * saving.
 */
#include "components/core/XmlDocument.h"

#include "platform/files.h"
#include "platform/utf8.h"

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cerrno>
#include <climits>

namespace {

const char Declaration[] = "<?xml version='1.0' encoding='windows-1251'?>";

// No network, no entity substitution, no external DTD; errors are taken from the context
// instead of being printed.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR
                             | XML_PARSE_NOWARNING;

const xmlChar* Chars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// libxml2 ends its messages with a line break, which is removed so that the line number can follow
// on the same line. The error belongs to the context, so the context must still exist when this is
// called.
std::string ParseErrorText(xmlParserCtxt* context)
{
    std::string text = "Ошибка в XML документе";
    const xmlError* error = xmlCtxtGetLastError(context);
    if (error && error->message) {
        std::string message = error->message;
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        text += ": " + message + " (строка " + std::to_string(error->line) + ")";
    }
    return text;
}

// The character ranges of XML 1.0. NUL, the other control characters, surrogates, U+FFFE and
// U+FFFF fall outside them.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// No file of the program declares entities; a shared document that does could make every read
// of a value expand them without end.
bool DeclaresEntities(const xmlDoc* doc)
{
    for (const xmlDtd* dtd : {doc->intSubset, doc->extSubset}) {
        if (!dtd)
            continue;
        // General and parameter entities are kept in separate tables, and a DTD may have neither,
        // hence the null test.
        for (void* table : {dtd->entities, dtd->pentities})
            if (table && xmlHashSize(static_cast<xmlHashTable*>(table)) > 0)
                return true;
    }
    return false;
}

// A node like this comes from create_processing_instruction with the target "xml". SaveToBytes
// skips it because it writes the declaration itself.
bool IsDeclaration(const xmlNode* node)
{
    return node->type == XML_PI_NODE && xmlStrEqual(node->name, BAD_CAST "xml");
}

// LF in the tree becomes CR LF in the file (the serializer writes CR as "&#13;", so every LF
// byte of the Windows-1251 output is a line break of the tree).
std::string WithCrLf(std::string_view text)
{
    std::string out;
    // An eighth more is only an estimate for the added CR bytes; the string still grows when there
    // are more.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The tree is UTF-8 whatever the file was; the serializer writes non-ASCII attribute text as
// character references unless the document says so.
void MarkTreeUtf8(xmlDoc* doc)
{
    // The document owns its encoding string and releases it with xmlFree, so the replacement has
    // to come from libxml2's allocator too, which xmlStrdup uses.
    xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
}

} // namespace

XmlDocument::XmlDocument() : document(xmlNewDoc(BAD_CAST "1.0"))
{
    if (!document)
        throw std::bad_alloc();
    MarkTreeUtf8(document.get());
}

// Takes ownership of `parsed`, which must not be null because its encoding is replaced at once.
XmlDocument::XmlDocument(xmlDoc* parsed) : document(parsed) { MarkTreeUtf8(parsed); }

XmlDocument XmlDocument::Parse(std::string_view bytes)
{
    // libxml2 takes the length as an int; a larger size would not survive the cast below.
    if (bytes.size() > INT_MAX)
        throw std::runtime_error("Ошибка в XML документе: документ слишком велик");
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> context(xmlNewParserCtxt(),
                                                                      xmlFreeParserCtxt);
    if (!context)
        throw std::bad_alloc();
    xmlDoc* parsed = xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()),
                                       nullptr, nullptr, ParseOptions);
    if (!parsed || !context->wellFormed) {
        // No XmlDocument owns the tree yet, so each refusal frees it by hand. xmlFreeDoc accepts
        // null, which is what a failed parse may return.
        xmlFreeDoc(parsed);
        throw std::runtime_error(ParseErrorText(context.get()));
    }
    if (DeclaresEntities(parsed)) {
        xmlFreeDoc(parsed);
        throw std::runtime_error("Ошибка в XML документе: объявления сущностей (<!ENTITY>) не допускаются");
    }
    return XmlDocument(parsed);
}

XmlDocument XmlDocument::Load(const std::filesystem::path& path, std::uintmax_t limit)
{
    auto bytes = platform::ReadWholeFile(path, limit);
    if (!bytes)
        throw std::runtime_error("Не удалось открыть файл " + path.string() + ": " + platform::FileErrorText(errno));
    return Parse(*bytes);
}

// The serializer writes what Windows-1251 cannot hold as a character reference ("&#937;").
std::string XmlDocument::SaveToBytes() const
{
    std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer)
        throw std::bad_alloc();
    // The saver must not write a declaration of its own, since `bytes` already starts with one.
    xmlSaveCtxt* saver = xmlSaveToBuffer(buffer.get(), "windows-1251", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (!saver)
        throw std::runtime_error("XML: кодировка windows-1251 недоступна");
    std::string bytes = std::string(Declaration) + "\n";
    // The top-level nodes are saved one by one so that a declaration node can be left out and each
    // of the others ends its own line.
    for (xmlNode* n = document->children; n; n = n->next) {
        if (IsDeclaration(n))
            continue;
        xmlSaveTree(saver, n);
        // The saver holds converted output back; without the flush the buffer could lack the end
        // of this node. Emptying the buffer afterwards keeps the node from being copied again with
        // the next one.
        xmlSaveFlush(saver);
        bytes.append(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<size_t>(xmlBufferLength(buffer.get())));
        bytes += '\n';
        xmlBufferEmpty(buffer.get());
    }
    xmlSaveClose(saver);
    return WithCrLf(bytes);
}

void XmlDocument::Save(const std::filesystem::path& path) const
{
    std::string error;
    // The bytes are complete before the file function is called, so an exception from SaveToBytes
    // leaves the disk untouched.
    if (!platform::SaveFileAtomically(path, SaveToBytes(), &error))
        throw std::runtime_error("Не удалось сохранить файл " + path.string() + ": " + error);
}

void CheckXmlName(std::string_view name, std::string_view call)
{
    // This check comes first because xmlValidateName stops at a NUL: a name with one inside would
    // be judged only by its beginning. CheckXmlText refuses NUL.
    CheckXmlText(name, call);
    const std::string text(name);
    // xmlValidateName returns 0 for a valid name; its second argument, 0, allows no surrounding
    // blanks.
    if (text.empty() || xmlValidateName(Chars(text), 0) != 0)
        throw XmlDomError(std::string(call) + ": недопустимое имя \"" + text + "\"");
}

void CheckXmlText(std::string_view text, std::string_view call)
{
    auto chars = platform::DecodeUtf8(text);
    if (!chars)
        throw XmlDomError(std::string(call) + ": текст не в кодировке UTF-8");
    // The message gives the character as a decimal code, so U+0001 is reported as 1.
    for (char32_t c : *chars) {
        if (!IsXmlChar(c))
            throw XmlDomError(std::string(call) + ": символ " + std::to_string(c)
                              + " недопустим в XML");
    }
}

NewXmlNode create_element(xmlDoc* doc, std::string_view name)
{
    const std::string text(name);
    CheckXmlName(text, "createElement");
    NewXmlNode element(xmlNewDocNode(doc, nullptr, Chars(text), nullptr));
    if (!element)
        throw std::bad_alloc();
    return element;
}

NewXmlNode create_processing_instruction(xmlDoc* doc, std::string_view target,
                                         std::string_view data)
{
    const std::string name(target), content(data);
    CheckXmlName(name, "createProcessingInstruction");
    CheckXmlText(content, "createProcessingInstruction");
    NewXmlNode pi(xmlNewDocPI(doc, Chars(name), Chars(content)));
    if (!pi)
        throw std::bad_alloc();
    return pi;
}

xmlNode* append_child(xmlNode* parent, NewXmlNode child)
{
    if (!parent || !child)
        throw XmlDomError("appendChild: нет узла");
    if (parent->type == XML_DOCUMENT_NODE) {
        const bool element = child->type == XML_ELEMENT_NODE;
        // For a document `doc` points to the document itself, so this finds its present root.
        // Comments and processing instructions may stand beside the root and pass.
        if (child->type == XML_TEXT_NODE || (element && xmlDocGetRootElement(parent->doc)))
            throw XmlDomError("appendChild: документ может содержать только один корневой элемент");
    } else if (parent->type != XML_ELEMENT_NODE) {
        throw XmlDomError("appendChild: узел не может содержать дочерние узлы");
    }
    // A text node may be merged into a text node already there; the caller gets that one.
    xmlNode* added = xmlAddChild(parent, child.get());
    if (!added)
        throw XmlDomError("appendChild: узел не добавлен");
    // Ownership is given up only after success. If xmlAddChild merged the text it has already
    // freed the child, so deleting it here would free it twice; on the throwing paths above
    // NewXmlNode still frees it.
    child.release();
    return added;
}

xmlDoc* owner_document(xmlNode* node)
{
    return node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDoc*>(node) : node->doc;
}
