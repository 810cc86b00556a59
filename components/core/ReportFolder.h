#pragma once
// The folder a report (an HTML page or a printed PDF) is offered to be saved in: the folder of the
// report saved last while the program runs, at first the folder "Reports" of the data folder,
// beside "Profiles". GUI thread only.
#include <filesystem>

namespace components {

// The folder to offer; the data folder's "Reports" is made when it is the one offered.
std::filesystem::path ReportFolder();
// Remembers the folder of a report file the user chose.
void RememberReportFolder(const std::filesystem::path& file);
// Back to the data folder's "Reports", as at the program's start.
void ForgetReportFolder();

} // namespace components
