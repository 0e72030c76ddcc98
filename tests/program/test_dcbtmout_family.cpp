// The three numeric dialogs of the device control block (timeouts, replacement characters,
// XON and XOFF characters): what they show and where the focus rests, what OK stores and sends
// (only the dialog's two fields may differ; 11 bytes from the XON/XOFF dialog, 12 from the
// others), and texts that are no number (failed queries and sets of all six DCB dialogs:
// test_dcb_failures.cpp).
#include "program/test_query_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

struct Member {
    std::uint16_t command;
    std::uint16_t dialog;
    std::uint16_t first;
    std::uint16_t second;
    std::size_t sentLength;
};

const Member kTimeouts = {IDM_DCB_RDWR_TIMEOUT, IDD_DCBRDWRTIMEOUT, IDC_TMO_WRITE, IDC_TMO_READ,
                          12};
const Member kReplace = {IDM_DCB_ERRBRK_REPLACE, IDD_DCBERRBRKREPLACE, IDC_REPL_ERROR,
                         IDC_REPL_BREAK, 12};
const Member kXonXoff = {IDM_DCB_XONXOFF_CHAR, IDD_DCBXONXOFFCHAR, IDC_XONXOFF_XON,
                         IDC_XONXOFF_XOFF, 11};

// Every byte differs: write timeout 1234h, read timeout 5678h, flags 01 40 D2, error FE,
// break 00, XON 11, XOFF 13, filler 5A.
const std::vector<std::uint8_t> kQueried = {0x34, 0x12, 0x78, 0x56, 0x01, 0x40,
                                            0xD2, 0xFE, 0x00, 0x11, 0x13, 0x5A};

class DcbNumbersTest : public progtest::QueryDialogTest {
  protected:
    void openMember(const Member& m) { open(IDM_DEVICE_CONTROL_BLOCK, m.command); }
};

// The fields show unsigned decimal numbers limited to 5 or 3 characters; the timeout dialog
// puts the focus on its first field, the others on CANCEL and OK.
TEST_F(DcbNumbersTest, FieldsShowTheQueriedValuesUnsigned) {
    struct Case {
        const Member* member;
        std::vector<std::uint8_t> reply;
        const char* first;
        const char* second;
        int limit;
        int focus;
    };
    std::vector<std::uint8_t> extremes = kQueried;
    extremes[0] = extremes[1] = 0xFF; // write timeout 65535
    extremes[2] = extremes[3] = 0x00; // read timeout 0
    extremes[7] = 0x00;               // error character 0
    extremes[8] = 0xFF;               // break character 255
    extremes[9] = 0xFF;               // XON 255
    extremes[10] = 0x80;              // XOFF 128
    const Case cases[] = {
        {&kTimeouts, kQueried, "4660", "22136", 5, IDC_TMO_WRITE},
        {&kTimeouts, extremes, "65535", "0", 5, IDC_TMO_WRITE},
        {&kReplace, kQueried, "254", "0", 3, DID_CANCEL},
        {&kReplace, extremes, "0", "255", 3, DID_CANCEL},
        {&kXonXoff, kQueried, "17", "19", 3, DID_OK},
        {&kXonXoff, extremes, "255", "128", 3, DID_OK},
    };
    for (const Case& c : cases) {
        const Member& m = *c.member;
        SCOPED_TRACE(std::to_string(m.dialog) + " " + c.first);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[0x73] = {{0, c.reply}};
        openPort(4);
        openMember(m);
        entries({m.first, m.second});
        lookAtFocus();
        EXPECT_EQ(run(), 0);
        const std::string limit = " limit=" + std::to_string(c.limit);
        EXPECT_THAT(
            linesStarting("entry"),
            ElementsAre("entry " + std::to_string(m.first) + " \"" + c.first + "\"" + limit,
                        "entry " + std::to_string(m.second) + " \"" + c.second + "\"" + limit));
        EXPECT_TRUE(fe.saw("focus " + std::to_string(c.focus)));
    }
}

