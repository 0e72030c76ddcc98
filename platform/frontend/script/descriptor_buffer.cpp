/*
 * Refills a stream buffer straight from a file descriptor, and closes the descriptor on
 * destruction if it owns it.
 */
#include "frontend/script/descriptor_buffer.h"

#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace qpm::scriptfe {

DescriptorBuffer::DescriptorBuffer(int fd, bool owned) : fd_(fd), owned_(owned) {}

DescriptorBuffer::~DescriptorBuffer() {
    if (owned_ && fd_ >= 0) {
        ::close(fd_);
    }
}

DescriptorBuffer::int_type DescriptorBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    ssize_t got = 0;
    // A read that a signal interrupted before any data came is tried again, not reported as a
    // failure.
    do {
        got = ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    if (got == 0) {
        return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    // Converted through the traits so that a 0xFF byte is not mistaken for the end.
    return traits_type::to_int_type(buffer_[0]);
}

} // namespace qpm::scriptfe
