/*
 * Runs the real program inside the test's process. The constructor clears the window services,
 * then installs the program's resources, the caller's front end and this object as trace sink;
 * run() calls the program's main, and the destructor takes the hooks out again. These hooks are
 * shared by the whole process, so only one machine may live at a time, and the front end must
 * outlive it.
 */
#include "program_machine.h"

#include "dos/process.h"
#include "options/options.h"
#include "qpm/qpm.h"
#include "serial/hex.h"
#include "win/switches.h"

#include <array>
#include <stdexcept>

extern const qpm::res::Bundle& QvProgramResources();

namespace qttest {

qpm::options::PortMap ProgramMachine::portMap(const std::vector<std::string_view>& portOptions) {
    std::vector<std::string_view> args;
    for (std::string_view option : portOptions) {
        // "COM3=sim" becomes the two arguments "--port" and "COM3=sim"; options the parser rejects
        // end in an exception with its message.
        args.emplace_back("--port");
        args.push_back(option);
    }
    const qpm::options::OptionsResult parsed = qpm::options::parseOptions(args);
    if (!parsed.options) {
        throw std::invalid_argument(parsed.error);
    }
    return parsed.options->ports;
}

ProgramMachine::ProgramMachine(qpm::win::FrontEnd& frontEnd, const qpm::options::PortMap& ports)
    : ports_(ports) {
    qpm::win::resetWindowServices();
    qpm::win::setModuleResources(&QvProgramResources());
    qpm::win::setFrontEnd(&frontEnd);
    qpm::dos::setTraceSink(this);
}

ProgramMachine::~ProgramMachine() {
    qpm::dos::setTraceSink(nullptr);
    qpm::win::setFrontEnd(nullptr);
    qpm::win::resetWindowServices();
    qpm::win::setModuleResources(nullptr);
}

int ProgramMachine::run() {
    return qpm::dos::runProgram(QvProgramMain);
}

std::string ProgramMachine::portState(int n) {
    qpm::serial::Device* device = qpm::dos::device(n);
    if (device == nullptr) {
        return "no device";
    }
    // The port is opened just for the two queries; a refused open is reported by its code.
    qpm::serial::OpenResult opened = device->open();
    if (opened.rc != qpm::serial::kOk) {
        return "open rc=" + std::to_string(opened.rc);
    }
    std::array<std::uint8_t, 2> rate{};
    std::array<std::uint8_t, 3> line{};
    const std::uint32_t rateRc = opened.port->ioctl(0x61, {}, rate);
    const std::uint32_t lineRc = opened.port->ioctl(0x62, {}, line);
    (void)opened.port->close();
    return "61h=" + qpm::serial::hexOrDash(rate) + " rc=" + std::to_string(rateRc) +
           " 62h=" + qpm::serial::hexOrDash(line) + " rc=" + std::to_string(lineRc);
}

} // namespace qttest
