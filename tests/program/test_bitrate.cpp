// Bit rate: the query that picks the shown entry, what OK sends, and the failures.
#include "program/program_fixture.h"

#include "win/switches.h"

#include "extern.h"
#include "protype.h"
#include "quorvel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// The line recorded when the dialog is shown; its id 150 returns in the "dismiss 150 1" lines.
const std::string kBitRate = "dialog 150 \"Set Bit Rate 41h/61h\"";

class BitRateTest : public progtest::ProgramTest {
  protected:
    void openPort(int port) {
        menu(IDM_PORT_SELECTION);
        // The port buttons have consecutive ids, so COM4 is IDC_COM1 + 3.
        click(static_cast<std::uint16_t>(IDC_COM1 + port - 1));
        click(DID_OK);
    }
    void openBitRate() {
        menu(IDM_LINE_CHARACTERISTICS);
        menu(IDM_SET_BIT_RATE);
    }
    // Queues a snapshot of the spin button and the focus, taken when the queue reaches it; where
    // look() stands among the gestures decides which state is recorded.
    void look() {
        during([this] {
            const auto spinner = control(IDC_BITRATE_SPIN);
            fe.events.push_back("spin \"" + spinner.text +
                                "\" index=" + std::to_string(spinner.spinIndex) +
                                " focus=" + std::to_string(focus()));
        });
    }
};

// The road of one event: COM1 at its start rate 9600, one step up and OK.
TEST_F(BitRateTest, QueryShowsTheCurrentRateAndOkSendsTheChosenOne) {
    openPort(1);
    openBitRate();
    look();
    // One step from index 7 reaches index 8, 19200 or 0x4B00, which goes out low byte first as
    // 004b.
    spin(IDC_BITRATE_SPIN, qpm::win::SpinDirection::kUp);
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    // Starting at the bit rate command leaves out the port selection. Each request shows up twice
    // because the program issues it twice by convention, both for the query before the dialog and
    // for the set after OK.
    EXPECT_THAT(eventsFrom("> menu 1011"),
                ElementsAre("> menu 1011", "ioctl COM1 61h parm=- data=8025 rc=0",
                            "ioctl COM1 61h parm=- data=8025 rc=0", kBitRate,
                            "spin \"9600\" index=7 focus=1", "> spin 151 up", "> click 1",
                            "ioctl COM1 41h parm=004b data=- rc=0",
                            "ioctl COM1 41h parm=004b data=- rc=0", "dismiss 150 1",
                            "out of gestures"));
}

TEST_F(BitRateTest, SpinOffersTheElevenRates) {
    openPort(1);
    openBitRate();
    // The spin button can be inspected only while the dialog is open, so the checks are queued as
    // a step. No gesture closes the dialog; the queue simply runs out.
    during([this] {
        EXPECT_THAT(control(IDC_BITRATE_SPIN).spinItems,
                    ElementsAre("1200", "1800", "2000", "2400", "3600", "4800", "7200", "9600",
                                "19200", "38400", "57600"));
        EXPECT_TRUE(control(IDC_BITRATE_SPIN).readOnly);
    });
    EXPECT_EQ(run(), 0);
}

