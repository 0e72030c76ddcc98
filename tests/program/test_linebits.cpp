// Line control: the query that checks one button per group, the packet that OK sends back
// (the transmit-break flag and unchecked groups as queried), and the failures.
#include "program/test_line_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

const std::vector<std::uint16_t> kAllButtons = {
    IDC_LB_DATABITS5,     IDC_LB_DATABITS5 + 1, IDC_LB_DATABITS5 + 2, IDC_LB_DATABITS5 + 3,
    IDC_LB_PARITY_NO,     IDC_LB_PARITY_NO + 1, IDC_LB_PARITY_NO + 2, IDC_LB_PARITY_NO + 3,
    IDC_LB_PARITY_NO + 4, IDC_LB_STOPBITS1,     IDC_LB_STOPBITS1 + 1, IDC_LB_STOPBITS1 + 2};

class LineBitsTest : public progtest::LineDialogTest {
  protected:
    void openLineBits() { open(IDM_LINE_CHARACTERISTICS, IDM_SET_LINE_BITS); }
};

// On the simulated port: what the dialog shows is what the driver holds, and what OK sends is
// what the driver then reports.
TEST_F(LineBitsTest, ShowsTheLineAndSendsTheChoiceBack) {
    openPort(1);
    openLineBits();
    marks(kAllButtons);
    lookAtFocus();
    click(DID_OK);
    openLineBits();
    click(IDC_LB_DATABITS5 + 2);
    click(IDC_LB_PARITY_NO + 2);
    click(IDC_LB_STOPBITS1 + 2);
    marks(kAllButtons);
    click(DID_OK);
    openLineBits();
    marks(kAllButtons);
    click(DID_CANCEL);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(
        eventsFrom("> menu 1012"),
        ElementsAre(
            "> menu 1012", "ioctl COM1 62h parm=- data=08000000 rc=0",
            "ioctl COM1 62h parm=- data=08000000 rc=0", "dialog 250 \"Set Line Bits 42h/62h\"",
            "checked 255 256 261", "focus 1", "> click 1",
            "ioctl COM1 42h parm=08000000 data=- rc=0", "ioctl COM1 42h parm=08000000 data=- rc=0",
            "dismiss 250 1", "> menu 1010", "> menu 1012",
            "ioctl COM1 62h parm=- data=08000000 rc=0", "ioctl COM1 62h parm=- data=08000000 rc=0",
            "dialog 250 \"Set Line Bits 42h/62h\"", "> click 254", "> click 258", "> click 263",
            "checked 254 258 263", "> click 1", "ioctl COM1 42h parm=07020200 data=- rc=0",
            "ioctl COM1 42h parm=07020200 data=- rc=0", "dismiss 250 1", "> menu 1010",
            "> menu 1012", "ioctl COM1 62h parm=- data=07020200 rc=0",
            "ioctl COM1 62h parm=- data=07020200 rc=0", "dialog 250 \"Set Line Bits 42h/62h\"",
            "checked 254 258 263", "> click 2", "dismiss 250 1", "out of gestures"));
}

// What the driver answers decides the checked buttons; a value outside its range checks none
// (never a button of the next group) and goes back as it came, as does the break flag.
TEST_F(LineBitsTest, QueriedBytesDecideTheMarksAndWhatGoesBack) {
    struct Case {
        std::vector<std::uint8_t> reply;
        std::vector<std::uint16_t> clicks;
        const char* checked;
        const char* sent;
    };
    const Case cases[] = {
        {{8, 0, 0, 1}, {}, "checked 255 256 261", "08000001"}, // break flag kept
        {{8, 9, 0, 0}, {}, "checked 255 261", "08090000"},     // parity 9: none
        {{9, 4, 0, 0}, {}, "checked 260 261", "09040000"},     // 9 data bits: none
        {{5, 3, 2, 0}, {}, "checked 252 259 263", "05030200"}, // the lowest buttons
        {{4, 5, 3, 0xFF}, {}, "checked", "040503ff"},          // nothing in range
        {{8, 0, 0, 1}, {254, 258, 263}, "checked 254 258 263", "07020201"},
        {{4, 5, 3, 0}, {253}, "checked 253", "06050300"}, // only the chosen group changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[0x62] = {{0, c.reply}};
        openPort(4);
        openLineBits();
        for (const std::uint16_t id : c.clicks) {
            click(id);
        }
        marks(kAllButtons);
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(fe.saw(c.checked));
        const std::string set = std::string("42h parm=") + c.sent + " data=0";
        EXPECT_THAT(driver->calls,
                    ElementsAre("open", "62h parm=- data=4", "62h parm=- data=4", set, set));
    }
}

// Only the second answer of each request counts: a failed query is reported and the dialog
// opens with what the packet holds; a failed set is reported and the dialog still closes.
TEST_F(LineBitsTest, FailuresAreReportedAndTheDialogGoesOn) {
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x62] = {{0, {8, 0, 0, 0}}, {31, {}}}; // only the second answer counts
    driver->answers[0x42] = {{0, {}}, {87, {}}};
    openPort(4);
    openLineBits();
    marks(kAllButtons);
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> menu 1012"),
                ElementsAre("> menu 1012", "ioctl COM4 62h parm=- data=08000000 rc=0",
                            "ioctl COM4 62h parm=- data=08000000 rc=31",
                            "box \"Debug Message\" \"RC=31 Line=N\nFile: linebits.cpp\" 0",
                            "dialog 250 \"Set Line Bits 42h/62h\"", "checked 255 256 261",
                            "> click 1", "ioctl COM4 42h parm=08000000 data=- rc=0",
                            "ioctl COM4 42h parm=08000000 data=- rc=87",
                            "box \"Debug Message\" \"RC=87 Line=N\nFile: linebits.cpp\" 0",
                            "dismiss 250 1", "out of gestures"));
}

// A query that fills nothing leaves what the shared packet storage held, and OK sends that.
TEST_F(LineBitsTest, FailedQueryThatFillsNothingShowsWhatTheStorageHeld) {
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x62] = {{31, {}}};
    openPort(4);
    during([] {
        const BYTE held[] = {6, 1, 0, 0};
        std::memcpy(DataPacket, held, sizeof held);
    });
    openLineBits();
    marks(kAllButtons);
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fe.saw("checked 253 257 261"));
    EXPECT_EQ(std::ranges::count(driver->calls, "42h parm=06010000 data=0"), 2);
}

TEST_F(LineBitsTest, CancelAndEscSendNothing) {
    openPort(1);
    openLineBits();
    click(IDC_LB_DATABITS5 + 2);
    click(DID_CANCEL);
    openLineBits();
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(requests("42h"), ElementsAre());
    EXPECT_EQ(std::ranges::count(events(), "dismiss 250 1"), 2);
}

} // namespace
