// Steps the dialog tests share: open a port, open a dialog from the menu, type into an entry
// field, record marks and the focus, and pick out the requests of one function.
#pragma once

#include "program/program_fixture.h"

#include "extern.h"
#include "quorvel.h"

#include "serial/hex.h"
#include "win/switches.h"

#include <span>
#include <string>
#include <vector>

namespace progtest {

// Packet bytes as the trace shows them.
inline std::string packetHex(std::span<const std::uint8_t> bytes) {
    return qpm::serial::hexOrDash(bytes);
}

class DialogStepsTest : public ProgramTest {
  protected:
    // Starts a further case of a table in the same test: fresh window services, no port open
    // and no events recorded.
    void fresh() {
        qpm::win::resetWindowServices();
        HandleComm = 0;
        fe.take();
    }
    void openPort(int port) {
        menu(IDM_PORT_SELECTION);
        click(static_cast<std::uint16_t>(IDC_COM1 + port - 1));
        click(DID_OK);
    }
    // Chooses `item` of the submenu `submenu`; a menu bar item that is a command itself is
    // chosen with `submenu` alone.
    void open(std::uint16_t submenu, std::uint16_t item = 0) {
        menu(submenu);
        if (item != 0) {
            menu(item);
        }
    }
    // Empties entry field `id` and types `text` into it; what the field refuses is dropped.
    void type(std::uint16_t id, const std::string& text) {
        during([this, id, text] {
            fe.events.push_back("> type " + std::to_string(id) + " " + text);
            EXPECT_EQ(qpm::win::gestures::clearText(id), qpm::win::GestureResult::kOk);
            for (const char ch : text) {
                EXPECT_EQ(qpm::win::gestures::typeChar(id, ch), qpm::win::GestureResult::kOk);
            }
        });
    }
    // Records "checked ID..." with the ids of the given controls that are checked, in order.
    void marks(const std::vector<std::uint16_t>& ids) {
        during([this, ids] {
            std::string line = "checked";
            for (const std::uint16_t id : ids) {
                if (control(id).checked) {
                    line += ' ';
                    line += std::to_string(id);
                }
            }
            fe.events.push_back(line);
        });
    }
    // Records "focus ID".
    void lookAtFocus() {
        during([this] { fe.events.push_back("focus " + std::to_string(focus())); });
    }
    // The lines of events() that start with `prefix`.
    std::vector<std::string> linesStarting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : events()) {
            if (line.starts_with(prefix)) {
                found.push_back(line);
            }
        }
        return found;
    }
    // The ioctl trace lines of function `fn` ("53h").
    std::vector<std::string> requests(const std::string& fn) const {
        std::vector<std::string> found;
        for (const std::string& line : linesStarting("ioctl ")) {
            if (line.find(" " + fn + " ") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

} // namespace progtest
