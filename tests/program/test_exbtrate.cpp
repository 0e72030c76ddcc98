// Extended bit rate: the six fields of the query, the packet OK sends (offsets 4 to 11 as
// queried, the typed rate and fraction as words, texts that are no number left as queried), and
// the failures.
#include "program/test_line_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

const std::vector<std::uint16_t> kFields = {IDC_EBR_RATE,     IDC_EBR_FRACTION, IDC_EBR_MINIMUM,
                                            IDC_EBR_FRACTMIN, IDC_EBR_MAXIMUM,  IDC_EBR_FRACTMAX};

class ExtBitRateTest : public progtest::LineDialogTest {
  protected:
    void openExtBitRate() { open(IDM_LINE_CHARACTERISTICS, IDM_SET_EXT_BIT_RATE); }
};

TEST_F(ExtBitRateTest, ShowsTheQueryAndSendsItBackUnchanged) {
    openPort(1);
    openExtBitRate();
    entries(kFields);
    lookAtFocus();
    during([this] {
        for (const std::uint16_t id : kFields) {
            const bool rate = id == IDC_EBR_RATE || id == IDC_EBR_MINIMUM || id == IDC_EBR_MAXIMUM;
            EXPECT_EQ(control(id).textLimit, rate ? 6 : 3) << id;
            EXPECT_EQ(control(id).readOnly, id != IDC_EBR_RATE && id != IDC_EBR_FRACTION) << id;
        }
    });
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    const std::string query = "ioctl COM1 63h parm=- data=802500000a00000000e10000 rc=0";
    const std::string set = "ioctl COM1 43h parm=802500000a00000000e10000 data=- rc=0";
    EXPECT_THAT(eventsFrom("> menu 1013"),
                ElementsAre("> menu 1013", query, query,
                            "dialog 300 \"Set Extended Bit Rate 43h/63h\"", "entry 306 \"9600\"",
                            "entry 305 \"0\"", "entry 317 \"10\"", "entry 309 \"0\"",
                            "entry 310 \"57600\"", "entry 311 \"0\"", "focus 1", "> click 1", set,
                            set, "dismiss 300 1", "out of gestures"));
}

// The driver refuses a fraction above 255 (its alignment byte is not 0): the report, the
// dialog stays open with the text, and a second OK sends again.
TEST_F(ExtBitRateTest, RefusedRateKeepsTheDialogOpenForAnotherTry) {
    openPort(1);
    openExtBitRate();
    type(IDC_EBR_RATE, "19200");
    type(IDC_EBR_FRACTION, "300");
    click(DID_OK);
    entries({IDC_EBR_RATE, IDC_EBR_FRACTION});
    type(IDC_EBR_FRACTION, "128");
    click(DID_OK);
    openExtBitRate();
    entries({IDC_EBR_RATE, IDC_EBR_FRACTION});
    click(DID_CANCEL);
    EXPECT_EQ(run(), 0);
    const std::string refused = "ioctl COM1 43h parm=004b2c010a00000000e10000 data=- rc=87";
    const std::string taken = "ioctl COM1 43h parm=004b80000a00000000e10000 data=- rc=0";
    EXPECT_THAT(eventsFrom("> type 305 300"),
                ElementsAre("> type 305 300", "> click 1", refused, refused,
                            "box \"Debug Message\" \"RC=87 Line=N\nFile: exbtrate.cpp\" 0",
                            "entry 306 \"19200\"", "entry 305 \"300\"", "> type 305 128",
                            "> click 1", taken, taken, "dismiss 300 1", "> menu 1010",
                            "> menu 1013",
                            "ioctl COM1 63h parm=- data=004b80000a00000000e10000 rc=0",
                            "ioctl COM1 63h parm=- data=004b80000a00000000e10000 rc=0",
                            "dialog 300 \"Set Extended Bit Rate 43h/63h\"", "entry 306 \"19200\"",
                            "entry 305 \"128\"", "> click 2", "dismiss 300 1", "out of gestures"));
}

// A refused OK has put the typed words into the packet; a text that is no number on the next
// try sends its word as the query of this opening gave it, not the refused one.
TEST_F(ExtBitRateTest, AfterARefusalATextThatIsNoNumberSendsTheQueriedWord) {
    openPort(1);
    openExtBitRate();
    type(IDC_EBR_RATE, "19200");
    type(IDC_EBR_FRACTION, "300");
    click(DID_OK);
    type(IDC_EBR_RATE, "");
    type(IDC_EBR_FRACTION, "x");
    click(DID_OK);
    EXPECT_EQ(run(), 0);
    const std::string refused = "ioctl COM1 43h parm=004b2c010a00000000e10000 data=- rc=87";
    const std::string queried = "ioctl COM1 43h parm=802500000a00000000e10000 data=- rc=0";
    EXPECT_THAT(requests("43h"), ElementsAre(refused, refused, queried, queried));
    EXPECT_TRUE(fe.saw("dismiss 300 1"));
}

