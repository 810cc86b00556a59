/*
 * Parses command-line keys such as -a and -m into the settings of one instrument. KeyArguments
 * holds the arguments joined into one text plus the offsets where later ones began; parse takes
 * one key and its value off the front per round until the set is complete. Helpers report errors
 * by throwing through fail, and parse turns that into errorText and ErrorCode. Whatever follows a
 * complete set stays in `rest` for the caller.
 */
#include "app/command_line_keys.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

// The UTF-8 character at the front of a non-empty text.
std::string FirstCharacter(const std::string& text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length, so an error message shows a whole character: "Ж" starts with
    // 0xD0, which gives 2 bytes.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.substr(0, std::min(length, text.size()));
}

std::string WithoutTrailingSpaces(std::string text)
{
    // For text of spaces only, the search returns npos; npos + 1 wraps to 0 and everything is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Reading past the end gives '\0', so a lone key character ends up as an unknown key.
char At(const std::string& text, std::size_t i) { return i < text.size() ? text[i] : '\0'; }

} // namespace

KeyArguments::KeyArguments(std::string joined) : text_(std::move(joined)) {}

KeyArguments KeyArguments::FromArguments(const std::vector<std::string>& arguments)
{
    KeyArguments joined;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            continue;
        // The first argument's offset, 0, is not recorded. {"-a", "host:80", "-m", "dm"} becomes
        // "-ahost:80-mdm" with starts 2, 9 and 11.
        if (!joined.text_.empty())
            joined.starts_.push_back(joined.text_.size());
        joined.text_ += argument;
    }
    return joined;
}

bool KeyArguments::ArgumentStartsAt(std::size_t position) const
{
    return std::find(starts_.begin(), starts_.end(), position) != starts_.end();
}

std::size_t KeyArguments::ArgumentEnd(std::size_t position) const
{
    // The first start after `position`, so an argument runs up to the next one or to the end of
    // the text. This relies on starts_ being in ascending order.
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), position);
    return next == starts_.end() ? text_.size() : *next;
}

void KeyArguments::Erase(std::size_t count)
{
    count = std::min(count, text_.size());
    text_.erase(0, count);
    std::vector<std::size_t> kept;
    for (std::size_t start : starts_)
        if (start > count)
            kept.push_back(start - count);
    starts_ = std::move(kept);
}

bool command_line_keys::is_key_name(const std::string& name)
{
    return name == "a" || name == "m" || name == "p" || name == "d" || name == "da" || name == "db" ||
           name == "dr";
}

void command_line_keys::fail(const std::string& text) { throw std::runtime_error(text); }

int command_line_keys::parse(std::string& rest)
{
    // A plain string has no argument offsets, so a value ends at the next key character. The
    // unread text is written back after a failure too.
    KeyArguments arguments(rest);
    const int result = parse(arguments);
    rest = arguments.Text();
    return result;
}

int command_line_keys::parse(KeyArguments& rest)
{
    // `complete` is not reset here: on an object that has already finished, parse returns 0
    // without reading, so another set needs another object.
    while (!complete) {
        if (rest.Empty()) {
            // The address is reported first, the mode only once an address is known.
            errorText = addressGiven ? "не задан режим работы прибора" : "не задан адрес прибора";
            return ErrorCode;
        }
        if (!is_key_char(rest.Text()[0])) {
            errorText = "символ " + FirstCharacter(rest.Text()) + " не является символом ключа";
            return ErrorCode;
        }
        try {
            // Must come before read_key, which would overwrite the stored value with that of the
            // repeated key.
            check_repeat(rest.Text());
            if (complete)
                break;
            read_key(rest);
            update_complete(rest);
        } catch (const std::exception& error) {
            errorText = error.what();
            return ErrorCode;
        }
    }
    return 0;
}

void command_line_keys::check_repeat(const std::string& rest)
{
    const char c1 = At(rest, 1);
    const char c2 = At(rest, 2);
    bool repeated = false;
    switch (c1) {
    case 'a': repeated = addressGiven; break;
    case 'm': repeated = modeGiven; break;
    case 'p': repeated = profileGiven; break;
    // A `d` followed by another letter is not a repeat; read_key rejects it.
    case 'd': repeated = (c2 == 'a' && aGiven) || (c2 == 'b' && bGiven) || (c2 == 'r' && rGiven); break;
    default: fail("неизвестный ключ");
    }
    if (!repeated)
        return;
    // A repeated key ends the set if address and mode are known, and it stays unread.
    // "-ax-mdm-ay-msg" stops with "-ay-msg" left; "-ax-ay" fails because the mode is missing.
    if (addressGiven && modeGiven)
        complete = true;
    else if (addressGiven)
        fail("не задан режим работы прибора");
    else
        fail("не задан адрес прибора");
}