// What OK sends for what the operator typed (nothing typed: the field as shown). A text that
// is no unsigned 16-bit number leaves its field as queried; a character field keeps the low
// eight bits (300 stores 44); no other byte changes.
TEST_F(DcbNumbersTest, OkStoresTheTypedNumbersAndNothingElse) {
    struct Case {
        const Member* member;
        std::optional<std::string> first;
        std::optional<std::string> second;
        std::vector<std::pair<std::size_t, std::uint8_t>> changed; // offset, new byte
    };
    const Case cases[] = {
        {&kTimeouts, std::nullopt, std::nullopt, {}},
        {&kTimeouts, "65535", "0", {{0, 0xFF}, {1, 0xFF}, {2, 0x00}, {3, 0x00}}},
        {&kTimeouts, "300", "6000", {{0, 0x2C}, {1, 0x01}, {2, 0x70}, {3, 0x17}}},
        {&kTimeouts, "", "abc", {}},
        {&kTimeouts, "99999", "12a", {}},
        {&kTimeouts, "65536", "7", {{2, 0x07}, {3, 0x00}}},
        {&kTimeouts, "123456", "-1", {{0, 0x39}, {1, 0x30}}}, // the limit keeps "12345"
        {&kReplace, std::nullopt, std::nullopt, {}},
        {&kReplace, "300", "255", {{7, 0x2C}, {8, 0xFF}}},
        {&kReplace, "0", "", {{7, 0x00}}},
        {&kReplace, "x", "1234", {{8, 0x7B}}}, // the limit keeps "123"
        {&kXonXoff, std::nullopt, std::nullopt, {}},
        {&kXonXoff, "1", "2", {{9, 0x01}, {10, 0x02}}},
        {&kXonXoff, "256", "999", {{9, 0x00}, {10, 0xE7}}},
        {&kXonXoff, "+5", " ", {}},
    };
    for (const Case& c : cases) {
        const Member& m = *c.member;
        SCOPED_TRACE(std::to_string(m.dialog) + " \"" + c.first.value_or("-") + "\" \"" +
                     c.second.value_or("-") + "\"");
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[0x73] = {{0, kQueried}};
        openPort(4);
        openMember(m);
        if (c.first) {
            type(m.first, *c.first);
        }
        if (c.second) {
            type(m.second, *c.second);
        }
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        std::vector<std::uint8_t> sent = kQueried;
        for (const auto& [offset, value] : c.changed) {
            sent[offset] = value;
        }
        sent.resize(m.sentLength);
        const std::string set = "53h parm=" + progtest::packetHex(sent) + " data=0";
        EXPECT_THAT(driver->calls,
                    ElementsAre("open", "73h parm=- data=12", "73h parm=- data=12", set, set));
        EXPECT_TRUE(fe.saw("dismiss " + std::to_string(m.dialog) + " 1"));
    }
}

// On the simulated port: the values stored are what the next opening shows, the XON/XOFF set
// request leaves the filler byte behind, and CANCEL sends nothing.
TEST_F(DcbNumbersTest, StoredValuesAreWhatTheNextOpeningShows) {
    openPort(3);
    openMember(kTimeouts);
    type(IDC_TMO_WRITE, "100");
    type(IDC_TMO_READ, "65535");
    click(DID_OK);
    openMember(kXonXoff);
    type(IDC_XONXOFF_XON, "1");
    type(IDC_XONXOFF_XOFF, "2");
    click(DID_OK);
    openMember(kReplace);
    type(IDC_REPL_ERROR, "63");
    click(DID_CANCEL);
    openMember(kTimeouts);
    entries({IDC_TMO_WRITE, IDC_TMO_READ});
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(requests("53h"),
                ElementsAre("ioctl COM3 53h parm=6400ffff0140d20000111300 data=- rc=0",
                            "ioctl COM3 53h parm=6400ffff0140d20000111300 data=- rc=0",
                            "ioctl COM3 53h parm=6400ffff0140d200000102 data=- rc=0",
                            "ioctl COM3 53h parm=6400ffff0140d200000102 data=- rc=0"));
    EXPECT_THAT(linesStarting("entry"),
                ElementsAre("entry 951 \"100\" limit=5", "entry 952 \"65535\" limit=5"));
    EXPECT_EQ(requests("73h").back(), "ioctl COM3 73h parm=- data=6400ffff0140d20000010200 rc=0");
}

} // namespace
