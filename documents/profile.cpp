/*
 * Keeps one XML document and moves state between it and the registered clients, files and strings.
 * Collecting appends the item each client returns; applying looks up all the items first and then
 * hands them out, both in the order the clients were added. Loading builds a separate document,
 * which Replace checks before it takes the place of the current one, and both kinds of save go
 * through SaveBytes. Failures met on the way are turned into the profile's exceptions by Fail and
 * FailThroughClient, which need an exception being handled and so are called from catch blocks.
 */
#include "documents/profile.h"

#include "components/core/XmlHelpers.h"
#include "platform/EventLog.h"
#include "platform/files.h"

#include <libxml/tree.h>


namespace ns_profile {

const std::string CreateDocumentFailed = "Ошибка при создании профиля. " + std::string(22, '\t')
                                         + "Не удалось создать СОМ-объект DOMDocument.";
const std::string CreateRootFailed = "Ошибка при создании профиля. " + std::string(15, '\t')
                                     + " Не удалось создать корневой элемент профиля.";
const char* const CreateItemFailed =
    "Ошибка при создании профиля. Не удалось создать СОМ-объект IXMLDOMElement.";
const char* const ReadFileFailed = "Не удалось прочитать данные из файла.";
const char* const ReadTextFailed = "Не удалось прочитать данные.";
const char* const WrongFormat = "Не верный формат данных.";
const char* const WriteFileFailed = "Не удалось записать данные в файл";
const char* const WriteTextFailed = "Не удалось записать данные.";
const char* const CollectFailed = "Системная ошибка при записи компонента XML файла.";
const char* const SetProfileFailed = "Системная ошибка в функции set_profile.";
const char* const AddItemFailed = "Не удалось добавить узел";
const char* const GetItemFailed = "Системная ошибка в функции profile::get_item";

} // namespace ns_profile

namespace {

const char RootName[] = "Profile";

// The type is tested first because text nodes, such as the line breaks between items, sit in the
// same child lists. The name comparison is case-sensitive.
bool IsElementNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name);
}

NewXmlNode NewText(xmlDoc* doc, const char* text)
{
    // libxml2 reports a lack of memory as a null node; it becomes an exception here so that
    // callers handle it like the other failures.
    NewXmlNode node(xmlNewDocText(doc, BAD_CAST text));
    if (!node)
        throw std::bad_alloc();
    return node;
}

// Inside a catch block: raises the profile's failure `text`; the cause goes to the log.
[[noreturn]] void Fail(const std::string& text)
{
    platform::LogCurrentException(text);
    throw ns_profile::failure(text, platform::CurrentExceptionText());
}

// Inside a catch block of an exception that came through a client: raises `text` as the
// profile's failure for a failure met on the way (a std::runtime_error, no memory), as a plain
// std::runtime_error for a fault of the program, which keeps the fault's own words.
[[noreturn]] void FailThroughClient(const std::string& text)
{
    try {
        // Rethrowing sorts the exception by type. ns_profile::failure is a std::runtime_error and
        // takes the first branch, while a std::out_of_range or std::invalid_argument is a
        // std::logic_error and reaches the last.
        throw;
    } catch (const std::runtime_error&) {
        throw ns_profile::failure(text, platform::CurrentExceptionText());
    } catch (const std::bad_alloc&) {
        throw ns_profile::failure(text, platform::CurrentExceptionText());
    } catch (...) {
        const std::string fault = platform::CurrentExceptionText();
        // set_profile passes texts that already end with e.what(), so the same words are not added
        // twice; the text from collect_from_clients lacks them and gets ": " and the fault.
        throw std::runtime_error(text.ends_with(fault) ? text : text + ": " + fault);
    }
}

// The document `read` gives; any failure of it raises `error`, except a file refused for its
// size, whose own text says why.
template <class Read>
XmlDocument Loaded(Read read, const char* error)
{
    try {
        return read();
    } catch (const platform::FileTooLarge&) {
        throw;
    } catch (const std::exception&) {
        Fail(error);
    }
}

} // namespace

