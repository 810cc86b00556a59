/*
 * On Next, the typed file name is checked, the operator is asked before an existing file is
 * replaced, the header generator gets the panel's readings, and the composite then writes the
 * report. A refused name, a No or a std::exception from the save makes write_report() return
 * false, so the chain moves on only after a successful save.
 */
#include "verification/act_rep.h"

#include "components/core/MessageService.h"
#include "platform/paths.h"
#include "verification/gui_base_panel.h"
#include "verification/rep_gen_head.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace verification_automation {

bool is_bare_file_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

act_rep::act_rep(gui_rep_panel* panel, std::string name, rep_gen_compos* generators,
                 rep_gen_head* head)
    : acts_base(panel, std::move(name)), rep_panel(panel), generators(generators), head(head)
{
}

act_rep::~act_rep() = default;

void act_rep::on_next()
{
    if (write_report())
        acts_base::on_next();
}

bool act_rep::write_report()
{
    const std::string file_name = rep_panel->file_name();
    if (!is_bare_file_name(file_name)) {
        components::ShowError("Недопустимое имя файла отчета: \"" + file_name +
                              "\". Укажите имя файла без папок.");
        return false;
    }
    const std::filesystem::path path = platform::DataDir() / file_name;
    // With an error code, exists() answers false on a failed check instead of throwing, so the
    // save is then tried without a question.
    std::error_code error;
    if (std::filesystem::exists(path, error) &&
        !components::AskYesNo("Файл отчета \"" + file_name + "\" уже существует. Заменить его?",
                              "Подтверждение"))
        return false;
    head->set_temperature(rep_panel->temperature());
    head->set_humidity(rep_panel->humidity());
    head->set_pressure(rep_panel->pressure());
    head->set_number(rep_panel->number());
    try {
        generators->save_rep_to_file(path);
    } catch (const std::exception& e) {
        components::ShowError(std::string("Отчет не сохранен: ") + e.what());
        return false;
    }
    return true;
}

} // namespace verification_automation
