// The verification form at Meltra's first start (no saved position), at the sizes the program
// chooses: "<<Назад", "Далее>>" and "Выход" show without scrolling or resizing anything.
#include "VerificationFormSupport.h"
#include "app/TDeviceManager.h"
#include "app/TMainForm.h"
#include "support/ScriptedMessageService.h"
#include "verification/qt/VerificationMode.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

using namespace verif_form_test;

// Starts the main window on an emulated instrument with a command line that selects the mode,
// waits until one device is registered, then checks each button's rectangle against the visible
// part of the MDI area. The window builders are registered before the main window exists and
// cleared only after the inner block has destroyed it.
TEST(FirstStart, TheVerificationFormShowsItsButtonsAtOnce)
{
    test_support::Application();
    VerificationFolders folders;
    app_test::Emulator emulator;
    test_support::ScriptedMessageService boxes;
    RegisterVerificationWindows();
    {
        TMainForm main({"-a127.0.0.1:" + std::to_string(emulator.Port()) + "-mva04"});
        main.SetEndProgram([] {});
        main.show();
        ASSERT_TRUE(test_support::WaitUntil([&] { return main.DeviceManager().DeviceCount() == 1u; }));
        ASSERT_EQ(main.MdiArea().subWindowList().size(), 1);
        QWidget* viewport = main.MdiArea().viewport();
        for (const char* name : {"but_prev", "but_next", "but_exit"}) {
            auto& button = Find<QPushButton>(*main.MdiArea().subWindowList().at(0), name);
            // In viewport coordinates the whole button must fit: one 25 pixels high at y 590 fails
            // in a viewport 600 high.
            const QRect shown(button.mapTo(viewport, QPoint(0, 0)), button.size());
            EXPECT_TRUE(viewport->rect().contains(shown)) << name;
        }
        // The condition never holds, so this waits the full 200 ms before the screenshot.
        test_support::WaitUntil([] { return false; }, 200);
        EXPECT_TRUE(test_support::SaveScreenshot(main, "first_start_va04"));
    }
    SetModeWindowBuilder(DeviceMode::Verification04, {});
    SetModeWindowBuilder(DeviceMode::Verification18, {});
}
