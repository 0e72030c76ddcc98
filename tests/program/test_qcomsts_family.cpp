// The polled event dialogs (COM status, transmit data status, COM error, COM event): which radio
// of each row a queried byte or word marks, what a failed query shows, and that the display
// follows what happens on the ports.
#include "program/test_query_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

struct Row {
    std::uint16_t whenSet;
    std::uint16_t whenClear;
};

// The row tables as the dialogs' templates bind them, written out id by id.
struct Member {
    std::uint16_t command;
    std::uint16_t dialog;
    const char* title;
    std::uint8_t function;
    std::size_t width;
    std::vector<Row> rows;
};

const Member kCommStatus = {IDM_QRY_COMM_STATUS,
                            IDD_QRYCOMMSTS,
                            "Query COM Status 64h",
                            0x64,
                            1,
                            {{IDC_CST_B0_TRUE, IDC_CST_B0_FALSE},
                             {IDC_CST_B1_TRUE, IDC_CST_B1_FALSE},
                             {IDC_CST_B2_TRUE, IDC_CST_B2_FALSE},
                             {IDC_CST_B3_TRUE, IDC_CST_B3_FALSE},
                             {IDC_CST_B4_TRUE, IDC_CST_B4_FALSE},
                             {IDC_CST_B5_TRUE, IDC_CST_B5_FALSE},
                             {IDC_CST_B6_TRUE, IDC_CST_B6_FALSE},
                             {IDC_CST_B7_TRUE, IDC_CST_B7_FALSE}}};
const Member kXmtStatus = {IDM_QRY_XMT_DATA_STATUS,
                           IDD_QRYXMTDATASTS,
                           "Query Transmit Data Status 65h",
                           0x65,
                           1,
                           {{IDC_XST_B0_TRUE, IDC_XST_B0_FALSE},
                            {IDC_XST_B1_TRUE, IDC_XST_B1_FALSE},
                            {IDC_XST_B2_TRUE, IDC_XST_B2_FALSE},
                            {IDC_XST_B3_TRUE, IDC_XST_B3_FALSE},
                            {IDC_XST_B4_TRUE, IDC_XST_B4_FALSE},
                            {IDC_XST_B5_TRUE, IDC_XST_B5_FALSE}}};
const Member kCommError = {IDM_QRY_COMM_ERROR,
                           IDD_QRYCOMMERR,
                           "Query COM Error 6Dh",
                           0x6D,
                           2,
                           {{IDC_CER_B0_TRUE, IDC_CER_B0_FALSE},
                            {IDC_CER_B1_TRUE, IDC_CER_B1_FALSE},
                            {IDC_CER_B2_TRUE, IDC_CER_B2_FALSE},
                            {IDC_CER_B3_TRUE, IDC_CER_B3_FALSE}}};
const Member kCommEvent = {IDM_QRY_COMM_EVENT,
                           IDD_QRYCOMMEVT,
                           "Query COM Event Info 72h",
                           0x72,
                           2,
                           {{IDC_CEV_B0_SET, IDC_CEV_B0_NOTSET},
                            {IDC_CEV_B1_SET, IDC_CEV_B1_NOTSET},
                            {IDC_CEV_B2_SET, IDC_CEV_B2_NOTSET},
                            {IDC_CEV_B3_SET, IDC_CEV_B3_NOTSET},
                            {IDC_CEV_B4_SET, IDC_CEV_B4_NOTSET},
                            {IDC_CEV_B5_SET, IDC_CEV_B5_NOTSET},
                            {IDC_CEV_B6_SET, IDC_CEV_B6_NOTSET},
                            {IDC_CEV_B7_SET, IDC_CEV_B7_NOTSET},
                            {IDC_CEV_B8_SET, IDC_CEV_B8_NOTSET}}};

// "checked ..." as marks() records it: for each row in template order, the radio its bit
// selects.
std::string expectedMarks(const Member& m, unsigned value) {
    std::string line = "checked";
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        line += ' ';
        line += std::to_string((value >> i) & 1U ? m.rows[i].whenSet : m.rows[i].whenClear);
    }
    return line;
}

