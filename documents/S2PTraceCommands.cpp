/*
 * Runs the dialogs around Touchstone export and import: the user picks a file, then the traces,
 * and the S2P reader or writer does the conversion. Import reads into temporary traces, optionally
 * trims them to a frequency band, and copies them to the targets only after the last question is
 * answered. Both commands share one remembered folder.
 */
#include "documents/S2PTraceCommands.h"

#include "components/core/MessageService.h"
#include "components/core/RememberedFolder.h"

#include <vector>

namespace {

// The points of a file read before the traces they go to are chosen.
class ReadTrace : public IS2PTrace {
public:
    std::string Title() const override { return {}; }
    int Count() const override { return static_cast<int>(points.size()); }
    double X(int index) const override { return points.at(static_cast<size_t>(index)).first; }
    double Y(int index) const override { return points.at(static_cast<size_t>(index)).second; }
    void Clear() override { points.clear(); }
    void Add(double x, double y) override { points.emplace_back(x, y); }

    // Keeps the points from `lowest` to `highest` MHz.
    void Keep(double lowest, double highest)
    {
        // Both ends belong to the band: with 10 to 20 MHz, points at 10 and 20 stay and one at 9.9
        // goes.
        std::erase_if(points, [&](const auto& point) { return point.first < lowest || point.first > highest; });
    }

    void CopyTo(IS2PTrace& target) const
    {
        target.Clear();
        for (const auto& [x, y] : points)
            target.Add(x, y);
    }

private:
    std::vector<std::pair<double, double>> points;
};

components::RememberedFolder& TouchstoneFolder()
{
    // Created on first use and shared by saving and loading, so a folder chosen in one is offered
    // in the other.
    static components::RememberedFolder folder("Touchstone");
    return folder;
}

// Asks for a Touchstone file in the folder of the one chosen last, at first in the data
// folder's "Touchstone"; remembers the folder of the file chosen.
std::optional<std::string> AskTouchstoneFile(bool save)
{
    components::FileDialogRequest request;
    request.save = save;
    request.filter = "Файлы Touchstone (*.s2p);;Все файлы (*)";
    request.folder = TouchstoneFolder().Offered().string();
    request.defaultSuffix = "s2p";
    std::optional<std::string> file = components::MessageService().AskFileName(request);
    // The folder is remembered as soon as a file is chosen, even if reading or writing it fails
    // later.
    if (file)
        TouchstoneFolder().Remember(*file);
    return file;
}

std::vector<std::string> Titles(const std::vector<const IS2PTrace*>& traces)
{
    // Keeps the order of the traces, so an index chosen among the titles is also an index into the
    // traces.
    std::vector<std::string> titles;
    for (const IS2PTrace* trace : traces)
        titles.push_back(trace->Title());
    return titles;
}

} // namespace

bool SaveTracesToS2P(const std::vector<const IS2PTrace*>& traces, const S2PTraceChooser& choose)
{
    // Dismissing the file dialog gives true, while leaving the trace choice or a failed write
    // gives false. True therefore does not prove that a file was written.
    const std::optional<std::string> file = AskTouchstoneFile(true);
    if (!file)
        return true;
    const std::optional<std::pair<int, int>> chosen = choose(Titles(traces));
    if (!chosen)
        return false;
    // The chosen pair holds the indexes for S11 and S21 in that order; at() throws
    // std::out_of_range for an index outside the list.
    if (WriteS2P(*traces.at(static_cast<size_t>(chosen->first)),
                 *traces.at(static_cast<size_t>(chosen->second)), *file) != 0) {
        components::ShowMessage("Не удалось записать данные в файл", "Ошибка", components::Buttons::Ok,
                                components::Icon::Error);
        return false;
    }
    return true;
}

bool LoadTracesFromS2P(const std::vector<const IS2PTrace*>& traces, IS2PTrace& s11Target,
                       IS2PTrace& s21Target, int& s11Index, int& s21Index,
                       const S2PTraceChooser& choose, const S2PBandFit& fit)
{
    const std::optional<std::string> file = AskTouchstoneFile(false);
    if (!file)
        return true;
    // ReadS2P fills these instead of the targets, because the user can still back out at the band
    // or the trace choice.
    ReadTrace s11, s21;
    std::string reason;
    if (ReadS2P(s11, s21, *file, &reason) != 0) {
        components::ShowMessage("Не удалось прочитать данные из файла «" + *file + "»: " + reason + ".",
                                "Ошибка", components::Buttons::Ok, components::Icon::Error);
        return false;
    }
    // The fit step is optional and is skipped for a file without points, so it never receives an
    // empty frequency list.
    if (fit && s11.Count() > 0) {
        std::vector<double> frequencies;
        for (int row = 0; row < s11.Count(); ++row)
            frequencies.push_back(s11.X(row));
        const std::optional<std::pair<double, double>> band = fit(frequencies);
        if (!band)
            return false;
        // ReadS2P gives both traces the same frequencies, so the list taken from s11 serves for
        // both, and trimming them to one band keeps their points paired.
        s11.Keep(band->first, band->second);
        s21.Keep(band->first, band->second);
    }
    const std::optional<std::pair<int, int>> chosen = choose(Titles(traces));
    if (!chosen)
        return false;
    // The indexes only report the choice to the caller; the data goes to the two target traces
    // whatever was chosen. All four outputs stay unchanged on each earlier return.
    s11Index = chosen->first;
    s21Index = chosen->second;
    s11.CopyTo(s11Target);
    s21.CopyTo(s21Target);
    return true;
}
