// Manual flow control: the transmit dialog (one request per press, the packet from the field,
// the byte on the peer's line) and the XOFF and XON confirmations, with their failures.
#include "program/test_line_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Plays scripted gestures against the manual flow control dialogs and compares the trace they
// leave with an expected list. Calls such as type, click, peek and entries queue a step, and
// nothing happens until run() plays the queue, so events() and the driver's recorded calls are
// read after it. The tests that follow a byte use COM1 and its peer COM2, where a byte sent on one
// port is counted in the other's receive queue. The failure tests put a fake driver with prepared
// answers behind COM4.
class FlowCtlTest : public progtest::LineDialogTest {
  protected:
    void openTransmit() { open(IDM_MANUAL_FLOW_CONTROL, IDM_XMT_BYTE_IMMEDIATE); }
};

// Typing replaces the text of the field: "1234" over the initial "0" leaves "123". The second
// opening shows that typed text is not carried over.
TEST_F(FlowCtlTest, TransmitStartsAtZeroWithTheFocusOnCancel) {
    openPort(1);
    openTransmit();
    entries({IDC_XMT_BYTE});
    lookAtFocus();
    // The dialog does not exist yet when this line runs, so the checks are queued to be made while
    // it is up.
    during([this] {
        EXPECT_EQ(control(IDC_XMT_BYTE).textLimit, 3);
        EXPECT_FALSE(control(IDC_XMT_BYTE).readOnly);
    });
    type(IDC_XMT_BYTE, "1234"); // the fourth character is refused
    entries({IDC_XMT_BYTE});
    click(DID_CANCEL);
    openTransmit();
    entries({IDC_XMT_BYTE}); // "0" again at each opening
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    EXPECT_EQ(run(), 0);
    // Both ways out dismiss with 1, and no ioctl line stands between, so neither CANCEL nor Esc
    // sends the byte.
    EXPECT_THAT(eventsFrom("> menu 1021"),
                ElementsAre("> menu 1021", "dialog 400 \"Transmit Byte Immediate 44h\"",
                            "entry 401 \"0\"", "focus 2", "> type 401 1234", "entry 401 \"123\"",
                            "> click 2", "dismiss 400 1", "> menu 1020", "> menu 1021",
                            "dialog 400 \"Transmit Byte Immediate 44h\"", "entry 401 \"0\"",
                            "> key Esc", "dismiss 400 1", "out of gestures"));
}

// One request per press, bytes 2 and 3 zero; the driver sends byte 0 and the peer receives it.
TEST_F(FlowCtlTest, EachPressSendsTheLowByteOnce) {
    // The packet is the number in the field, low byte first: 300 is 12Ch and gives 2c 01 00 00.
    // The peer's count still rises by one for it, so the 01 is not transmitted.
    struct Case {
        const char* text; // nullptr: the field as it opened
        const char* parm;
        const char* received; // 68h of COM2: count, then size
    };
    const Case cases[] = {
        {nullptr, "00000000", "01000004"}, {"255", "ff000000", "02000004"},
        {"300", "2c010000", "03000004"},   {"999", "e7030000", "04000004"},
        {"65", "41000000", "05000004"},    {"", "00000000", "06000004"},
        {"ab", "00000000", "07000004"}, // no number: 0
    };
    openPort(1);
    openTransmit();
    // Expected lines are collected alongside the queued gestures and compared as a whole, so an
    // extra request fails the test as surely as a missing one.
    std::vector<std::string> expected = {"dialog 400 \"Transmit Byte Immediate 44h\""};
    for (const Case& c : cases) {
        if (c.text != nullptr) {
            type(IDC_XMT_BYTE, c.text);
            expected.push_back(std::string("> type 401 ") + c.text);
        }
        click(DID_OK);
        // The peek takes nothing out of COM2's queue, so the counts add up over the cases:
        // 01000004 is count 1 and size 400h, both low byte first. Adding or moving a case shifts
        // the counts after it.
        peek(2, 0x68, 4);
        expected.insert(expected.end(),
                        {"> click 1", std::string("ioctl COM1 44h parm=") + c.parm + " data=- rc=0",
                         std::string("peek COM2 68h ") + c.received});
    }
    click(DID_CANCEL);
    expected.insert(expected.end(), {"> click 2", "dismiss 400 1", "out of gestures"});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(eventsFrom(expected.front()), expected);
}

