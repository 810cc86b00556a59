/*
 * These tests feed the parser both forms of input, one joined text and separate arguments, and
 * compare each group it cuts, or the error it stops at, with a table. ParseAll calls parse
 * repeatedly on one shared remainder; each successful call takes a group off the front, until
 * nothing is left or a call returns non-zero. Two further tests check a group that ends because
 * its keys are all given, and the line layout of the help text.
 */
#include "app/command_line_keys.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Group {
    std::string address;
    int port = 0; // 0: no port given
    std::string mode;
    std::string a; // "" when not given
};

// In each row that expects an error the first group is already the faulty one, so its list of
// groups is empty.
struct KeysCase {
    std::vector<std::string> arguments; // one element: a joined text
    std::vector<Group> groups;          // the groups cut before the error (or all)
    std::string error;                  // "" when every group parses
};

// A case is named by its arguments in the test's listing.
void PrintTo(const KeysCase& c, std::ostream* out)
{
    for (const std::string& argument : c.arguments)
        *out << '[' << argument << ']';
}

// Cuts every group; the error text of the first faulty one.
std::string ParseAll(const std::vector<std::string>& arguments, std::vector<command_line_keys>& groups)
{
    KeyArguments rest = KeyArguments::FromArguments(arguments);
    // A successful parse has to shorten rest, or this loop would not end.
    while (!rest.Empty()) {
        // A fresh object for each group keeps a key given in one group from showing up in the
        // next.
        command_line_keys keys;
        if (const int result = keys.parse(rest); result != 0) {
            // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in
            // a function that returns a string.
            EXPECT_EQ(result, command_line_keys::ErrorCode);
            return keys.error_text();
        }
        groups.push_back(keys);
    }
    return {};
}

class CommandLineKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(CommandLineKeys, CutsGroupsOrNamesTheFault)
{
    const KeysCase& c = GetParam();
    std::vector<command_line_keys> groups;
    EXPECT_EQ(ParseAll(c.arguments, groups), c.error);
    // ASSERT, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(groups.size(), c.groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].Address(), c.groups[i].address);
        // Port 0 in the table means that none was given, so a row cannot express an explicit port
        // 0.
        EXPECT_EQ(groups[i].PortGiven(), c.groups[i].port != 0);
        if (groups[i].PortGiven()) {
            EXPECT_EQ(groups[i].Port(), c.groups[i].port);
        }
        EXPECT_EQ(groups[i].Mode(), c.groups[i].mode);
        EXPECT_EQ(groups[i].AGiven(), !c.groups[i].a.empty());
        EXPECT_EQ(groups[i].APath(), c.groups[i].a);
    }
}

INSTANTIATE_TEST_SUITE_P(
    JoinedTexts, CommandLineKeys,
    testing::Values(
        KeysCase{{"-a10.0.0.7-msg"}, {{"10.0.0.7", 0, "sg", ""}}, ""},
        KeysCase{{"-a10.0.0.7:9000-mdm-a10.0.0.8-msg"}, {{"10.0.0.7", 9000, "dm", ""}, {"10.0.0.8", 0, "sg", ""}}, ""},
        KeysCase{{"-a10.0.0.7-a10.0.0.8"}, {}, "не задан режим работы прибора"},
        KeysCase{{"-msg"}, {}, "не задан адрес прибора"},
        KeysCase{{"-msg-mdm"}, {}, "не задан адрес прибора"},
        KeysCase{{"-a10.0.0.7:x-msg"}, {}, "номер порта не является целым числом"},
        KeysCase{{"a10.0.0.7"}, {}, "символ a не является символом ключа"},
        KeysCase{{"ф-a10.0.0.7"}, {}, "символ ф не является символом ключа"},
        KeysCase{{"-x5"}, {}, "неизвестный ключ"},
        KeysCase{{"-dx5"}, {}, "неизвестный ключ"},
        KeysCase{{"-a10.0.0.7-msg-d"}, {}, "неизвестный ключ"},
        KeysCase{{"-a10.0.0.7-m"}, {}, "не задан аргумент для ключа -m"},
        // Within one text a slash starts the next key.
        KeysCase{{"-a10.0.0.7-msg-da/a.txt"}, {}, "не задан аргумент для ключа -da"},
        KeysCase{{"-a-msg"}, {}, "не задан аргумент для ключа -a"},
        KeysCase{{"-a   -msg"}, {}, "не задан аргумент для ключа -a"},
        KeysCase{{"/a10.0.0.7/msg"}, {{"10.0.0.7", 0, "sg", ""}}, ""},
        KeysCase{{"-a10.0.0.7-msg-daC:\\det\\a.txt"}, {{"10.0.0.7", 0, "sg", "C:\\det\\a.txt"}}, ""},
        KeysCase{{"-a 10.0.0.7 -msg"}, {{" 10.0.0.7", 0, "sg", ""}}, ""},
        KeysCase{{"-a10.0.0.7:70000-msg"}, {{"10.0.0.7", 70000, "sg", ""}}, ""},
        // Separate arguments: the one after a bare key is its argument whole.
        KeysCase{{"-a", "10.0.0.7:8888", "-m", "sg"}, {{"10.0.0.7", 8888, "sg", ""}}, ""},
        KeysCase{{"-a", "lab-analyzer:9000", "-m", "sg", "-da", "/home/u/det-a.txt "},
                 {{"lab-analyzer", 9000, "sg", "/home/u/det-a.txt"}}, ""},
        KeysCase{{"-a10.0.0.7", "-msg", "-a10.0.0.8", "-mgp"}, {{"10.0.0.7", 0, "sg", ""}, {"10.0.0.8", 0, "gp", ""}}, ""},
        KeysCase{{"-a", "   ", "-msg"}, {}, "не задан аргумент для ключа -a"},
        KeysCase{{"-a10.0.0.7", "-m"}, {}, "не задан аргумент для ключа -m"}));

TEST(CommandLineKeysGroup, AllSixKeysCompleteAGroupBeforeTheTextEnds)
{
    // Six keys make a full group: a, m, da, db, dr and p. The key is cut off the front of its
    // argument, so -daa.txt gives a.txt and -pprof.xml gives prof.xml. parse removes what it has
    // read from this string.
    std::string rest = "-a1.2.3.4-mdm-daa.txt-dbb.txt-drr.txt-pprof.xml-a5.6.7.8-msg";
    command_line_keys keys;
    ASSERT_EQ(keys.parse(rest), 0);
    EXPECT_EQ(rest, "-a5.6.7.8-msg");
    EXPECT_TRUE(keys.IsComplete());
    EXPECT_EQ(keys.APath(), "a.txt");
    EXPECT_TRUE(keys.AGiven() && keys.BGiven() && keys.RGiven() && keys.ProfileGiven());
    EXPECT_EQ(keys.BPath(), "b.txt");
    EXPECT_EQ(keys.ProfilePath(), "prof.xml");
}

TEST(CommandLineKeysHelp, HasElevenLinesInOrder)
{
    const std::string help = KeyHelpText();
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = help.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(help.substr(from, at - from));
    // The last line has no line feed after it, so the loop misses it: ten line feeds make eleven
    // lines, and a trailing one would add an empty twelfth.
    lines.push_back(help.substr(from));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Ключи:");
    EXPECT_EQ(lines[2], "-m режим - работы прибора, принимает след. значения: ");
    EXPECT_EQ(lines[6], "    va04 - поверка К5Т-04");
    EXPECT_NE(lines[8].find("-da"), std::string::npos);
    EXPECT_EQ(lines[10], "-a и -m - обязательные параметры, остальные опциональные");
}

} // namespace
