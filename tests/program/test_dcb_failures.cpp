// The six dialogs of the device control block on a failed query and a failed set: the query's
// failure is reported and the dialog shows what the shared storage held; the set's failure is
// reported and keeps the dialog open with the operator's change, and the next OK sends the same
// packet again. Both reports name the dialog's own module. One table for all six, the flag byte
// dialogs and the numeric ones alike.
#include "program/test_query_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the storage holds when the query fails: every byte differs, the three flag bytes 2Ah.
const std::vector<std::uint8_t> kHeld = {0x10, 0x00, 0x20, 0x00, 0x2A, 0x2A,
                                         0x2A, 0x30, 0x40, 0x50, 0x60, 0x70};

// The steps, for the table's rows to call.
class DcbFailuresTest : public progtest::QueryDialogTest {
  public:
    using QueryDialogTest::click;
    using QueryDialogTest::entries;
    using QueryDialogTest::marks;
    using QueryDialogTest::type;
};

struct Member {
    const char* name;
    std::uint16_t command;
    std::uint16_t dialog;
    const char* module;
    // Records what the dialog shows (the marks of a flag byte dialog, the fields of a numeric
    // one), then makes the operator's one change.
    std::function<void(DcbFailuresTest&)> showAndChange;
    std::vector<std::string> shown; // what it shows of kHeld
    std::size_t offset;             // of the byte the change sets
    std::uint8_t changed;           // its value then
    std::size_t sentLength;         // of the packet OK sends
};

void PrintTo(const Member& member, std::ostream* out) {
    *out << member.name;
}

// A flag byte dialog: its marks, then a click on `button`.
std::function<void(DcbFailuresTest&)> marksThenClick(std::vector<std::uint16_t> buttons,
                                                     std::uint16_t button) {
    return [buttons = std::move(buttons), button](DcbFailuresTest& test) {
        test.marks(buttons);
        test.click(button);
    };
}

// A numeric dialog: both fields, then 7 typed into the first.
std::function<void(DcbFailuresTest&)> fieldsThenType(std::uint16_t first, std::uint16_t second) {
    return [first, second](DcbFailuresTest& test) {
        test.entries({first, second});
        test.type(first, "7");
    };
}

const std::vector<std::uint16_t> kFlags1Buttons = {
    IDC_DCB1_DTR_DISABLE, IDC_DCB1_DTR_ENABLE,     IDC_DCB1_DTR_INPUT,      IDC_DCB1_CTS_ENABLE,
    IDC_DCB1_CTS_DISABLE, IDC_DCB1_DSR_ENABLE,     IDC_DCB1_DSR_DISABLE,    IDC_DCB1_DCD_ENABLE,
    IDC_DCB1_DCD_DISABLE, IDC_DCB1_DSRSENS_ENABLE, IDC_DCB1_DSRSENS_DISABLE};
const std::vector<std::uint16_t> kFlags2Buttons = {
    IDC_DCB2_RTS_DISABLE,      IDC_DCB2_RTS_ENABLE,       IDC_DCB2_RTS_INPUT,
    IDC_DCB2_RTS_TOGGLE,       IDC_DCB2_TXFLOW_ENABLE,    IDC_DCB2_TXFLOW_DISABLE,
    IDC_DCB2_RXFLOW_ENABLE,    IDC_DCB2_RXFLOW_DISABLE,   IDC_DCB2_ERRCHAR_ENABLE,
    IDC_DCB2_ERRCHAR_DISABLE,  IDC_DCB2_NULLSTRIP_ENABLE, IDC_DCB2_NULLSTRIP_DISABLE,
    IDC_DCB2_BRKCHAR_ENABLE,   IDC_DCB2_BRKCHAR_DISABLE,  IDC_DCB2_RXMODE_NORMAL,
    IDC_DCB2_RXMODE_FULLDUPLEX};
const std::vector<std::uint16_t> kFlags3Buttons = {
    IDC_DCB3_WRINF_ENABLE,   IDC_DCB3_WRINF_DISABLE, IDC_DCB3_TRIGGER_1,   IDC_DCB3_TRIGGER_4,
    IDC_DCB3_TRIGGER_8,      IDC_DCB3_TRIGGER_14,    IDC_DCB3_BUFFER_NONE, IDC_DCB3_BUFFER_DISABLED,
    IDC_DCB3_BUFFER_ENABLED, IDC_DCB3_BUFFER_AUTO,   IDC_DCB3_READ_NORMAL, IDC_DCB3_READ_WAIT,
    IDC_DCB3_READ_NOWAIT,    IDC_DCB3_LOAD_1,        IDC_DCB3_LOAD_16};

