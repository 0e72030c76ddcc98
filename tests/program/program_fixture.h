// The common ground of the program's tests: fresh window and device services, the program's
// own resources, the default simulated ports, a recording front end whose event lines also
// carry the request trace, and a driver for tests that answers as each test tells it.
//
// Usage:
//   class MyTest : public progtest::ProgramTest {};
//   TEST_F(MyTest, Something) {
//       menu(IDM_PORT_SELECTION); click(IDC_COM1); click(DID_OK);
//       EXPECT_EQ(run(), 0);
//       EXPECT_THAT(events(), ...);
//   }
//
// events() are FakeFrontEnd's lines (see tests/support/fake_frontend.h) without the "title"
// lines, with the trace lines of design section 5 in the order they happened, a "> ACTION" line
// before each queued gesture, and "Line=N" in place of the source line of an error report.
#pragma once

#include "support/fake_frontend.h"

#include "dos/devices.h"
#include "dos/process.h"
#include "dos/trace_sink.h"
#include "serial/port.h"
#include "serial/sim/sim.h"
#include "win/frontend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace progtest {

// What a FakeDriver was asked: one line per call, "FNh parm=HEX data=N" (N the data packet's
// maximum length), "open" and "close".
struct FakeDriver {
    struct Answer {
        std::uint32_t rc = 0;
        std::vector<std::uint8_t> reply; // written into the data packet when rc is 0
    };
    // Answers for a function, one per call; the last one is repeated.
    std::map<std::uint8_t, std::deque<Answer>> answers;
    std::uint32_t openRc = 0;
    std::uint32_t closeRc = 0;
    std::vector<std::string> calls;
};

// Installs a FakeDriver as COMn; the driver lives as long as the device table holds it.
std::shared_ptr<FakeDriver> installFakeDriver(int n);

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest();
    ~ProgramTest() override;

    // Runs the program as a process with the gestures queued so far; its exit code.
    int run();

    // Queues one gesture, recorded as "> menu ID" and so on; a gesture the services refuse
    // fails the test.
    void menu(std::uint16_t id);
    void click(std::uint16_t id);
    void key(qpm::win::KeyPress press, const std::string& name);
    void spin(std::uint16_t id, qpm::win::SpinDirection direction);
    void close();
    // Queues any check or action to run while the program waits for the operator.
    void during(std::function<void()> step);

    std::vector<std::string> events() const;
    // The lines of events() from the first one equal to `line` on (empty when there is none).
    std::vector<std::string> eventsFrom(const std::string& line) const;

    // The open dialog's control; fails the test when there is none.
    static qpm::win::ControlView control(std::uint16_t id);
    static std::uint16_t focus();

    FakeFrontEnd fe;

  private:
    class Trace : public qpm::dos::TraceSink {
      public:
        explicit Trace(std::vector<std::string>& lines) : lines_(lines) {}
        void traceLine(std::string_view line) override { lines_.emplace_back(line); }

      private:
        std::vector<std::string>& lines_;
    };
    void act(std::string label, std::function<qpm::win::GestureResult()> gesture);

    qpm::serial::sim::Bench bench_;
    Trace trace_{fe.events};
};

} // namespace progtest
