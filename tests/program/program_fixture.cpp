/*
 * Prepares a clean set of services and ports for each test and gathers what the program does into
 * one ordered list, fe.events. The constructor clears state left by earlier tests, then connects
 * the trace, the tones and three simulated ports; the destructor detaches them again. Gestures and
 * checks are queued as closures on fe, so a test queues them before it calls run() and reads
 * events() afterwards. A scripted port instead logs its calls in the FakeDriver it shares with the
 * test.
 */
#include "program/program_fixture.h"

#include "extern.h"
#include "quorvel.h"

#include "serial/hex.h"
#include "win/switches.h"

#include <algorithm>
#include <regex>
#include <span>

extern const qpm::res::Bundle& QvProgramResources();

namespace progtest {

namespace {

class FakePort : public qpm::serial::Port {
  public:
    explicit FakePort(std::shared_ptr<FakeDriver> driver) : driver_(std::move(driver)) {}

    qpm::serial::Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                              std::span<std::uint8_t> data) override {
        // Logged before the answer is looked up, so requests without a scripted answer appear too.
        // Function 0x41 with parameter bytes 80 25 and no data packet gives "41h parm=8025
        // data=0".
        driver_->calls.push_back(qpm::serial::hexCode(function) +
                                 "h parm=" + qpm::serial::hexOrDash(parm) +
                                 " data=" + std::to_string(data.size()));
        auto found = driver_->answers.find(function);
        // An unscripted function succeeds and leaves the data packet as the caller filled it.
        if (found == driver_->answers.end() || found->second.empty()) {
            return qpm::serial::kOk;
        }
        // Copied, not referenced, because pop_front() below destroys the front element.
        const FakeDriver::Answer answer = found->second.front();
        // With answers 31 then 0, the first call returns 31 and each later one 0, since the last
        // entry stays queued.
        if (found->second.size() > 1) {
            found->second.pop_front();
        }
        if (answer.rc == qpm::serial::kOk) {
            // A longer reply is cut to the packet; a shorter one leaves the remaining bytes
            // unchanged.
            std::copy_n(answer.reply.begin(), std::min(answer.reply.size(), data.size()),
                        data.begin());
        }
        return answer.rc;
    }

    qpm::serial::Result close() override {
        driver_->calls.emplace_back("close");
        return driver_->closeRc;
    }

  private:
    std::shared_ptr<FakeDriver> driver_;
};

class FakeDevice : public qpm::serial::Device {
  public:
    explicit FakeDevice(std::shared_ptr<FakeDriver> driver) : driver_(std::move(driver)) {}

    qpm::serial::OpenResult open() override {
        driver_->calls.emplace_back("open");
        if (driver_->openRc != qpm::serial::kOk) {
            return {driver_->openRc, nullptr};
        }
        return {qpm::serial::kOk, std::make_unique<FakePort>(driver_)};
    }

  private:
    std::shared_ptr<FakeDriver> driver_;
};

// recordTone is a plain function without an object of its own, so the current fixture's front end
// is reached through this pointer.
FakeFrontEnd* toneTarget = nullptr;

void recordTone(ULONG frequency, ULONG milliseconds) {
    if (toneTarget != nullptr) {
        toneTarget->tone(frequency, milliseconds);
    }
}

// These globals outlive a fixture; without the reset, a handle left by one test would look like an
// open port to the next.
void resetProgramState() {
    HandleComm = 0;
    for (COMMSTRUCT& entry : CommStruct) {
        entry.CommHandle = 0;
    }
}

} // namespace

// The caller, the device and its ports share one FakeDriver, so a test can change answers or clear
// calls while the port is open.
std::shared_ptr<FakeDriver> installFakeDriver(int n) {
    auto driver = std::make_shared<FakeDriver>();
    qpm::dos::setDevice(n, std::make_unique<FakeDevice>(driver));
    return driver;
}