// What the fake driver records for a query of `width` bytes.
std::string queryCall(std::uint8_t function, std::size_t width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[function >> 4], kDigits[function & 0xF]} +
           "h parm=- data=" + std::to_string(width);
}

std::vector<std::uint16_t> radios(const Member& m) {
    std::vector<std::uint16_t> ids;
    for (const Row& r : m.rows) {
        ids.push_back(r.whenSet);
        ids.push_back(r.whenClear);
    }
    return ids;
}

class PolledEventTest : public progtest::QueryDialogTest {
  protected:
    void openMember(const Member& m) { open(IDM_POLLED_EVENTS, m.command); }
};

// Each value marks exactly one radio per row; bits beyond the shown rows mark nothing. The
// irregular ids of the COM event rows of bits 2 and 3 are among the cases.
TEST_F(PolledEventTest, QueriedValueMarksOneRadioPerRow) {
    struct Case {
        const Member* member;
        std::vector<std::uint8_t> reply;
        unsigned value;
    };
    const Case cases[] = {
        {&kCommStatus, {0x00}, 0x00},       {&kCommStatus, {0xFF}, 0xFF},
        {&kCommStatus, {0x81}, 0x81},       {&kXmtStatus, {0xC0}, 0x00},
        {&kXmtStatus, {0x3F}, 0x3F},        {&kXmtStatus, {0x2A}, 0x2A},
        {&kCommError, {0xF0, 0xFF}, 0x00},  {&kCommError, {0x05, 0x00}, 0x05},
        {&kCommError, {0x0A, 0x00}, 0x0A},  {&kCommEvent, {0x04, 0x00}, 0x04},
        {&kCommEvent, {0x08, 0x00}, 0x08},  {&kCommEvent, {0x00, 0x01}, 0x100},
        {&kCommEvent, {0xFF, 0xFE}, 0x0FF}, {&kCommEvent, {0xFF, 0x01}, 0x1FF},
    };
    for (const Case& c : cases) {
        const Member& m = *c.member;
        SCOPED_TRACE(std::to_string(m.dialog) + " value " + std::to_string(c.value));
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[m.function] = {{0, c.reply}};
        openPort(4);
        openMember(m);
        marks(radios(m));
        lookAtFocus();
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(fe.saw(expectedMarks(m, c.value)));
        EXPECT_TRUE(fe.saw("focus 1"));
        // OK sends nothing: the query, issued twice, is all the dialog asks.
        const std::string query = queryCall(m.function, m.width);
        EXPECT_THAT(driver->calls, ElementsAre("open", query, query));
    }
}

// A failed query is reported and the dialog opens all the same: all clear, since its packet
// starts at 0, except the transmit data status, whose preset 0xAA shows False, True, False ...
// The report names the member's own module.
TEST_F(PolledEventTest, FailedQueryIsReportedAndShowsThePreset) {
    struct Failed {
        const Member* member;
        unsigned shown;
        std::string module;
    };
    const Failed members[] = {{&kCommStatus, 0x00, "qcomsts.cpp"},
                              {&kXmtStatus, 0xAA, "qxmtsts.cpp"},
                              {&kCommError, 0x00, "qcomerr.cpp"},
                              {&kCommEvent, 0x00, "qcomevt.cpp"}};
    for (const auto& [member, shown, module] : members) {
        const Member& m = *member;
        SCOPED_TRACE(m.dialog);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[m.function] = {{31, {}}};
        openPort(4);
        openMember(m);
        marks(radios(m));
        key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
        EXPECT_EQ(run(), 0);
        const std::string report = "box \"Debug Message\" \"RC=31 Line=N\nFile: " + module + "\" 0";
        EXPECT_THAT(eventsFrom(report),
                    ElementsAre(report,
                                "dialog " + std::to_string(m.dialog) + " \"" + m.title + "\"",
                                expectedMarks(m, shown), "> key Esc",
                                "dismiss " + std::to_string(m.dialog) + " 1", "out of gestures"));
    }
}

