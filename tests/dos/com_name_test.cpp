// The one parser of port names, used by DosOpen and by the launcher's options.
#include "dos/com_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qpm::dos::formatComName;
using qpm::dos::parseComName;

// Goes through formatComName, so the two functions are checked as inverses for each number from 1
// to kPortCount.
TEST(ComName, OnlyTheFourExactNamesNameAPort) {
    for (int n = 1; n <= qpm::dos::kPortCount; ++n) {
        const auto result = parseComName(formatComName(n));
        EXPECT_EQ(result.number, n);
        // The message is evaluated only when the check fails, so the optional is not dereferenced
        // while it is empty.
        EXPECT_FALSE(result.error) << *result.error;
    }
}

TEST(ComName, EveryOtherSpellingIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The reason depends on how close the text comes: a leading zero is blamed on the digits, but
    // COM0 and COM12 on the range. The twenty nines exceed 64 bits and must still get the range
    // message, not wrap round to a valid port.
    for (const Case c : {
             Case{"com1", "a port is named COM1 to COM4, in capitals"},
             Case{"Com4", "a port is named COM1 to COM4, in capitals"},
             Case{"COM01", "a port is named COM1 to COM4, with one digit"},
             Case{"COM0001", "a port is named COM1 to COM4, with one digit"},
             Case{"COM0", "COM number must be 1 to 4"},
             Case{"COM5", "COM number must be 1 to 4"},
             Case{"COM12", "COM number must be 1 to 4"},
             Case{"COM99999999999999999999", "COM number must be 1 to 4"},
             Case{"COM", "a port is named COM1 to COM4"},
             Case{"COM1 ", "a port is named COM1 to COM4"},
             Case{" COM1", "a port is named COM1 to COM4"},
             Case{"COM+1", "a port is named COM1 to COM4"},
             Case{"LPT1", "a port is named COM1 to COM4"},
             Case{"CO", "a port is named COM1 to COM4"},
             Case{"", "a port is named COM1 to COM4"},
         }) {
        const auto result = parseComName(c.text);
        EXPECT_EQ(result.number, 0) << c.text;
        // A name that is wrongly accepted has no error, and shows up in the mismatch as
        // "(accepted)".
        EXPECT_EQ(result.error.value_or("(accepted)"), c.error) << '"' << c.text << '"';
    }
}

} // namespace