// What the driver answers to 61h decides the shown entry; OK without stepping sends it.
TEST_F(BitRateTest, CurrentRateSelectsItsEntryOrNone) {
    struct Case {
        std::uint32_t rc;
        std::vector<std::uint8_t> reply;
        const char* shown;
        int index;
        const char* sent;
        bool reported;
    };
    // Replies are low byte first: 0x80, 0x25 is 0x2580, or 9600. A rate that is not offered falls
    // back to entry 0, and OK then really changes the port: 0x2C, 0x01 is 300, yet b004, which is
    // 1200, is sent.
    const Case cases[] = {
        {0, {0x80, 0x25}, "9600", 7, "8025", false},   // 9600
        {0, {0xB0, 0x04}, "1200", 0, "b004", false},   // 1200: the first entry, matched
        {0, {0x00, 0xE1}, "57600", 10, "00e1", false}, // 57600, the last entry
        {0, {0x2C, 0x01}, "1200", 0, "b004", false},   // 300: not in the table
        {0, {0x6E, 0x00}, "1200", 0, "b004", false},   // 110
        {0, {0x00, 0x00}, "1200", 0, "b004", false},   // 0
        {31, {}, "1200", 0, "b004", true},             // nothing filled: the word stays 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown + std::string(" rc=") + std::to_string(c.rc));
        qpm::win::resetWindowServices();
        // A new driver for each case starts with an empty log, so the calls compared below belong
        // to this case alone.
        auto driver = progtest::installFakeDriver(4);
        // The single answer is repeated, so both calls of the doubled query get it.
        driver->answers[0x61] = {{c.rc, c.reply}};
        // The cases share one fixture, so the handle left by the previous run must be cleared by
        // hand, as must the recorded lines.
        HandleComm = 0;
        fe.take();
        openPort(4);
        openBitRate();
        look();
        click(DID_OK);
        EXPECT_EQ(run(), 0);

        // The whole log is compared, so an extra request, or a close, would fail the case too.
        std::vector<std::string> expected = {"open", "61h parm=- data=2", "61h parm=- data=2",
                                             std::string("41h parm=") + c.sent + " data=0",
                                             std::string("41h parm=") + c.sent + " data=0"};
        EXPECT_EQ(driver->calls, expected);
        EXPECT_TRUE(fe.saw(std::string("spin \"") + c.shown +
                           "\" index=" + std::to_string(c.index) + " focus=1"));
        // The query fails twice but is reported once, since only the second answer is looked at.
        const std::string report = "box \"Debug Message\" \"RC=31 Line=N\nFile: bitrate.cpp\" 0";
        EXPECT_EQ(std::ranges::count(events(), report), c.reported ? 1 : 0);
    }
}

TEST_F(BitRateTest, SteppingToTheTopSends57600) {
    openPort(3);
    openBitRate();
    // Three steps reach index 10; the other two show that the spin stays there, where a wrapping
    // one would end on index 1, 1800.
    for (int i = 0; i < 5; i++) { // 9600 is index 7; the spin stops at the last entry
        spin(IDC_BITRATE_SPIN, qpm::win::SpinDirection::kUp);
    }
    look();
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("spin \"57600\" index=10 focus=1"),
                ElementsAre("spin \"57600\" index=10 focus=1", "> click 1",
                            "ioctl COM3 41h parm=00e1 data=- rc=0",
                            "ioctl COM3 41h parm=00e1 data=- rc=0", "dismiss 150 1",
                            "out of gestures"));
}

TEST_F(BitRateTest, CancelAndEscSendNothing) {
    openPort(1);
    openBitRate();
    // The step makes the shown rate differ from the port's, so there is a change for CANCEL to
    // drop.
    spin(IDC_BITRATE_SPIN, qpm::win::SpinDirection::kDown);
    click(DID_CANCEL);
    openBitRate();
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    EXPECT_EQ(run(), 0);
    // Only the set request is ruled out; opening the dialog still queries with 61h both times.
    for (const auto& line : events()) {
        EXPECT_FALSE(line.starts_with("ioctl COM1 41h")) << line;
    }
    // CANCEL and Esc dismiss with the same result 1 as OK, so this line proves the closing but not
    // the way it was done.
    EXPECT_EQ(std::ranges::count(events(), "dismiss 150 1"), 2);
}

TEST_F(BitRateTest, FailedSetIsReportedAndTheDialogStillCloses) {
    auto driver = progtest::installFakeDriver(4);
    // The query succeeds on both calls, so the only report comes from the set request.
    driver->answers[0x61] = {{0, {0x80, 0x25}}};
    driver->answers[0x41] = {{0, {}}, {87, {}}}; // only the second answer counts
    openPort(4);
    openBitRate();
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    // The order matters here: the report box appears while the dialog is still open, and the
    // dismissal follows without another gesture.
    EXPECT_THAT(eventsFrom(kBitRate),
                ElementsAre(kBitRate, "> click 1", "ioctl COM4 41h parm=8025 data=- rc=0",
                            "ioctl COM4 41h parm=8025 data=- rc=87",
                            "box \"Debug Message\" \"RC=87 Line=N\nFile: bitrate.cpp\" 0",
                            "dismiss 150 1", "out of gestures"));
}

TEST_F(BitRateTest, NoPortOpenNothingIsSent) {
    openBitRate();
    EXPECT_EQ(run(), 0);
    // The guard acts before the dialog is shown, so neither the dialog line nor an ioctl line may
    // appear between the command and the dismissal.
    EXPECT_THAT(eventsFrom("> menu 1011"),
                ElementsAre("> menu 1011", "alarm 2",
                            "box \"\" \"No Comm Port has been selected\" 64", "dismiss 150 1",
                            "out of gestures"));
}

} // namespace
