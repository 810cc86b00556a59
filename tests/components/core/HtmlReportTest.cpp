/*
 * Checks the HTML report export, from the building blocks to the finished page. Grids become table
 * rows, the texts replace placeholders in a template, and the page is encoded as windows-1251 and
 * written beside its picture. The Export helper supplies texts, a picture writer and a message
 * sink in a temporary folder, so each test can alter one part and look at the files and messages
 * left behind. The last test reads a page back with libxml2.
 */
#include "components/core/HtmlReport.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <algorithm>

using test_support::TempFolder;

using namespace components;

namespace {

// An export into a temporary folder whose picture writer stores a few bytes.
struct Export {
    TempFolder folder;
    HtmlReportExport report;
    std::vector<std::string> messages;

    Export()
    {
        // The order matters: the first three fill %stamp%, %title% and %date%, and the last two
        // hold the rows for %tablem% and %tablep%.
        report.texts = {"Отчет", "Фильтр", "14.12.2026 18:20", "Строка 1\r\nСтрока 2", "", "<tr>\r</tr>\r", ""};
        // No file exists at this path until a test creates it, so an export falls back to the
        // built-in template by default.
        report.templatePath = folder / "Data/Report.dat";
        report.savePicture = [](const std::filesystem::path& p) {
            test_support::WriteFile(p.string(), "JPEG");
            return test_support::ReadFile(p.string()) == "JPEG";
        };
        // Captures `this`, so an Export must not be copied or moved while its report is in use.
        report.showMessage = [this](const std::string& m) { messages.push_back(m); };
    }
};

} // namespace

TEST(HtmlReport, BuiltInTemplateIsTheShippedReportDat)
{
    const std::string text(kBuiltInReportTemplate);
    // The template ends its lines with a bare CR and has no LF. The copy on disk must match it
    // byte for byte, so a change to one needs the same change in the other.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 27);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.back(), '>');
    EXPECT_NE(text.find("charset=windows-1251\">\t\t<meta name=GENERATOR content=\"K5T-4000 K5T-4000 "
                        "Report Manager\">\t\t<title>%stamp% - %title%</title>\r"),
              std::string::npos);
    EXPECT_EQ(test_support::ReadFile(K5T_SOURCE_DIR "/app/Data/Report.dat"), text);
}

TEST(HtmlReport, GridRowsAndPlaceholders)
{
    // An empty cell is filled with &nbsp, and each tag group ends with a bare CR.
    EXPECT_EQ(GridToHtml({{"М", ""}}), "<tr>\r<td>М</td>\r<td>&nbsp</td>\r</tr>\r");
    HtmlReportTexts texts{"Отчет", "a %title% b", "d", "", "x.jpeg", "M", "P"};
    // A placeholder is replaced wherever it occurs, and two may stand side by side with nothing
    // between them.
    EXPECT_EQ(FillReportTemplate("%title%|%title%|%stamp%|%chartfile%|%tablem%%tablep%", texts),
              "a %title% b|a %title% b|Отчет|x.jpeg|MP");
}

TEST(HtmlReport, PictureBesideThePage)
{
    // Just the last extension of the file name is replaced, so a.b.html gives a.b.jpeg. A dot in a
    // folder name does not count, and a name without an extension gets one added.
    const std::pair<const char*, const char*> cases[] = {{"/t/a.html", "/t/a.jpeg"},
                                                         {"/t/a.b.html", "/t/a.b.jpeg"},
                                                         {"/t/my.reports/report", "/t/my.reports/report.jpeg"}};
    for (const auto& [page, picture] : cases)
        EXPECT_EQ(ReportPicturePath(page).string(), picture);
}

TEST(HtmlReport, PageBytesAreWindows1251WithReferencesAndTextModeLineEnds)
{
    // Each LF is written as CR LF, so a CR LF in the text ends up as CR CR LF. Characters that
    // windows-1251 lacks become decimal references: Ω is 937 and ≠ is 8800.
    EXPECT_EQ(EncodeReportPage("Ом\r\nΩ≠\n"), "\xCE\xEC\r\r\n&#937;&#8800;\r\n");
}

