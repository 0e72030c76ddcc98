// The simulated bench as a model of real ports: cables, the line, and each function's effect.
#include "serial/hex.h"
#include "serial/packets.h"
#include "serial/sim/sim.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace qpm::serial;
using sim::Options;
using Bytes = std::vector<std::uint8_t>;
using Wiring = Options::Wiring;

// Turns two digits at a time into a byte, so "8025" gives 80h, 25h. An unpaired last character is
// ignored, which also makes the dash that hexOrDash prints for an empty packet come back as no
// bytes.
Bytes bytesOf(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The default machine: COM1 and COM2 on a null-modem cable, COM3 with a loopback plug, COM4
// unplugged. Options for single ports can be replaced before the first open.
class Rig {
  public:
    // Slot 0 of the arrays stays empty so that COM numbers serve as indexes; the options count
    // from 0, hence n - 1.
    explicit Rig(std::array<Options, 4> options = defaults()) {
        for (int n = 1; n <= 4; ++n) {
            devices_[n] = bench_.makeDevice(n, options[static_cast<std::size_t>(n - 1)]);
        }
    }
    // The second value names the port at the other end of the cable. COM1 and COM2 must name each
    // other for the connection to exist.
    static std::array<Options, 4> defaults() {
        return {Options{Wiring::kPeer, 2, {}}, Options{Wiring::kPeer, 1, {}},
                Options{Wiring::kLoop, 0, {}}, Options{Wiring::kUnplugged, 0, {}}};
    }

    // Sessions of a port pile up, so opening twice gives two at once. An ASSERT in a helper like
    // this one leaves the helper only; the test itself goes on.
    void open(int n) {
        OpenResult r = devices_[n]->open();
        ASSERT_EQ(r.rc, kOk);
        sessions_[n].push_back(std::move(r.port));
    }
    // Ends the newest session of the port. The result of the explicit close is checked before the
    // object is destroyed.
    void close(int n) {
        ASSERT_FALSE(sessions_[n].empty());
        EXPECT_EQ(sessions_[n].back()->close(), kOk);
        sessions_[n].pop_back();
    }
    // Returns the code instead of asserting it, since some tests expect a refusal. The empty data
    // packet means that anything the function would answer is not seen.
    std::uint32_t tell(int n, std::uint8_t function, const std::string& parmHex) {
        return port(n).ioctl(function, bytesOf(parmHex), {});
    }
    // The data packet as hex, from a packet of `length` bytes.
    std::string ask(int n, std::uint8_t function, std::size_t length) {
        // A byte the function leaves alone keeps A5h and shows up as a5 in the text, so a packet
        // filled only in part cannot match an expected value.
        Bytes data(length, 0xA5);
        EXPECT_EQ(port(n).ioctl(function, {}, data), kOk) << int{function};
        return hexOrDash(data);
    }
    // Low byte first: "3800" becomes 0038h. Reading the error or event word also clears it, so
    // tests call this and drop the result to start from an empty word.
    std::uint16_t word(int n, std::uint8_t function) {
        const Bytes b = bytesOf(ask(n, function, 2));
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint8_t byte(int n, std::uint8_t function) { return bytesOf(ask(n, function, 1))[0]; }
    // Takes the count from the front of the queue packet; the other word is the size. Asking does
    // not remove bytes, so counts add up over a test.
    int received(int n) { return decode<RxQueue>(bytesOf(ask(n, fn::kGetInQueue, 4)))->cch; }
    // The character is the first byte of a four-byte packet. A held transmitter still answers kOk
    // and keeps the byte waiting, so success here does not mean that it has arrived.
    void send(int n, std::uint8_t b, int times = 1) {
        for (int i = 0; i < times; ++i) {
            ASSERT_EQ(port(n).ioctl(fn::kTransmitImmediate, Bytes{b, 0, 0, 0}, {}), kOk);
        }
    }
    DcbInfo dcb(int n) { return *decode<DcbInfo>(bytesOf(ask(n, fn::kGetDcbInfo, 11))); }
    // The packet has twelve bytes but the layout fills eleven; the last one stays 0, so setting a
    // DCB this way also sets the extra byte to 0.
    std::uint32_t setDcb(int n, const DcbInfo& d) {
        Bytes parm(12, 0);
        encode(d, parm);
        return port(n).ioctl(fn::kSetDcbInfo, parm, {});
    }
    // Requests go to the newest session. The port must be open, because back() on an empty list is
    // undefined.
    Port& port(int n) { return *sessions_[n].back(); }
    Device& device(int n) { return *devices_[n]; }

  private:
    // Declared first and so destroyed last, after the sessions and devices that were made from it.
    sim::Bench bench_;
    std::array<std::unique_ptr<Device>, 5> devices_;
    std::array<std::vector<std::unique_ptr<Port>>, 5> sessions_;
};

TEST(SimBench, PowerOnStateOfAnOpenedPort) {
    Rig rig;
    rig.open(3);
    struct Case {
        std::uint8_t function;
        std::size_t length;
        const char* hex;
    };
    // The values are raw packets, low byte first: 8025 is 9600, 7017 is 6000, and 00e10000 is the
    // highest rate, 57600. The queue packets read as 0 bytes used of 0400h, or 1024. The event
    // word must be right at its first query, because that query clears it.
    for (const Case c : {
             Case{fn::kGetBitRate, 2, "8025"}, Case{fn::kGetLineCtrl, 4, "08000000"},
             Case{fn::kExtGetBitRate, 12, "802500000a00000000e10000"},
             Case{fn::kGetDcbInfo, 12, "701770170140d20000111300"},
             Case{fn::kGetEnhancedMode, 8, "0100000000000000"}, Case{fn::kGetComStatus, 1, "00"},
             Case{fn::kGetTransmitStatus, 1, "00"}, Case{fn::kGetModemOutput, 1, "03"},
             Case{fn::kGetModemInput, 1, "b0"}, // loopback: CTS, DSR and DCD, never RI
             Case{fn::kGetInQueue, 4, "00000004"}, Case{fn::kGetOutQueue, 4, "00000004"},
             Case{fn::kGetComError, 2, "0000"},
             Case{fn::kGetComEvent, 2, "3800"}, // its own signals came up at open
         }) {
        EXPECT_EQ(rig.ask(3, c.function, c.length), c.hex) << int{c.function};
    }
    // Without a cable the port's own signals lead nowhere: no inputs are up, and opening it causes
    // no change events.
    rig.open(4);
    EXPECT_EQ(rig.ask(4, fn::kGetModemInput, 1), "00");
    EXPECT_EQ(rig.ask(4, fn::kGetComEvent, 2), "0000");
}

TEST(SimBench, NullModemCableCrossesTheSignals) {
    Rig rig;
    rig.open(1);
    rig.open(2);
    // Both opens raised signals on the cable; this read throws away those events so that the first
    // case sees just its own.
    rig.word(2, fn::kGetComEvent);
    struct Case {
        const char* masks;
        std::uint8_t peerInput;
        std::uint16_t peerEvents;
    };
    // The rows build on each other in one rig. The first mask byte sets outputs and the second
    // keeps them: 00fd drops RTS, which costs the peer its CTS (B0h to A0h), and 00fe then drops
    // DTR, taking DSR and DCD with it. 03ff raises both again; repeated, it changes nothing and so
    // reports no event.
    for (const Case c : {Case{"00fd", 0xA0, com_event::kCtsChanged},
                         Case{"00fe", 0x00, com_event::kDsrChanged | com_event::kDcdChanged},
                         Case{"03ff", 0xB0, 0x0038}, Case{"03ff", 0xB0, 0x0000}}) {
        ASSERT_EQ(rig.tell(1, fn::kSetModemCtrl, c.masks), kOk);
        EXPECT_EQ(rig.byte(2, fn::kGetModemInput), c.peerInput) << c.masks;
        EXPECT_EQ(rig.word(2, fn::kGetComEvent), c.peerEvents) << c.masks;
        EXPECT_EQ(rig.byte(1, fn::kGetModemInput), 0xB0) << "my own outputs are not my inputs";
    }
}

TEST(SimBench, ModemControlAnswersTheErrorWordWithoutClearingIt) {
    Rig rig;
    rig.open(1);
    rig.open(2);
    // COM2 now sends with a parity that COM1 does not use, so the next byte sets the parity bit in
    // COM1's error word.
    ASSERT_EQ(rig.tell(2, fn::kSetLineCtrl, "080100"), kOk);
    rig.send(2, 'x'); // a parity error waiting on COM1

    const Bytes masks = {0x00, 0xFE};
    Bytes data = {0xEE, 0xEE, 0xEE};
    // Only two of the three bytes are offered, which makes a write past the packet visible in the
    // last one.
    ASSERT_EQ(rig.port(1).ioctl(fn::kSetModemCtrl, masks, std::span(data).first(2)), kOk);
    EXPECT_EQ(data, (Bytes{0x04, 0x00, 0xEE})) << "the error word, and no byte past it";
    EXPECT_EQ(rig.byte(1, fn::kGetModemOutput), modem_out::kRts);
    // Reading through kGetComError clears the word, so this comes last; the value found here shows
    // that the modem control call had merely copied it.
    EXPECT_EQ(rig.word(1, fn::kGetComError), com_error::kParity) << "not cleared by 46h";
}

TEST(SimBench, TransmittedBytesLandWhereTheCableLeads) {
    struct Case {
        int from;
        std::array<int, 4> counts; // receive queues of COM1..COM4 afterwards
    };
    // Each row uses a fresh rig: COM1 and COM2 deliver to each other, COM3 to itself, and COM4 to
    // nobody.
    for (const Case c : {Case{1, {0, 1, 0, 0}}, Case{2, {1, 0, 0, 0}}, Case{3, {0, 0, 1, 0}},
                         Case{4, {0, 0, 0, 0}}}) {
        Rig rig;
        for (int n = 1; n <= 4; ++n) {
            rig.open(n);
        }
        // Opening four ports leaves signal events behind; they are read away here so that the
        // comparison below can demand the exact word.
        for (int n = 1; n <= 4; ++n) {
            rig.word(n, fn::kGetComEvent);
        }
        rig.send(c.from, 'A');
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(rig.received(n), c.counts[static_cast<std::size_t>(n - 1)])
                << "from COM" << c.from << " at COM" << n;
            std::uint16_t expect = 0;
            if (c.counts[static_cast<std::size_t>(n - 1)] != 0) {
                expect |= com_event::kCharReceived;
            }
            // The sender is told that its last character has gone even when no port receives it,
            // as with COM4. COM3 gets both events, being its own receiver.
            if (n == c.from) {
                expect |= com_event::kLastCharSent;
            }
            EXPECT_EQ(rig.word(n, fn::kGetComEvent), expect) << "COM" << n;
        }
    }
}

// A port's receive queue works without a session: three bytes sent to closed COM2 are waiting when
// it opens. Its outputs, on the other hand, follow the session, so COM1's inputs are up only
// between the open and the close of COM2.
TEST(SimBench, ClosedPortStillReceivesAndDropsItsSignals) {
    Rig rig;
    rig.open(1);
    EXPECT_EQ(rig.byte(1, fn::kGetModemInput), 0x00); // COM2 is closed: its DTR and RTS are low
    rig.send(1, 'x', 3);
    rig.open(2);
    EXPECT_EQ(rig.received(2), 3);
    EXPECT_EQ(rig.word(2, fn::kGetComEvent) & com_event::kCharReceived, com_event::kCharReceived);
    EXPECT_EQ(rig.byte(1, fn::kGetModemInput), 0xB0);
    rig.close(2);
    EXPECT_EQ(rig.byte(1, fn::kGetModemInput), 0x00);
}

TEST(SimBench, OneCableNeedsBothEnds) {
    // COM1 names COM2, but COM2 has a loopback plug: COM1 is unplugged.
    auto options = Rig::defaults();
    // Index 1 is COM2. COM1's options still name it as the peer, yet a byte from COM1 reaches
    // neither port.
    options[1] = Options{Wiring::kLoop, 0, {}};
    Rig rig(options);
    rig.open(1);
    rig.open(2);
    EXPECT_EQ(rig.byte(1, fn::kGetModemInput), 0x00);
    rig.send(1, 'x');
    EXPECT_EQ(rig.received(2), 0);
    EXPECT_EQ(rig.received(1), 0);
}

TEST(SimBench, ErrorAndEventWordsClearWhenRead) {
    Rig rig;
    rig.open(1);
    rig.open(2);
    ASSERT_EQ(rig.tell(2, fn::kSetLineCtrl, "080200"), kOk);
    rig.send(1, 'x');
    EXPECT_EQ(rig.word(2, fn::kGetComError), com_error::kParity);
    EXPECT_EQ(rig.word(2, fn::kGetComError), 0);
    EXPECT_NE(rig.word(2, fn::kGetComEvent), 0);
    EXPECT_EQ(rig.word(2, fn::kGetComEvent), 0);
}

TEST(SimBench, FullReceiveQueueOverrunsIntoTheErrorWord) {
    Rig rig;
    rig.open(3);
    // The queue holds 1024 bytes. After 1023 there is no error; of the two that follow, the first
    // fills it and the second is lost. The packet 00040004 then reads 1024 used of 1024.
    rig.send(3, 'x', 1023);
    EXPECT_EQ(rig.word(3, fn::kGetComError), 0);
    rig.send(3, 'x', 2);
    EXPECT_EQ(rig.ask(3, fn::kGetInQueue, 4), "00040004");
    EXPECT_EQ(rig.word(3, fn::kGetComError), com_error::kRxQueueOverrun);
}

TEST(SimBench, DifferentLineSettingsGiveTheReceiverErrors) {
    struct Case {
        std::uint8_t function;
        const char* parm;
        std::uint16_t error;
    };
    // Every row starts from matching ports and changes COM2 alone. 004b is 19200 against 9600, and
    // 80258000 is 9600 with a fraction, which already counts as another rate. A different number
    // of data or stop bits also gives a framing error, a different parity a parity error. The last
    // row repeats the default and must stay free of errors.
    for (const Case c : {Case{fn::kSetBitRate, "004b", com_error::kFraming},
                         Case{fn::kExtSetBitRate, "80258000", com_error::kFraming},
                         Case{fn::kSetLineCtrl, "070000", com_error::kFraming},
                         Case{fn::kSetLineCtrl, "080002", com_error::kFraming},
                         Case{fn::kSetLineCtrl, "080100", com_error::kParity},
                         Case{fn::kSetLineCtrl, "080000", 0}}) {
        Rig rig;
        rig.open(1);
        rig.open(2);
        rig.word(2, fn::kGetComEvent);
        ASSERT_EQ(rig.tell(2, c.function, c.parm), kOk) << c.parm;
        rig.send(1, 'x');
        EXPECT_EQ(rig.word(2, fn::kGetComError), c.error) << c.parm;
        // The line-error event has to agree with the error word: present in the failing rows,
        // absent in the last. The mask leaves out the event for the received character.
        EXPECT_EQ(rig.word(2, fn::kGetComEvent) & com_event::kLineError,
                  c.error != 0 ? com_event::kLineError : 0)
            << c.parm;
        EXPECT_EQ(rig.received(2), 1) << "the byte arrives all the same";
        EXPECT_EQ(rig.word(1, fn::kGetComError), 0) << "the sender sees nothing";
    }
}

TEST(SimBench, BreakReachesThePeerAndHoldsTheTransmitter) {
    Rig rig;
    rig.open(1);
    rig.open(2);
    ASSERT_EQ(rig.tell(2, fn::kSetLineCtrl, "080100"), kOk);
    rig.send(2, 'x'); // a parity error waiting on COM1
    rig.word(2, fn::kGetComEvent);

    Bytes data = {0xEE};
    // The answer is the current error word cut to the one byte offered, here its low byte 04h for
    // the waiting parity error.
    ASSERT_EQ(rig.port(1).ioctl(fn::kSetBreakOn, {}, data), kOk);
    EXPECT_EQ(data, Bytes{0x04}) << "the error word, as far as one byte holds it";
    EXPECT_EQ(rig.word(2, fn::kGetComEvent), com_event::kBreak);
    // The fourth byte of the line-control packet reports the break, 01 while it is on and 00 once
    // it is off.
    EXPECT_EQ(rig.ask(1, fn::kGetLineCtrl, 4), "08000001");
    // The call is accepted during the break, but the byte waits. The queue of COM2 stays at 0, so
    // the break itself has not been queued as a character either.
    rig.send(1, 'y');
    EXPECT_EQ(rig.byte(1, fn::kGetComStatus),
              com_status::kTxWaitBreak | com_status::kImmediateWaiting);
    EXPECT_EQ(rig.received(2), 0);

    data = {0xEE};
    ASSERT_EQ(rig.port(1).ioctl(fn::kSetBreakOff, {}, data), kOk);
    EXPECT_EQ(data, Bytes{0x04});
    // Ending the break lets the waiting byte out at once, without another request.
    EXPECT_EQ(rig.received(2), 1);
    EXPECT_EQ(rig.byte(1, fn::kGetComStatus), 0);
    EXPECT_EQ(rig.ask(1, fn::kGetLineCtrl, 4), "08000000");
    EXPECT_EQ(rig.word(1, fn::kGetComError), com_error::kParity) << "not cleared by 4Bh/45h";
}

TEST(SimBench, StopTransmitHoldsUntilStartTransmit) {
    Rig rig;
    rig.open(1);
    rig.open(2);
    ASSERT_EQ(rig.tell(1, fn::kStopTransmit, ""), kOk);
    // Both bytes are accepted while transmission is stopped and both arrive after the start, so a
    // waiting byte is not overwritten by the next.
    rig.send(1, 'a', 2);
    EXPECT_EQ(rig.received(2), 0);
    EXPECT_EQ(rig.byte(1, fn::kGetComStatus),
              com_status::kTxWaitXoffReceived | com_status::kImmediateWaiting);
    EXPECT_EQ(rig.byte(1, fn::kGetTransmitStatus), tx_status::kImmediateWaiting);
    // Clears the events of the opens, so that the check after the start can ask for the
    // last-character event alone.
    rig.word(1, fn::kGetComEvent);

    ASSERT_EQ(rig.tell(1, fn::kStartTransmit, ""), kOk);
    EXPECT_EQ(rig.received(2), 2);
    EXPECT_EQ(rig.byte(1, fn::kGetComStatus), 0);
    EXPECT_EQ(rig.byte(1, fn::kGetTransmitStatus), 0);
    EXPECT_EQ(rig.word(1, fn::kGetComEvent), com_event::kLastCharSent);
}

TEST(SimBench, OutputHandshakeWaitsForThePeersSignal) {
    struct Case {
        std::uint8_t handshake;
        std::uint8_t status;
    };
    // COM2 is still closed at first, so COM1's CTS, DSR and DCD are all low and any of the three
    // handshakes holds the byte. The status names the signal that is being waited for.
    for (const Case c : {Case{hndshake::kCtsOutput, com_status::kTxWaitCts},
                         Case{hndshake::kDsrOutput, com_status::kTxWaitDsr},
                         Case{hndshake::kDcdOutput, com_status::kTxWaitDcd}}) {
        Rig rig;
        rig.open(1);
        // The block is read, changed in one bit and written back, which leaves the other settings
        // as they were at power-on.
        DcbInfo d = rig.dcb(1);
        d.fbCtlHndShake |= c.handshake;
        ASSERT_EQ(rig.setDcb(1, d), kOk);
        rig.send(1, 'a');
        EXPECT_EQ(rig.byte(1, fn::kGetComStatus), c.status | com_status::kImmediateWaiting);
        rig.open(2); // raises the signals the transmitter waits for
        EXPECT_EQ(rig.received(2), 1) << int{c.handshake};
        EXPECT_EQ(rig.byte(1, fn::kGetComStatus), 0);
    }
}

TEST(SimBench, ReceiverFlowAndReplacementOptions) {
    Rig rig;
    rig.open(1);
    rig.open(2);
    DcbInfo d = rig.dcb(2);
    d.fbFlowReplace |= flow::kNullStripping | flow::kBreakReplacement | flow::kAutoTransmit;
    ASSERT_EQ(rig.setDcb(2, d), kOk);

    rig.send(1, 0x00);
    EXPECT_EQ(rig.received(2), 0) << "null stripped";
    ASSERT_EQ(rig.tell(1, fn::kSetBreakOn, ""), kOk);
    // The replacement character is 00h at power-on and is not changed here. It is queued all the
    // same, so null stripping applies to characters received and not to the replacement.
    EXPECT_EQ(rig.received(2), 1) << "break replaced by a character";
    ASSERT_EQ(rig.tell(1, fn::kSetBreakOff, ""), kOk);

    // With automatic transmit control on, the XOFF character stops COM2's transmitter; z then
    // waits until XON arrives. Neither character adds to COM2's count, which stays at the 1 left
    // by the break.
    rig.send(1, d.bXOFFChar);
    EXPECT_EQ(rig.byte(2, fn::kGetComStatus), com_status::kTxWaitXoffReceived);
    rig.send(2, 'z');
    EXPECT_EQ(rig.received(1), 0);
    rig.send(1, d.bXONChar);
    EXPECT_EQ(rig.received(1), 1);
    EXPECT_EQ(rig.received(2), 1) << "flow characters are not queued";

    // The copy d still carries the flow options set above, so this adds to them.
    d.fbCtlHndShake |= hndshake::kDsrInputSensitivity;
    ASSERT_EQ(rig.setDcb(2, d), kOk);
    ASSERT_EQ(rig.tell(1, fn::kSetModemCtrl, "00fe"), kOk); // COM2's DSR drops
    EXPECT_EQ(rig.byte(2, fn::kGetComStatus), com_status::kRxWaitDsr);
    rig.send(1, 'q');
    EXPECT_EQ(rig.received(2), 1) << "ignored while DSR is low";
}

TEST(SimBench, ValuesThePortCannotTakeAreRefusedAndChangeNothing) {
    struct Case {
        std::uint8_t function;
        const char* parm;
        std::uint8_t query;
        std::size_t length;
    };
    // Builds the power-on block with two bytes exchanged, so that a refusal can be due to nothing
    // but those two.
    const auto dcbWith = [](std::uint8_t hs, std::uint8_t to) {
        DcbInfo d{6000, 6000, hs, 0x40, to, 0, 0, 0x11, 0x13};
        Bytes b(11);
        encode(d, b);
        return hexOrDash(b);
    };
    // These strings need names: the table keeps pointers from c_str(), which must stay valid
    // throughout the loop.
    const std::string dtrMode3 = dcbWith(0x03, 0xD2);
    const std::string readMode0 = dcbWith(0x01, 0xD0);
    // The rates are just outside 10 to 57600: 9, 57601, 0, and 57600 with a fraction of 1. A
    // fraction of 300 does not fit in the 0 to 255 allowed. Of the line settings some are wrong
    // alone, such as 4 or 9 data bits, and some only together, such as 5 data bits with stop code
    // 02. Modem control 01fe asks for DTR to be set and cleared at once.
    for (const Case c : {
             Case{fn::kSetBitRate, "0900", fn::kGetBitRate, 2},
             Case{fn::kSetBitRate, "01e1", fn::kGetBitRate, 2},
             Case{fn::kSetBitRate, "0000", fn::kGetBitRate, 2},
             Case{fn::kExtSetBitRate, "00e10100", fn::kExtGetBitRate, 12},
             Case{fn::kExtSetBitRate, "09000000", fn::kExtGetBitRate, 12},
             Case{fn::kExtSetBitRate, "80252c01", fn::kExtGetBitRate, 12}, // fraction 300
             Case{fn::kSetLineCtrl, "050002", fn::kGetLineCtrl, 4},
             Case{fn::kSetLineCtrl, "060001", fn::kGetLineCtrl, 4},
             Case{fn::kSetLineCtrl, "040000", fn::kGetLineCtrl, 4},
             Case{fn::kSetLineCtrl, "090000", fn::kGetLineCtrl, 4},
             Case{fn::kSetLineCtrl, "080500", fn::kGetLineCtrl, 4},
             Case{fn::kSetLineCtrl, "080003", fn::kGetLineCtrl, 4},
             Case{fn::kSetDcbInfo, dtrMode3.c_str(), fn::kGetDcbInfo, 12},
             Case{fn::kSetDcbInfo, readMode0.c_str(), fn::kGetDcbInfo, 12},
             Case{fn::kSetEnhancedMode, "0e00000000000000", fn::kGetEnhancedMode, 8},
             Case{fn::kSetEnhancedMode, "3200000000000000", fn::kGetEnhancedMode, 8},
             Case{fn::kSetEnhancedMode, "0400000000000000", fn::kGetEnhancedMode, 8},
             Case{fn::kSetEnhancedMode, "1000000000000000", fn::kGetEnhancedMode, 8},
             Case{fn::kSetModemCtrl, "01fe", fn::kGetModemOutput, 1},
         }) {
        Rig rig;
        rig.open(3);
        // The state is read before and after, because the return code alone would not show a value
        // stored ahead of its check.
        const std::string before = rig.ask(3, c.query, c.length);
        EXPECT_EQ(rig.tell(3, c.function, c.parm), kInvalidParameter) << c.parm;
        EXPECT_EQ(rig.ask(3, c.query, c.length), before) << c.parm;
    }
}

TEST(SimBench, ValuesAtTheEdgesAreTaken) {
    struct Case {
        std::uint8_t function;
        const char* parm;
        std::uint8_t query;
        std::size_t length;
        const char* after;
    };
    // The counterpart of the refusals: 10 and 57600 are accepted, also with the largest fraction,
    // 255, on the lowest rate. Rates set by one function are visible through the other. The final
    // 01 in 08040201 is not taken over, since the break flag in the fourth byte comes back as 00.
    for (const Case c : {
             Case{fn::kSetBitRate, "0a00", fn::kGetBitRate, 2, "0a00"},
             Case{fn::kSetBitRate, "00e1", fn::kExtGetBitRate, 12, "00e100000a00000000e10000"},
             Case{fn::kExtSetBitRate, "0a00ff00", fn::kExtGetBitRate, 12,
                  "0a00ff000a00000000e10000"},
             Case{fn::kExtSetBitRate, "00e10000", fn::kGetBitRate, 2, "00e1"},
             Case{fn::kSetLineCtrl, "050001", fn::kGetLineCtrl, 4, "05000100"},
             Case{fn::kSetLineCtrl, "08040201", fn::kGetLineCtrl, 4, "08040200"},
         }) {
        Rig rig;
        rig.open(3);
        EXPECT_EQ(rig.tell(3, c.function, c.parm), kOk) << c.parm;
        EXPECT_EQ(rig.ask(3, c.query, c.length), c.after) << c.parm;
    }
}

TEST(SimBench, EnhancedModeReportsDmaOperation) {
    struct Case {
        const char* sent;
        const char* queried;
    };
    // The top bits of the first byte are answers, not settings: 1a comes back as db with 80h and
    // 40h added, 06 as 47 with 40h alone, and c1 loses both. Bit 01h is reported in each row,
    // whether it was sent or not. The remaining seven bytes come back as sent.
    for (const Case c : {Case{"1a00000000000000", "db00000000000000"}, // rx dedicated, tx on
                         Case{"0600000000000000", "4700000000000000"},
                         Case{"0200000000000000", "0300000000000000"},
                         Case{"c101020378563412", "0101020378563412"}}) { // reports are not set
        Rig rig;
        rig.open(3);
        ASSERT_EQ(rig.tell(3, fn::kSetEnhancedMode, c.sent), kOk) << c.sent;
        EXPECT_EQ(rig.ask(3, fn::kGetEnhancedMode, 8), c.queried) << c.sent;
    }
}

TEST(SimBench, InjectedFailuresFillNoPacket) {
    auto options = Rig::defaults();
    options[2].fails = {
        {fn::kGetLineCtrl, kDeviceFailure}, {fn::kSetBitRate, kAccessDenied}, {0x75, kDeviceInUse}};
    Rig rig(options);
    rig.open(3);
    // The second round shows that a rule without a count applies again and again. The data keeps
    // its A5h filling, so a failing call has not written part of an answer first.
    for (int call = 0; call < 2; ++call) {
        Bytes data(4, 0xA5);
        EXPECT_EQ(rig.port(3).ioctl(fn::kGetLineCtrl, {}, data), kDeviceFailure);
        EXPECT_EQ(data, Bytes(4, 0xA5));
        EXPECT_EQ(rig.tell(3, fn::kSetBitRate, "004b"), kAccessDenied);
        EXPECT_EQ(rig.port(3).ioctl(0x75, {}, {}), kDeviceInUse);
    }
    EXPECT_EQ(rig.ask(3, fn::kGetBitRate, 2), "8025") << "other functions work; nothing changed";
}

// @odd and @even count the calls of each function on each port from the bench's start, across
// sessions and whatever the calls answered; one function may carry both with codes of their own.
TEST(SimBench, OddAndEvenFailuresCountTheCallsOfEachFunctionOnEachPort) {
    using Calls = sim::FailRule::Calls;
    auto options = Rig::defaults();
    options[2].fails = {{fn::kGetBitRate, kDeviceFailure, Calls::kOdd},
                        {fn::kGetBitRate, kInvalidParameter, Calls::kEven},
                        {fn::kTransmitImmediate, kDeviceFailure, Calls::kEven}};
    options[0].fails = {{fn::kGetBitRate, kDeviceFailure, Calls::kEven}};
    Rig rig(options);
    // Issues the same query several times and collects the codes. On the way it checks the packet:
    // the power-on rate for a success, and the untouched filling for a failure.
    auto rates = [&](int n, int calls) {
        std::vector<std::uint32_t> answers;
        for (int i = 0; i < calls; ++i) {
            Bytes data(2, 0xA5);
            answers.push_back(rig.port(n).ioctl(fn::kGetBitRate, {}, data));
            EXPECT_EQ(hexOrDash(data), answers.back() == kOk ? "8025" : "a5a5");
        }
        return answers;
    };
    rig.open(3);
    rig.open(1);
    using Rcs = std::vector<std::uint32_t>;
    // Calls 1 and 3 meet the odd rule and call 2 the even one, so with both rules set no call
    // succeeds. On COM1, with its even rule alone, calls 1 and 3 go through.
    EXPECT_EQ(rates(3, 3), (Rcs{kDeviceFailure, kInvalidParameter, kDeviceFailure}));
    EXPECT_EQ(rates(1, 3), (Rcs{kOk, kDeviceFailure, kOk}));
    rig.close(3);
    rig.open(3);
    EXPECT_EQ(rates(3, 1), (Rcs{kInvalidParameter})) << "the 4th call, after a reopening";
    // 44h, issued once per press, fails on every other press; its count is its own.
    Rcs presses;
    for (int i = 0; i < 4; ++i) {
        presses.push_back(rig.tell(3, fn::kTransmitImmediate, "41000000"));
    }
    EXPECT_EQ(presses, (Rcs{kOk, kDeviceFailure, kOk, kDeviceFailure}));
    // Presses 1 and 3 were carried out and looped back; the two that failed sent nothing.
    EXPECT_EQ(rig.received(3), 2);
}

TEST(SimBench, StateOutlivesTheSession) {
    Rig rig;
    rig.open(1);
    rig.open(2);
    // Three changes of two kinds: the rate and the stopped transmitter belong to the port and
    // survive the close, whereas the lowered DTR belongs to the session and is raised again by the
    // next open.
    ASSERT_EQ(rig.tell(1, fn::kSetBitRate, "004b"), kOk);
    ASSERT_EQ(rig.tell(1, fn::kStopTransmit, ""), kOk);
    ASSERT_EQ(rig.tell(1, fn::kSetModemCtrl, "00fe"), kOk);
    rig.close(1);
    EXPECT_EQ(rig.byte(2, fn::kGetModemInput), 0x00);
    rig.open(1);
    EXPECT_EQ(rig.ask(1, fn::kGetBitRate, 2), "004b");
    EXPECT_EQ(rig.byte(1, fn::kGetComStatus), com_status::kTxWaitXoffReceived);
    EXPECT_EQ(rig.byte(1, fn::kGetModemOutput), 0x03) << "opening raises them again";

    // A second session keeps the signals up when the first ends.
    rig.open(1);
    // One session is still open after this, so COM1 keeps driving its outputs and COM2 sees no
    // change.
    rig.close(1);
    EXPECT_EQ(rig.byte(2, fn::kGetModemInput), 0xB0);
}

TEST(SimBench, ControlModesDecideTheSignalsAtOpen) {
    struct Case {
        std::uint8_t dtrMode, rtsMode, outputs;
    };
    for (const Case c :
         {Case{hndshake::kDtrOn, flow::kRtsOn, 0x03}, Case{hndshake::kDtrOff, flow::kRtsOn, 0x02},
          Case{hndshake::kDtrInputHandshake, flow::kRtsInputHandshake, 0x03},
          Case{hndshake::kDtrOn, flow::kRtsToggle, 0x01},
          Case{hndshake::kDtrOn, flow::kRtsOff, 0x01}}) {
        Rig rig;
        rig.open(3);
        DcbInfo d = rig.dcb(3);
        // Each mode takes up two bits, so the old value is cleared before the new one is put in;
        // or-ing alone would mix the two modes. In the expected outputs 01h is DTR and 02h is RTS.
        d.fbCtlHndShake = static_cast<std::uint8_t>((d.fbCtlHndShake & ~0x03) | c.dtrMode);
        d.fbFlowReplace = static_cast<std::uint8_t>((d.fbFlowReplace & ~0xC0) | c.rtsMode);
        ASSERT_EQ(rig.setDcb(3, d), kOk);
        EXPECT_EQ(rig.byte(3, fn::kGetModemOutput), c.outputs) << "at once while open";
        rig.close(3);
        rig.open(3);
        EXPECT_EQ(rig.byte(3, fn::kGetModemOutput), c.outputs) << "and at the next open";
    }
    // An unchanged mode leaves what 46h set.
    Rig rig;
    rig.open(3);
    ASSERT_EQ(rig.tell(3, fn::kSetModemCtrl, "00fe"), kOk);
    // Writes back exactly what was read. The DTR mode is still "on", and applying it afresh would
    // raise the signal that was just lowered; the result 02h shows that it does not.
    ASSERT_EQ(rig.setDcb(3, rig.dcb(3)), kOk);
    EXPECT_EQ(rig.byte(3, fn::kGetModemOutput), 0x02);
}

TEST(SimBench, DcbFillerTravelsOnlyWithTwelveBytes) {
    Rig rig;
    rig.open(3);
    Bytes parm = bytesOf(rig.ask(3, fn::kGetDcbInfo, 12));
    parm[11] = 0x77;
    ASSERT_EQ(rig.port(3).ioctl(fn::kSetDcbInfo, parm, {}), kOk);
    // The second call changes the XON character to 21h and passes eleven bytes. The 0 in the
    // twelfth place is cut off by first(11), so the 77h from the first call must remain.
    parm[9] = 0x21;
    parm[11] = 0x00;
    ASSERT_EQ(rig.port(3).ioctl(fn::kSetDcbInfo, std::span(parm).first(11), {}), kOk);
    EXPECT_EQ(rig.ask(3, fn::kGetDcbInfo, 12), "701770170140d20000211377");
}

TEST(SimBench, DevicesAreCom1ToCom4) {
    sim::Bench bench;
    for (int n = 1; n <= 4; ++n) {
        EXPECT_NE(bench.makeDevice(n, {}), nullptr) << n;
    }
    // Numbers outside 1 to 4 give a null device instead of an error, so callers have to check the
    // pointer.
    EXPECT_EQ(bench.makeDevice(0, {}), nullptr);
    EXPECT_EQ(bench.makeDevice(5, {}), nullptr);
}

} // namespace
