// The simulated driver fed random function codes, packets and lengths, on a bench of four ports
// (two wired as peers, one looped, one looped with an injected failure), with sessions opened and
// closed between requests. Packets are allocated at exactly their lengths so a write past the end
// is caught by the address checker. A request may only answer a code the driver contract knows,
// a refused request must leave the data packet as it was, and the settings the port reports must
// always be values it could have been set to.
#include "serial/packets.h"
#include "serial/sim/sim.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

using namespace qpm::serial;

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}
    bool empty() const { return at_ >= bytes_.size(); }
    std::uint8_t next() { return empty() ? 0 : bytes_[at_++]; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool knownRc(std::uint32_t rc, std::uint32_t injected) {
    return rc == kOk || rc == kBadCommand || rc == kInvalidParameter || rc == injected;
}

// What a port reports must be a setting it accepts.
void checkSettings(Port& port) {
    std::vector<std::uint8_t> rate(2), line(4), ext(12);
    if (port.ioctl(fn::kGetBitRate, {}, rate) == kOk) {
        const auto r = decode<BitRate>(rate)->usBitRate;
        check(r >= 10 && r <= 57600);
    }
    if (port.ioctl(fn::kGetLineCtrl, {}, line) == kOk) {
        const auto l = *decode<LineControl>(line);
        check(l.bDataBits >= 5 && l.bDataBits <= 8 && l.bParity <= parity::kSpace &&
              l.bStopBits <= stop_bits::kTwo && l.fTransBreak <= 1);
        check(!(l.bDataBits == 5 && l.bStopBits == stop_bits::kTwo));
        check(!(l.bDataBits > 5 && l.bStopBits == stop_bits::kOneAndHalf));
    }
    if (port.ioctl(fn::kExtGetBitRate, {}, ext) == kOk) {
        const auto q = *decode<QryExBitRate>(ext);
        check(q.CurrentBitRate >= q.MinimumBitRate && q.CurrentBitRate <= q.MaxBitRate);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Input in(bytes, size);
    const std::uint8_t failing = in.next();
    const std::uint32_t injected = 1 + in.next() % 120;

    sim::Bench bench;
    sim::Options peer1, peer2, loop, failingLoop;
    peer1.wiring = peer2.wiring = sim::Options::Wiring::kPeer;
    peer1.peer = 2;
    peer2.peer = 1;
    loop.wiring = failingLoop.wiring = sim::Options::Wiring::kLoop;
    failingLoop.fails.push_back({failing, injected});
    std::vector<std::unique_ptr<Device>> devices;
    devices.push_back(bench.makeDevice(1, peer1));
    devices.push_back(bench.makeDevice(2, peer2));
    devices.push_back(bench.makeDevice(3, loop));
    devices.push_back(bench.makeDevice(4, failingLoop));
    std::vector<std::unique_ptr<Port>> sessions(8); // two for each port

    while (!in.empty()) {
        const std::uint8_t op = in.next();
        const std::size_t slot = op % sessions.size();
        std::unique_ptr<Port>& session = sessions[slot];
        if ((op & 0xF8) == 0xF8) { // open or close this slot's session
            if (session) {
                check(session->close() == kOk);
                session.reset();
            } else {
                OpenResult opened = devices[slot / 2]->open();
                check(opened.rc == kOk && opened.port);
                session = std::move(opened.port);
            }
            continue;
        }
        if (!session) {
            continue;
        }
        const std::uint8_t function = in.next();
        const std::size_t parmLength = in.next() % 16;
        const std::size_t dataLength = in.next() % 16;
        const bool shared = (op & 0x80) != 0; // one storage as both packets, as 46h is sent
        std::vector<std::uint8_t> parm(parmLength);
        for (auto& b : parm) {
            b = in.next();
        }
        std::vector<std::uint8_t> ownData(dataLength, 0xA5);
        std::vector<std::uint8_t>& data = shared ? parm : ownData;
        const std::vector<std::uint8_t> before = data;

        const std::uint32_t rc = session->ioctl(function, parm, data);
        const std::uint32_t expectInjected = slot / 2 == 3 && function == failing ? injected : 0;
        check(knownRc(rc, expectInjected == 0 ? kOk : injected));
        if (expectInjected != 0) {
            check(rc == injected);
        }
        if (layoutOf(function) == nullptr && expectInjected == 0) {
            check(rc == kBadCommand);
        }
        if (rc != kOk) {
            check(data == before);
        }
        if (slot / 2 != 3) {
            checkSettings(*session);
        }
    }
    return 0;
}
