// A user for a test of the real Meltra, loaded with LD_PRELOAD: once the measurement window is
// there, types "Усреднение" 12 and 5001 points and presses "Старт" of the sweep, or, with
// K5T_TEST_START=calibration, of the calibration page, keys and clicks on the real controls; with
// K5T_TEST_START="as it stands", presses "Старт" of whichever measurement window is open, its
// settings untouched.
// On SIGUSR1 the user chooses Файл → "Выход"; on SIGUSR2 the user closes the measurement window.
#include "PlantedUser.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

using planted_user::Find;

void Type(QLineEdit& edit, const char* text)
{
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QString::fromLatin1(text));
    QTest::keyClick(&edit, Qt::Key_Return);
}

// True once the window's "Старт" was pressed as the window stands.
bool PressStart()
{
    for (const char* name : {"tbtStart", "ActionStart"})
        if (auto* start = Find<QAction>(name); start && start->isEnabled()) {
            start->trigger();
            return true;
        }
    return false;
}

// True once the measurement was started.
bool Start(bool calibration)
{
    auto* average = Find<QLineEdit>("edtAverage");
    auto* start = Find<QAction>("tbtStart");
    if (!average || !start || !start->isEnabled())
        return false;
    Type(*average, "12");
    if (!calibration) {
        Type(*Find<QLineEdit>("edtPointsNumber"), "5001");
        start->trigger();
        return true;
    }
    auto* pages = Find<QTabWidget>("tcParams");
    pages->setCurrentWidget(Find<QWidget>("tsCalibrate"));
    Type(*Find<QLineEdit>("edt_calib_points_num"), "5001");
    Find<QPushButton>("btSatrtCalib")->click();
    return true;
}

void StartALongMeasurement()
{
    planted_user::ExitOnSignal();
    const std::string what = std::getenv("K5T_TEST_START") ? std::getenv("K5T_TEST_START") : "";
    planted_user::Every(200, [what] {
        return what == "as it stands" ? PressStart() : Start(what == "calibration");
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartALongMeasurement)