// Offsets 4 to 11 go back as queried, whatever the read-only fields show; a text that is no
// unsigned number from 0 to 65535 leaves its word as queried.
TEST_F(ExtBitRateTest, TypedTextsDecideTheFirstFourBytes) {
    struct Case {
        const char* rate;     // nullptr: not typed
        const char* fraction; // nullptr: not typed
        const char* sent;     // bytes 0 to 3
    };
    const Case cases[] = {
        {nullptr, nullptr, "80250000"}, // the fraction "0" clears the alignment byte
        {"19200", "0", "004b0000"},     {"9600", "300", "80252c01"}, {"65535", "255", "ffffff00"},
        {"0", "0", "00000000"},         {"65536", "1", "80250100"}, // above 65535
        {"1234567", "1", "80250100"}, // cut to "123456" by the limit: above 65535
        {"", "abc", "80250033"},      // empty, letters
        {"12a", "-1", "80250033"},    // not a whole number, a sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        fresh();
        auto driver = progtest::installFakeDriver(4);
        driver->answers[0x63] = {
            {0, {0x80, 0x25, 0x00, 0x33, 0x0A, 0x00, 0x05, 0x11, 0x00, 0xE1, 0x07, 0x22}}};
        openPort(4);
        openExtBitRate();
        during([] {
            // The read-only fields take no typing.
            for (const std::uint16_t id :
                 {IDC_EBR_MINIMUM, IDC_EBR_FRACTMIN, IDC_EBR_MAXIMUM, IDC_EBR_FRACTMAX}) {
                EXPECT_EQ(qpm::win::gestures::typeChar(id, '9'), qpm::win::GestureResult::kOk);
            }
        });
        if (c.rate != nullptr) {
            type(IDC_EBR_RATE, c.rate);
        }
        if (c.fraction != nullptr) {
            type(IDC_EBR_FRACTION, c.fraction);
        }
        entries({IDC_EBR_MINIMUM, IDC_EBR_FRACTMIN, IDC_EBR_MAXIMUM, IDC_EBR_FRACTMAX});
        click(DID_OK);
        EXPECT_EQ(run(), 0);
        const std::vector<std::string> opening = {"entry 317 \"10\"", "entry 309 \"5\"",
                                                  "entry 310 \"57600\"", "entry 311 \"7\""};
        EXPECT_EQ(eventsFrom("entry 317 \"10\"", opening.size()), opening);
        const std::string set = std::string("43h parm=") + c.sent + "0a00051100e10722 data=0";
        EXPECT_THAT(driver->calls,
                    ElementsAre("open", "63h parm=- data=12", "63h parm=- data=12", set, set));
        EXPECT_TRUE(fe.saw("dismiss 300 1"));
    }
}

// A query that fills nothing shows what the shared packet storage held; OK sends it back with
// the edited fields. CANCEL sends nothing.
TEST_F(ExtBitRateTest, FailedQueryShowsWhatTheStorageHeld) {
    auto driver = progtest::installFakeDriver(4);
    driver->answers[0x63] = {{31, {}}};
    openPort(4);
    during([] {
        const BYTE held[] = {0x60, 0x09, 0x02, 0x00, 0x2C, 0x01,
                             0x00, 0x00, 0xB0, 0x04, 0x03, 0x00};
        std::memcpy(DataPacket, held, sizeof held);
    });
    openExtBitRate();
    entries(kFields);
    type(IDC_EBR_FRACTION, "9");
    click(DID_OK);
    openExtBitRate();
    type(IDC_EBR_RATE, "1200");
    click(DID_CANCEL);
    EXPECT_EQ(run(), 0);
    const std::vector<std::string> opening = {
        "> menu 1013",
        "ioctl COM4 63h parm=- data=600902002c010000b0040300 rc=31",
        "ioctl COM4 63h parm=- data=600902002c010000b0040300 rc=31",
        "box \"Debug Message\" \"RC=31 Line=N\nFile: exbtrate.cpp\" 0",
        "dialog 300 \"Set Extended Bit Rate 43h/63h\"",
        "entry 306 \"2400\"",
        "entry 305 \"2\"",
        "entry 317 \"300\"",
        "entry 309 \"0\"",
        "entry 310 \"1200\"",
        "entry 311 \"3\"",
        "> type 305 9",
        "> click 1",
        "ioctl COM4 43h parm=600909002c010000b0040300 data=- rc=0"};
    EXPECT_EQ(eventsFrom("> menu 1013", opening.size()), opening);
    EXPECT_EQ(std::ranges::count_if(driver->calls,
                                    [](const std::string& c) { return c.starts_with("43h"); }),
              2);
}

} // namespace
