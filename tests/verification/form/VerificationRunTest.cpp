// Whole verifications through Meltra's mode start ("-a127.0.0.1:<port>-mva04", and "va18" with
// the emulator answering as a -18): the operator types counter and power-meter readings that
// differ from the presets, answers the calibrator's questions Yes, and walks every step to
// "Поверка завершена"; the report in the data folder is then read back (Windows-1251, libxml2's
// HTML parser) and checked against values computed here. Also: Exit midway writes no report,
// the instrument lost during a load measurement shows the link error, and a load measured again
// shows its new values.
#include "VerificationFormSupport.h"
#include "app/TDeviceManager.h"
#include "app/TMainForm.h"
#include "emulator/EmulatorThread.h"
#include "emulator/swr_gfc_approximator.h"
#include "engine/DateTimeText.h"
#include "link/DevCommand.h"
#include "platform/cp1251.h"
#include "support/HeldClock.h"
#include "support/LoopbackCable.h"
#include "support/Poll.h"
#include "support/ScriptedMessageService.h"
#include "support/ReportFormDriver.h"
#include "verification/act_dev_meas_base.h"
#include "verification/freq_dep_load.h"
#include "verification/qt/VerificationMode.h"

#include <QLineEdit>
#include <QMdiArea>
#include <qcustomplot.h>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <deque>
#include <atomic>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>


namespace {

using namespace verif_form_test;

// The report's texts and tables, in document order.
struct Report {
    std::string text;                                           // the whole text
    std::vector<std::vector<std::vector<std::string>>> tables; // rows of cells
};

std::string NodeText(xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::vector<xmlNode*> Children(xmlNode* node, const char* name)
{
    std::vector<xmlNode*> found;
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcasecmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            found.push_back(child);
        else if (xmlStrcasecmp(child->name, reinterpret_cast<const xmlChar*>("tbody")) == 0)
            for (xmlNode* row : Children(child, name))
                found.push_back(row);
    }
    return found;
}

void CollectTables(xmlNode* node, Report& report)
{
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcasecmp(child->name, reinterpret_cast<const xmlChar*>("table")) == 0) {
            auto& table = report.tables.emplace_back();
            for (xmlNode* row : Children(child, "tr")) {
                auto& cells = table.emplace_back();
                for (xmlNode* cell : Children(row, "td"))
                    cells.push_back(NodeText(cell));
            }
        } else {
            CollectTables(child, report);
        }
    }
}

Report ReadReport(const fs::path& path)
{
    const std::string utf8 = platform::Cp1251ToUtf8(app_test::ReadFile(path));
    htmlDocPtr doc = htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    Report report;
    if (!doc)
        return report;
    report.text = NodeText(xmlDocGetRootElement(doc));
    CollectTables(xmlDocGetRootElement(doc), report);
    xmlFreeDoc(doc);
    return report;
}

double Number(const std::string& text)
{
    std::string c = text;
    std::replace(c.begin(), c.end(), ',', '.');
    return std::stod(c);
}

// The emulator on a free loopback port, its sweeps answered at once unless the test holds
// the clock.
struct TestEmulator {
    TestEmulator() : thread(test_support::ShippedEmulatorTables(), Options(clock)) {}
    static emu::EmulatorOptions Options(test_support::HeldClock& clock)
    {
        emu::EmulatorOptions options;
        options.clock = &clock;
        return options;
    }
    std::uint16_t Port() const { return thread.Port(); }
    void Run(std::function<void(emu::EmulatorServer&)> action) { thread.Run(std::move(action)); }

    test_support::HeldClock clock;
    emu::EmulatorThread thread;
};

// A loopback port bound and not listening: connections to it are refused, and no other
// program can take it meanwhile.
struct PortGuard {
    explicit PortGuard(std::uint16_t port) : fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~PortGuard() { ::close(fd); }
    PortGuard(const PortGuard&) = delete;
    PortGuard& operator=(const PortGuard&) = delete;
    int fd;
    bool bound = false;
};

struct Run : ::testing::Test {
    QApplication& application = test_support::Application();
    VerificationFolders folders;
    std::unique_ptr<TestEmulator> emulator = std::make_unique<TestEmulator>();
    test_support::ScriptedMessageService boxes;
    // A relay between Meltra and the emulator that keeps Meltra's requests, when a test needs them.
    std::unique_ptr<test_support::LoopbackCable> cable;
    std::unique_ptr<TMainForm> main;

    Run() { RegisterVerificationWindows(); }
    ~Run() override
    {
        main.reset();
        SetModeWindowBuilder(DeviceMode::Verification04, {});
        SetModeWindowBuilder(DeviceMode::Verification18, {});
    }

    // The main window with the mode on its command line, through the cable when there is one.
    void Launch(const std::string& mode)
    {
        const std::uint16_t port = cable ? cable->Port() : emulator->Port();
        main = std::make_unique<TMainForm>(std::vector<std::string>{
            "-a127.0.0.1:" + std::to_string(port) + "-m" + mode});
        main->SetEndProgram([] {});
        main->resize(900, 700);
        main->show();
    }
    // The mode started from the command line; the verification form.
    Tfrm_verif_aut* Start(const std::string& mode)
    {
        Launch(mode);
        if (!test_support::WaitUntil([&] { return main->DeviceManager().DeviceCount() == 1u; }))
            return nullptr;
        const auto windows = main->MdiArea().subWindowList();
        return windows.size() == 1 ? qobject_cast<Tfrm_verif_aut*>(windows.at(0)) : nullptr;
    }
};

// Counter readings 3 kHz above each set frequency; power-meter readings 0.07 dB above the
// level, plus 0.01 dB per point.
std::string OperatorReading(const std::string& memo, int n, const std::string& preset)
{
    if (memo == "Введите частоту, которую показывает частотомер.") {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", Number(preset) + 0.003);
        return text;
    }
    if (memo == "Введите мощность, которую показывает измеритель мощности") {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", Number(preset) + 0.07 + 0.01 * n);
        return text;
    }
    return {};
}

