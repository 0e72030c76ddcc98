/*
 * Gathers the characters written to a stream, escaped one by one, until a newline or a flush hands
 * the line to the target. No put area is set, so each character comes in through overflow.
 */
#include "launcher/message_buffer.h"

#include "frontend/script/quoting.h"

namespace qpm::launcher {

MessageBuffer::~MessageBuffer() {
    sync();
}

MessageBuffer::int_type MessageBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    if (ch == '\n') {
        pending_ += ch;
        return pass() ? c : traits_type::eof();
    }
    pending_ += scriptfe::escaped(std::string_view(&ch, 1));
    return c;
}

int MessageBuffer::sync() {
    return pass() && target_.pubsync() == 0 ? 0 : -1;
}

bool MessageBuffer::pass() {
    const auto size = static_cast<std::streamsize>(pending_.size());
    const bool whole = size == 0 || target_.sputn(pending_.data(), size) == size;
    // Cleared even after a short write, so a line that failed is dropped and not sent again ahead
    // of the next.
    pending_.clear();
    return whole;
}

} // namespace qpm::launcher