// The error and event words clear when the driver answers, so the first of the two issues of
// the query takes what happened: the dialog shows what either answer held. The status bytes
// do not clear; for them the second answer alone counts, as for every request.
TEST_F(PolledEventTest, WordsThatClearOnReadShowBothAnswers) {
    struct Case {
        const Member* member;
        std::deque<progtest::FakeDriver::Answer> answers;
        unsigned shown;
        bool reported;
    };
    const Case cases[] = {
        {&kCommError, {{0, {0x05, 0x00}}, {0, {0x00, 0x00}}}, 0x05, false},
        {&kCommError, {{0, {0x01, 0x00}}, {0, {0x08, 0x00}}}, 0x09, false},
        {&kCommEvent, {{0, {0x38, 0x00}}, {0, {0x00, 0x00}}}, 0x38, false},
        {&kCommEvent, {{31, {}}, {0, {0x00, 0x01}}}, 0x100, false},
        {&kCommEvent, {{0, {0x04, 0x00}}, {31, {}}}, 0x04, true},
        {&kCommStatus, {{0, {0x01}}, {0, {0x02}}}, 0x02, false},
        {&kXmtStatus, {{0, {0x01}}, {0, {0x02}}}, 0x02, false},
    };
    for (const Case& c : cases) {
        const Member& m = *c.member;
        SCOPED_TRACE(std::to_string(m.dialog) + " shows " + std::to_string(c.shown));
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[m.function] = c.answers;
        openPort(4);
        openMember(m);
        marks(radios(m));
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(fe.saw(expectedMarks(m, c.shown)));
        EXPECT_EQ(linesStarting("box").size(), c.reported ? 1U : 0U);
        const std::string query = queryCall(m.function, m.width);
        EXPECT_THAT(driver->calls, ElementsAre("open", query, query));
    }
}

// The radios only show: a click changes no mark. OK and Esc close the dialog with 1.
TEST_F(PolledEventTest, ClicksChangeNoMarkAndOkOrEscClose) {
    openPort(3);
    openMember(kCommStatus);
    for (const std::uint16_t id : radios(kCommStatus)) {
        click(id);
    }
    marks(radios(kCommStatus));
    click(DID_OK);
    openMember(kCommEvent);
    click(IDC_CEV_B2_SET);
    marks({IDC_CEV_B2_SET, IDC_CEV_B2_NOTSET});
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fe.saw(expectedMarks(kCommStatus, 0)));
    EXPECT_TRUE(fe.saw("checked 906"));
    EXPECT_EQ(std::ranges::count(events(), "dismiss 750 1"), 1);
    EXPECT_EQ(std::ranges::count(events(), "dismiss 900 1"), 1);
}

// On the simulated ports: opening COM1 raises its DTR and RTS, which its peer COM2 sees change;
// the event word clears when read, so the second look shows nothing new.
TEST_F(PolledEventTest, EventWordShowsThePeersSignalChangesOnce) {
    openPort(1);
    openPort(2);
    openMember(kCommEvent);
    marks(radios(kCommEvent));
    click(DID_OK);
    openMember(kCommEvent);
    marks(radios(kCommEvent));
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    const std::vector<std::string> looks = {expectedMarks(kCommEvent, 0x38),
                                            expectedMarks(kCommEvent, 0x00)};
    EXPECT_EQ(linesStarting("checked"), looks);
}

// Output handshaking on CTS, switched on in the handshake dialog, holds COM1's transmitter
// while its peer is closed: the COM status shows it until another program opens COM2, which
// raises its RTS, COM1's CTS.
TEST_F(PolledEventTest, StatusFollowsTheHandshakeAndThePeer) {
    HFILE hfPeer = 0;
    openPort(1);
    open(IDM_DEVICE_CONTROL_BLOCK, IDM_DCB_FLAGS1);
    click(IDC_DCB1_CTS_ENABLE);
    click(DID_OK);
    openMember(kCommStatus);
    marks(radios(kCommStatus));
    click(DID_OK);
    during([&hfPeer] {
        ULONG ulAction = 0;
        ASSERT_EQ(DosOpen("COM2", &hfPeer, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr),
                  0U);
    });
    openMember(kCommStatus);
    marks(radios(kCommStatus));
    click(DID_OK);
    during([&hfPeer] { DosClose(hfPeer); });
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(linesStarting("checked"),
                ElementsAre(expectedMarks(kCommStatus, 0x01), expectedMarks(kCommStatus, 0x00)));
}

} // namespace