const char* const SetFrequencyPage = "Введите частоту, которую следует установить.";
const char* const MeterLevelPage = "Введите мощность, которую следует установть";
const char* const InstrumentLevelPage = "Введите мощность, которую следует установить.";

// The operator sets other values than the presets on some pages: the first frequency of the
// frequency check, the frequency of the power meter's first point, the power meter's second
// level and the instrument's own third level; every other set value is confirmed as preset, so
// that each page of these has its typed text. The readings are typed as above.
std::string OperatorSettingValues(const std::string& memo, int n, const std::string& preset)
{
    static const std::map<std::pair<std::string, int>, std::string> edits = {
        {{SetFrequencyPage, 0}, "20"},
        {{SetFrequencyPage, 6}, "60"},
        {{MeterLevelPage, 1}, "1"},
        {{InstrumentLevelPage, 2}, "4"}};
    if (const auto it = edits.find({memo, n}); it != edits.end())
        return it->second;
    if (memo == SetFrequencyPage || memo == MeterLevelPage || memo == InstrumentLevelPage)
        return preset;
    return OperatorReading(memo, n, preset);
}

// The value typed on the i-th page of a kind, or the preset where nothing was typed.
double SetValue(const Operator& op, const std::string& memo, std::size_t i, double preset)
{
    const auto it = op.typed.find(memo);
    return it != op.typed.end() && i < it->second.size() ? Number(it->second[i]) : preset;
}

// The numbers of a cell that lists several ("60 / 50 / 50").
std::vector<double> Numbers(const std::string& cell)
{
    std::vector<double> numbers;
    std::size_t from = 0;
    for (std::size_t at; (at = cell.find(" / ", from)) != std::string::npos; from = at + 3)
        numbers.push_back(Number(cell.substr(from, at - from)));
    numbers.push_back(Number(cell.substr(from)));
    return numbers;
}

// The instruments table as the header shows it: rows of cells "|a||b||c|", a cell may hold a
// line feed.
std::vector<std::vector<std::string>> InstrumentsTable(const fs::path& path)
{
    std::string text = platform::Cp1251ToUtf8(app_test::ReadFile(path));
    while (!text.empty() && (text.back() == '\n' || text.back() == '|'))
        text.pop_back();
    text.erase(0, 1);
    const auto split = [](const std::string& whole, const std::string& by) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (std::size_t at; (at = whole.find(by, from)) != std::string::npos; from = at + by.size())
            parts.push_back(whole.substr(from, at - from));
        parts.push_back(whole.substr(from));
        return parts;
    };
    std::vector<std::vector<std::string>> rows;
    for (const std::string& row : split(text, "|\n|"))
        rows.push_back(split(row, "||"));
    return rows;
}

// The number written after a label ("Ошибка КП: 0.331").
std::vector<double> NumbersAfter(const std::string& text, const std::string& label)
{
    std::vector<double> numbers;
    for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
        const std::size_t from = at + label.size();
        const std::size_t to = text.find('\n', from);
        numbers.push_back(Number(text.substr(from, to - from)));
    }
    return numbers;
}

// The emulator's noiseless level on input B at f for the output level p (the transmission table,
// with the -04 slope).
double EmulatedLevelB(double f, double p, bool slope)
{
    static const emu::swr_gfc_approximator transmission(test_support::ShippedEmulatorTables().transmission,
                                                        emu::DefaultRandomSource());
    const double level = std::max(1.5 * transmission.InterpolatedValue(f) + p, -49.0);
    return slope ? level - (f - 1000) * 0.00025 : level;
}

struct ModelCase {
    const char* mode;
    bool model18;
    std::vector<double> set_frequencies;
    std::vector<double> power_frequencies;
    const char* type;
};

const ModelCase Model04{"va04", false, {10, 1000, 2000, 2000.001, 3000, 4000}, {50, 2000, 4000}, "К5Т-04"};
const ModelCase Model18{"va18", true, {10, 3000, 5000, 5000.001, 10000, 17000},
                        {50, 3000, 5000, 10000, 17500}, "К5Т-18"};

