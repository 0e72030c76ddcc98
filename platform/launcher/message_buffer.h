// Standard error as the launcher hands it on: each message reaches the operator's terminal as
// one line of printable ASCII, whatever bytes an option, a path, a script or a device put in it
// (a backslash as \\, any other byte that is not printable ASCII as \xNN, the form of the
// transcript's echo). Every message of the platform, the probe's included, goes through it.
#pragma once

#include <streambuf>
#include <string>

namespace qpm::launcher {

class MessageBuffer final : public std::streambuf {
  public:
    explicit MessageBuffer(std::streambuf& target) : target_(target) {}
    ~MessageBuffer() override;
    MessageBuffer(const MessageBuffer&) = delete;
    MessageBuffer& operator=(const MessageBuffer&) = delete;

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    // Hands the pending line to the target in one piece, so it is one write when unbuffered.
    bool pass();

    std::streambuf& target_;
    std::string pending_;
};

} // namespace qpm::launcher
