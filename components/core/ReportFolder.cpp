/*
 * Forwards its three functions to one RememberedFolder, built on first use and shared by all
 * callers, so a folder remembered through one shows in the others.
 */
#include "components/core/ReportFolder.h"

#include "components/core/RememberedFolder.h"

namespace components {
namespace {

RememberedFolder& Reports()
{
    static RememberedFolder folder("Reports");
    return folder;
}

} // namespace

std::filesystem::path ReportFolder() { return Reports().Offered(); }

void RememberReportFolder(const std::filesystem::path& file) { Reports().Remember(file); }

void ForgetReportFolder() { Reports().Forget(); }

} // namespace components