// Header, instruments, frequency and power sections, common to both models; the tables from
// the fourth on are the loads'.
void CheckCommonSections(const Report& report, const ModelCase& c, const Operator& op,
                         const fs::path& tables, const std::string& number = "123456")
{
    const std::string& text = report.text;
    EXPECT_NE(text.find(std::string("Поверка измерителя модуля коэффициента передачи и отражения ") +
                        c.type + " №" + number),
              std::string::npos);
    EXPECT_NE(text.find("Дата поверки: " + engine::CurrentDateText()), std::string::npos);
    for (const char* condition : {"температура 21 градусов Цельсия", "влажность 70 %",
                                  "давление 775 мм рт. ст."})
        EXPECT_NE(text.find(condition), std::string::npos) << condition;
    EXPECT_NE(text.find(std::string("Заключение о соответствии ") + c.type + " №" + number),
              std::string::npos);
    ASSERT_GE(report.tables.size(), 4u);
    EXPECT_EQ(report.tables[0], InstrumentsTable(tables / "devices.dat"));

    const auto& frequency = report.tables[1];
    const auto& counter = op.typed.at("Введите частоту, которую показывает частотомер.");
    ASSERT_EQ(frequency.size(), 2u);
    ASSERT_EQ(counter.size(), c.set_frequencies.size());
    double max_error = -1e300;
    for (std::size_t k = 0; k < c.set_frequencies.size(); ++k) {
        const double set = SetValue(op, SetFrequencyPage, k, c.set_frequencies[k]);
        EXPECT_DOUBLE_EQ(Number(frequency[0].at(k + 1)), set);
        EXPECT_DOUBLE_EQ(Number(frequency[1].at(k + 1)), Number(counter[k]));
        max_error = std::max(max_error, (Number(counter[k]) - set) / set);
    }
    const auto maxima = NumbersAfter(text, "Максимально значение погрешности 1/10Е6: ");
    ASSERT_EQ(maxima.size(), 1u);
    EXPECT_NEAR(maxima[0], max_error, 1e-12);

    // power: the meter's readings, then the instrument's own at the same levels and points
    const auto& meter = op.typed.at("Введите мощность, которую показывает измеритель мощности");
    const std::size_t n = c.power_frequencies.size();
    ASSERT_EQ(meter.size(), 3 * n);
    const double levels[] = {-5, 0, 5};
    double largest = 0;
    for (int grid = 2; grid <= 3; ++grid) {
        const auto& table = report.tables[static_cast<std::size_t>(grid)];
        ASSERT_EQ(table.size(), 5u);
        ASSERT_EQ(table[1].size(), n);
        for (std::size_t j = 0; j < n; ++j) {
            // the power meter's points at the frequencies set for them, level by level (one
            // number when the levels agree); the instrument's own at the presets
            std::vector<double> set = {c.power_frequencies[j]};
            if (grid == 2) {
                set.clear();
                for (std::size_t i = 0; i < 3; ++i)
                    set.push_back(SetValue(op, SetFrequencyPage, c.set_frequencies.size() + i * n + j,
                                           c.power_frequencies[j]));
                if (std::count(set.begin(), set.end(), set[0]) == 3)
                    set.resize(1);
            }
            EXPECT_EQ(Numbers(table[1][j]), set) << table[1][j];
        }
        for (std::size_t i = 0; i < 3; ++i) {
            const double level = SetValue(op, grid == 2 ? MeterLevelPage : InstrumentLevelPage, i, levels[i]);
            EXPECT_DOUBLE_EQ(Number(table[2 + i].at(0)), level);
            for (std::size_t j = 0; j < n; ++j) {
                const double value = Number(table[2 + i].at(j + 1));
                if (grid == 2)
                    EXPECT_DOUBLE_EQ(value, Number(meter[i * n + j]));
                else
                    EXPECT_NEAR(value, EmulatedLevelB(c.power_frequencies[j], level, !c.model18), 0.05)
                        << c.power_frequencies[j] << " " << level;
                largest = std::max(largest, std::fabs(level - value));
            }
        }
    }
    const auto power_maxima = NumbersAfter(text, "Максимально значение погрешности, дБм: ");
    ASSERT_EQ(power_maxima.size(), 1u);
    EXPECT_NEAR(power_maxima[0], largest, 1e-9);
}

// A -04 load table: the averaged trace's largest and smallest point against the load.
void CheckLoadTable04(const std::vector<std::vector<std::string>>& table, const freq_dep_load& load,
                      double reading, bool percents)
{
    ASSERT_EQ(table.size(), 5u);
    for (std::size_t col = 1; col <= 2; ++col) {
        const double f = Number(table[0].at(col));
        const double r = Number(table[1].at(col));
        const double m = Number(table[2].at(col));
        EXPECT_NEAR(r, load.value_at(f), 0.0006) << f;
        EXPECT_NEAR(m, reading, 0.05) << f;
        EXPECT_NEAR(Number(table[3].at(col)), percents ? std::fabs(m - r) / r : std::fabs(m - r), 0.002);
        EXPECT_EQ(Number(table[4].at(col)), 0.0);
    }
}

double LargestError(const std::vector<std::vector<std::string>>& table)
{
    double largest = 0;
    for (std::size_t col = 1; col < table[3].size(); ++col)
        largest = std::max(largest, Number(table[3][col]));
    return largest;
}

TEST_F(Run, Verification04WritesTheReport)
{
    Tfrm_verif_aut* form = Start("va04");
    ASSERT_NE(form, nullptr);
    form->showMaximized();
    Operator op(*form);
    op.reading = OperatorSettingValues;
    bool shot = false;
    op.before_next = [&](acts_base&, const std::string& memo) {
        if (memo == "Производится измерение" && !shot && form->get_page_index() == 4)
            shot = test_support::SaveScreenshot(*main, "verification_form_measurement");
        if (form->get_page_index() == 5 || form->get_page_index() == 6)
            test_support::SaveScreenshot(*form, "verification_form_page_" + std::to_string(form->get_page_index()));
        return true;
    };
    ASSERT_TRUE(op.WalkToEnd()) << Memo(*form, form->get_page_index()).toPlainText().toStdString();
    EXPECT_TRUE(shot);
    EXPECT_FALSE(Find<QPushButton>(*form, "but_next").isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*form, "but_exit").isVisible());
    const Report report = ReadReport(folders.Report());
    CheckCommonSections(report, Model04, op, folders.Tables());
    ASSERT_EQ(report.tables.size(), 9u);
    struct Load {
        const char* file;
        double reading; // the calibrated reading of the emulator
        bool percents;
    };
    const Load loads[] = {{"KSW1-04.dat", 13, true},
                          {"KSW2-04.dat", 13, true},
                          {"KO-04.dat", 1, false},
                          {"KP1-04.dat", 0, false},
                          {"KP2-04.dat", 0, false}};
    std::vector<double> largest;
    for (std::size_t i = 0; i < 5; ++i) {
        CheckLoadTable04(report.tables[4 + i], freq_dep_load(folders.Tables() / loads[i].file, ""),
                         loads[i].reading, loads[i].percents);
        largest.push_back(LargestError(report.tables[4 + i]));
    }
    const auto swr = NumbersAfter(report.text, "Максимальное значение погрешности КСВН: ");
    const auto reflection = NumbersAfter(report.text, "Максимальное значение погрешности КО: ");
    const auto transmission = NumbersAfter(report.text, "Ошибка КП: ");
    ASSERT_EQ(swr.size(), 2u);
    ASSERT_EQ(reflection.size(), 1u);
    ASSERT_EQ(transmission.size(), 2u);
    EXPECT_NEAR(swr[0], largest[0], 0.0015);
    EXPECT_NEAR(swr[1], largest[1], 0.0015);
    EXPECT_NEAR(reflection[0], largest[2], 0.0015);
    EXPECT_NEAR(transmission[0], largest[3], 0.0015);
    EXPECT_NEAR(transmission[1], largest[4], 0.0015);
    EXPECT_TRUE(test_support::SaveScreenshot(*main, "verification_finished"));
    // the verification done, closing the form frees its instrument
    const QPointer<Tfrm_verif_aut> closed = form;
    form->close();
    EXPECT_TRUE(test_support::WaitUntil([&] { return main->DeviceManager().DeviceCount() == 0u; }));
    EXPECT_TRUE(closed.isNull());
}

