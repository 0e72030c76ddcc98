// A request that runs long, with the real widgets and a device whose requests the test holds:
// meanwhile the pointer shows busy, the client area is painted again from what it last showed
// without the program being called, and the operator's gestures wait; once the request is done
// each takes effect exactly once, in the order it was made.
#include "operator_driver.h"
#include "qt_app.h"

#include "dos/devices.h"
#include "dos/slow_request.h"
#include "qpm/pmwin.h"
#include "support/held_device.h"
#include "support/tiny_program.h"
#include "win/frontend.h"
#include "win/switches.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRadioButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qttest {
namespace {

using namespace tinytest;
using ::testing::ElementsAre;

// The launcher's connection of the control-program services to the front end, with a step the
// test takes while the next slow request is held.
class Watch final : public qpm::dos::SlowRequestObserver {
  public:
    explicit Watch(qpm::qtfe::QtFrontEnd& frontEnd) : frontEnd_(frontEnd) {}

    void slowRequestBegan() override {
        ++began;
        frontEnd_.requestRunsLong();
    }
    void slowRequestWaiting() override {
        frontEnd_.requestStillRuns();
        if (meanwhile) {
            std::exchange(meanwhile, nullptr)();
        }
    }
    void slowRequestEnded() override {
        ++ended;
        frontEnd_.requestDone();
    }

    std::function<void()> meanwhile; // runs once, on the first beat of the next slow request
    int began = 0;
    int ended = 0;

  private:
    qpm::qtfe::QtFrontEnd& frontEnd_;
};

std::string logged(const char* what, int id, int code) {
    return std::string(what) + " " + std::to_string(id) + " " + std::to_string(code);
}

Qt::CursorShape pointerShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor == nullptr ? Qt::ArrowCursor : cursor->shape();
}

class SlowRequestTest : public ::testing::Test {
  public: // the cases of the dialog test reach the operator and the widgets
    SlowRequestTest() : frontEnd(nullptr), driver(frontEnd), watch(frontEnd) {
        application();
        qpm::win::resetWindowServices();
        qpm::win::setModuleResources(&tinyBundle());
        qpm::win::setFrontEnd(&frontEnd);
        qpm::dos::resetDevices();
        qpm::dos::setDevice(3, std::make_unique<heldtest::HeldDevice>(gate));
        qpm::dos::setSlowRequestObserver(&watch);
        TinyProgram::log.clear();
    }
    ~SlowRequestTest() override {
        gate->open();
        EXPECT_TRUE(driver.allStepsRan());
        EXPECT_FALSE(gate->overstayed());
        EXPECT_EQ(watch.began, watch.ended);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        qpm::dos::setSlowRequestObserver(nullptr);
        qpm::dos::resetDevices();
        qpm::win::setFrontEnd(nullptr);
        qpm::win::resetWindowServices();
        qpm::win::setModuleResources(nullptr);
    }

    static bool checkedInManager(std::uint16_t id) {
        const std::optional<qpm::win::DialogView> dialog = qpm::win::activeDialog();
        if (dialog) {
            for (const qpm::win::ControlView& control : dialog->controls) {
                if (control.id == id) {
                    return control.checked;
                }
            }
        }
        ADD_FAILURE() << "no control " << id;
        return false;
    }

    std::shared_ptr<heldtest::Gate> gate = std::make_shared<heldtest::Gate>();
    qpm::qtfe::QtFrontEnd frontEnd;
    OperatorDriver driver;
    Watch watch;
};

