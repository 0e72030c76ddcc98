/*
 * Passes characters, blocks and flushes straight to the target buffer, holding nothing back
 * itself, and keeps the errno of the first that fails.
 */
#include "launcher/watched_output.h"

#include <cerrno>

namespace qpm::launcher {

void WatchedOutput::note(int error) {
    if (!failure_) {
        failure_ = error;
    }
}

WatchedOutput::int_type WatchedOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    // Cleared first because a target may fail without setting errno, and an older call's number
    // would then be recorded.
    errno = 0;
    if (traits_type::eq_int_type(target_.sputc(traits_type::to_char_type(c)), traits_type::eof())) {
        note(errno);
        return traits_type::eof();
    }
    return c;
}

std::streamsize WatchedOutput::xsputn(const char* text, std::streamsize size) {
    errno = 0;
    const std::streamsize written = target_.sputn(text, size);
    if (written != size) {
        note(errno);
    }
    return written;
}

int WatchedOutput::sync() {
    errno = 0;
    if (target_.pubsync() != 0) {
        note(errno);
        return -1;
    }
    return 0;
}

} // namespace qpm::launcher