ProgramTest::ProgramTest() {
    using qpm::serial::sim::Options;
    qpm::win::resetWindowServices();
    qpm::win::setFailureSwitches({});
    qpm::dos::setFailureSwitches({});
    qpm::dos::resetDevices();
    qpm::win::setModuleResources(&QvProgramResources());
    qpm::dos::setTraceSink(&trace_);
    toneTarget = &fe;
    qpm::dos::setToneSink(recordTone);
    qpm::dos::setDevice(1, bench_.makeDevice(1, {Options::Wiring::kPeer, 2, {}}));
    qpm::dos::setDevice(2, bench_.makeDevice(2, {Options::Wiring::kPeer, 1, {}}));
    qpm::dos::setDevice(3, bench_.makeDevice(3, {Options::Wiring::kLoop, 0, {}}));
    resetProgramState();
}

// The sinks lead to trace_ and fe, members destroyed once this body ends, so they must be detached
// here.
ProgramTest::~ProgramTest() {
    qpm::dos::setTraceSink(nullptr);
    qpm::dos::setToneSink(nullptr);
    toneTarget = nullptr;
    qpm::dos::resetDevices();
    qpm::win::resetWindowServices();
    qpm::win::setModuleResources(nullptr);
    qpm::win::setFailureSwitches({});
    qpm::dos::setFailureSwitches({});
    resetProgramState();
}

int ProgramTest::run() {
    return qpm::dos::runProgram(QvProgramMain);
}

void ProgramTest::act(std::string label, std::function<qpm::win::GestureResult()> gesture) {
    fe.then([this, label = std::move(label), gesture = std::move(gesture)] {
        // Pushed before the gesture runs, so the lines it causes follow its label. A refused
        // gesture fails the test but leaves later gestures queued.
        fe.events.push_back("> " + label);
        EXPECT_EQ(gesture(), qpm::win::GestureResult::kOk) << label;
    });
}

void ProgramTest::menu(std::uint16_t id) {
    act("menu " + std::to_string(id), [id] { return qpm::win::gestures::menuCommand(id); });
}

void ProgramTest::click(std::uint16_t id) {
    act("click " + std::to_string(id), [id] { return qpm::win::gestures::click(id); });
}

void ProgramTest::key(qpm::win::KeyPress press, const std::string& name) {
    act("key " + name, [press] { return qpm::win::gestures::key(press); });
}

void ProgramTest::spin(std::uint16_t id, qpm::win::SpinDirection direction) {
    const std::string way = direction == qpm::win::SpinDirection::kUp ? "up" : "down";
    act("spin " + std::to_string(id) + " " + way,
        [id, direction] { return qpm::win::gestures::spin(id, direction); });
}

void ProgramTest::close() {
    act("close", [] { return qpm::win::gestures::requestClose(); });
}

void ProgramTest::during(std::function<void()> step) {
    fe.then(std::move(step));
}

std::vector<std::string> ProgramTest::events() const {
    static const std::regex kLine{"Line=[0-9]+"};
    std::vector<std::string> lines;
    for (const std::string& line : fe.events) {
        if (!line.starts_with("title ")) {
            // Source line numbers shift with edits: "RC=31 Line=66" becomes "RC=31 Line=N".
            // fe.events itself keeps the original text.
            lines.push_back(std::regex_replace(line, kLine, "Line=N"));
        }
    }
    return lines;
}

std::vector<std::string> ProgramTest::eventsFrom(const std::string& line) const {
    std::vector<std::string> all = events();
    // Without a match, find returns end() and the whole list is erased.
    all.erase(all.begin(), std::ranges::find(all, line));
    return all;
}

qpm::win::ControlView ProgramTest::control(std::uint16_t id) {
    if (const auto dialog = qpm::win::activeDialog()) {
        for (const auto& c : dialog->controls) {
            if (c.id == id) {
                return c;
            }
        }
    }
    // The failure does not stop the test; the caller goes on with a default view.
    ADD_FAILURE() << "no control " << id;
    return {};
}

std::uint16_t ProgramTest::focus() {
    const auto dialog = qpm::win::activeDialog();
    return dialog ? dialog->focusId : 0;
}

} // namespace progtest