// A -18 load table: per frequency of the load, the certified value, the mean reading and the
// error in percent.
std::vector<double> CheckLoadTable18(const std::vector<std::vector<std::string>>& table,
                                     const freq_dep_load& load, double reading)
{
    std::vector<double> errors;
    const std::vector<double>& freqs = load.frequencies();
    EXPECT_EQ(table.size(), 5u);
    EXPECT_EQ(table.at(0).size(), freqs.size() + 1);
    for (std::size_t k = 0; k < freqs.size() && k + 1 < table[0].size(); ++k) {
        const double r = Number(table[1][k + 1]);
        const double m = Number(table[2][k + 1]);
        EXPECT_DOUBLE_EQ(Number(table[0][k + 1]), freqs[k]);
        EXPECT_NEAR(r, load.value_at(freqs[k]), 0.0006);
        EXPECT_NEAR(m, reading, 0.05) << freqs[k];
        const double e = Number(table[3][k + 1]);
        // r and m as written, to three decimals
        EXPECT_NEAR(e, std::fabs(r - m) * 100 / std::fabs(r), 0.1 / std::fabs(r) + 0.001) << freqs[k];
        errors.push_back(e);
    }
    return errors;
}

TEST_F(Run, Verification18WritesTheReport)
{
    emulator->Run([](emu::EmulatorServer& server) { server.SetModel18(true); });
    Tfrm_verif_aut* form = Start("va18");
    ASSERT_NE(form, nullptr);
    Operator op(*form);
    op.reading = OperatorReading;
    // a report name with a folder is refused and the report page stays; the instrument's number
    // holds a letter Windows-1251 lacks
    bool refused = false;
    const std::string number = "Ω-12";
    op.before_next = [&](acts_base& step, const std::string&) {
        if (form->get_page_index() != 5 || refused)
            return true;
        auto& number_edit = Find<QLineEdit>(*form, "edt_verif_num");
        number_edit.clear();
        test_report::TypeText(number_edit, QString::fromStdString(number));
        auto& name = Find<QLineEdit>(*form, "edt_rep_file_name");
        name.setText("../report.html");
        QTest::mouseClick(&Find<QPushButton>(*form, "but_next"), Qt::LeftButton);
        refused = step.is_current() && boxes.shown.back().icon == components::Icon::Error &&
                  boxes.Texts().back().find("../report.html") != std::string::npos;
        name.setText("report.html");
        return true;
    };
    ASSERT_TRUE(op.WalkToEnd()) << Memo(*form, form->get_page_index()).toPlainText().toStdString()
                                << " " << (boxes.Texts().empty() ? "" : boxes.Texts().back());
    EXPECT_TRUE(refused);
    EXPECT_FALSE(fs::exists(folders.Root() / "report.html"));
    const Report report = ReadReport(folders.Report());
    CheckCommonSections(report, Model18, op, folders.Tables(), number);
    // written as a numeric character reference, in the title and the conclusion
    const std::string page = platform::Cp1251ToUtf8(app_test::ReadFile(folders.Report()));
    const std::size_t title = page.find("К5Т-18 №&#937;-12");
    ASSERT_NE(title, std::string::npos);
    EXPECT_NE(page.find("К5Т-18 №&#937;-12", title + 1), std::string::npos);
    ASSERT_EQ(report.tables.size(), 9u);
    const std::pair<const char*, double> loads[] = {
        {"KSW1-18.dat", 13}, {"KSW2-18.dat", 13}, {"KO-18.dat", 0}, {"KP1-18.dat", 0}, {"KP2-18.dat", 0}};
    std::vector<double> band_maxima;
    std::vector<double> table_maxima;
    for (std::size_t i = 0; i < 5; ++i) {
        const freq_dep_load load(folders.Tables() / loads[i].first, "");
        const std::vector<double> errors = CheckLoadTable18(report.tables[4 + i], load, loads[i].second);
        double low = -1e300, high = -1e300, all = -1e300;
        for (std::size_t k = 0; k < errors.size(); ++k) {
            const double f = load.frequencies()[k];
            all = std::max(all, errors[k]);
            if (f >= 10000 && f < 12000)
                low = std::max(low, errors[k]);
            else if (f >= 12000)
                high = std::max(high, errors[k]);
        }
        if (i < 3) {
            band_maxima.push_back(low);
            band_maxima.push_back(high);
        } else {
            table_maxima.push_back(all);
        }
    }
    const auto low = NumbersAfter(report.text, "диапазоне часто от 10 до 12 ГГц: ");
    const auto high = NumbersAfter(report.text, "диапазоне часто от 12 до 18 ГГц: ");
    const auto transmission = NumbersAfter(report.text, "Максимальное значение погрешности Ai: ");
    ASSERT_EQ(low.size(), 3u);
    ASSERT_EQ(high.size(), 3u);
    ASSERT_EQ(transmission.size(), 2u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(low[i], band_maxima[2 * i], 0.0015) << i;
        EXPECT_NEAR(high[i], band_maxima[2 * i + 1], 0.0015) << i;
    }
    EXPECT_NEAR(transmission[0], table_maxima[0], 0.0015);
    EXPECT_NEAR(transmission[1], table_maxima[1], 0.0015);
}

