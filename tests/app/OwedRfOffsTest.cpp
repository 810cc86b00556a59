// The RF-offs the program goes on trying once their window has closed, against the emulator
// behind the program tests' relay: one still owed is sent once the instrument is back; a later
// RF-on at the same instrument takes it back, so that it never goes out after that RF-on.
#include "app/OwedRfOffs.h"
#include "app/program/Relay.h"
#include "emulator/EmulatorThread.h"
#include "emulator/MeasuringClock.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "link/ResultCodes.h"
#include "support/Poll.h"
#include "support/SentRequests.h"
#include "support/TestEmulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

// An instrument object of its own on the relay's port, as a device has.
struct Instrument {
    explicit Instrument(std::uint16_t port)
        : exchanger(std::make_unique<CommandExchanger>(
              std::make_unique<EthernetInterface>("127.0.0.1", port))),
          hardware(std::make_unique<K5THardWare>(exchanger.get()))
    {
    }
    int SwitchOn()
    {
        int mode = 1;
        double level = -10.0;
        return hardware->SetOutputPower(&mode, &level);
    }

    std::unique_ptr<CommandExchanger> exchanger;
    std::unique_ptr<K5THardWare> hardware;
};

class OwedRfOffs : public ::testing::Test {
protected:
    // An instrument whose RF output went on, then whose RF-off the lost link kept from it: handed
    // over as a closed window's device hands it.
    void HandOverAnOwedRfOff()
    {
        Instrument first(relay.Port());
        ASSERT_EQ(first.SwitchOn(), RESULT_OK);
        relay.Cut();
        EXPECT_NE(first.hardware->SwitchRfOffAtEnd(), RESULT_OK);
        ASSERT_TRUE(first.hardware->RfOffOwed());
        SendOwedRfOff(std::move(first.exchanger), std::move(first.hardware));
    }
    void TearDown() override { EndOwedRfOffs(); }

    emu::InstantClock clock;
    std::unique_ptr<emu::EmulatorThread> emulator = test_support::StartTestEmulator(clock);
    program_test::Relay relay{emulator->Port()};
};

} // namespace

// The window is gone; once the instrument answers again, the RF-off it owed reaches it.
TEST_F(OwedRfOffs, AnRfOffOwedAfterItsWindowGoesOutOnceTheInstrumentIsBack)
{
    HandOverAnOwedRfOff();
    const std::size_t back = relay.Sent().size();
    relay.Restore();
    EXPECT_TRUE(test_support::PollUntil(
        [&] { return test_support::RfOffSentSince(relay.Sent(), back); }, std::chrono::seconds(20)));
    EXPECT_EQ(EndOwedRfOffs(), std::vector<std::string>{});
}

// A later window switches the same instrument's output on while the RF-off is still owed: the
// RF-off is taken back before the RF-on goes out, and never reaches the instrument after it, not
// even at the program's end.
TEST_F(OwedRfOffs, ALaterRfOnAtTheInstrumentTakesTheOwedRfOffBack)
{
    HandOverAnOwedRfOff();
    const std::size_t from = relay.Sent().size();
    Instrument later(relay.Port());
    EXPECT_NE(later.SwitchOn(), RESULT_OK); // the link still lost: taken back all the same
    relay.Restore();
    ASSERT_EQ(later.SwitchOn(), RESULT_OK);
    EXPECT_EQ(EndOwedRfOffs(), std::vector<std::string>{});
    EXPECT_TRUE(test_support::RfOnSentSince(relay.Sent(), from));
    EXPECT_FALSE(test_support::RfOffSentSince(relay.Sent(), from));
}

// The program ends with the instrument still gone: the RF-off's last try fails and the
// instrument is named, with its port, for the user.
TEST_F(OwedRfOffs, TheProgramsEndNamesEachInstrumentStillOwed)
{
    HandOverAnOwedRfOff();
    EXPECT_EQ(EndOwedRfOffs(),
              std::vector<std::string>{"127.0.0.1:" + std::to_string(relay.Port())});
}
