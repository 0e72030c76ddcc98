// Modem input signals: one ON or OFF mark per signal from bits 4 to 7 of the query, on the
// simulated cables and from a driver that answers as told.
#include "program/test_line_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

const std::vector<std::uint16_t> kMarks = {IDC_MIS_CTS_ON,  IDC_MIS_CTS_OFF, IDC_MIS_DSR_ON,
                                           IDC_MIS_DSR_OFF, IDC_MIS_RI_ON,   IDC_MIS_RI_OFF,
                                           IDC_MIS_DCD_ON,  IDC_MIS_DCD_OFF};

class ModInpSigsTest : public progtest::LineDialogTest {
  protected:
    void openModInpSigs() { open(IDM_LINE_CHARACTERISTICS, IDM_QRY_MODEM_INP_SIGS); }
};

TEST_F(ModInpSigsTest, MarksFollowBitsFourToSeven) {
    struct Case {
        std::uint32_t rc;
        std::vector<std::uint8_t> reply;
        const char* checked;
    };
    const Case cases[] = {
        {0, {0xF0}, "checked 1301 1303 1305 1307"},
        {0, {0x00}, "checked 1302 1304 1306 1308"},
        {0, {0x90}, "checked 1301 1304 1306 1307"},
        {0, {0x0F}, "checked 1302 1304 1306 1308"},
        {0, {0x60}, "checked 1302 1303 1305 1308"},
        {31, {}, "checked 1302 1304 1306 1308"}, // nothing filled: every signal off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[0x67] = {{c.rc, c.reply}};
        openPort(4);
        openModInpSigs();
        marks(kMarks);
        lookAtFocus();
        click(IDC_MIS_CTS_OFF); // a click on a mark changes nothing
        click(IDC_MIS_CTS_ON);
        marks(kMarks);
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(std::ranges::count(events(), c.checked), 2);
        EXPECT_TRUE(fe.saw("focus 1"));
        const std::string report = "box \"Debug Message\" \"RC=31 Line=N\nFile: qminsigs.cpp\" 0";
        EXPECT_EQ(std::ranges::count(events(), report), c.rc != 0 ? 1 : 0);
        // OK sends nothing.
        EXPECT_THAT(driver->calls, ElementsAre("open", "67h parm=- data=1", "67h parm=- data=1"));
        EXPECT_TRUE(fe.saw("dismiss 1300 1"));
    }
}

// COM3's loopback plug shows its own RTS as CTS and DTR as DSR and DCD; COM1 sees what COM2,
// closed, presents: nothing, until another program opens COM2.
TEST_F(ModInpSigsTest, ShowsWhatTheCableCarries) {
    openPort(3);
    openModInpSigs();
    marks(kMarks);
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    openPort(1);
    openModInpSigs();
    marks(kMarks);
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(requests("67h"), ElementsAre("ioctl COM3 67h parm=- data=b0 rc=0",
                                             "ioctl COM3 67h parm=- data=b0 rc=0",
                                             "ioctl COM1 67h parm=- data=00 rc=0",
                                             "ioctl COM1 67h parm=- data=00 rc=0"));
    EXPECT_TRUE(fe.saw("checked 1301 1303 1306 1307"));
    EXPECT_TRUE(fe.saw("checked 1302 1304 1306 1308"));
}

} // namespace
