#pragma once
// The main program's command-line keys: the arguments are cut, from the front, into key groups,
// each naming one instrument (-a address[:port]), its mode (-m) and optional detector
// characteristic files (-da, -db, -dr) and a profile (-p).
//
// The arguments are joined without separators ("-a 10.0.0.7:8888 -m sg" becomes
// "-a10.0.0.7:8888-msg"): an argument runs to the next key character ('-' or '/'). One
// exception keeps paths and host names with those characters usable: when a key name ends its
// own argument and another argument follows, that following argument is the key's argument
// whole, trailing blanks cut ("-p /home/u/my-profile.xml", "-a lab-analyzer:9000").
#include <string>
#include <vector>

// The rest of the joined arguments, with the places where the original arguments began.
class KeyArguments {
public:
    // One text, cut by the joined grammar alone.
    explicit KeyArguments(std::string joined = {});
    // The program's arguments (without the program name), joined.
    static KeyArguments FromArguments(const std::vector<std::string>& arguments);

    const std::string& Text() const { return text_; }
    bool Empty() const { return text_.empty(); }
    // True when an original argument begins at `position` (> 0) of the text.
    bool ArgumentStartsAt(std::size_t position) const;
    // The end of the original argument that begins at `position`.
    std::size_t ArgumentEnd(std::size_t position) const;
    // Removes the first `count` characters.
    void Erase(std::size_t count);

private:
    std::string text_;
    std::vector<std::size_t> starts_; // ascending, each > 0
};

class command_line_keys {
public:
    static constexpr int ErrorCode = 20504;

    // Cuts one group from the front of `rest`: 0, or ErrorCode with error_text() set. `rest`
    // keeps what follows the group.
    int parse(KeyArguments& rest);
    // The same for a joined text.
    int parse(std::string& rest);

    const std::string& error_text() const { return errorText; }

    bool IsComplete() const { return complete; }
    bool ProfileGiven() const { return profileGiven; }
    bool AGiven() const { return aGiven; }
    bool BGiven() const { return bGiven; }
    bool RGiven() const { return rGiven; }
    bool PortGiven() const { return portGiven; }
    bool AddressGiven() const { return addressGiven; }
    bool ModeGiven() const { return modeGiven; }
    const std::string& ProfilePath() const { return profilePath; }
    const std::string& APath() const { return aPath; }
    const std::string& BPath() const { return bPath; }
    const std::string& RPath() const { return rPath; }
    const std::string& Mode() const { return mode; }
    const std::string& Address() const { return address; }
    int Port() const { return port; }

    static bool is_key_char(char c) { return c == '-' || c == '/'; }
    static bool is_key_name(const std::string& name);

private:
    void check_repeat(const std::string& rest);
    std::string read_argument(KeyArguments& rest);
    void read_key(KeyArguments& rest);
    void read_address(std::string argument);
    void update_complete(const KeyArguments& rest);
    [[noreturn]] void fail(const std::string& text);

    bool complete = false;
    bool profileGiven = false;
    bool aGiven = false;
    bool bGiven = false;
    bool rGiven = false;
    bool portGiven = false;
    bool addressGiven = false;
    bool modeGiven = false;
    std::string profilePath;
    std::string aPath;
    std::string bPath;
    std::string rPath;
    std::string mode;
    std::string address;
    int port = 0;
    std::string errorText;
};

// The key help, lines separated by a line feed.
std::string KeyHelpText();