// The SWR loads swept after a calibration of one point: the sweep holds the lowest frequency
// only, where a chart marker reads nothing on a trace of one point. No frequency of these loads
// has a reading, none of their cells shows a number that was not measured, and no band has a
// maximum; the reflection load, calibrated afresh, is read as usual.
TEST_F(Run, LoadFrequencyTheSweepCannotReadHasNoValue)
{
    emulator->Run([](emu::EmulatorServer& server) { server.SetModel18(true); });
    Tfrm_verif_aut* form = Start("va18");
    ASSERT_NE(form, nullptr);
    Operator op(*form);
    bool one_point = false;
    op.before_next = [&](acts_base&, const std::string& memo) {
        if (memo == "Введите параметры калибровки" && !one_point) {
            one_point = true;
            auto& points = Find<QLineEdit>(*form, "edt_clb_pn");
            points.clear();
            QTest::keyClicks(&points, "1");
        }
        return true;
    };
    ASSERT_TRUE(op.WalkToEnd()) << Memo(*form, form->get_page_index()).toPlainText().toStdString();
    const Report report = ReadReport(folders.Report());
    ASSERT_EQ(report.tables.size(), 9u);
    EXPECT_EQ(report.text.find("-1000"), std::string::npos);
    const std::string none = "не удалось опрделить";
    for (std::size_t t : {4u, 5u}) {
        const auto& table = report.tables[t];
        ASSERT_EQ(table.size(), 5u);
        for (std::size_t col = 1; col < table[0].size(); ++col) {
            EXPECT_EQ(table[2].at(col), none) << t << " " << table[0][col];
            EXPECT_EQ(table[3].at(col), none) << t << " " << table[0][col];
        }
    }
    for (const char* band : {"диапазоне часто от 10 до 12 ГГц: ", "диапазоне часто от 12 до 18 ГГц: "}) {
        const std::size_t first = report.text.find(band);
        ASSERT_NE(first, std::string::npos);
        const std::size_t second = report.text.find(band, first + 1);
        ASSERT_NE(second, std::string::npos);
        for (std::size_t at : {first, second})
            EXPECT_EQ(report.text.substr(at + std::strlen(band), none.size()), none) << band;
    }
    CheckLoadTable18(report.tables[6], freq_dep_load(folders.Tables() / "KO-18.dat", ""), 0);
}

// The operator types, on the page for a set frequency and on the measurement's page, values
// the instrument cannot take: Next refuses each with a box naming the field, and the page
// stays; a value it can take goes on.
TEST_F(Run, ValuesTheInstrumentCannotTakeAreRefusedOnTheirPage)
{
    Tfrm_verif_aut* form = Start("va04");
    ASSERT_NE(form, nullptr);
    Operator op(*form);
    struct Page {
        const char* memo;
        std::vector<std::pair<const char*, const char*>> refused; // typed, box
        const char* taken;
    } const pages[] = {
        {"Введите частоту, которую следует установить.",
         {{"0", "Значение поля ввода \"Частота\" должно быть не меньше 10.000."},
          {"-1000", "Значение поля ввода \"Частота\" должно быть не меньше 10.000."},
          {"4000.5", "Значение поля ввода \"Частота\" должно быть не больше 4000.000."}},
         "10"},
        {"Введите параметры измерения",
         {{"0", "Значение поля ввода \"Количество усреднений\" должно быть целым числом от 1 до 14."},
          {"-5", "Значение поля ввода \"Количество усреднений\" должно быть целым числом от 1 до 14."},
          {"1e10", "Значение поля ввода \"Количество усреднений\" должно быть целым числом от 1 до 14."}},
         "14"},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.memo);
        op.before_next = [&](acts_base&, const std::string& memo) { return memo != page.memo; };
        EXPECT_FALSE(op.WalkToEnd());
        acts_base* step = CurrentStep(*form);
        ASSERT_EQ(Memo(*form, 2).toPlainText().toStdString(), page.memo);
        auto& edit = Find<QLineEdit>(*form, "edt_val");
        for (const auto& [typed, box] : page.refused) {
            edit.clear();
            QTest::keyClicks(&edit, typed);
            const std::size_t before = boxes.shown.size();
            QTest::mouseClick(&Find<QPushButton>(*form, "but_next"), Qt::LeftButton);
            ASSERT_EQ(boxes.shown.size(), before + 1) << typed << " was taken";
            EXPECT_EQ(boxes.Texts().back(), box) << typed;
            EXPECT_EQ(CurrentStep(*form), step) << typed;
        }
        test_support::SaveScreenshot(*form, "verification_form_value_refused");
        const std::size_t shown = boxes.shown.size();
        edit.clear();
        QTest::keyClicks(&edit, page.taken);
        ASSERT_TRUE(op.Next(step));
        EXPECT_EQ(boxes.shown.size(), shown);
    }
}

// The requests Meltra sent, as the relay saw them: each one's place in the byte stream, its
// command and, for a parameter, its identifier and values.
struct Request {
    std::size_t offset;
    std::uint16_t command;
    std::uint16_t parameter = 0;
    std::vector<double> values;
};

std::vector<Request> Requests(const std::vector<std::uint8_t>& bytes)
{
    std::vector<Request> requests;
    for (std::size_t at = 0; at + HEADER_SIZE <= bytes.size();) {
        const CommandHeader header = DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(&bytes[at], HEADER_SIZE));
        const std::uint8_t* body = &bytes[at + HEADER_SIZE];
        if (at + HEADER_SIZE + header.Length > bytes.size())
            break;
        Request request{at, header.Command, 0, {}};
        const int size = FormatSize(header.FlagB);
        if (header.Command == XR_SET && header.Length >= 2 && size > 0) {
            request.parameter = static_cast<std::uint16_t>(body[0] | body[1] << 8);
            for (int i = 0; i < header.FlagA && 2 + (i + 1) * size <= header.Length; ++i)
                request.values.push_back(ReadFixedPoint(body + 2 + i * size, size, FormatFractional(header.FlagB)));
        }
        requests.push_back(std::move(request));
        at += HEADER_SIZE + header.Length;
    }
    return requests;
}

// The highest frequency (MHz) the instrument swept between two places of the stream: the top
// of the plan in force at each sweep run.
double SweptTop(const std::vector<Request>& requests, std::size_t from, std::size_t to)
{
    double plan = 0, top = 0;
    for (const Request& r : requests) {
        if (r.parameter == P_FREQUENCY && r.values.size() == 3 && r.values[1] >= 1)
            plan = (r.values[0] + (r.values[1] - 1) * r.values[2]) * 1e-6;
        if (r.command == XR_RUN && r.offset >= from && r.offset < to)
            top = std::max(top, plan);
    }
    return top;
}

