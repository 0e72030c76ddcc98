// Standard output as the probe writes it: what it writes goes straight through, and the first
// write that fails is remembered with its errno, so a report that never reached its reader is
// not passed off as delivered.
#pragma once

#include <optional>
#include <streambuf>

namespace qpm::launcher {

class WatchedOutput final : public std::streambuf {
  public:
    explicit WatchedOutput(std::streambuf& target) : target_(target) {}

    // The errno of the first failed write (0 when none was given); empty while all went out.
    std::optional<int> failure() const { return failure_; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

  private:
    void note(int error);

    std::streambuf& target_;
    std::optional<int> failure_;
};

} // namespace qpm::launcher
