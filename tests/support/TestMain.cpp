// The main of every test program. Before any test runs, the program gets folders of its own in
// a temporary folder, whatever the caller's environment names: home, settings and data folders
// (so the user's own settings are neither read nor changed), the data folder ($K5T_DATA_DIR)
// with the starting files of the folder "Data" beside the test program, the common program
// files folder ($K5T_SHARED_DIR), the runtime folder ($XDG_RUNTIME_DIR, which Qt would otherwise
// make in $TMPDIR and leave there), and a font configuration that knows only the DejaVu fonts
// (fonts-dejavu-core, installed by scripts/setup), so that text is laid out alike on every
// machine. The programs a test starts inherit all of it. The variables are given back and the
// folder removed when the tests are done.
#include "platform/paths.h"
#include "support/Environment.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <iostream>
#include <list>
#include <optional>
#include <string>
#include <string_view>

namespace {

const char* const FontFolder = "/usr/share/fonts/truetype/dejavu";

class OwnFolders {
public:
    OwnFolders()
    {
        Set("HOME", Folder("home"));
        Set("XDG_CONFIG_HOME", Folder("home/.config"));
        Set("XDG_CONFIG_DIRS", Folder("etc/xdg"));
        Set("XDG_DATA_HOME", Folder("home/.local/share"));
        Set("XDG_CACHE_HOME", Folder("home/.cache"));
        Set("XDG_STATE_HOME", Folder("home/.local/state"));
        Set("K5T_SHARED_DIR", Folder("shared"));
        Set("K5T_DATA_DIR", Folder("data"));
        const std::filesystem::path runtime = Folder("runtime");
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        Set("XDG_RUNTIME_DIR", runtime);
        std::string error;
        if (!platform::UseUserDataDir(&error))
            std::cerr << "The test data folder: " << error << "\n";
        Set("FONTCONFIG_FILE", root_.Write("fonts.conf", FontConfiguration()));
    }

private:
    std::filesystem::path Folder(const char* relative) const
    {
        const std::filesystem::path folder = root_ / relative;
        std::filesystem::create_directories(folder);
        return folder;
    }
    void Set(const char* name, const std::filesystem::path& value) { variables_.emplace_back(name, value.string()); }
    std::string FontConfiguration() const
    {
        return std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig>\n  <dir>") +
               FontFolder + "</dir>\n  <cachedir>" + (root_ / "fontconfig").string() +
               "</cachedir>\n</fontconfig>\n";
    }

    test_support::TempFolder root_;
    std::list<test_support::ScopedVariable> variables_;
};

// True in the child a death test starts by running the test program again ("threadsafe"
// style): it ends without running destructors, so it makes no folders of its own and uses
// those of the test program that started it, whose variables it inherits.
bool DeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test"))
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const bool deathTestChild = DeathTestChild(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    std::optional<OwnFolders> folders;
    if (!deathTestChild)
        folders.emplace();
    return RUN_ALL_TESTS();
}