TEST(HtmlReport, ExportWithoutATemplateFileSaysSoAndUsesTheBuiltInOne)
{
    Export e;
    // A missing template is not a failure: the export still succeeds, after one message.
    ASSERT_TRUE(ExportHtmlReport(e.folder / "a.b.html", e.report));
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0], "Невозможно открыть файл шаблона отчёта \"" + e.report.templatePath.string() +
                                 "\".\rБудет использован стандартный шаблон.");
    EXPECT_EQ(test_support::ReadFile(e.folder / "a.b.jpeg"), "JPEG");
    const std::string page = test_support::ReadFile(e.folder / "a.b.html");
    EXPECT_NE(page.find("<img src=\"a.b.jpeg\">"), std::string::npos);
    EXPECT_NE(page.find("\xCE\xF2\xF7\xE5\xF2 - \xD4\xE8\xEB\xFC\xF2\xF0"), std::string::npos); // Отчет - Фильтр
    EXPECT_NE(page.find("\r\r\n"), std::string::npos); // the typed line break
}

TEST(HtmlReport, ExportFillsATemplateFileReadInTextMode)
{
    Export e;
    std::filesystem::create_directories(e.folder.path() / "Data");
    // Reading in text mode turns the CR LF into LF, and writing turns it back. Without the first
    // step the page would hold CR CR LF here.
    test_support::WriteFile(e.report.templatePath.string(), "<p>%title%</p>\r\n<p>%date%</p>");
    ASSERT_TRUE(ExportHtmlReport(e.folder / "r.html", e.report));
    EXPECT_TRUE(e.messages.empty());
    EXPECT_EQ(test_support::ReadFile(e.folder / "r.html"),
              "<p>\xD4\xE8\xEB\xFC\xF2\xF0</p>\r\n<p>14.12.2026 18:20</p>");
}

TEST(HtmlReport, AFailedWriteIsSaidAndLeavesNoFile)
{
    Export e;
    // The page's name is taken by a folder: the picture is written, the page cannot be.
    std::filesystem::create_directories(e.folder.path() / "a.html");
    EXPECT_FALSE(ExportHtmlReport(e.folder / "a.html", e.report));
    // The missing template was announced first, so the failure is the last message and not the
    // only one.
    EXPECT_EQ(e.messages.back(), "Ошибка при сохранении");
    // The picture was already stored when the page failed, so the export has to remove it again.
    EXPECT_FALSE(std::filesystem::exists(e.folder / "a.jpeg"));

    // Now the picture fails instead, and no page may remain without it.
    e.report.savePicture = [](const std::filesystem::path&) { return false; };
    e.messages.clear();
    EXPECT_FALSE(ExportHtmlReport(e.folder / "b.html", e.report));
    EXPECT_EQ(e.messages.back(), "Ошибка при сохранении");
    EXPECT_FALSE(std::filesystem::exists(e.folder / "b.html"));
}

TEST(HtmlReport, PageParsesWithItsOwnCharset)
{
    Export e;
    // The last row has empty cells and still counts, which gives the three rows expected below.
    e.report.texts.tableM = GridToHtml({{"М", "Частота,МГц"}, {"0", "100,000"}, {"", ""}});
    e.report.texts.tableP = GridToHtml({{"Связь", "Значение"}, {"0,1", "Δ"}});
    ASSERT_TRUE(ExportHtmlReport(e.folder / "a.html", e.report));
    const std::string page = test_support::ReadFile(e.folder / "a.html");
    // The encoding argument is null, so the parser has to take the character set from the page's
    // own meta tag.
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), "a.html", nullptr,
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr);
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    // libxml2 returns UTF-8 whatever the page's encoding, so results compare directly with the
    // literals. The string and the XPath object are separate allocations, and both are freed on
    // each call.
    auto text = [&](const char* xpath) {
        xmlXPathObjectPtr object = xmlXPathEvalExpression(BAD_CAST xpath, context);
        xmlChar* value = xmlXPathCastToString(object);
        std::string result(reinterpret_cast<const char*>(value));
        xmlFree(value);
        xmlXPathFreeObject(object);
        return result;
    };
    EXPECT_EQ(text("string(//title)"), "Отчет - Фильтр");
    EXPECT_EQ(text("string(//img/@src)"), "a.jpeg");
    EXPECT_EQ(text("string(count((//table[@border='1'])[1]//tr))"), "3");
    EXPECT_EQ(text("string(count((//table[@border='1'])[2]//tr))"), "2");
    // Windows-1251 has no Δ, so it travels as a numeric reference and must come back as the
    // character.
    EXPECT_EQ(text("string((//table[@border='1'])[2]//tr[2]/td[2])"), "Δ");
    // The context refers to the document, so it is freed first.
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
}
