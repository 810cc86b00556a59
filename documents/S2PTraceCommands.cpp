#include "documents/S2PTraceCommands.h"

#include "components/core/MessageService.h"

namespace {

std::vector<std::string> Titles(const std::vector<const IS2PTrace*>& traces)
{
    std::vector<std::string> titles;
    for (const IS2PTrace* trace : traces)
        titles.push_back(trace->Title());
    return titles;
}

} // namespace

bool SaveTracesToS2P(const std::vector<const IS2PTrace*>& traces, const S2PTraceChooser& choose)
{
    components::FileDialogRequest request;
    request.save = true;
    const std::optional<std::string> file = components::MessageService().AskFileName(request);
    if (!file)
        return true;
    const std::optional<std::pair<int, int>> chosen = choose(Titles(traces));
    if (!chosen)
        return false;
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
                       const S2PTraceChooser& choose)
{
    const std::optional<std::string> file =
        components::MessageService().AskFileName(components::FileDialogRequest{});
    if (!file)
        return true;
    const std::optional<std::pair<int, int>> chosen = choose(Titles(traces));
    if (!chosen)
        return false;
    s11Index = chosen->first;
    s21Index = chosen->second;
    if (ReadS2P(s11Target, s21Target, *file) != 0) {
        components::ShowMessage("Не удалось прочитать данные из файла", "Ошибка",
                                components::Buttons::Ok, components::Icon::Error);
        return false;
    }
    return true;
}