const Member kMembers[] = {
    // 2Ah: DTR input handshaking, CTS on, DSR off, DCD on, DSR sensitivity off; DTR disabled
    // clears bits 0-1.
    {"Flags1",
     IDM_DCB_FLAGS1,
     IDD_DCBFLAGS1,
     "dcbflgs1.cpp",
     marksThenClick(kFlags1Buttons, IDC_DCB1_DTR_DISABLE),
     {"checked 1056 1061 1064 1065 1068"},
     4,
     0x28,
     12},
    // 2Ah: RTS control disabled, transmit flow off, receive flow on, error character off, null
    // stripping on, break character off, full duplex; RTS disabled is what it was.
    {"Flags2",
     IDM_DCB_FLAGS2,
     IDD_DCBFLAGS2,
     "dcbflgs2.cpp",
     marksThenClick(kFlags2Buttons, IDC_DCB2_RTS_DISABLE),
     {"checked 1104 1113 1114 1117 1118 1121 1129"},
     5,
     0x2A,
     12},
    // 2Ah: write infinite off, trigger 4, buffering disabled, normal read, load 1; write
    // infinite on sets bit 0.
    {"Flags3",
     IDM_DCB_FLAGS3,
     IDD_DCBFLAGS3,
     "dcbflgs3.cpp",
     marksThenClick(kFlags3Buttons, IDC_DCB3_WRINF_ENABLE),
     {"checked 1154 1158 1164 1169 1174"},
     6,
     0x2B,
     12},
    {"Timeouts",
     IDM_DCB_RDWR_TIMEOUT,
     IDD_DCBRDWRTIMEOUT,
     "dcbtmout.cpp",
     fieldsThenType(IDC_TMO_WRITE, IDC_TMO_READ),
     {"entry 951 \"16\" limit=5", "entry 952 \"32\" limit=5"},
     0,
     7,
     12},
    {"Replacement",
     IDM_DCB_ERRBRK_REPLACE,
     IDD_DCBERRBRKREPLACE,
     "dcbreplc.cpp",
     fieldsThenType(IDC_REPL_ERROR, IDC_REPL_BREAK),
     {"entry 1205 \"48\" limit=3", "entry 1202 \"64\" limit=3"},
     7,
     7,
     12},
    {"XonXoff",
     IDM_DCB_XONXOFF_CHAR,
     IDD_DCBXONXOFFCHAR,
     "dcbonoff.cpp",
     fieldsThenType(IDC_XONXOFF_XON, IDC_XONXOFF_XOFF),
     {"entry 1251 \"80\" limit=3", "entry 1252 \"96\" limit=3"},
     9,
     7,
     11},
};

class DcbFailures : public DcbFailuresTest, public ::testing::WithParamInterface<Member> {};

TEST_P(DcbFailures, FailedQueryShowsTheStorageAndFailedSetKeepsTheDialogOpen) {
    const Member& m = GetParam();
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x73] = {{31, {}}};
    driver->answers[0x53] = {{0, {}}, {87, {}}, {0, {}}};
    openPort(4);
    during([] { std::memcpy(DataPacket, kHeld.data(), kHeld.size()); });
    open(IDM_DEVICE_CONTROL_BLOCK, m.command);
    m.showAndChange(*this);
    click(DID_OK);
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(
        linesStarting("box"),
        (std::vector<std::string>{
            "box \"Debug Message\" \"RC=31 Line=N\nFile: " + std::string{m.module} + "\" 0",
            "box \"Debug Message\" \"RC=87 Line=N\nFile: " + std::string{m.module} + "\" 0"}));
    std::vector<std::string> shown = linesStarting("entry");
    for (const std::string& line : linesStarting("checked")) {
        shown.push_back(line);
    }
    EXPECT_EQ(shown, m.shown);
    // Both OKs send the same packet, twice each: the held bytes with the one change.
    std::vector<std::uint8_t> sent = kHeld;
    sent[m.offset] = m.changed;
    sent.resize(m.sentLength);
    const std::string set = "53h parm=" + progtest::packetHex(sent) + " data=0";
    EXPECT_EQ(std::ranges::count(driver->calls, set), 4);
    EXPECT_EQ(std::ranges::count_if(
                  driver->calls, [](const std::string& call) { return call.starts_with("53h"); }),
              4);
    EXPECT_EQ(std::ranges::count(events(), "dismiss " + std::to_string(m.dialog) + " 1"), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryDcbDialog, DcbFailures, ::testing::ValuesIn(kMembers),
                         [](const ::testing::TestParamInfo<Member>& param) {
                             return std::string{param.param.name};
                         });

} // namespace
