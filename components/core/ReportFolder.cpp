#include "components/core/ReportFolder.h"

#include "platform/paths.h"

namespace components {
namespace {

std::filesystem::path& LastFolder()
{
    static std::filesystem::path folder;
    return folder;
}

} // namespace

std::filesystem::path ReportFolder()
{
    if (!LastFolder().empty())
        return LastFolder();
    const std::filesystem::path reports = platform::DataPath("Reports");
    std::error_code ignored; // without the folder the dialog starts elsewhere
    std::filesystem::create_directories(reports, ignored);
    return reports;
}

void RememberReportFolder(const std::filesystem::path& file) { LastFolder() = file.parent_path(); }

void ForgetReportFolder() { LastFolder().clear(); }

} // namespace components
