/*
 * Collects bytes from a stream buffer up to a newline, the end of the input or the length bound,
 * and reports which of them stopped it.
 */
#include "frontend/script/line_reader.h"

#include <algorithm>
#include <new>
#include <string>
#include <system_error>

namespace qpm::scriptfe {

// Works on the buffer itself because an istream's extraction functions would catch an exception
// from a failed read and merely set a state bit.
ReadLine readLine(std::streambuf& in) {
    using Traits = std::streambuf::traits_type;
    ReadLine read;
    read.status = ReadLine::Status::kLine;
    try {
        for (;;) {
            const Traits::int_type c = in.sbumpc();
            if (Traits::eq_int_type(c, Traits::eof())) {
                // Bytes already gathered are returned as a last line; the end is reported by the
                // next call.
                if (read.text.empty()) {
                    read.status = ReadLine::Status::kEnd;
                }
                return read;
            }
            if (Traits::to_char_type(c) == '\n') {
                return read;
            }
            // Tested after the newline, so a line of exactly 65536 bytes passes and one more byte
            // is refused.
            if (read.text.size() == kMaxLineBytes) {
                read.status = ReadLine::Status::kTooLong;
                read.text.clear();
                return read;
            }
            if (read.text.size() == read.text.capacity()) {
                // Grown by doubling, but never past the bound.
                read.text.reserve(std::min(2 * read.text.capacity(), kMaxLineBytes));
            }
            read.text += Traits::to_char_type(c);
        }
    } catch (const std::system_error& error) {
        read.status = ReadLine::Status::kFailed;
        read.why = "cannot read the script (" + error.code().message() + ")";
    } catch (const std::bad_alloc&) {
        read.status = ReadLine::Status::kFailed;
        read.why = "out of memory reading the script";
    }
    // Both handlers come here, so a partly read line is never handed on.
    read.text.clear();
    return read;
}

} // namespace qpm::scriptfe
