// The stops of the measurement window while the instrument still measures a long sweep (its answer
// held, as at averaging 12 and 5001 points, where a portion takes many seconds): Стоп, the
// window's end and the calibration's Стоп reach the instrument at once, the RF output switched off
// before the window shows stopped, and no run goes out after them.
#include "ChartFormFixture.h"

#include "support/HeldClock.h"
#include "support/LoopbackCable.h"
#include "support/SentRequests.h"

#include <QElapsedTimer>
#include <QPushButton>

namespace windows_form_test {
namespace {

// The window's link goes through a cable that records what it sends, to an emulator whose
// answers the test can hold.
class StoppingChartForm : public ChartForm {
protected:
    StoppingChartForm()
    {
        hardware.reset();
        exchanger.reset();
        emulator = test_support::StartTestEmulator(held);
        cable = std::make_unique<test_support::LoopbackCable>(emulator->Port());
        exchanger = std::make_unique<CommandExchanger>(std::make_unique<EthernetInterface>("127.0.0.1", cable->Port()));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
        EXPECT_EQ(hardware->ConnectAndIdentify(), 0);
    }
    ~StoppingChartForm() override
    {
        held.held = false;
        controller.reset();
        hardware.reset();
        exchanger.reset();
        emulator.reset();
    }
    // A sweep of 5001 points at averaging 12 started, its first answer held.
    void StartLongSweep()
    {
        Type("edtAverage", "12");
        Type("edtPointsNumber", "5001");
        held.held = true;
        Trigger("tbtStart");
    }
    // A calibration of 5001 points at averaging 12 started, its first answer held.
    void StartLongCalibration()
    {
        Type("edtAverage", "12");
        ClickTab("tsCalibrate");
        Type("edt_calib_points_num", "5001");
        held.held = true;
        QTest::mouseClick(Find<QPushButton>("btSatrtCalib"), Qt::LeftButton);
    }

    test_support::HeldClock held;
    std::unique_ptr<test_support::LoopbackCable> cable;
};

} // namespace

TEST_F(StoppingChartForm, EveryStopReachesTheInstrumentAtOnceWhileItMeasures)
{
    enum class Way { Stop, End, CalibrationStop };
    struct Case {
        const char* name;
        bool model18;
        Way way;
    };
    const Case cases[] = {
        {"К5Т-04 Стоп", false, Way::Stop},
        {"К5Т-18 Стоп", true, Way::Stop},
        {"К5Т-18 the window's end", true, Way::End},
        {"К5Т-04 the calibration's Стоп", false, Way::CalibrationStop},
        {"К5Т-18 the calibration's Стоп", true, Way::CalibrationStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        held.held = false;
        controller.reset();
        SwitchModel(c.model18);
        Open(SwrAndGfc);
        if (c.way == Way::CalibrationStop)
            StartLongCalibration();
        else
            StartLongSweep();
        ASSERT_TRUE(test_support::WaitUntil([&] { return held.waiting.load(); }));
        const std::size_t before = cable->Sent().size();
        const auto rfOff = [&] { return test_support::RfOffSentSince(cable->Sent(), before); };
        QElapsedTimer stopping;
        stopping.start();
        switch (c.way) {
        case Way::Stop:
            Trigger("tbtStop");
            break;
        case Way::CalibrationStop:
            QTest::mouseClick(Find<QPushButton>("btStopCalib"), Qt::LeftButton);
            break;
        case Way::End:
            controller.reset();
            EXPECT_LT(stopping.elapsed(), 3000);
            break;
        }
        if (c.way != Way::End) {
            ASSERT_TRUE(test_support::WaitUntil([&] { return Stopped(); }, 3000));
            if (c.way == Way::CalibrationStop && c.model18)
                test_support::SaveScreenshot(main, "measurement_window_calibration_stopped");
        }
        EXPECT_TRUE(rfOff()); // before the window showed stopped
        EXPECT_EQ(test_support::RunsSentSince(cable->Sent(), before), 0);
        EXPECT_TRUE(held.waiting); // the instrument still measures
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
}

// ■ while the link drops the instrument's answers (TCP up, nothing comes back, as a hung
// firmware or a switch dropping packets does): the window shows stopped within the end's short
// bound, and the user is told once that the output may still be on, naming the instrument and
// why; once the answers come through again, the RF-off's late answer settles it: nothing is sent
// again, and the user is told the output is off.
TEST_F(StoppingChartForm, AStopWhoseRfOffTheSilentLinkKeptIsToldAndSentOnceTheLinkIsBack)
{
    SwitchModel(false);
    Open(SwrAndGfc);
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) > 0; }, 20000));
    cable->HoldAnswers(true);
    QElapsedTimer stopping;
    stopping.start();
    Trigger("tbtStop");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Stopped(); }, 20000));
    EXPECT_LT(stopping.elapsed(), 4000);
    ASSERT_TRUE(test_support::WaitUntil([&] { return !messages.shown.empty(); }, 5000));
    const std::vector<std::string> told = messages.Texts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].starts_with("Выход СВЧ прибора 127.0.0.1:" + std::to_string(cable->Port()) +
                                    " может остаться включённым"))
        << told[0];
    EXPECT_NE(told[0].find("Вышло время ожидания ответа от прибора"), std::string::npos) << told[0];
    test_support::SaveScreenshot(main, "measurement_window_rf_off_owed");
    const std::size_t back = cable->Sent().size();
    cable->HoldAnswers(false);
    // The RF-off's answer, late, settles it: the user is told, and nothing is sent again.
    ASSERT_TRUE(test_support::WaitUntil([&] { return messages.Texts().size() >= 2; }, 20000));
    const std::string reached = messages.Texts()[1];
    EXPECT_TRUE(reached.starts_with("Выход СВЧ прибора 127.0.0.1:" + std::to_string(cable->Port()) +
                                    " выключен: команда выключения дошла до прибора."))
        << reached;
    test_support::SaveScreenshot(main, "measurement_window_rf_off_owed_reached");
    EXPECT_FALSE(test_support::RfOffSentSince(cable->Sent(), back));
    EXPECT_EQ(messages.Texts().size(), 2u);
}

} // namespace windows_form_test
