// The rates that have a code of their own in the terminal's control flags.
#include "serial/tty/term_state.h"

#include <termios.h>

#include <iterator>
#include <utility>

namespace qpm::serial::tty {
namespace {

// Each rate and each code appears once, so the lookups below can scan from the start and stop at
// the first match. Neither 0 nor B0 is listed, which leaves 0 free to mean "none" in both
// directions.
constexpr std::pair<std::uint32_t, speed_t> kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

} // namespace

std::uint32_t standardRateCode(std::uint32_t rate) {
    for (const auto& [bps, code] : kRates) {
        if (bps == rate) {
            return code;
        }
    }
    // A rate such as 31250 has no entry and ends here.
    return 0;
}

// Every rate's settings are read back after each change, so the way from a code to its rate is
// short: the codes count up from B50 (1) to B38400 (15), then again from B57600 (CBAUDEX | 1).
constexpr std::size_t indexOfCode(std::uint32_t code) {
    const std::uint32_t low = code & ~std::uint32_t{CBAUDEX};
    if (low == 0 || low > 15 || (code & ~std::uint32_t{CBAUDEX | 15}) != 0) {
        return std::size(kRates);
    }
    return (code & CBAUDEX) != 0 ? 14 + low : low - 1;
}

constexpr bool everyCodeIndexed() {
    for (std::size_t i = 0; i < std::size(kRates); ++i) {
        if (indexOfCode(kRates[i].second) != i) {
            return false;
        }
    }
    return true;
}
static_assert(everyCodeIndexed());

std::uint32_t rateOfStandardCode(std::uint32_t code) {
    const std::size_t i = indexOfCode(code);
    return i < std::size(kRates) ? kRates[i].first : 0;
}

} // namespace qpm::serial::tty
