// The lines of an operator script, one at a time and never more than a bounded line in memory,
// with the end of the input told apart from an input that could not be read.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace qpm::scriptfe {

// The longest line taken, in bytes before its newline: far beyond any action, small enough that
// an input without line ends (a device, a binary file) is refused before it costs memory.
constexpr std::size_t kMaxLineBytes = 65536;

struct ReadLine {
    enum class Status {
        kLine,    // `text` holds the line, without its newline
        kEnd,     // no more input
        kTooLong, // more than kMaxLineBytes without a newline; nothing more was read
        kFailed,  // the input could not be read; `why` says so
    };
    Status status = Status::kEnd;
    std::string text;
    std::string why;
};

// Reads the next line of `in` byte by byte, so nothing past its newline is taken from a pipe.
// The last line may lack its newline.
ReadLine readLine(std::streambuf& in);

} // namespace qpm::scriptfe
