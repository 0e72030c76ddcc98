// Queue status: the receive and transmit counts on opening and on each UPDATE, and what the
// fields show when a query fails.
#include "program/test_query_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

const std::vector<std::uint16_t> kFields = {IDC_QUE_XMT_COUNT, IDC_QUE_XMT_SIZE, IDC_QUE_RCV_COUNT,
                                            IDC_QUE_RCV_SIZE};

class QueueTest : public progtest::QueryDialogTest {
  protected:
    void openQueues() { open(IDM_IO_QUEUE_MANAGEMENT); }
    // Another program sends `count` bytes from COMn at once (44h), as the peer's operator would.
    void sendFrom(int port, int count) {
        during([this, port, count] {
            const std::size_t before = fe.events.size();
            const std::string name = "COM" + std::to_string(port);
            HFILE hf = 0;
            ULONG ulAction = 0;
            ASSERT_EQ(DosOpen(name.c_str(), &hf, &ulAction, 0, FILE_NORMAL,
                              OPEN_ACTION_OPEN_IF_EXISTS,
                              OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr),
                      0U);
            for (int i = 0; i < count; ++i) {
                BYTE bChar = 'a';
                ULONG ulParmLen = 1;
                EXPECT_EQ(DosDevIOCtl(hf, IOCTL_ASYNC, ASYNC_TRANSMITIMM, &bChar, 1, &ulParmLen,
                                      nullptr, 0, nullptr),
                          0U);
            }
            DosClose(hf);
            fe.events.resize(before); // the sender's requests stay out of the trace
        });
    }
};

// Bytes the peer sends wait in COM1's receive queue; UPDATE asks both queues again, one 68h
// and one 69h request (each issued twice) in that order, and gives OK the focus back.
TEST_F(QueueTest, ShowsTheReceivedBytesAndUpdatesOnRequest) {
    sendFrom(2, 12);
    openPort(1);
    openQueues();
    entries(kFields);
    key({qpm::res::VirtualKey::Tab, qpm::res::kNoModifier}, "Tab");
    sendFrom(2, 3);
    click(IDC_QUE_UPDATE);
    entries(kFields);
    lookAtFocus();
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    const std::string rx12 = "ioctl COM1 68h parm=- data=0c000004 rc=0";
    const std::string rx15 = "ioctl COM1 68h parm=- data=0f000004 rc=0";
    const std::string tx = "ioctl COM1 69h parm=- data=00000004 rc=0";
    EXPECT_THAT(eventsFrom("> menu 1040"),
                ElementsAre("> menu 1040", rx12, rx12, tx, tx,
                            "dialog 650 \"I/O Xmt/Rcv Queues Management 68h/69h\"",
                            "entry 653 \"0\" limit=32", "entry 654 \"1024\" limit=32",
                            "entry 655 \"12\" limit=32", "entry 656 \"1024\" limit=32", "> key Tab",
                            "> click 661", rx15, rx15, tx, tx, "entry 653 \"0\" limit=32",
                            "entry 654 \"1024\" limit=32", "entry 655 \"15\" limit=32",
                            "entry 656 \"1024\" limit=32", "focus 1", "> click 1", "dismiss 650 1",
                            "out of gestures"));
}

// Counts are unsigned: 65535 is never shown as a negative number.
TEST_F(QueueTest, LargestCountsShowUnsigned) {
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x68] = {{0, {0xFF, 0xFF, 0xFF, 0xFF}}};
    driver->answers[0x69] = {{0, {0xFE, 0xFF, 0x00, 0x80}}};
    openPort(4);
    openQueues();
    entries(kFields);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(linesStarting("entry"),
                ElementsAre("entry 653 \"65534\" limit=32", "entry 654 \"32768\" limit=32",
                            "entry 655 \"65535\" limit=32", "entry 656 \"65535\" limit=32"));
}

// Each failed request has its report, the receive one first. One packet serves both queries:
// a transmit query that fills nothing repeats the receive counts; a pass whose both queries
// fill nothing shows zeros, never what memory held.
TEST_F(QueueTest, FailedQueriesAreReportedAndTheFieldsShowThePacket) {
    struct Case {
        std::uint32_t rxRc;
        std::uint32_t txRc;
        std::vector<std::string> shown; // 653, 654, 655, 656
    };
    const Case cases[] = {
        {0, 31, {"12", "1024", "12", "1024"}},
        {31, 0, {"0", "512", "0", "0"}},
        {31, 22, {"0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rxRc) + "/" + std::to_string(c.txRc));
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[0x68] = {{c.rxRc, {12, 0, 0x00, 0x04}}};
        driver->answers[0x69] = {{c.txRc, {0, 0, 0x00, 0x02}}};
        openPort(4);
        openQueues();
        entries(kFields);
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        std::vector<std::string> reports;
        for (const std::uint32_t rc : {c.rxRc, c.txRc}) {
            if (rc != 0) {
                reports.push_back("box \"Debug Message\" \"RC=" + std::to_string(rc) +
                                  " Line=N\nFile: qioques.cpp\" 0");
            }
        }
        EXPECT_EQ(linesStarting("box"), reports);
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            shown.push_back("entry " + std::to_string(kFields[i]) + " \"" + c.shown[i] +
                            "\" limit=32");
        }
        EXPECT_EQ(linesStarting("entry"), shown);
        EXPECT_TRUE(fe.saw("dismiss 650 1"));
    }
}

// Only the program writes the four fields.
TEST_F(QueueTest, FieldsRefuseTyping) {
    openPort(3);
    openQueues();
    during([] {
        for (const std::uint16_t id : kFields) {
            qpm::win::gestures::typeChar(id, '7');
            qpm::win::gestures::clearText(id);
        }
    });
    entries(kFields);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(linesStarting("entry"),
                ElementsAre("entry 653 \"0\" limit=32", "entry 654 \"1024\" limit=32",
                            "entry 655 \"0\" limit=32", "entry 656 \"1024\" limit=32"));
}

} // namespace