profile::profile()
{
    NewXmlNode root;
    try {
        root = create_element(document_.doc(), RootName);
    } catch (const std::exception&) {
        Fail(ns_profile::CreateDocumentFailed);
    }
    try {
        // Done while `root` still holds the element, before the move below gives it to the
        // document. The text puts the first item on an indented line of its own.
        append_text(root.get(), "\n\t");
        append_child(document_.node(), std::move(root));
    } catch (const std::exception&) {
        Fail(ns_profile::CreateRootFailed);
    }
}

// The pointer is used by each later collect_from_clients and set_profile, so it must not be null
// and the client must outlive those calls. A client added twice writes two items and is later
// handed the first of them twice.
void profile::add_client(i_profile_client* client) { clients_.push_back(client); }

void profile::collect_from_clients()
{
    for (i_profile_client* client : clients_) {
        try {
            // The tree takes over the item. Items already under the root are not removed:
            // collecting twice into one root leaves two items of the same name, and
            // find_named_item returns the older.
            append_child(root(), client->write_profile());
        } catch (const ns_profile::exception_with_text_message&) {
            // Has to precede the general handler, which would replace the text with CollectFailed;
            // create_profile_item raises this type.
            throw;
        } catch (...) {
            // The user is shown the profile's text; the client's own goes to the log.
            platform::LogCurrentException(std::string(ns_profile::CollectFailed) + " " + client->get_client_type());
            FailThroughClient(ns_profile::CollectFailed);
        }
    }
}

void profile::set_profile()
{
    // Runs parallel to clients_: items[i] is for clients_[i]. It is complete before the second
    // loop starts.
    std::vector<xmlNode*> items;
    try {
        for (i_profile_client* client : clients_) {
            xmlNode* item = find_named_item(root(), client->get_client_type());
            if (!item)
                throw ns_profile::wrong_client_type();
            items.push_back(item);
        }
    } catch (const ns_profile::wrong_client_type&) {
        // wrong_client_type is a std::exception but no std::runtime_error, so without this clause
        // the next one would turn it into a plain std::runtime_error and callers could not tell a
        // missing item by its type.
        throw;
    } catch (const std::exception& e) {
        FailThroughClient(std::string(ns_profile::SetProfileFailed) + " " + e.what());
    } catch (...) {
        throw std::runtime_error(ns_profile::SetProfileFailed);
    }
    for (size_t i = 0; i < clients_.size(); ++i) {
        try {
            // A throw ends the loop: the clients before this one have read their items and keep
            // the new state, those after it are not called.
            clients_[i]->read_profile(items[i]);
        } catch (const std::exception& e) {
            FailThroughClient("Ошибка в модуле " + clients_[i]->get_client_type() + " " + e.what());
        } catch (...) {
            throw std::runtime_error(ns_profile::SetProfileFailed);
        }
    }
}

std::string profile::SaveBytes() const
{
    // The saved document is a copy that gets the closing line break, so this profile stays
    // as it is and may be saved again.
    XmlDocument saved;
    // The 1 asks for a deep copy, with attributes and all descendants, made for the document that
    // will hold it.
    NewXmlNode copy(xmlDocCopyNode(root(), saved.doc(), 1));
    if (!copy)
        throw std::bad_alloc();
    append_text(append_child(saved.node(), std::move(copy)), "\n");
    return saved.SaveToBytes();
}

void profile::save_to_file(const std::filesystem::path& path) const
{
    std::string bytes;
    try {
        // The bytes are complete before the file is touched. A failure to build them is an
        // exception, a failure to write them a false result whose `error` becomes the cause, but
        // both carry the same text.
        bytes = SaveBytes();
    } catch (const std::exception&) {
        Fail(ns_profile::WriteFileFailed);
    }
    std::string error;
    if (!platform::SaveFileAtomically(path, bytes, &error))
        throw ns_profile::failure(ns_profile::WriteFileFailed, error);
}

