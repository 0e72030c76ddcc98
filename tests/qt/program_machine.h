// The real program on the default simulated ports, with a front end of the caller's choice and
// every DosOpen, DosClose and DosDevIOCtl recorded, as the launcher sets a machine up.
#pragma once

#include "dos/devices.h"
#include "dos/trace_sink.h"
#include "launcher/port_map.h"
#include "win/frontend.h"

#include <string>
#include <string_view>
#include <vector>

namespace qttest {

class ProgramMachine final : public qpm::dos::TraceSink {
  public:
    ProgramMachine(qpm::win::FrontEnd& frontEnd, const qpm::options::PortMap& ports);
    // The default port map, with `--port` options (e.g. "COM3=sim?loop&fail=61h") applied.
    static qpm::options::PortMap portMap(const std::vector<std::string_view>& portOptions = {});
    ~ProgramMachine() override;
    ProgramMachine(const ProgramMachine&) = delete;
    ProgramMachine& operator=(const ProgramMachine&) = delete;

    // Runs the program to its end; answers its exit code.
    int run();

    // What the driver of COMn holds now, read directly from it: its bit rate (61h) and line
    // characteristics (62h) as hex, e.g. "61h=8025 62h=080000".
    static std::string portState(int n);

    void traceLine(std::string_view line) override { trace.emplace_back(line); }
    std::vector<std::string> trace;

  private:
    qpm::launcher::InstalledPorts ports_;
};

} // namespace qttest
