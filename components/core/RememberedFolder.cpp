/*
 * Offers the last chosen folder while one is set; otherwise it builds the data folder's path and
 * creates it on demand.
 */
#include "components/core/RememberedFolder.h"

#include "platform/paths.h"

namespace components {

RememberedFolder::RememberedFolder(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::filesystem::path RememberedFolder::Offered() const
{
    if (!last_.empty())
        return last_;
    const std::filesystem::path folder = platform::DataPath(dataFolder_);
    std::error_code ignored; // without the folder the dialog starts elsewhere
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// A bare file name has an empty parent path, which acts like Forget.
void RememberedFolder::Remember(const std::filesystem::path& file) { last_ = file.parent_path(); }

void RememberedFolder::Forget() { last_.clear(); }

} // namespace components
