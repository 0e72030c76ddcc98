/*
 * Checks ranges first, then the pairing: with 5 data bits, stop setting 1 passes and 2 is refused;
 * with 8, the reverse.
 */
#include "serial/line_rules.h"

namespace qpm::serial {

bool lineAcceptable(const LineSettings& s) {
    if (s.bDataBits < 5 || s.bDataBits > 8 || s.bParity > parity::kSpace ||
        s.bStopBits > stop_bits::kTwo) {
        return false;
    }
    const bool fiveBits = s.bDataBits == 5;
    return !(fiveBits && s.bStopBits == stop_bits::kTwo) &&
           !(!fiveBits && s.bStopBits == stop_bits::kOneAndHalf);
}

} // namespace qpm::serial