void profile::save_to_string(std::string& text) const
{
    try {
        // Assigned only after SaveBytes has succeeded, so on failure the caller's string keeps its
        // old content.
        text = SaveBytes();
    } catch (const std::exception&) {
        Fail(ns_profile::WriteTextFailed);
    }
}

void profile::Replace(XmlDocument&& loaded)
{
    // The check precedes the move, so an empty document or one with another root name leaves
    // document_ as it was. It also runs outside Loaded, which keeps the WrongFormat text from
    // being replaced by the reading error. After the move, nodes obtained from the former tree
    // must no longer be used.
    const xmlNode* top = loaded.root();
    if (!top || !IsElementNamed(top, RootName))
        throw ns_profile::failure(ns_profile::WrongFormat);
    document_ = std::move(loaded);
}

void profile::load_from_file(const std::filesystem::path& path)
{
    Replace(Loaded([&] { return XmlDocument::Load(path, platform::kLargestSettingsFile); },
                   ns_profile::ReadFileFailed));
}

void profile::load_from_string(std::string_view text)
{
    Replace(Loaded([&] { return XmlDocument::Parse(text); }, ns_profile::ReadTextFailed));
}

xmlNode* profile::add_item(NewXmlNode item)
{
    try {
        return append_child(root(), std::move(item));
    } catch (const std::exception&) {
        Fail(ns_profile::AddItemFailed);
    }
}

xmlNode* profile::get_item(std::string_view name) const
{
    // Unlike find_named_item, which answers nullptr, this throws when the item is missing, so
    // callers need no null test.
    xmlNode* item = find_named_item(root(), name);
    if (!item)
        throw ns_profile::failure(ns_profile::GetItemFailed);
    return item;
}

NewXmlNode create_profile_item(std::string_view name)
{
    // No document is given, as the item belongs to none until it is appended to a tree.
    NewXmlNode item = create_element(nullptr, "Item");
    try {
        set_attrib_string(item.get(), "Name", name);
    } catch (const std::exception&) {
        platform::LogCurrentException(ns_profile::CreateItemFailed);
        throw ns_profile::exception_with_text_message(ns_profile::CreateItemFailed);
    }
    return item;
}

std::string FileFailureText(const std::filesystem::path& path)
{
    std::string detail;
    try {
        throw;
    } catch (const ns_profile::failure& error) {
        // The cause is preferred because the failure's own text says only that reading or writing
        // failed, not why.
        detail = error.cause().empty() ? error.what() : error.cause();
    } catch (...) {
        detail = platform::CurrentExceptionText();
    }
    // A detail that already names the path is returned as it is, so that the path does not appear
    // twice.
    if (detail.find(path.string()) != std::string::npos)
        return detail;
    return "Файл «" + path.string() + "»: " + detail;
}

void append_text(xmlNode* element, const char* text)
{
    append_child(element, NewText(element->doc, text));
}

std::vector<xmlNode*> child_items(xmlNode* parent)
{
    std::vector<xmlNode*> items;
    // A null parent gives an empty list. Only direct children are visited, so the items nested in
    // a client's item are not mixed with those of the root.
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (IsElementNamed(child, "Item"))
            items.push_back(child);
    }
    return items;
}

xmlNode* find_named_item(xmlNode* parent, std::string_view name)
{
    for (xmlNode* item : child_items(parent)) {
        // xmlGetNoNsProp returns an allocated copy, or null without the attribute, so the
        // comparison must be finished before xmlFree. An item without "Name" matches no name, not
        // even an empty one.
        xmlChar* value = xmlGetNoNsProp(item, BAD_CAST "Name");
        const bool same = value && std::string_view(reinterpret_cast<const char*>(value)) == name;
        xmlFree(value);
        if (same)
            return item;
    }
    return nullptr;
}

std::filesystem::path ProfileFileName(const std::string& typed)
{
    std::filesystem::path path(typed);
    // "old.d/run" becomes "old.d/run.xml", since the folder's dot does not count, while "run.2"
    // stays as typed. An empty text gives ".xml".
    if (path.filename().string().find('.') == std::string::npos)
        path += ".xml";
    return path;
}