// A whole verification through the form and a relay that keeps Meltra's requests: the
// operator first types on each page what the instrument cannot take (levels beyond the
// generator's, a calibration beyond the measurement's limits, a fraction for the averaging),
// types a frequency with a comma, finds a report of an earlier run in the data folder and
// answers No, then Yes, to replacing it. Counted from the requests and the folder: measurements
// that stop short of the calibrated top, levels sent that were typed out of range, reports
// replaced without a question.
void VerifyKeepingToTheInstrument(Run& run, const ModelCase& c)
{
    const std::string earlier = "<html>the report of an earlier run</html>";
    app_test::WriteFile(run.folders.Report(), earlier);
    run.cable = std::make_unique<test_support::LoopbackCable>(run.emulator->Port());
    Tfrm_verif_aut* form = run.Start(c.mode);
    ASSERT_NE(form, nullptr);
    test_support::ScriptedMessageService& boxes = run.boxes;
    Operator op(*form);
    const double upper = c.model18 ? 18000 : 4000;
    const std::string above = std::to_string(static_cast<int>(upper) + 1);

    // What the operator types before the preset, page by page; a text the page takes ends the
    // page's tries on that visit.
    struct Try {
        const char* edit;
        std::string text;
        std::string box; // the refusal expected; empty: the page takes it
    };
    std::map<std::string, std::deque<Try>> tries = {
        {MeterLevelPage,
         {{"edt_val", "15", "Значение поля ввода \"Мощность\" должно быть не больше 10.000."},
          {"edt_val", "200", "Значение поля ввода \"Мощность\" должно быть не больше 10.000."},
          {"edt_val", "1e10", "Значение поля ввода \"Мощность\" должно быть не больше 10.000."},
          {"edt_val", "-20", "Значение поля ввода \"Мощность\" должно быть не меньше -10.000."}}},
        {InstrumentLevelPage,
         {{"edt_val", "15", "Значение поля ввода \"Мощность\" должно быть не больше 10.000."},
          {"edt_val", "200", "Значение поля ввода \"Мощность\" должно быть не больше 10.000."},
          {"edt_val", "1e10", "Значение поля ввода \"Мощность\" должно быть не больше 10.000."},
          {"edt_val", "-20", "Значение поля ввода \"Мощность\" должно быть не меньше -10.000."}}},
        {"Введите параметры калибровки",
         {{"edt_clb_aver", "15", "Значение поля ввода \"Усреднение\" должно быть целым числом от 1 до 14."},
          {"edt_clb_max_freq", above,
           "Значение поля ввода \"Максимальная частота\" должно быть не больше " +
               std::to_string(static_cast<int>(upper)) + ".000."},
          {"edt_clb_min_freq", "9,99",
           "Значение поля ввода \"Минимальная частота\" должно быть не меньше 10.000."},
          {"edt_clb_pow_lev", "200",
           "Значение поля ввода \"Уровень мощности\" должно быть не больше 10.000."}}},
        {"Введите параметры измерения",
         {{"edt_val", "1.5",
           "Значение поля ввода \"Количество усреднений\" должно быть целым числом от 1 до 14."}}},
        {SetFrequencyPage,
         {{"edt_val", "10;5",
           "Данные поля ввода \"Частота\" не корректны. Ожидается число, например 12,5 или 12.5."},
          {"edt_val", "10,5", ""}}},
    };
    // Where in the request stream each step's Next was first clicked, by its memo.
    struct Mark {
        std::string memo;
        std::size_t offset;
        const acts_base* step;
    };
    std::vector<Mark> marks;
    int asked = 0, replaced_unasked = 0;
    const auto is_replace_question = [&](const components::MessageRequest& box) {
        return box.buttons == components::Buttons::YesNo &&
               box.text.find("report.html") != std::string::npos;
    };
    op.before_next = [&](acts_base& step, const std::string& memo) {
        if (marks.empty() || marks.back().step != &step)
            marks.push_back({memo, run.cable->Sent().size(), &step});
        if (form->get_page_index() == 5 && asked == 0) {
            boxes.answers.push_back(components::Answer::No);
            const std::size_t shown = boxes.shown.size();
            QTest::mouseClick(&Find<QPushButton>(*form, "but_next"), Qt::LeftButton);
            for (std::size_t i = shown; i < boxes.shown.size(); ++i)
                asked += is_replace_question(boxes.shown[i]);
            if (app_test::ReadFile(run.folders.Report()) != earlier && asked == 0)
                ++replaced_unasked;
            EXPECT_EQ(app_test::ReadFile(run.folders.Report()), earlier);
            return step.is_current();
        }
        auto found = tries.find(memo);
        if (found == tries.end())
            return true;
        std::deque<Try>& page = found->second;
        while (!page.empty()) {
            const Try t = page.front();
            page.pop_front();
            auto& edit = Find<QLineEdit>(*form, t.edit);
            const QString preset = edit.text();
            edit.clear();
            QTest::keyClicks(&edit, QString::fromStdString(t.text));
            const std::size_t shown = boxes.shown.size();
            QTest::mouseClick(&Find<QPushButton>(*form, "but_next"), Qt::LeftButton);
            if (!step.is_current()) {
                EXPECT_TRUE(t.box.empty()) << memo << ": " << t.text << " was taken";
                return false; // the page took it: the walk goes on from the next page
            }
            EXPECT_EQ(boxes.shown.size(), shown + 1) << memo << ": " << t.text;
            EXPECT_EQ(boxes.Texts().back(), t.box.empty() ? "(taken)" : t.box) << memo;
            edit.setText(preset);
        }
        return true;
    };
    bool ended = false;
    for (int walk = 0; walk < 40 && !ended; ++walk) {
        ended = op.WalkToEnd();
        if (IsErrorPage(CurrentStep(*form)))
            break;
    }
    EXPECT_TRUE(ended) << Memo(*form, form->get_page_index()).toPlainText().toStdString();
    const int questions = static_cast<int>(std::count_if(boxes.shown.begin(), boxes.shown.end(), is_replace_question));
    if (app_test::ReadFile(run.folders.Report()) != earlier && questions == 0 && replaced_unasked == 0)
        ++replaced_unasked;

    const std::vector<Request> requests = Requests(run.cable->Sent());
    // every load measurement sweeps up to the top of the calibration before it
    int short_measurements = 0, measurements = 0;
    double calibrated_top = 0;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        const double top = SweptTop(requests, marks[i - 1].offset, marks[i].offset);
        if (marks[i].memo == "Происходит калибровка") {
            calibrated_top = top;
        } else if (marks[i].memo == "Производится измерение" && calibrated_top > 0) {
            ++measurements;
            short_measurements += top < calibrated_top - 1e-3;
        }
    }
    EXPECT_EQ(measurements, 15);
    EXPECT_NEAR(calibrated_top, c.model18 ? 10 + 49 * 367.142857 : 10 + 49 * 81.428571, 1e-9);
    // the levels the instrument was asked for: the presets only, the calibrations' 0 included
    int levels_out_of_range = 0;
    bool comma_frequency = false;
    for (const Request& r : requests) {
        if (r.parameter == P_RF_OUT && r.values.size() == 2 && r.values[1] != -5 &&
            r.values[1] != 0 && r.values[1] != 5)
            ++levels_out_of_range;
        comma_frequency |= r.parameter == P_FREQUENCY && r.values.size() == 3 && r.values[0] == 10500000;
    }
    EXPECT_TRUE(comma_frequency);
    EXPECT_EQ(short_measurements, 0);
    EXPECT_EQ(levels_out_of_range, 0);
    EXPECT_EQ(replaced_unasked, 0);
    EXPECT_EQ(questions, 2); // No kept the earlier report, Yes replaced it
    EXPECT_NE(app_test::ReadFile(run.folders.Report()), earlier);
}

