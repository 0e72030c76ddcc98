// The three flag byte dialogs of the device control block (handshake, flow control, timeout
// processing and buffering): the buttons each value of the byte selects, the packet that OK
// sends back (only the dialog's own byte may differ), a failed query's held byte, and that a
// change made in one dialog is what every dialog reads next (failed queries and sets of all six
// DCB dialogs: test_dcb_failures.cpp).
#include "program/test_query_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

struct Member {
    std::uint16_t command;
    std::uint16_t dialog;
    std::size_t offset; // of the byte the dialog shows in the packet
    std::vector<std::uint16_t> buttons;
};

const Member kFlags1 = {IDM_DCB_FLAGS1,
                        IDD_DCBFLAGS1,
                        4,
                        {IDC_DCB1_DTR_DISABLE, IDC_DCB1_DTR_ENABLE, IDC_DCB1_DTR_INPUT,
                         IDC_DCB1_CTS_ENABLE, IDC_DCB1_CTS_DISABLE, IDC_DCB1_DSR_ENABLE,
                         IDC_DCB1_DSR_DISABLE, IDC_DCB1_DCD_ENABLE, IDC_DCB1_DCD_DISABLE,
                         IDC_DCB1_DSRSENS_ENABLE, IDC_DCB1_DSRSENS_DISABLE}};
const Member kFlags2 = {
    IDM_DCB_FLAGS2,
    IDD_DCBFLAGS2,
    5,
    {IDC_DCB2_RTS_DISABLE, IDC_DCB2_RTS_ENABLE, IDC_DCB2_RTS_INPUT, IDC_DCB2_RTS_TOGGLE,
     IDC_DCB2_TXFLOW_ENABLE, IDC_DCB2_TXFLOW_DISABLE, IDC_DCB2_RXFLOW_ENABLE,
     IDC_DCB2_RXFLOW_DISABLE, IDC_DCB2_ERRCHAR_ENABLE, IDC_DCB2_ERRCHAR_DISABLE,
     IDC_DCB2_NULLSTRIP_ENABLE, IDC_DCB2_NULLSTRIP_DISABLE, IDC_DCB2_BRKCHAR_ENABLE,
     IDC_DCB2_BRKCHAR_DISABLE, IDC_DCB2_RXMODE_NORMAL, IDC_DCB2_RXMODE_FULLDUPLEX}};
const Member kFlags3 = {IDM_DCB_FLAGS3,
                        IDD_DCBFLAGS3,
                        6,
                        {IDC_DCB3_WRINF_ENABLE, IDC_DCB3_WRINF_DISABLE, IDC_DCB3_TRIGGER_1,
                         IDC_DCB3_TRIGGER_4, IDC_DCB3_TRIGGER_8, IDC_DCB3_TRIGGER_14,
                         IDC_DCB3_BUFFER_NONE, IDC_DCB3_BUFFER_DISABLED, IDC_DCB3_BUFFER_ENABLED,
                         IDC_DCB3_BUFFER_AUTO, IDC_DCB3_READ_NORMAL, IDC_DCB3_READ_WAIT,
                         IDC_DCB3_READ_NOWAIT, IDC_DCB3_LOAD_1, IDC_DCB3_LOAD_16}};

// A packet whose every byte differs, so that a byte that moves or changes shows.
const std::vector<std::uint8_t> kQueried = {0x34, 0x12, 0x78, 0x56, 0x00, 0x00,
                                            0x00, 0x9A, 0xBC, 0xDE, 0xF0, 0x5A};

class DcbFlagsTest : public progtest::QueryDialogTest {
  protected:
    void openMember(const Member& m) { open(IDM_DEVICE_CONTROL_BLOCK, m.command); }
};

