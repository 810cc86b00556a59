#pragma once
// The folder a file dialog of one kind of file offers: the folder of the file of that kind the
// user chose last while the program runs, at first the kind's own folder of the data folder
// ("Reports", "Touchstone"), made when it is the one offered. GUI thread only.
#include <filesystem>
#include <string>

namespace components {

class RememberedFolder {
public:
    // `dataFolder`: the kind's folder in the data folder.
    explicit RememberedFolder(std::string dataFolder);

    // The folder to offer.
    std::filesystem::path Offered() const;
    // Remembers the folder of a file the user chose.
    void Remember(const std::filesystem::path& file);
    // Back to the kind's folder of the data folder, as at the program's start.
    void Forget();

private:
    std::string dataFolder_;
    std::filesystem::path last_;
};

} // namespace components
