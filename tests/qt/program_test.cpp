// The real program on simulated ports through the Qt front end's widgets: each gesture reaches
// the program and the driver as it does through the script front end.
#include "operator_driver.h"
#include "program_machine.h"
#include "qt_app.h"

#include "frontend/script/script_frontend.h"
#include "qpm/pmwin.h"

#include <QAbstractSpinBox>
#include <QRadioButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace qttest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// These ids are the same numbers the script in SameJourney uses: "menu 1000" there is
// kPortSelection here, and "spin 151" is kBitRateSpin.
constexpr std::uint16_t kPortSelection = 1000;
constexpr std::uint16_t kLineMenu = 1010;
constexpr std::uint16_t kSetBitRate = 1011;
constexpr std::uint16_t kComSelDialog = 100;
constexpr std::uint16_t kBitRateDialog = 150;
constexpr std::uint16_t kBitRateSpin = 151;

// A test first queues its gestures as steps on the driver, then calls machine.run(), which plays
// them against the program. Results are read afterwards from machine.trace, driver.boxes and
// driver.dialogsSeen.
class ProgramThroughQt : public ::testing::Test {
  protected:
    explicit ProgramThroughQt(const std::vector<std::string_view>& ports = {})
        : frontEnd(nullptr), driver(frontEnd), machine(frontEnd, ProgramMachine::portMap(ports)) {
        application();
    }
    // Steps hold expectations of their own, so a run that ended with some still queued could pass
    // without checking them; this makes it fail.
    ~ProgramThroughQt() override { EXPECT_TRUE(driver.allStepsRan()); }

