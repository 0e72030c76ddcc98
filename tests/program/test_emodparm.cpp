// Enhanced mode parameters: the buttons the queried flags select, the packet OK sends back
// (only bits 1 to 5 of the flags may change), and the failures.
#include "program/test_query_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

const std::vector<std::uint16_t> kButtons = {
    IDC_EMP_SUPPORTED_YES, IDC_EMP_SUPPORTED_NO, IDC_EMP_RXDMA_YES,   IDC_EMP_RXDMA_NO,
    IDC_EMP_TXDMA_YES,     IDC_EMP_TXDMA_NO,     IDC_EMP_ENABLED_YES, IDC_EMP_ENABLED_NO,
    IDC_EMP_RX_DISABLE,    IDC_EMP_RX_ENABLE,    IDC_EMP_RX_DEDICATE, IDC_EMP_TX_DISABLE,
    IDC_EMP_TX_ENABLE,     IDC_EMP_TX_DEDICATE};

class EnhancedModeTest : public progtest::QueryDialogTest {
  protected:
    void openEnhanced() { open(IDM_ENHANCED_MODE_PARAMS); }
};

// On the simulated port: enhanced mode and DMA chosen here are what the next opening reads,
// with the driver's reports of DMA operation added.
TEST_F(EnhancedModeTest, ChoicesReachTheDriverAndComeBackWithItsReports) {
    openPort(1);
    openEnhanced();
    marks(kButtons);
    lookAtFocus();
    click(IDC_EMP_ENABLED_YES);
    click(IDC_EMP_RX_DEDICATE);
    click(IDC_EMP_TX_ENABLE);
    click(DID_OK);
    openEnhanced();
    marks(kButtons);
    click(DID_CANCEL);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> menu 1060"),
                ElementsAre("> menu 1060", "ioctl COM1 74h parm=- data=0100000000000000 rc=0",
                            "ioctl COM1 74h parm=- data=0100000000000000 rc=0",
                            "dialog 1000 \"Enhanced Mode Paramaters 54h/74h\"",
                            "checked 1036 1039 1041 1043 1016 1035", "focus 2", "> click 1042",
                            "> click 1018", "> click 1026", "> click 1",
                            "ioctl COM1 54h parm=1b00000000000000 data=- rc=0",
                            "ioctl COM1 54h parm=1b00000000000000 data=- rc=0", "dismiss 1000 1",
                            "> menu 1060", "ioctl COM1 74h parm=- data=db00000000000000 rc=0",
                            "ioctl COM1 74h parm=- data=db00000000000000 rc=0",
                            "dialog 1000 \"Enhanced Mode Paramaters 54h/74h\"",
                            "checked 1036 1038 1040 1042 1018 1026", "> click 2", "dismiss 1000 1",
                            "out of gestures"));
}

// The queried flags decide the buttons; a DMA field of 3 selects none of its group. Only bits
// 1 to 5 can change on OK: the driver's reports, the filler and Reserved go back as they came,
// a DMA field left without a choice keeps both its bits, and clicks on the report rows change
// nothing.
TEST_F(EnhancedModeTest, FlagsDecideTheButtonsAndOnlyTheOperatorsBitsChange) {
    struct Case {
        std::uint8_t flags;
        std::vector<std::uint16_t> clicks;
        const char* checked; // after the clicks
        const char* sent;
    };
    const Case cases[] = {
        {0x00, {}, "checked 1037 1039 1041 1043 1016 1035", "00a5b4c3d2e1f00f"},
        {0xFF, {}, "checked 1036 1038 1040 1042", "ffa5b4c3d2e1f00f"},
        {0x14, {}, "checked 1037 1039 1041 1043 1017 1026", "14a5b4c3d2e1f00f"},
        {0x28, {}, "checked 1037 1039 1041 1043 1018 1027", "28a5b4c3d2e1f00f"},
        {0xFD, {1042}, "checked 1036 1038 1040 1042", "ffa5b4c3d2e1f00f"},
        {0x0C, {1018}, "checked 1037 1039 1041 1043 1018 1035", "08a5b4c3d2e1f00f"},
        {0x34, {1016, 1027}, "checked 1037 1039 1041 1043 1016 1027", "20a5b4c3d2e1f00f"},
        {0x3E,
         {IDC_EMP_ENABLED_NO, IDC_EMP_RX_DISABLE, IDC_EMP_TX_DISABLE},
         "checked 1037 1039 1041 1043 1016 1035",
         "00a5b4c3d2e1f00f"},
        {0xC1,
         {IDC_EMP_SUPPORTED_NO, IDC_EMP_RXDMA_NO, IDC_EMP_TXDMA_NO, IDC_EMP_RX_ENABLE,
          IDC_EMP_TX_DEDICATE},
         "checked 1036 1038 1040 1043 1017 1027",
         "e5a5b4c3d2e1f00f"},
        {0x3F, {1036, 1037}, "checked 1036 1039 1041 1042", "3fa5b4c3d2e1f00f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[0x74] = {{0, {c.flags, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0, 0x0F}}};
        openPort(4);
        openEnhanced();
        for (const std::uint16_t id : c.clicks) {
            click(id);
        }
        marks(kButtons);
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(fe.saw(c.checked));
        const std::string set = std::string("54h parm=") + c.sent + " data=0";
        EXPECT_THAT(driver->calls,
                    ElementsAre("open", "74h parm=- data=8", "74h parm=- data=8", set, set));
    }
}

// A failed query is reported and the dialog decodes what the shared storage held; a failed set
// is reported and the dialog closes all the same.
TEST_F(EnhancedModeTest, FailuresAreReportedAndOkStillCloses) {
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x74] = {{31, {}}};
    driver->answers[0x54] = {{87, {}}};
    openPort(4);
    during([] {
        const BYTE held[] = {0x17, 1, 2, 3, 4, 5, 6, 7};
        std::memcpy(DataPacket, held, sizeof held);
    });
    openEnhanced();
    marks(kButtons);
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(eventsFrom("> menu 1060"),
                ElementsAre("> menu 1060", "ioctl COM4 74h parm=- data=1701020304050607 rc=31",
                            "ioctl COM4 74h parm=- data=1701020304050607 rc=31",
                            "box \"Debug Message\" \"RC=31 Line=N\nFile: emodparm.cpp\" 0",
                            "dialog 1000 \"Enhanced Mode Paramaters 54h/74h\"",
                            "checked 1036 1039 1041 1042 1017 1026", "> click 1",
                            "ioctl COM4 54h parm=1701020304050607 data=- rc=87",
                            "ioctl COM4 54h parm=1701020304050607 data=- rc=87",
                            "box \"Debug Message\" \"RC=87 Line=N\nFile: emodparm.cpp\" 0",
                            "dismiss 1000 1", "out of gestures"));
}

TEST_F(EnhancedModeTest, CancelAndEscSendNothing) {
    openPort(3);
    openEnhanced();
    click(IDC_EMP_ENABLED_YES);
    click(DID_CANCEL);
    openEnhanced();
    click(IDC_EMP_RX_ENABLE);
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(requests("54h"), ElementsAre());
    EXPECT_EQ(std::ranges::count(events(), "dismiss 1000 1"), 2);
}

} // namespace
