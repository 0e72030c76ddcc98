// Why a request failed, beside its return code. The control-program services hand the program
// the code alone and give the driver's reason ("connection refused", "no answer in 2000 ms",
// "injected") to the request trace only, so the probe listens there while it runs.
#pragma once

#include "dos/trace_sink.h"

#include <string>
#include <string_view>

namespace qpm::probe {

class ReasonWatch final : public dos::TraceSink {
  public:
    ReasonWatch();
    ~ReasonWatch() override;
    ReasonWatch(const ReasonWatch&) = delete;
    ReasonWatch& operator=(const ReasonWatch&) = delete;

    void traceLine(std::string_view line) override;
    void traceWithReason(std::string_view line, std::string_view reason) override;

    // The reason of the latest DosOpen, DosClose or DosDevIOCtl, "" for none or success; each
    // reason is taken once.
    std::string take();

  private:
    std::string last_;
};

} // namespace qpm::probe