    // Only queues the three steps. They run after this method has returned, which is why radioId
    // is captured by value.
    void openPort(std::uint16_t radioId) {
        driver.then([this] { driver.chooseMenu(kPortSelection); })
            .then([this, radioId] { driver.clickControl(radioId); })
            .then([this] { driver.clickControl(DID_OK); });
    }
    // Takes two steps because the submenu has to be opened before its command can be chosen. With
    // no port open, the second step leads to a message box instead of the dialog.
    void openBitRate() {
        driver.then([this] { driver.chooseMenu(kLineMenu); }).then([this] {
            driver.chooseMenu(kSetBitRate);
        });
    }
    // Returns the trace lines for one request code, in the order they were made. The spaces around
    // the code make it match as a whole word, as in "ioctl COM2 41h parm=00e1", and not as part of
    // another field.
    std::vector<std::string> ioctls(const std::string& function) const {
        std::vector<std::string> lines;
        for (const std::string& line : machine.trace) {
            if (line.find(" " + function + " ") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Declared first because the driver and the machine are both constructed from it; members are
    // built in this order and destroyed in reverse.
    qpm::qtfe::QtFrontEnd frontEnd;
    OperatorDriver driver;
    ProgramMachine machine;
};

TEST_F(ProgramThroughQt, PortSelectionOpensTheCheckedPort) {
    driver.then([this] { driver.chooseMenu(kPortSelection); })
        .then([this] {
            // A failed ASSERT inside a step returns from that lambda only, so it protects the
            // dereference below but does not end the test.
            ASSERT_NE(frontEnd.dialogWidget(), nullptr);
            EXPECT_EQ(frontEnd.dialogWidget()->windowTitle(), QStringLiteral("Comm Selection"));
            EXPECT_EQ(driver.focusedWidget(), driver.control(DID_OK));
            driver.clickControl(103);
        })
        .then([this] {
            EXPECT_TRUE(static_cast<QRadioButton*>(driver.control(103))->isChecked());
            driver.clickControl(DID_OK);
        })
        .then([this] { EXPECT_EQ(frontEnd.dialogWidget(), nullptr); });
    EXPECT_EQ(machine.run(), 0);
    // ElementsAre with one matcher also demands that nothing else was traced: this journey opens
    // the port once and makes no request.
    EXPECT_THAT(machine.trace, ElementsAre(StartsWith("open COM3 rc=0")));
    EXPECT_THAT(driver.dialogsSeen, ElementsAre(kComSelDialog));
}

TEST_F(ProgramThroughQt, DeviceDialogWithoutAPortShowsMessage5AndNoDialog) {
    openBitRate();
    EXPECT_EQ(machine.run(), 0);
    ASSERT_EQ(driver.boxes.size(), 1U);
    EXPECT_EQ(driver.boxes[0].text, "No Comm Port has been selected");
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
    EXPECT_THAT(driver.dialogsSeen, IsEmpty());
    EXPECT_THAT(machine.trace, IsEmpty());
}

TEST_F(ProgramThroughQt, SpinStepsAndOkSendTheChosenRate) {
    openPort(101);
    openBitRate();
    driver
        .then([this] {
            // The simulated port runs at 9600 at first.
            EXPECT_EQ(static_cast<QAbstractSpinBox*>(driver.control(kBitRateSpin))->text(),
                      QStringLiteral("9600"));
            driver.clickSpinArrow(kBitRateSpin, true);
        })
        .then([this] { driver.clickSpinArrow(kBitRateSpin, true); })
        .then([this] {
            // Two steps up from 9600 give 38400, so the list has one rate between them.
            EXPECT_EQ(static_cast<QAbstractSpinBox*>(driver.control(kBitRateSpin))->text(),
                      QStringLiteral("38400"));
            driver.clickControl(DID_OK);
        });
    EXPECT_EQ(machine.run(), 0);
    // 38400 is 9600h, sent twice by the program's request convention.
    EXPECT_THAT(ioctls("41h"), ElementsAre(HasSubstr("parm=0096"), HasSubstr("parm=0096")));
    EXPECT_THAT(driver.dialogsSeen, ElementsAre(kComSelDialog, kBitRateDialog));
}

TEST_F(ProgramThroughQt, EscCancelsTheBitRateDialogWithoutARequest) {
    openPort(101);
    openBitRate();
    driver.then([this] { driver.pressKey(Qt::Key_Escape); });
    EXPECT_EQ(machine.run(), 0);
    // The 61h query shows that the dialog really opened and read the port, so the missing 41h
    // below means a cancel and not a journey that never got there.
    EXPECT_THAT(ioctls("61h"), Not(IsEmpty()));
    EXPECT_THAT(ioctls("41h"), IsEmpty());
}

class FailingPortThroughQt : public ProgramThroughQt {
  protected:
    // The port's settings make request 61h fail while COM3 itself still opens, so the failure
    // first shows when the bit rate dialog queries the rate.
    FailingPortThroughQt() : ProgramThroughQt({"COM3=sim?loop&fail=61h"}) {}
};

TEST_F(FailingPortThroughQt, AFailedQueryIsReportedInTheDebugBox) {
    openPort(103);
    openBitRate();
    driver.then([this] {
        // The query failed: nothing matches, so the first rate shows and OK has the focus.
        EXPECT_EQ(static_cast<QAbstractSpinBox*>(driver.control(kBitRateSpin))->text(),
                  QStringLiteral("1200"));
        EXPECT_EQ(driver.focusedWidget(), driver.control(DID_OK));
    });
    EXPECT_EQ(machine.run(), 0);
    ASSERT_EQ(driver.boxes.size(), 1U);
    EXPECT_EQ(driver.boxes[0].title, "Debug Message");
    // The line number is left unchecked, so edits that move code in bitrate.cpp don't break the
    // test.
    EXPECT_THAT(driver.boxes[0].text, StartsWith("RC=31 Line="));
    EXPECT_THAT(driver.boxes[0].text, HasSubstr("\nFile: bitrate.cpp"));
}

// The same operator journey, once as a script and once with the mouse, leaves the driver in the
// same state after the same requests.
TEST(SameJourney, ScriptAndQtEndWithTheSameDriverState) {
    application();
    // "click 102" selects COM2 and "click 1" is OK. The script chooses 1011 directly, while the Qt
    // journey opens submenu 1010 first; the traces must match all the same.
    const std::string script = "menu 1000\nclick 102\nclick 1\nmenu 1011\n"
                               "spin 151 up\nspin 151 up\nspin 151 down\nspin 151 up\n"
                               "spin 151 up\nclick 1\n";
    std::vector<std::string> scriptTrace;
    std::string scriptState;
    {
        std::istringstream in(script);
        std::ostringstream transcript;
        qpm::scriptfe::ScriptFrontEnd scripted(in, transcript);
        ProgramMachine machine(scripted, ProgramMachine::portMap());
        ASSERT_EQ(machine.run(), 0);
        scriptTrace = machine.trace;
        // Read while this machine still exists; the block then destroys it, so the second journey
        // starts with a machine of its own.
        scriptState = ProgramMachine::portState(2);
    }
    std::vector<std::string> qtTrace;
    std::string qtState;
    {
        qpm::qtfe::QtFrontEnd frontEnd(nullptr);
        OperatorDriver driver(frontEnd);
        ProgramMachine machine(frontEnd, ProgramMachine::portMap());
        driver.then([&] { driver.chooseMenu(kPortSelection); })
            .then([&] { driver.clickControl(102); })
            .then([&] { driver.clickControl(DID_OK); })
            .then([&] { driver.chooseMenu(kLineMenu); })
            .then([&] { driver.chooseMenu(kSetBitRate); });
        // The same moves as in the script: from 9600 up to 38400, down one, then up two to 57600.
        // The step down makes the order of the gestures matter.
        for (const bool up : {true, true, false, true, true}) {
            driver.then([&driver, up] { driver.clickSpinArrow(kBitRateSpin, up); });
        }
        driver.then([&] { driver.clickControl(DID_OK); });
        ASSERT_EQ(machine.run(), 0);
        EXPECT_TRUE(driver.allStepsRan());
        qtTrace = machine.trace;
        qtState = ProgramMachine::portState(2);
    }
    // Equality alone would also hold for two empty traces, so this pins one to the expected
    // request: 57600 is E100h, traced low byte first as 00e1.
    EXPECT_THAT(scriptTrace, Contains(HasSubstr("ioctl COM2 41h parm=00e1"))); // 57600
    EXPECT_EQ(qtTrace, scriptTrace);
    EXPECT_EQ(qtState, scriptState);
    EXPECT_THAT(qtState, StartsWith("61h=00e1 rc=0"));
}

} // namespace
} // namespace qttest