TEST_F(Run, Verification04KeepsToTheInstrument)
{
    VerifyKeepingToTheInstrument(*this, Model04);
}

TEST_F(Run, Verification18KeepsToTheInstrument)
{
    emulator->Run([](emu::EmulatorServer& server) { server.SetModel18(true); });
    VerifyKeepingToTheInstrument(*this, Model18);
}

const char* const Aborted = "Поверка прервана. Отчет не сформирован.";

// Exit while the instrument runs for the counter: the procedure ends there and an earlier
// report stays as it was.
TEST_F(Run, ExitMidwayWritesNoReport)
{
    const std::string earlier = "<html>an earlier report</html>";
    app_test::WriteFile(folders.Report(), earlier);
    Tfrm_verif_aut* form = Start("va04");
    ASSERT_NE(form, nullptr);
    Operator op(*form);
    int readings = 0;
    op.before_next = [&](acts_base&, const std::string& memo) {
        return memo != "Введите частоту, которую показывает частотомер." || ++readings < 3;
    };
    EXPECT_FALSE(op.WalkToEnd());
    acts_base* getter = CurrentStep(*form);
    ASSERT_EQ(Memo(*form, 2).toPlainText(), "Введите частоту, которую показывает частотомер.");
    ASSERT_TRUE(op.Click("but_exit", getter));
    EXPECT_EQ(boxes.Texts().back(), "Прервать поверку?");
    EXPECT_EQ(Memo(*form, 3).toPlainText().toStdString(), Aborted);
    for (const char* button : {"but_next", "but_prev"})
        EXPECT_FALSE(Find<QPushButton>(*form, button).isEnabled()) << button;
    EXPECT_FALSE(Find<QPushButton>(*form, "but_exit").isVisible());
    EXPECT_TRUE(dynamic_cast<act_dev_base*>(getter)->get_thread()->Suspended());
    EXPECT_EQ(app_test::ReadFile(folders.Report()), earlier);
}

// The emulator ends while a load is measured: the error page names the link error, Back tries
// again and is refused, Exit ends the procedure with no report, naming the refusal.
TEST_F(Run, InstrumentLostDuringALoadMeasurement)
{
    Tfrm_verif_aut* form = Start("va04");
    ASSERT_NE(form, nullptr);
    Operator op(*form);
    op.before_next = [&](acts_base&, const std::string& memo) { return memo != "Введите параметры измерения"; };
    EXPECT_FALSE(op.WalkToEnd());
    // the measurement's first sweep is held until the emulator is ending
    emulator->clock.held = true;
    ASSERT_TRUE(op.Next(CurrentStep(*form)));
    acts_base* measurement = CurrentStep(*form);
    ASSERT_EQ(Memo(*form, 4).toPlainText(), "Производится измерение");
    // the clock lives until the emulator's thread has ended, which waits for the held sweep;
    // the freed port stays taken, so that the instrument's reconnection is refused there
    test_support::HeldClock& clock = emulator->clock;
    ASSERT_TRUE(test_support::WaitUntil([&] { return clock.waiting.load(); }));
    const std::uint16_t port = emulator->Port();
    std::optional<PortGuard> guard;
    std::atomic<bool> ending{false};
    std::thread end([&] {
        ending = true;
        emulator.reset();
        guard.emplace(port);
    });
    ASSERT_TRUE(test_support::PollUntil([&] { return ending.load(); }));
    clock.held = false;
    end.join();
    EXPECT_TRUE(guard->bound);
    // at the latest when the link's receive time-out (100 s) has passed
    ASSERT_TRUE(test_support::WaitUntil([&] { return IsErrorPage(CurrentStep(*form)); }, 150000))
        << Memo(*form, form->get_page_index()).toPlainText().toStdString() << " "
        << Find<QPushButton>(*form, "but_next").isEnabled();
    const std::string page = Memo(*form, 3).toPlainText().toStdString();
    const std::string prefix = "Во время работы с прибором произошла следующая ошибка: ";
    EXPECT_TRUE(page.starts_with(prefix)) << page;
    const std::string error = page.substr(prefix.size(), page.find(" нажмите кнопку") - prefix.size());
    EXPECT_NE(error.find("Код ошибки: 0x"), std::string::npos) << page;
    EXPECT_TRUE(test_support::SaveScreenshot(*form, "verification_form_instrument_lost"));
    ASSERT_TRUE(op.Back(CurrentStep(*form)));
    ASSERT_TRUE(test_support::WaitUntil([&] { return IsErrorPage(CurrentStep(*form)); }, 60000));
    EXPECT_EQ(CurrentStep(*form)->get_prev(), measurement);
    ASSERT_TRUE(op.Click("but_exit", CurrentStep(*form)));
    const std::string aborted = Memo(*form, 3).toPlainText().toStdString();
    EXPECT_TRUE(aborted.starts_with(Aborted)) << aborted;
    EXPECT_NE(aborted.find("Прибор отказал в соединении"), std::string::npos) << aborted;
    EXPECT_FALSE(fs::exists(folders.Report()));
}

