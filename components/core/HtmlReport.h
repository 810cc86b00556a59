#pragma once
// The report as an HTML page: the page template (the file "Data/Report.dat" or the built-in
// one), the rows of a grid as HTML table rows, the seven placeholders filled in order, the name
// of the chart's picture beside the page, and the export itself. The page is written atomically
// in Windows-1251; a character that Windows-1251 lacks is written as a numeric character
// reference. Template and page are read and written as the Windows text mode did: a CR LF pair
// reads as LF and every LF is written as CR LF.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace components {

// The built-in template: 28 lines separated by a single CR.
extern const std::string_view kBuiltInReportTemplate;

// "<tr>\r", then "<td>" + text (or "&nbsp" for an empty cell) + "</td>\r" per cell, "</tr>\r".
std::string GridToHtml(const std::vector<std::vector<std::string>>& grid);

struct HtmlReportTexts {
    std::string stamp;       // "%stamp%"
    std::string title;       // "%title%"
    std::string date;        // "%date%"
    std::string description; // "%description%", lines joined by CR LF
    std::string chartFile;   // "%chartfile%", the picture's name without folder
    std::string tableM;      // "%tablem%"
    std::string tableP;      // "%tablep%"
};
// Each placeholder is replaced in the order above; a text that holds a placeholder is not
// filled again.
std::string FillReportTemplate(std::string text, const HtmlReportTexts& texts);

// The picture beside the page: the page's name up to the last "." of its file name + ".jpeg".
std::filesystem::path ReportPicturePath(const std::filesystem::path& page);

// The template file as UTF-8 with CR LF read as LF; nothing when it cannot be read.
std::optional<std::string> ReadReportTemplate(const std::filesystem::path& path);
// The page's bytes: LF written as CR LF, Windows-1251 with numeric character references.
std::string EncodeReportPage(std::string_view utf8);
// The text in Windows-1251, a character that Windows-1251 lacks written as a numeric character
// reference ("Ω" as "&#937;"); throws platform::EncodingError for a text that is not UTF-8.
std::string Utf8ToCp1251WithReferences(std::string_view utf8);

// What the export needs from its window: the texts besides the picture name, the template
// path, the picture writer (false when it failed), the message box.
struct HtmlReportExport {
    HtmlReportTexts texts;
    std::filesystem::path templatePath;
    std::function<bool(const std::filesystem::path&)> savePicture;
    std::function<void(const std::string&)> showMessage;
};
// Writes the picture and the page; a missing template is said and replaced by the built-in one.
// On any failure "Ошибка при сохранении" is shown, false returned and neither file is left.
bool ExportHtmlReport(const std::filesystem::path& page, const HtmlReportExport& report);

} // namespace components