// Each case: the queried byte, the operator's clicks, the buttons then selected and the byte
// sent. Together they take every value of each two-bit field, those that select no button
// among them, and both values of each single bit; the irregular ids of the flow control rows
// 3 and 4 (1130/1117, 1118/1131) read and write bits 2 and 3.
TEST_F(DcbFlagsTest, ByteDecidesTheButtonsAndOkSendsOnlyThatByteChanged) {
    struct Case {
        const Member* member;
        std::uint8_t queried;
        std::vector<std::uint16_t> clicks;
        const char* checked;
        std::uint8_t sent;
    };
    const Case cases[] = {
        // Handshake: DTR mode in bits 0-1 (3 selects none and stays 3), bits 3-6 one row each,
        // bits 2 and 7 never shown and never changed.
        {&kFlags1, 0x00, {}, "checked 1054 1062 1064 1066 1068", 0x00},
        {&kFlags1, 0x01, {}, "checked 1055 1062 1064 1066 1068", 0x01},
        {&kFlags1, 0x02, {}, "checked 1056 1062 1064 1066 1068", 0x02},
        {&kFlags1, 0x03, {}, "checked 1062 1064 1066 1068", 0x03},
        {&kFlags1, 0xFF, {}, "checked 1061 1063 1065 1067", 0xFF},
        {&kFlags1, 0x28, {}, "checked 1054 1061 1064 1065 1068", 0x28},
        {&kFlags1,
         0xFF,
         {IDC_DCB1_DTR_ENABLE, IDC_DCB1_CTS_DISABLE, IDC_DCB1_DCD_DISABLE},
         "checked 1055 1062 1063 1066 1067",
         0xD5},
        {&kFlags1,
         0x84,
         {IDC_DCB1_DTR_INPUT, IDC_DCB1_CTS_ENABLE, IDC_DCB1_DSRSENS_ENABLE},
         "checked 1056 1061 1064 1066 1067",
         0xCE},
        {&kFlags1, 0x03, {IDC_DCB1_DTR_DISABLE}, "checked 1054 1062 1064 1066 1068", 0x00},
        // Flow control: RTS mode in bits 6-7, every value one button; bit 5 Normal or Full
        // duplex; bits 0-4 one row each.
        {&kFlags2, 0x00, {}, "checked 1104 1113 1115 1117 1131 1121 1128", 0x00},
        {&kFlags2, 0x40, {}, "checked 1105 1113 1115 1117 1131 1121 1128", 0x40},
        {&kFlags2, 0x80, {}, "checked 1106 1113 1115 1117 1131 1121 1128", 0x80},
        {&kFlags2, 0xFF, {}, "checked 1107 1112 1114 1130 1118 1120 1129", 0xFF},
        {&kFlags2, 0x04, {}, "checked 1104 1113 1115 1130 1131 1121 1128", 0x04},
        {&kFlags2, 0x08, {}, "checked 1104 1113 1115 1117 1118 1121 1128", 0x08},
        {&kFlags2,
         0x00,
         {IDC_DCB2_RTS_TOGGLE, IDC_DCB2_ERRCHAR_ENABLE, IDC_DCB2_RXMODE_FULLDUPLEX},
         "checked 1107 1113 1115 1130 1131 1121 1129",
         0xE4},
        {&kFlags2,
         0xFF,
         {IDC_DCB2_RTS_DISABLE, IDC_DCB2_ERRCHAR_DISABLE, IDC_DCB2_NULLSTRIP_DISABLE,
          IDC_DCB2_RXMODE_NORMAL},
         "checked 1104 1112 1114 1117 1131 1120 1128",
         0x13},
        {&kFlags2,
         0xC0,
         {IDC_DCB2_RTS_ENABLE, IDC_DCB2_NULLSTRIP_ENABLE, IDC_DCB2_TXFLOW_ENABLE},
         "checked 1105 1112 1115 1117 1118 1121 1128",
         0x49},
        {&kFlags2, 0x40, {IDC_DCB2_RTS_INPUT}, "checked 1106 1113 1115 1117 1131 1121 1128", 0x80},
        // Timeout processing and buffering: bit 0, read timeout in bits 1-2 (0 selects none and
        // stays 0), buffering in 3-4, trigger level in 5-6, transmit load in bit 7.
        {&kFlags3, 0x00, {}, "checked 1154 1157 1163 1174", 0x00},
        {&kFlags3, 0x2B, {}, "checked 1153 1158 1164 1169 1174", 0x2B},
        {&kFlags3, 0x54, {}, "checked 1154 1159 1165 1170 1174", 0x54},
        {&kFlags3, 0xFF, {}, "checked 1153 1160 1166 1171 1175", 0xFF},
        {&kFlags3, 0xD2, {}, "checked 1154 1159 1165 1169 1175", 0xD2},
        {&kFlags3, 0x00, {IDC_DCB3_READ_WAIT}, "checked 1154 1157 1163 1170 1174", 0x04},
        {&kFlags3,
         0x00,
         {IDC_DCB3_BUFFER_AUTO, IDC_DCB3_TRIGGER_14, IDC_DCB3_WRINF_ENABLE},
         "checked 1153 1160 1166 1174",
         0x79},
        {&kFlags3,
         0xFF,
         {IDC_DCB3_WRINF_DISABLE, IDC_DCB3_READ_NORMAL, IDC_DCB3_BUFFER_NONE, IDC_DCB3_TRIGGER_1,
          IDC_DCB3_LOAD_1},
         "checked 1154 1157 1163 1169 1174",
         0x02},
        {&kFlags3,
         0x06,
         {IDC_DCB3_LOAD_16, IDC_DCB3_BUFFER_DISABLED, IDC_DCB3_TRIGGER_4},
         "checked 1154 1158 1164 1171 1175",
         0xAE},
    };
    for (const Case& c : cases) {
        const Member& m = *c.member;
        SCOPED_TRACE(std::to_string(m.dialog) + " queried " + std::to_string(c.queried));
        fresh();
        auto driver = progtest::installFakeDriver(4);
        std::vector<std::uint8_t> reply = kQueried;
        reply[m.offset] = c.queried;
        driver->answers[0x73] = {{0, reply}};
        openPort(4);
        openMember(m);
        lookAtFocus();
        for (const std::uint16_t id : c.clicks) {
            click(id);
        }
        marks(m.buttons);
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(fe.saw("focus 1"));
        EXPECT_TRUE(fe.saw(c.checked));
        std::vector<std::uint8_t> sent = kQueried;
        sent[m.offset] = c.sent;
        const std::string set = "53h parm=" + progtest::packetHex(sent) + " data=0";
        EXPECT_THAT(driver->calls,
                    ElementsAre("open", "73h parm=- data=12", "73h parm=- data=12", set, set));
        EXPECT_TRUE(fe.saw("dismiss " + std::to_string(m.dialog) + " 1"));
    }
}