// The reflection load measured again after a new calibration with 30 points: the report's
// extreme points lie on the new frequency grid.
TEST_F(Run, LoadMeasuredAgainShowsItsNewValues)
{
    Tfrm_verif_aut* form = Start("va04");
    ASSERT_NE(form, nullptr);
    Operator op(*form);
    int calibrations = 0;
    int measurements = 0;
    bool again = false;
    op.before_next = [&](acts_base& step, const std::string& memo) {
        if (memo == "Введите параметры калибровки") {
            ++calibrations;
            measurements = 0;
        } else if (memo == "Производится измерение" && calibrations == 2 && ++measurements == 3 && !again) {
            again = true;
            --calibrations;
            acts_base* current = &step;
            for (int i = 0; i < 12 && Memo(*form, form->get_page_index()).toPlainText() != "Введите параметры калибровки"; ++i) {
                if (!op.Back(current))
                    return false;
                current = op.WaitForStep();
            }
            auto& points = Find<QLineEdit>(*form, "edt_clb_pn");
            points.clear();
            QTest::keyClicks(&points, "30");
        }
        return true;
    };
    ASSERT_TRUE(op.WalkToEnd()) << Memo(*form, form->get_page_index()).toPlainText().toStdString();
    ASSERT_TRUE(again);
    const Report report = ReadReport(folders.Report());
    ASSERT_EQ(report.tables.size(), 9u);
    const auto& reflection = report.tables[6];
    const double step = (4000.0 - 10.0) / 29;
    for (std::size_t col = 1; col <= 2; ++col) {
        const double index = (Number(reflection[0].at(col)) - 10) / step;
        EXPECT_NEAR(index, std::round(index), 0.001) << reflection[0][col];
    }
    CheckLoadTable04(reflection, freq_dep_load(folders.Tables() / "KO-04.dat", ""), 1, false);
}

// The mode start fails on a missing reference-load table: both boxes name the file, and
// neither a window nor a thread nor the device stays.
TEST_F(Run, MissingLoadTableFailsTheModeStart)
{
    const fs::path missing = folders.Tables() / "KO-04.dat";
    fs::remove(missing);
    const int threads = ThreadCount();
    Launch("va04");
    ASSERT_TRUE(test_support::WaitUntil([&] { return boxes.shown.size() == 2; }));
    EXPECT_EQ(main->MdiArea().subWindowList().size(), 0);
    EXPECT_EQ(main->DeviceManager().DeviceCount(), 0u);
    const std::string text = "Не удалось загрузить данные о нагрузке из файла " + missing.string();
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0], text);
    EXPECT_TRUE(boxes.Texts()[1].ends_with(text)) << boxes.Texts()[1];
    EXPECT_TRUE(test_support::WaitUntil([&] { return ThreadCount() == threads; }));
}


// The procedure's frequencies and reference loads are its model's: "va18" with the emulator
// answering as a -04 (where 5000.5 MHz went out as 705.53 MHz) and "va04" with it answering as
// a -18 are refused at the mode start in one box that names the key group and both models, before
// Meltra sends the instrument anything but its identification; neither a window nor the device stays. The
// matching pairs start.
TEST_F(Run, VerificationOfAnotherModelIsRefusedBeforeAnyMeasurement)
{
    struct Case {
        const char* mode;
        bool emulator18;
        const char* refusal; // empty: the mode starts
    };
    const Case cases[] = {
        {"va18", false, "Поверка К5Т-18 невозможна: прибор определился как К5Т-04"},
        {"va04", true, "Поверка К5Т-04 невозможна: прибор определился как К5Т-18"},
        {"va04", false, ""},
        {"va18", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.emulator18 ? " on -18" : " on -04"));
        main.reset();
        boxes.shown.clear();
        emulator->Run([&](emu::EmulatorServer& server) { server.SetModel18(c.emulator18); });
        cable = std::make_unique<test_support::LoopbackCable>(emulator->Port());
        if (!*c.refusal) {
            EXPECT_NE(Start(c.mode), nullptr);
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
            continue;
        }
        Launch(c.mode);
        // The key group's processing ends in the event that shows its box, since the test's boxes
        // are answered at once: what was shown by the time the first box is seen is all.
        ASSERT_TRUE(test_support::WaitUntil([&] { return !boxes.shown.empty(); }));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{std::string("При активации окна связанного с группой "
                                                                      "параметров номер 1 произошла следующая "
                                                                      "ошибка: ") + c.refusal});
        EXPECT_EQ(main->MdiArea().subWindowList().size(), 0);
        EXPECT_EQ(main->DeviceManager().DeviceCount(), 0u);
        const std::vector<Request> requests = Requests(cable->Sent());
        EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const Request& r) {
            return r.command == XR_SET && r.parameter == P_FREQUENCY;
        })); // the identification went through the relay
        for (const Request& request : requests) {
            EXPECT_NE(request.command, XR_RUN);
            if (request.command != XR_SET)
                continue;
            EXPECT_NE(request.parameter, P_MODE);
            EXPECT_NE(request.parameter, P_RF_OUT);
            if (request.parameter == P_FREQUENCY) { // the identification's probes only
                EXPECT_TRUE(request.values.at(0) == 4001000000 || request.values.at(0) == 100000000000)
                    << request.values.at(0);
            }
        }
    }
}

} // namespace
