// Steps the tests of the line, modem signal, flow control and break dialogs share: open a port,
// open a dialog from its submenu, type into an entry field, and look at a port from outside the
// program.
#pragma once

#include "program/program_fixture.h"

#include "extern.h"
#include "quorvel.h"

#include "win/switches.h"

#include <algorithm>
#include <string>
#include <vector>

namespace progtest {

class LineDialogTest : public ProgramTest {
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
    // Chooses `item` of the submenu `submenu` of the main window.
    void open(std::uint16_t submenu, std::uint16_t item) {
        menu(submenu);
        menu(item);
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
    // Records "peek COMn FNh HEX": what the port answers to a query with a data packet of
    // `length` bytes, asked through a handle of its own, as another program would. The requests
    // of the peek itself stay out of the trace lines.
    void peek(int port, std::uint8_t function, std::size_t length) {
        during([this, port, function, length] {
            const std::size_t before = fe.events.size();
            const std::string name = "COM" + std::to_string(port);
            HFILE hf = 0;
            ULONG ulAction = 0;
            ASSERT_EQ(DosOpen(name.c_str(), &hf, &ulAction, 0, FILE_NORMAL,
                              OPEN_ACTION_OPEN_IF_EXISTS,
                              OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr),
                      0U);
            std::vector<BYTE> data(length, 0xEE);
            ULONG ulDataLen = static_cast<ULONG>(length);
            const APIRET rc = DosDevIOCtl(hf, IOCTL_ASYNC, function, nullptr, 0, nullptr,
                                          data.data(), static_cast<ULONG>(length), &ulDataLen);
            DosClose(hf);
            fe.events.resize(before);
            static constexpr char kDigits[] = "0123456789abcdef";
            std::string line =
                "peek " + name + " " + kDigits[function >> 4] + kDigits[function & 0xF] + "h ";
            for (const BYTE b : data) {
                line += kDigits[b >> 4];
                line += kDigits[b & 0xF];
            }
            fe.events.push_back(rc == 0 ? line : line + " rc=" + std::to_string(rc));
        });
    }
    // Records "checked ID..." with the ids of the given controls that are checked, in order.
    void marks(std::vector<std::uint16_t> ids) {
        during([this, ids] {
            std::string line = "checked";
            for (const std::uint16_t id : ids) {
                if (control(id).checked) {
                    line += " " + std::to_string(id);
                }
            }
            fe.events.push_back(line);
        });
    }
    // Records "entry ID "TEXT"" for each of the given entry fields.
    void entries(std::vector<std::uint16_t> ids) {
        during([this, ids] {
            for (const std::uint16_t id : ids) {
                fe.events.push_back("entry " + std::to_string(id) + " \"" + control(id).text +
                                    "\"");
            }
        });
    }
    // Records "focus ID".
    void lookAtFocus() {
        during([this] { fe.events.push_back("focus " + std::to_string(focus())); });
    }
    // At most `count` lines of events() from the first one equal to `line` on.
    std::vector<std::string> eventsFrom(const std::string& line, std::size_t count) const {
        std::vector<std::string> lines = ProgramTest::eventsFrom(line);
        lines.resize(std::min(lines.size(), count));
        return lines;
    }
    using ProgramTest::eventsFrom;
    // The ioctl trace lines of function `fn` ("44h") among events().
    std::vector<std::string> requests(const std::string& fn) const {
        std::vector<std::string> found;
        for (const std::string& line : events()) {
            if (line.starts_with("ioctl ") && line.find(" " + fn + " ") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

} // namespace progtest