TEST_F(FlowCtlTest, FailedTransmitIsReportedAndTheDialogStaysOpen) {
    auto driver = progtest::installFakeDriver(4);
    // This single answer serves all three presses, so each of them fails with 31.
    driver->answers[0x44] = {{31, {}}};
    openPort(4);
    openTransmit();
    for (int press = 0; press < 3; ++press) {
        click(DID_OK);
    }
    entries({IDC_XMT_BYTE});
    click(DID_CANCEL);
    EXPECT_EQ(run(), 0);
    const std::string report = "box \"Debug Message\" \"RC=31 Line=N\nFile: flowctl.cpp\" 0";
    EXPECT_EQ(std::ranges::count(events(), report), 3);
    // A press issues 44h once, unlike the XOFF and XON dialogs, which issue their request twice; a
    // second issue here would send the byte again.
    EXPECT_EQ(std::ranges::count(driver->calls, "44h parm=00000000 data=0"), 3);
    EXPECT_THAT(eventsFrom("entry 401 \"0\""),
                ElementsAre("entry 401 \"0\"", "> click 2", "dismiss 400 1", "out of gestures"));
}

// XOFF holds COM1's transmitter: the byte waits until XON, then lands on COM2.
TEST_F(FlowCtlTest, XoffHoldsTheTransmitterUntilXon) {
    openPort(1);
    open(IDM_MANUAL_FLOW_CONTROL, IDM_BEHAVE_XOFF_RECEIVED);
    lookAtFocus();
    click(DID_OK);
    openTransmit();
    type(IDC_XMT_BYTE, "65");
    click(DID_OK);
    click(DID_CANCEL);
    // The count is still 0 although 44h returned 0: the driver has accepted the byte, but it has
    // not left COM1.
    peek(2, 0x68, 4);
    peek(1, 0x64, 1);
    open(IDM_MANUAL_FLOW_CONTROL, IDM_BEHAVE_XON_RECEIVED);
    lookAtFocus();
    click(DID_OK);
    // No transmit is queued after XON, so a count of 1 can come only from the byte that was held.
    peek(2, 0x68, 4);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(
        eventsFrom("> menu 1022"),
        ElementsAre("> menu 1022", "dialog 450 \"Behave as XOFF received 47h\"", "focus 1",
                    "> click 1", "ioctl COM1 47h parm=- data=- rc=0",
                    "ioctl COM1 47h parm=- data=- rc=0", "dismiss 450 1", "> menu 1020",
                    "> menu 1021", "dialog 400 \"Transmit Byte Immediate 44h\"", "> type 401 65",
                    "> click 1", "ioctl COM1 44h parm=41000000 data=- rc=0", "> click 2",
                    "dismiss 400 1", "peek COM2 68h 00000004",
                    "peek COM1 64h 48", // waiting as if XOFF were received, a byte waiting
                    "> menu 1020", "> menu 1023", "dialog 500 \"Behave as XON received 48h\"",
                    "focus 1", "> click 1", "ioctl COM1 48h parm=- data=- rc=0",
                    "ioctl COM1 48h parm=- data=- rc=0", "dismiss 500 1", "peek COM2 68h 01000004",
                    "out of gestures"));
}

// The two confirmations alike: a failure is reported, then the dialog closes; CANCEL and Esc
// send nothing.
TEST_F(FlowCtlTest, ConfirmationsReportFailuresAndCloseAndCancelSendsNothing) {
    struct Case {
        std::uint16_t item;
        std::uint16_t dialog;
        std::uint8_t function;
        const char* fn;
    };
    for (const Case c : {Case{IDM_BEHAVE_XOFF_RECEIVED, IDD_BEHAVEXOFF, 0x47, "47h"},
                         Case{IDM_BEHAVE_XON_RECEIVED, IDD_BEHAVEXON, 0x48, "48h"}}) {
        SCOPED_TRACE(c.fn);
        // run() is called once per pass, so the fixture starts anew before the next driver is
        // installed and the trace of one function does not mix with the other's.
        fresh();
        auto driver = progtest::installFakeDriver(4);
        // The first issue succeeds and the second fails with 22. The box shows RC=22, so a success
        // on the first issue does not hide the failure of the second.
        driver->answers[c.function] = {{0, {}}, {22, {}}};
        openPort(4);
        open(IDM_MANUAL_FLOW_CONTROL, c.item);
        click(DID_CANCEL);
        open(IDM_MANUAL_FLOW_CONTROL, c.item);
        key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
        open(IDM_MANUAL_FLOW_CONTROL, c.item);
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        const std::string d = std::to_string(c.dialog);
        const std::string request = std::string("ioctl COM4 ") + c.fn + " parm=- data=- rc=";
        // The list starts at the first successful request. Had CANCEL or Esc sent one, it would
        // start earlier and no longer match.
        EXPECT_THAT(eventsFrom(request + "0"),
                    ElementsAre(request + "0", request + "22",
                                "box \"Debug Message\" \"RC=22 Line=N\nFile: flowctl.cpp\" 0",
                                "dismiss " + d + " 1", "out of gestures"));
        // CANCEL, Esc and OK dismiss with the same value, hence three equal lines.
        EXPECT_EQ(std::ranges::count(events(), "dismiss " + d + " 1"), 3);
        EXPECT_EQ(driver->calls.size(), 3U); // open and the two issues of OK
    }
}

} // namespace
