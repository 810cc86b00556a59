#pragma once
// The profile document: an XML tree (root "Profile") that records the state of one or more
// windows, its clients, and also carries the program settings and the hot-profile list.
//
// Filling asks every registered client for one "Item" element; applying hands every client
// back the item named by its type. The document moves to and from a file or a text.
//
// Layout: the root holds "\n\t", then the clients' items in order; a save adds a closing "\n"
// to the copy it writes (the profile itself is unchanged, so it may be saved again). Files are
// Windows-1251 with the declaration <?xml version='1.0' encoding='windows-1251'?> and are
// written atomically; a failed save keeps the old file.
//
// Failures are exceptions with the texts below; nothing is shown to the user here, and the
// cause a text does not carry (the parser's words, a client's own text) goes to the program's
// log. A failed load keeps the previous root, and `set_profile` finds every client's item
// before any client reads, so a profile without an item for one of them changes no client.
#include "components/core/XmlDocument.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A window (or other object) whose state a profile records.
class i_profile_client {
public:
    virtual ~i_profile_client() = default;
    // The "Name" of its item: "swr_and_gfc", "dyn_meas", "gen_and_pm", …
    virtual std::string get_client_type() const = 0;
    // A new item made with create_profile_item(get_client_type()) and filled with the state.
    virtual NewXmlNode write_profile() = 0;
    // Restores the state from the client's item; may throw (the profile names the client).
    virtual void read_profile(xmlNode* item) = 0;
};

namespace ns_profile {

// A failure of the profile: its document could not be made, read or written, or a client met a
// failure of its own (a std::runtime_error: its data, the system) while writing or reading its
// item. Any other exception of a client is a fault of the program: the profile passes it on as
// a plain std::runtime_error with the same text, so that who handles only the profile's
// failures (an undo) does not take it for one.
class failure : public std::runtime_error {
public:
    explicit failure(const std::string& text, std::string cause = {})
        : std::runtime_error(text), cause_(std::move(cause))
    {
    }
    // The words of what the failure came from (a file not found, the parser's), when known.
    const std::string& cause() const { return cause_; }

private:
    std::string cause_;
};

// A failure whose text reaches the user unchanged through collect_from_clients.
class exception_with_text_message : public failure {
public:
    using failure::failure;
};

// The profile holds no item for a registered client.
class wrong_client_type : public std::exception {
public:
    const char* what() const noexcept override { return "ns_profile::wrong_client_type"; }
};

// The texts of the profile's failures.
extern const std::string CreateDocumentFailed; // 22 TABs inside
extern const std::string CreateRootFailed;     // 15 TABs inside
extern const char* const CreateItemFailed;
extern const char* const ReadFileFailed;
extern const char* const ReadTextFailed;
extern const char* const WrongFormat;
extern const char* const WriteFileFailed;
extern const char* const WriteTextFailed;
extern const char* const CollectFailed;
extern const char* const SetProfileFailed;
extern const char* const AddItemFailed;
extern const char* const GetItemFailed;

} // namespace ns_profile

using profile_client_list = std::vector<i_profile_client*>;

class profile {
public:
    profile();
    profile(const profile&) = delete;
    profile& operator=(const profile&) = delete;

    // Registers a client (not owned), after those registered before.
    void add_client(i_profile_client* client);
    // Appends every client's item under the root, in client order.
    void collect_from_clients();
    // Hands every client its item (found by exact "Name"; the first of equal names).
    void set_profile();

    void save_to_file(const std::filesystem::path& path) const;
    // The bytes a file save would write (Windows-1251, with the declaration).
    void save_to_string(std::string& text) const;
    // A file far larger than any profile is refused unread (platform::FileTooLarge).
    void load_from_file(const std::filesystem::path& path);
    // Reads what save_to_string gave (or any well-formed document text).
    void load_from_string(std::string_view text);

    // Appends an item made by create_profile_item under the root and returns it.
    xmlNode* add_item(NewXmlNode item);
    // The first item of the root named `name`; valid while the profile keeps this root.
    xmlNode* get_item(std::string_view name) const;

    xmlNode* root() const { return document_.root(); }

private:
    std::string SaveBytes() const;
    void Replace(XmlDocument&& loaded);

    profile_client_list clients_;
    XmlDocument document_;
};

// A profile file name as the user typed it: ".xml" is added when the file's own name (not its
// folders') has no ".".
std::filesystem::path ProfileFileName(const std::string& typed);

// A new element "Item" with the attribute "Name", not yet in any tree.
NewXmlNode create_profile_item(std::string_view name);

// Inside a catch block of a failure to read or write the profile file `path`: the file and the
// reason, in the user's words (the failure's cause where it is known).
std::string FileFailureText(const std::filesystem::path& path);

// Appends a text node (a closing "\n\t" of a client item, say) as the element's last child.
void append_text(xmlNode* element, const char* text);

// The first child element "Item" of `parent` whose "Name" is exactly `name`, or nullptr.
xmlNode* find_named_item(xmlNode* parent, std::string_view name);
// The child elements "Item" of `parent`, in document order.
std::vector<xmlNode*> child_items(xmlNode* parent);
