// A read buffer over a file descriptor that tells a failed read from the end of the input: the
// stream buffers of the standard library report both as the end, and a script that cannot be
// read must not pass for a script that is done.
#pragma once

#include <array>
#include <streambuf>

namespace qpm::scriptfe {

class DescriptorBuffer final : public std::streambuf {
  public:
    // Reads `fd`; closes it at the end of its life when `owned`.
    DescriptorBuffer(int fd, bool owned);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  protected:
    // Takes what one read(2) gives, so a pipe hands over each line as soon as it arrives. A
    // failed read throws std::system_error with its errno.
    int_type underflow() override;

  private:
    int fd_;
    bool owned_;
    std::array<char, 4096> buffer_{};
};

} // namespace qpm::scriptfe
