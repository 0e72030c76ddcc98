// Steps of the tests of the line, modem signal, flow control and break dialogs beyond the shared
// ones: look at a port from outside the program, entry field texts, a window of events.
#pragma once

#include "program/dialog_steps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace progtest {

class LineDialogTest : public DialogStepsTest {
  protected:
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
            const std::string line = "peek " + name + " " + qpm::serial::hexCode(function) + "h " +
                                     qpm::serial::hexOrDash(data);
            fe.events.push_back(rc == 0 ? line : line + " rc=" + std::to_string(rc));
        });
    }
    // Records "entry ID "TEXT"" for each of the given entry fields.
    void entries(const std::vector<std::uint16_t>& ids) {
        during([this, ids] {
            for (const std::uint16_t id : ids) {
                fe.events.push_back("entry " + std::to_string(id) + " \"" + control(id).text +
                                    "\"");
            }
        });
    }
    // At most `count` lines of events() from the first one equal to `line` on.
    std::vector<std::string> eventsFrom(const std::string& line, std::size_t count) const {
        std::vector<std::string> lines = ProgramTest::eventsFrom(line);
        lines.resize(std::min(lines.size(), count));
        return lines;
    }
    using ProgramTest::eventsFrom;
};

} // namespace progtest
