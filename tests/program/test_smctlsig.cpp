// Modem control signals: the marks of the query, the masks each action sends (both issues, with
// the driver's answer in a packet of its own), what the port and its peer then show, and the
// refusals and failures.
#include "program/test_line_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

const std::vector<std::uint16_t> kMarks = {IDC_MCS_RTS_SET, IDC_MCS_RTS_CLEAR, IDC_MCS_DTR_SET,
                                           IDC_MCS_DTR_CLEAR};

class ModCtlSigsTest : public progtest::LineDialogTest {
  protected:
    void openModCtlSigs() { open(IDM_LINE_CHARACTERISTICS, IDM_SET_MODEM_CTL_SIGS); }
};

// Every action on COM1, whose null-modem cable shows DTR as COM2's DSR and DCD, RTS as its CTS.
TEST_F(ModCtlSigsTest, EachActionSwitchesThePortsOutputsAndThePeerSeesThem) {
    struct Case {
        std::uint16_t action;
        const char* masks;
        const char* outputs; // 66h of COM1
        const char* peer;    // 67h of COM2
    };
    const Case cases[] = {
        {IDC_MCS_SET_DTR + 5, "00fc", "00", "00"}, {IDC_MCS_SET_DTR, "01ff", "01", "a0"},
        {IDC_MCS_SET_DTR + 2, "02ff", "03", "b0"}, {IDC_MCS_SET_DTR + 3, "00fd", "01", "a0"},
        {IDC_MCS_SET_DTR + 1, "00fe", "00", "00"}, {IDC_MCS_SET_DTR + 4, "03ff", "03", "b0"},
    };
    openPort(1);
    openModCtlSigs();
    marks(kMarks);
    lookAtFocus();
    std::vector<std::string> expected = {"checked 369 362", "focus 1"};
    for (const Case& c : cases) {
        click(c.action);
        click(IDC_MCS_DOIT);
        peek(1, 0x66, 1);
        peek(2, 0x67, 1);
        const std::string request =
            std::string("ioctl COM1 46h parm=") + c.masks + " data=0000 rc=0"; // the COM error word
        expected.insert(expected.end(),
                        {"> click " + std::to_string(c.action), "> click 370", request, request,
                         std::string("peek COM1 66h ") + c.outputs,
                         std::string("peek COM2 67h ") + c.peer});
    }
    marks(kMarks); // not refreshed by DO IT
    click(DID_OK);
    expected.insert(expected.end(),
                    {"checked 369 362", "> click 1", "dismiss 350 1", "out of gestures"});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(eventsFrom("checked 369 362"), expected);
    const std::vector<std::string> opening = {"> menu 1014", "ioctl COM1 66h parm=- data=03 rc=0",
                                              "ioctl COM1 66h parm=- data=03 rc=0",
                                              "dialog 350 \"Modem Output Signals 46h/66h\""};
    EXPECT_EQ(eventsFrom("> menu 1014", opening.size()), opening);
}

// Whatever the driver leaves in the data packet, both issues carry the selected masks: "Set
// DTR" cannot end with DTR off.
TEST_F(ModCtlSigsTest, BothIssuesCarryTheSelectedMasks) {
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x46] = {{0, {0x00, 0xFE}}};
    openPort(4);
    openModCtlSigs();
    click(IDC_MCS_SET_DTR);
    click(IDC_MCS_DOIT);
    click(IDC_MCS_DOIT);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(std::ranges::count(driver->calls, "46h parm=01ff data=2"), 4);
    EXPECT_EQ(std::ranges::count_if(driver->calls,
                                    [](const std::string& c) { return c.starts_with("46h"); }),
              4);
}

// The marks follow bits 0 (DTR) and 1 (RTS) of the queried byte only; a query that fills
// nothing shows both signals off.
TEST_F(ModCtlSigsTest, MarksFollowTheQueriedByte) {
    struct Case {
        std::uint32_t rc;
        std::vector<std::uint8_t> reply;
        const char* checked;
    };
    const Case cases[] = {
        {0, {0x01}, "checked 361 362"}, {0, {0x03}, "checked 369 362"},
        {0, {0x00}, "checked 361 363"}, {0, {0x02}, "checked 369 363"},
        {0, {0xFC}, "checked 361 363"}, {31, {}, "checked 361 363"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[0x66] = {{c.rc, c.reply}};
        openPort(4);
        openModCtlSigs();
        marks(kMarks);
        click(IDC_MCS_RTS_CLEAR); // a click on a mark changes nothing
        click(IDC_MCS_DTR_SET);
        marks(kMarks);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(std::ranges::count(events(), c.checked), 2);
        const std::string report = "box \"Debug Message\" \"RC=31 Line=N\nFile: smctlsig.cpp\" 0";
        EXPECT_EQ(std::ranges::count(events(), report), c.rc != 0 ? 1 : 0);
        EXPECT_TRUE(fe.saw("dialog 350 \"Modem Output Signals 46h/66h\""));
    }
}

// No action selected: the error alarm and no request. A failed 46h is reported and the dialog
// stays open. OK and Esc send nothing.
TEST_F(ModCtlSigsTest, RefusalsAndFailuresKeepTheDialogOpen) {
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x46] = {{0, {}}, {31, {}}, {0, {}}};
    openPort(4);
    openModCtlSigs();
    click(IDC_MCS_DOIT);
    click(IDC_MCS_SET_DTR + 3);
    click(IDC_MCS_DOIT);
    click(IDC_MCS_DOIT);
    click(DID_OK);
    openModCtlSigs();
    click(IDC_MCS_SET_DTR + 4);
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> click 370"),
                ElementsAre("> click 370", "alarm 2", "> click 354", "> click 370",
                            "ioctl COM4 46h parm=00fd data=0000 rc=0",
                            "ioctl COM4 46h parm=00fd data=0000 rc=31",
                            "box \"Debug Message\" \"RC=31 Line=N\nFile: smctlsig.cpp\" 0",
                            "> click 370", "ioctl COM4 46h parm=00fd data=0000 rc=0",
                            "ioctl COM4 46h parm=00fd data=0000 rc=0", "> click 1", "dismiss 350 1",
                            "> menu 1010", "> menu 1014", "ioctl COM4 66h parm=- data=00 rc=0",
                            "ioctl COM4 66h parm=- data=00 rc=0",
                            "dialog 350 \"Modem Output Signals 46h/66h\"", "> click 355",
                            "> key Esc", "dismiss 350 1", "out of gestures"));
}

} // namespace