void command_line_keys::read_key(KeyArguments& rest)
{
    const char c1 = At(rest.Text(), 1);
    const char c2 = At(rest.Text(), 2);
    const auto store = [&](std::string& text, bool& given) {
        // The flag is set after the read, so a key whose argument is missing does not count as
        // given.
        text = read_argument(rest);
        given = true;
    };
    if (c1 == 'a')
        read_address(read_argument(rest));
    else if (c1 == 'm')
        store(mode, modeGiven);
    else if (c1 == 'p')
        store(profilePath, profileGiven);
    else if (c1 == 'd' && c2 == 'a')
        store(aPath, aGiven);
    else if (c1 == 'd' && c2 == 'b')
        store(bPath, bGiven);
    else if (c1 == 'd' && c2 == 'r')
        store(rPath, rGiven);
    else
        fail("неизвестный ключ");
}

void command_line_keys::read_address(std::string argument)
{
    const std::size_t colon = argument.find(':');
    // Without a colon, port and portGiven keep their values and the whole argument is the address.
    if (colon != std::string::npos) {
        const std::string text = argument.substr(colon + 1);
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, port);
        // The digits must fill the rest of the argument: "host:80" gives port 80, while "host:"
        // and "host:80x" fail.
        if (text.empty() || error != std::errc() || stop != end)
            fail("номер порта не является целым числом");
        argument.erase(colon);
        portGiven = true;
    }
    address = std::move(argument);
    addressGiven = true;
}

std::string command_line_keys::read_argument(KeyArguments& rest)
{
    const std::string& text = rest.Text();
    // The two-letter names are tried first, so "-dafile" is key "da" with value "file"; "-ahost"
    // has no key "ah" and falls back to "a".
    const std::string name = is_key_name(text.substr(1, 2)) ? text.substr(1, 2) : text.substr(1, 1);
    const std::size_t start = 1 + name.size();
    if (start >= text.size())
        fail("не задан аргумент для ключа -" + name);
    std::size_t end = 0;
    // A value that was an argument of its own is taken whole, even with key characters inside:
    // "-p" "my-file" gives "my-file", but the single text "-pmy-file" gives "my".
    if (rest.ArgumentStartsAt(start)) {
        end = rest.ArgumentEnd(start);
    } else {
        end = start;
        while (end < text.size() && !is_key_char(text[end]))
            ++end;
    }
    std::string argument = WithoutTrailingSpaces(text.substr(start, end - start));
    // The argument is copied out before this, since Erase takes the key and its value off the
    // front.
    rest.Erase(end);
    if (argument.empty())
        fail("не задан аргумент для ключа -" + name);
    return argument;
}

// At the end of the text address and mode are enough. While text remains, the set closes early
// only when all six values are present; otherwise parse goes on to the next key. If the text ran
// out too soon, the next round of parse names what is missing.
void command_line_keys::update_complete(const KeyArguments& rest)
{
    if (rest.Empty())
        complete = addressGiven && modeGiven;
    else
        complete = addressGiven && modeGiven && aGiven && bGiven && rGiven && profileGiven;
}

std::string KeyHelpText()
{
    // The modes are listed as text only: read_key stores the -m value as it comes, without
    // comparing it to this list. The closing line on required keys has to agree with
    // update_complete.
    return "Ключи:\n"
           "-a IP_адрес:порт - адрес прибора\n"
           "-m режим - работы прибора, принимает след. значения: \n"
           "    dm - динамические измерения\n"
           "    sg - измерения АЧХ и КСВ\n"
           "    gp - генератор и измеритель мощности\n"
           "    va04 - поверка К5Т-04\n"
           "    va18 - поверка К5Т-18\n"
           "-da, -db, -dr путь - использовать файл с детекторной характеристикой, указанный в пути, "
           "для входа A, B и R соответственно\n"
           "-p путь - использовать файл с указанным профилем\n"
           "-a и -m - обязательные параметры, остальные опциональные";
}