// The held handshake byte 2Ah shows DTR input handshaking and, after the click on 1054, sends
// DTR disabled; the other bits of the held byte go back unchanged.
TEST_F(DcbFlagsTest, FailedQueryDecodesTheHeldByte) {
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x73] = {{31, {}}};
    openPort(4);
    during([] {
        const BYTE held[] = {0x70, 0x17, 0x70, 0x17, 0x2A, 0x00, 0x02, 1, 2, 3, 4, 5};
        std::memcpy(DataPacket, held, sizeof held);
    });
    openMember(kFlags1);
    marks(kFlags1.buttons);
    click(IDC_DCB1_DTR_DISABLE);
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fe.saw("checked 1056 1061 1064 1065 1068"));
    EXPECT_EQ(std::ranges::count(driver->calls, "53h parm=701770172800020102030405 data=0"), 2);
}

// On the simulated port: what OK sends in one dialog is what every DCB dialog reads when it
// opens next; CANCEL and Esc send nothing.
TEST_F(DcbFlagsTest, ChangeInOneDialogShowsInTheNextOpeningOfEveryDcbDialog) {
    openPort(1);
    openMember(kFlags2);
    click(IDC_DCB2_RXMODE_FULLDUPLEX);
    click(IDC_DCB2_TXFLOW_ENABLE);
    click(DID_OK);
    openMember(kFlags1);
    click(IDC_DCB1_CTS_ENABLE);
    click(DID_CANCEL);
    openMember(kFlags3);
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    open(IDM_DEVICE_CONTROL_BLOCK, IDM_DCB_RDWR_TIMEOUT);
    click(DID_CANCEL);
    openMember(kFlags2);
    marks(kFlags2.buttons);
    click(DID_CANCEL);
    EXPECT_EQ(run(), 0);
    const std::string before = "ioctl COM1 73h parm=- data=701770170140d20000111300 rc=0";
    const std::string sent = "ioctl COM1 53h parm=701770170161d20000111300 data=- rc=0";
    const std::string after = "ioctl COM1 73h parm=- data=701770170161d20000111300 rc=0";
    EXPECT_THAT(linesStarting("ioctl"), ElementsAre(before, before, sent, sent, after, after, after,
                                                    after, after, after, after, after));
    EXPECT_TRUE(fe.saw("checked 1105 1112 1115 1117 1131 1121 1129"));
}

} // namespace
