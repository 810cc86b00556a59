// A termination signal while the program's window stands and a box is open (an instrument's
// error, a failed save at the end): the box closes, and the boxes that come later do not wait
// for a user who is not there; their texts go to the log.
#include "app/TerminationSignals.h"

#include "support/LogRecorder.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(TerminationBoxes, ASignalClosesTheOpenBoxAndNoLaterBoxWaits)
{
    test_support::Application();
    components::QtMessageService qt;
    components::IMessageService* before = components::SetMessageService(&qt);
    {
        TerminationBoxes termination;
        test_support::LogRecorder logged;
        // The signal comes once the box is up.
        QElapsedTimer waited;
        waited.start();
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() || waited.elapsed() > 10000)
                termination.Request();
        });
        look.start(10);
        components::ShowError("Прибор не отвечает");
        look.stop();
        EXPECT_TRUE(termination.Requested());
        EXPECT_LT(waited.elapsed(), 10000) << "the box was not closed by the signal";

        waited.restart();
        EXPECT_EQ(components::ShowMessage("Не удалось сохранить список приборов: на диске нет места", "Ошибка"),
                  components::Answer::Ok);
        EXPECT_EQ(components::ShowMessage("Сохранить?", "", components::Buttons::YesNo), components::Answer::No);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The open box said it waited; the later ones went to the log unasked.
        EXPECT_EQ(logged.Texts(), (std::vector<std::string>{"Окно «Ошибка» ждёт ответа: Прибор не отвечает",
                                                            "Окно «Ошибка» закрыто без ответа: Не удалось сохранить "
                                                            "список приборов: на диске нет места",
                                                            "Окно «» закрыто без ответа: Сохранить?"}));
    }
    components::SetMessageService(before);
}

} // namespace
