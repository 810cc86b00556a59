#include "windows/WindowCommands.h"

#include "components/core/MessageService.h"
#include "documents/S2PTraceCommands.h"
#include "platform/EventLog.h"
#include "platform/paths.h"
#include "windows/ChartWindow.h"

#include <algorithm>

namespace windows {

const char* const ProfileSavePrefix = "Во время сохранения профиля возникла следующая ошибка: ";
const char* const ProfileLoadPrefix = "Во время загрузки профиля возникла следующая ошибка: ";

namespace {

const char* const ProfileFilter = "Файлы профилей (*.xml)";
const char* const MarkersFilter = "Файлы шаблонов маркеров (*.mrk)";

components::FileDialogRequest FileDialog(bool save, const char* title, const char* filter, const char* folder,
                                         const char* suffix)
{
    components::FileDialogRequest request;
    request.save = save;
    request.title = title;
    request.filter = filter;
    const std::filesystem::path start = platform::DataPath(folder);
    std::error_code ignored; // without the folder the dialog starts elsewhere
    std::filesystem::create_directories(start, ignored);
    request.folder = start.string();
    request.defaultSuffix = suffix;
    return request;
}

// A chart series as Touchstone export and import see it.
class S2PTrace : public IS2PTrace {
public:
    explicit S2PTrace(ITrace& trace) : trace(trace) {}
    std::string Title() const override { return trace.Title(); }
    int Count() const override { return trace.PointCount(); }
    double X(int index) const override { return trace.X(index); }
    double Y(int index) const override { return trace.Y(index); }
    void Clear() override { trace.Clear(); }
    void Add(double x, double y) override { trace.Add(x, y); }

private:
    ITrace& trace;
};

// The series Touchstone import uses: the first memories to choose from, two work series.
const int ImportChoices = 5; // "Память1" … "Память5"
const int WorkSeries[2] = {16, 17};

} // namespace

WindowCommands::WindowCommands(ChartWindow& window, IChartFormView& view, IStatusInfo* status,
                               std::filesystem::path hotProfilesFile)
    : window(window), commands(view.Commands()), status(status),
      hotProfilesFile(std::move(hotProfilesFile))
{
    if (!this->hotProfilesFile.empty())
        LoadHotProfiles(hotProfiles, this->hotProfilesFile);
    BuildHotProfilesMenu();
}

WindowCommands::~WindowCommands()
{
    if (!hotProfilesFile.empty())
        SaveHotProfiles(hotProfiles, hotProfilesFile);
}

// --- Profiles and undo ----------------------------------------------------------------------------

void WindowCommands::OnSaveProfile()
{
    const auto name = components::MessageService().AskFileName(
        FileDialog(true, "Сохранить профиль", ProfileFilter, "Profiles", "xml"));
    if (name)
        window.SaveProfileToFile(ProfileFileName(*name), ProfileSavePrefix);
}

void WindowCommands::OnOpenProfile()
{
    const auto name = components::MessageService().AskFileName(
        FileDialog(false, "Открыть файл профиля", ProfileFilter, "Profiles", "xml"));
    if (name)
        window.LoadProfileFromFile(*name, ProfileLoadPrefix);
}

void WindowCommands::OnUndo()
{
    if (!window.Undo())
        commands.Beep();
}

// --- Hot profiles ---------------------------------------------------------------------------------

void WindowCommands::BuildHotProfilesMenu()
{
    commands.BuildHotProfilesMenu(hotProfiles, [this](int index) { OnHotProfile(index); });
}

void WindowCommands::OnSetUpHotProfiles()
{
    commands.EditHotProfiles(hotProfiles);
    BuildHotProfilesMenu();
}

void WindowCommands::OnHotProfile(int index)
{
    if (index < 0 || index >= static_cast<int>(hotProfiles.items.size()))
        return;
    const std::string file = hotProfiles.items[static_cast<std::size_t>(index)].FileName;
    if (window.LoadProfileFromFile(file, ProfileLoadPrefix) && status)
        status->ShowStatusText("Загружен профиль " + file);
}

// --- Markers --------------------------------------------------------------------------------------

void WindowCommands::OnSaveMarkers()
{
    const auto name = components::MessageService().AskFileName(
        FileDialog(true, "Сохранить шаблон маркеров", MarkersFilter, "Markers", "mrk"));
    if (name && commands.Markers().SaveToFile(*name) != 0)
        components::ShowMessage("Ошибка при сохранении файла", "Ошибка");
}

void WindowCommands::OnOpenMarkers()
{
    const auto name = components::MessageService().AskFileName(
        FileDialog(false, "Открыть шаблон маркеров", MarkersFilter, "Markers", "mrk"));
    if (!name)
        return;
    int result = -1;
    try {
        result = commands.Markers().LoadFromFile(*name);
    } catch (const std::runtime_error&) { // a file that is no marker set, told as any other failed read
        platform::LogCurrentException("Ошибка при открытии файла " + *name);
    } catch (const std::domain_error&) { // a flag of a marker neither "true" nor "false"
        platform::LogCurrentException("Ошибка при открытии файла " + *name);
    }
    if (result != 0)
        components::ShowMessage("Ошибка при открытии файла", "Ошибка");
}

void WindowCommands::OnToggleMarkers()
{
    IWindowMarkers& markers = commands.Markers();
    markers.SetActivated(!markers.Activated());
}

void WindowCommands::OnReport() { commands.Markers().ShowReport(); }

// --- Touchstone -----------------------------------------------------------------------------------

void WindowCommands::OnSaveS2P()
{
    S2PTrace left(window.Chart().Series(0)), right(window.Chart().Series(1));
    SaveTracesToS2P({&left, &right}, [this](const auto& titles) { return commands.ChooseS2PTraces(titles); });
}

void WindowCommands::OnLoadS2P()
{
    IChartPanel& chart = window.Chart();
    std::vector<S2PTrace> memories;
    for (int i = 0; i < ImportChoices; ++i)
        memories.emplace_back(chart.Series(TraceMemories::SeriesOf(i)));
    std::vector<const IS2PTrace*> choices;
    for (const S2PTrace& memory : memories)
        choices.push_back(&memory);
    S2PTrace s11(chart.Series(WorkSeries[0])), s21(chart.Series(WorkSeries[1]));
    int s11Index = -1, s21Index = -1;
    const bool read = LoadTracesFromS2P(
        choices, s11, s21, s11Index, s21Index, [this](const auto& titles) { return commands.ChooseS2PTraces(titles); },
        [this](const std::vector<double>& frequencies) { return TakesTouchstoneBand(frequencies); });
    if (!read || s11Index < 0 || s21Index < 0) // failed, or no file chosen
        return;
    window.Memories().CopyInto(s11Index, chart.Series(WorkSeries[0]));
    window.Memories().CopyInto(s21Index, chart.Series(WorkSeries[1]));
}

namespace {

// A Touchstone file refused for its one row, in all or `where` (" в диапазоне прибора …"): no
// chart is drawn through one point.
void TellOneRow(const std::string& where)
{
    components::ShowMessage("Файл Touchstone не импортирован: в нём одна строка данных" + where +
                                ", а график строится не менее чем по двум точкам.",
                            "Предупреждение", components::Buttons::Ok, components::Icon::Warning);
}

} // namespace

// No chart is drawn through fewer than two points: a file of one row, or of one row within the
// model's range, imports nothing and says so; a file of another model's band is told before any
// memory is replaced, one with no row within the model's range importing nothing. The power sweep
// window's traces run over power, which no model's range bounds.
std::optional<std::pair<double, double>> WindowCommands::TakesTouchstoneBand(const std::vector<double>& frequencies) const
{
    if (frequencies.size() < 2) {
        TellOneRow("");
        return std::nullopt;
    }
    const double first = frequencies.front();
    const double last = frequencies.back();
    if (window.GetWindowKind() == DynMeas)
        return std::pair{first, last};
    std::optional<ValueRange> within = CalibrationBandWithin(first, last, window.DeviceInfo());
    const std::optional<ValueRange> model = ModelFrequencyRange(window.DeviceInfo(), false);
    const std::ptrdiff_t rowsWithin =
        !model ? std::ssize(frequencies)
               : std::count_if(frequencies.begin(), frequencies.end(),
                               [&](double frequency) { return Within(frequency, *model); });
    if (rowsWithin == 1) {
        TellOneRow(" в диапазоне прибора " +
                   ModelRangeText(window.ModelName(), window.DeviceInfo()));
        return std::nullopt;
    }
    if (rowsWithin < 2)
        within.reset();
    const std::optional<ValueRange> taken = window.TellBand(
        {"файла Touchstone", "файл", "импортируется в полосе", "не импортирован"}, first, last, within);
    if (!taken)
        return std::nullopt;
    return std::pair{taken->min, taken->max};
}

// --- Display-parameters dialog --------------------------------------------------------------------

void WindowCommands::OnParamsDialog()
{
    IParamsDialog* dialog = commands.ParamsDialog();
    if (!dialog)
        return;
    if (dialog->IsVisible()) {
        dialog->SetVisible(false); // hiding detaches it
        return;
    }
    dialog->Attach(this);
    paramsDialogAttached = true;
    dialog->SetVisible(true);
}

void WindowCommands::FollowParamsDialog(bool refresh)
{
    IParamsDialog* dialog = commands.ParamsDialog();
    if (!dialog || !dialog->IsVisible() || (dialog->Attached() == this && !refresh))
        return;
    dialog->Attach(this);
    paramsDialogAttached = true;
}

void WindowCommands::FormDestroy()
{
    IParamsDialog* dialog = commands.ParamsDialog();
    if (dialog && dialog->Attached() == this)
        dialog->Attach(nullptr);
    paramsDialogAttached = false;
}

int WindowCommands::GetFrequencyPrecision() const { return window.GetFrequencyPrecision(); }

void WindowCommands::SetFrequencyPrecision(int decimals) { window.SetFrequencyPrecision(decimals); }

int WindowCommands::TitledSeries(int index) const
{
    IChartPanel& chart = window.Chart();
    for (int i = 0; i < chart.SeriesCount() && index >= 0; ++i)
        if (!chart.Series(i).Title().empty() && index-- == 0)
            return i;
    return -1;
}

int WindowCommands::GetTraceCount() const
{
    int count = 0;
    while (TitledSeries(count) >= 0)
        ++count;
    return count;
}

int WindowCommands::GetTracePen(int index, TracePen& pen, std::string& title) const
{
    const int series = TitledSeries(index);
    if (series < 0)
        return -1;
    const ITrace& trace = window.Chart().Series(series);
    pen = trace.Pen();
    title = trace.Title();
    return 0;
}

void WindowCommands::SetTracePen(int index, const TracePen& pen)
{
    const int series = TitledSeries(index);
    if (series < 0)
        return;
    window.Chart().Series(series).SetPen(pen);
    if (series < 2) // the channels' axis titles wear their colours
        window.Chart().SetAxisTitleColor(series == 0 ? Axis::Left : Axis::Right, pen.color);
    window.Chart().Repaint();
}

// The memory buttons take their traces' colours at every redraw.
void WindowCommands::UpdateMemoryButtonImages() { window.Chart().Repaint(); }

} // namespace windows
