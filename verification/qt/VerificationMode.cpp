#include "verification/qt/VerificationMode.h"

#include "app/TMainForm.h"
#include "verification/qt/Tfrm_verif_aut.h"

#include <QMdiArea>
#include <QPointer>

namespace verification_automation {

namespace {

class VerificationModeWindow : public ModeWindow {
public:
    explicit VerificationModeWindow(Tfrm_verif_aut* form) : form(form) {}
    ~VerificationModeWindow() override { delete form.data(); }

private:
    QPointer<Tfrm_verif_aut> form;
};

} // namespace

std::unique_ptr<ModeWindow> BuildVerificationWindow(const ModeContext& context)
{
    const std::uint8_t model = context.mode == DeviceMode::Verification04 ? 1 : 2;
    auto form = std::make_unique<Tfrm_verif_aut>(nullptr, model, &context.hardware,
                                                 &context.detectorA, &context.detectorB,
                                                 &context.detectorR, context.invoker);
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
