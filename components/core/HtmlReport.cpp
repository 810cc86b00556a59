/*
 * Builds a report page from an HTML template and writes it in Windows-1251 with the chart's
 * picture beside it. ExportHtmlReport drives the work: it reads the template, fills the
 * placeholders, encodes the result and only then writes the two files, picture first. The text
 * stays UTF-8 from the reading of the template to the final encoding. GridToHtml is not called on
 * this path; its rows carry no enclosing table element, which the built-in template supplies.
 */
#include "components/core/HtmlReport.h"

#include "components/core/CommonLibrary.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "platform/utf8.h"

#include <system_error>

namespace components {

// The lone CRs reach the page unchanged, because EncodeReportPage expands only LF.
const std::string_view kBuiltInReportTemplate =
    "<html>\r"
    "\t<head>\r"
    "\t\t<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
    "\t\t<meta name=GENERATOR content=\"K5T-4000 K5T-4000 Report Manager\">"
    "\t\t<title>%stamp% - %title%</title>\r"
    "\t</head>\r"
    "\t<body>\r"
    "\t<table width=100%>\r"
    "\t\t<tr>\r"
    "\t\t\t<td align=left>%stamp%</td>\r"
    "\t\t\t<td align=right>%date%</td>\r"
    "\t\t</tr>\r"
    "\t\t<tr>\r"
    "\t\t\t<td colspan=2><center><h1>%title%</h1></center></td>\r"
    "\t\t</tr>\r"
    "\t\t<tr>\r"
    "\t\t\t<td colspan=2>%description%</td>\r"
    "\t\t</tr>\r"
    "\t\t<tr>\r"
    "\t\t\t<td colspan=2><img src=\"%chartfile%\"></td>\r"
    "\t\t</tr>\r"
    "\t\t<tr>\r"
    "\t\t\t<td colspan=2><table border=1>%tablem%</table></td>\r"
    "\t\t</tr>\r"
    "\t\t<tr>\r"
    "\t\t\t<td colspan=2><table border=1>%tablep%</table></td>\r"
    "\t\t</tr>\r"
    "\t</table>\r"
    "\t</body>\r"
    "</html>";

namespace {

const char* const kSaveError = "Ошибка при сохранении";

std::string Cp1251OrReference(char32_t c)
{
    const std::string utf8 = platform::EncodeUtf8(std::u32string_view(&c, 1));
    try {
        return platform::Utf8ToCp1251(utf8);
    } catch (const platform::EncodingError&) {
        // The reference is the code point in decimal and plain ASCII, so it needs no conversion
        // itself: U+2265 gives "&#8805;".
        return "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    }
}

} // namespace

std::string GridToHtml(const std::vector<std::vector<std::string>>& grid)
{
    std::string html;
    for (const auto& row : grid) {
        html += "<tr>\r";
        for (const std::string& cell : row)
            html += "<td>" + (cell.empty() ? std::string("&nbsp") : cell) + "</td>\r";
        html += "</tr>\r";
    }
    return html;
}

std::string FillReportTemplate(std::string text, const HtmlReportTexts& texts)
{
    ReplaceAll(text, "%stamp%", texts.stamp);
    ReplaceAll(text, "%title%", texts.title);
    ReplaceAll(text, "%date%", texts.date);
    ReplaceAll(text, "%description%", texts.description);
    ReplaceAll(text, "%chartfile%", texts.chartFile);
    ReplaceAll(text, "%tablem%", texts.tableM);
    ReplaceAll(text, "%tablep%", texts.tableP);
    return text;
}

std::filesystem::path ReportPicturePath(const std::filesystem::path& page)
{
    const std::string name = page.filename().string();
    // Only the last dot counts: "a.b.html" gives "a.b.jpeg", and a name without a dot just gains
    // the ending.
    const std::size_t dot = name.rfind('.');
    return page.parent_path() / ((dot == std::string::npos ? name : name.substr(0, dot)) + ".jpeg");
}

std::optional<std::string> ReadReportTemplate(const std::filesystem::path& path)
{
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    std::string text = platform::Cp1251ToUtf8(*bytes);
    // EncodeReportPage turns each LF back into CR LF; a pair left whole here would come out as CR
    // CR LF.
    ReplaceAll(text, "\r\n", "\n");
    return text;
}

std::string EncodeReportPage(std::string_view utf8)
{
    std::string text(utf8);
    ReplaceAll(text, "\n", "\r\n");
    return Utf8ToCp1251WithReferences(text);
}

std::string Utf8ToCp1251WithReferences(std::string_view text)
{
    try {
        // The whole text is tried first, so the pass character by character runs only when this
        // conversion fails.
        return platform::Utf8ToCp1251(text);
    } catch (const platform::EncodingError&) {
    }
    // Decoding tells the causes of the failure apart: invalid UTF-8 is thrown on to the caller,
    // while valid text merely holds characters that need references.
    const std::optional<std::u32string> chars = platform::DecodeUtf8(text);
    if (!chars)
        throw platform::EncodingError("the report text is not valid UTF-8");
    std::string bytes;
    for (const char32_t c : *chars)
        bytes += Cp1251OrReference(c);
    return bytes;
}

bool ExportHtmlReport(const std::filesystem::path& page, const HtmlReportExport& report)
{
    std::optional<std::string> text = ReadReportTemplate(report.templatePath);
    if (!text) {
        report.showMessage("Невозможно открыть файл шаблона отчёта \"" + report.templatePath.string() +
                           "\".\rБудет использован стандартный шаблон.");
        text = std::string(kBuiltInReportTemplate);
    }
    const std::filesystem::path picture = ReportPicturePath(page);
    HtmlReportTexts texts = report.texts;
    // Replaces whatever the caller put in chartFile. The bare name is enough for the link, since
    // picture and page share a folder.
    texts.chartFile = picture.filename().string();
    // Encoding comes before either file is written, so a text that is not valid UTF-8 throws here
    // without leaving a picture behind.
    const std::string bytes = EncodeReportPage(FillReportTemplate(*text, texts));
    if (!report.savePicture(picture)) {
        report.showMessage(kSaveError);
        return false;
    }
    if (platform::SaveFileAtomically(page, bytes))
        return true;
    // The picture is already on disk when the page fails, so it is taken away again. With the
    // error_code a failed removal does not throw, and the message and the false result still
    // follow.
    std::error_code ignored;
    std::filesystem::remove(picture, ignored);
    report.showMessage(kSaveError);
    return false;
}

} // namespace components
