// A user for a test of the real emulator, loaded with LD_PRELOAD: once the emulator's window is
// there, clicks its "K5T-18" model button, so that the emulator answers as a К5Т-18, and then
// makes the file K5T_TEST_CHOSEN names, for the test to start its client.
#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <fstream>

namespace {

void ChooseTheK5T18()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* button = top->findChild<QRadioButton*>(QStringLiteral("RadioButton2"))) {
                button->click();
                timer->stop();
                if (const char* chosen = std::getenv("K5T_TEST_CHOSEN"))
                    std::ofstream{chosen};
                return;
            }
    });
    timer->start(0);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ChooseTheK5T18)
