#include "verification/qt/VerificationMode.h"

#include "app/Device.h"
#include "app/K5TDevice.h"
#include "app/TMainForm.h"
#include "verification/qt/Tfrm_verif_aut.h"

#include <QMdiArea>
#include <QPointer>

#include <stdexcept>

namespace verification_automation {

namespace {

class VerificationModeWindow : public ModeWindow {
public:
    explicit VerificationModeWindow(Tfrm_verif_aut* form) : form(form) {}
    ~VerificationModeWindow() override { delete form.data(); }
    bool Ended() const override { return form && form->ended(); }

private:
    QPointer<Tfrm_verif_aut> form;
};

// The procedure's frequencies, limits and reference loads are those of its model: an instrument
// identified as another model is refused before anything is sent to it, the way a reference-load
// table that cannot be read is. The refusal is told once, by whoever started the mode (the key
// group's box names it).
void require_model(std::uint8_t model, const sDeviceInfo& info)
{
    if (info.model != model)
        throw std::runtime_error("Поверка " + DeviceTypeNames(model) + " невозможна: прибор определился как " +
                                 DeviceTypeNames(info.model));
}

} // namespace

std::unique_ptr<ModeWindow> BuildVerificationWindow(const ModeContext& context)
{
    const std::uint8_t model = context.mode == DeviceMode::Verification04 ? MODEL_K5T_04 : MODEL_K5T_18;
    require_model(model, context.info);
    auto form = std::make_unique<Tfrm_verif_aut>(nullptr, model, &context.hardware,
                                                 &context.detectorA, &context.detectorB,
                                                 &context.detectorR, context.invoker);
    form->set_release([&device = context.device] { device.ReleaseDevice(); });
    if (TMainForm* main = MainForm())
        main->MdiArea().addSubWindow(form.get());
    form->show();
    return std::make_unique<VerificationModeWindow>(form.release());
}

void RegisterVerificationWindows()
{
    SetModeWindowBuilder(DeviceMode::Verification04, BuildVerificationWindow);
    SetModeWindowBuilder(DeviceMode::Verification18, BuildVerificationWindow);
}

} // namespace verification_automation