TEST_F(SlowRequestTest, TheMainWindowPaintsFromItsPictureAndHoldsKeysAndClicks) {
    int paintsBefore = -1;
    watch.meanwhile = [&] {
        EXPECT_EQ(pointerShape(), Qt::WaitCursor);
        QWidget* client = frontEnd.mainWindowWidget()->centralWidget();
        paintsBefore = TinyProgram::paints;
        client->repaint();
        const QImage shown = client->grab().toImage();
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::blue));
        EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), QColor(Qt::blue));
        // Grown meanwhile: what the picture holds is shown, the rest waits for the program.
        QWidget* main = frontEnd.mainWindowWidget();
        main->resize(main->size() + QSize(40, 30));
        frontEnd.requestStillRuns();
        const QImage grown = client->grab().toImage();
        ASSERT_GT(grown.width(), shown.width());
        EXPECT_EQ(grown.pixelColor(0, 0), QColor(Qt::blue));
        EXPECT_NE(grown.pixelColor(grown.width() - 1, grown.height() - 1), QColor(Qt::blue));
        driver.pressKey(Qt::Key_F3);
        driver.pressKey(Qt::Key_Backspace, Qt::AltModifier);
        driver.chooseMenu(kPortItem);
        frontEnd.requestStillRuns();
        // Nothing of the program ran, and the manager was told nothing.
        EXPECT_EQ(TinyProgram::paints, paintsBefore);
        EXPECT_THAT(TinyProgram::log, ElementsAre(logged("command", kPortTalkItem, CMDSRC_MENU)));
        gate->open();
    };
    driver.then([&] { driver.chooseMenu(kFileMenu); })
        .then([&] {
            gate->close();
            driver.chooseMenu(kPortTalkItem);
        })
        .then([&] {
            EXPECT_EQ(watch.ended, 1);
            EXPECT_EQ(pointerShape(), Qt::ArrowCursor);
            EXPECT_GT(TinyProgram::paints, paintsBefore) << "what was shown from the picture";
        });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_EQ(watch.began, 1);
    EXPECT_THAT(TinyProgram::log, ElementsAre(logged("command", kPortTalkItem, CMDSRC_MENU),
                                              logged("command", 1070, CMDSRC_ACCELERATOR),
                                              logged("command", 1071, CMDSRC_ACCELERATOR),
                                              logged("command", kPortItem, CMDSRC_MENU)));
    ASSERT_EQ(driver.boxes.size(), 1U);
    EXPECT_EQ(driver.boxes[0].text, "No Comm Port has been selected");
}

// However the operator cancels the dialog while its request runs, the click made first is made
// first, and the dialog ends once, afterwards.
struct Cancel {
    const char* how;
    void (*cancel)(SlowRequestTest&);
};

void PrintTo(const Cancel& cancel, std::ostream* out) {
    *out << cancel.how;
}

class SlowDialogTest : public SlowRequestTest, public ::testing::WithParamInterface<Cancel> {};

TEST_P(SlowDialogTest, HoldsAClickAndTheCancelUntilTheRequestIsDone) {
    watch.meanwhile = [&] {
        // The press does not even reach the widget: it shows no pressed look meanwhile.
        auto* yes = static_cast<QRadioButton*>(driver.control(kAutoYes));
        QTest::mousePress(yes, Qt::LeftButton, {}, yes->rect().center());
        EXPECT_FALSE(yes->isDown());
        QTest::mouseRelease(yes, Qt::LeftButton, {}, yes->rect().center());
        GetParam().cancel(*this);
        frontEnd.requestStillRuns();
        ASSERT_NE(frontEnd.dialogWidget(), nullptr);
        EXPECT_TRUE(frontEnd.dialogWidget()->isVisible());
        EXPECT_FALSE(yes->isChecked());
        EXPECT_FALSE(checkedInManager(kAutoYes));
        EXPECT_EQ(TinyProgram::log.size(), 2U);
        gate->open();
    };
    driver.then([&] { driver.chooseMenu(kFileMenu); })
        .then([&] { driver.chooseMenu(kPortDialogItem); })
        .then([&] {
            gate->close();
            driver.clickControl(kPlainOn);
        });
    EXPECT_EQ(TinyProgram::run(), kExitCode);
    EXPECT_EQ(watch.began, 1);
    EXPECT_THAT(TinyProgram::log, ElementsAre(logged("command", kPortDialogItem, CMDSRC_MENU),
                                              logged("control", kPlainOn, BN_CLICKED),
                                              logged("control", kAutoYes, BN_CLICKED),
                                              logged("command", DID_CANCEL, CMDSRC_OTHER)));
}

void pressEsc(SlowRequestTest& test) {
    test.driver.pressKey(Qt::Key_Escape);
}
void closeFromTitleBar(SlowRequestTest& test) {
    test.frontEnd.dialogWidget()->close();
}
std::string cancelName(const ::testing::TestParamInfo<Cancel>& param) {
    return param.param.how;
}

INSTANTIATE_TEST_SUITE_P(Cancels, SlowDialogTest,
                         ::testing::Values(Cancel{"Esc", pressEsc},
                                           Cancel{"TitleBar", closeFromTitleBar}),
                         cancelName);

} // namespace
} // namespace qttest
