#include "serial/tty/device_rates.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qpm::serial::tty {

namespace {

constexpr std::uint64_t roundedQuotient(std::uint64_t n, std::uint64_t d) {
    return (n + d / 2) / d;
}

// A 16550's divisor, rounded to the nearest as the 8250 driver picks it.
double uartRate(std::uint32_t base, std::uint32_t rate) {
    const std::uint64_t divisor = std::clamp<std::uint64_t>(roundedQuotient(base, rate), 1, 0xFFFF);
    return static_cast<double>(base) / static_cast<double>(divisor);
}

// FTDI's divisors count eighths of a 3 MHz (12 MHz on the H chips) bit clock with a 14-bit
// integer part; below 2 only 1 and 1.5 exist. `eighths` is the divisor times 8.
double ftdiRate(double clock, std::uint64_t eighths) {
    const std::uint64_t whole = eighths >> 3;
    if (whole > 0x3FFF || whole == 0 || (whole == 1 && eighths != 8 && eighths != 12)) {
        return 0; // the kernel's encoding overflows into the fraction bits, or no such divisor
    }
    return clock * 8.0 / static_cast<double>(eighths);
}

double ftdiBmRate(std::uint32_t rate) {
    if (rate > 3000000) {
        return 0; // ftdi_sio programs 9600 instead
    }
    return ftdiRate(3e6, roundedQuotient(48000000, 2ull * rate));
}

double ftdiAmRate(std::uint32_t rate) {
    if (rate > 3000000) {
        return 0;
    }
    std::uint64_t eighths = roundedQuotient(48000000, 2ull * rate);
    if ((eighths & 7) == 7) {
        ++eighths; // x.875 becomes x + 1
    }
    // The AM's fractions are 0, 1/8, 1/4 and 1/2 only.
    constexpr std::uint64_t kFraction[8] = {0, 1, 2, 2, 4, 4, 4, 4};
    return ftdiRate(3e6, (eighths & ~std::uint64_t{7}) | kFraction[eighths & 7]);
}

double ftdiHRate(std::uint32_t rate) {
    if (rate < 1200) {
        return ftdiBmRate(rate);
    }
    if (rate > 12000000) {
        return 0;
    }
    return ftdiRate(12e6, roundedQuotient(8ull * 120000000, 10ull * rate));
}

double ftdiSioRate(std::uint32_t rate) {
    constexpr std::uint32_t kRates[] = {300,  600,   1200,  2400,  4800,
                                        9600, 19200, 38400, 57600, 115200};
    return std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates) ? rate : 0;
}

// The CP2101/2/3 map a request onto the rates of Silicon Labs' AN205 table (the upper end of
// each row's request range beside it); cp210x asks for at least 300. The later parts make
// these rates too, so the table is what every CP210x runs.
double cp210xRate(std::uint32_t rate) {
    struct Row {
        std::uint32_t rate, highest;
    };
    constexpr Row kTable[] = {
        {300, 300},       {600, 600},       {1200, 1200},     {1800, 1800},      {2400, 2400},
        {4000, 4000},     {4800, 4803},     {7200, 7207},     {9600, 9612},      {14400, 14428},
        {16000, 16062},   {19200, 19250},   {28800, 28912},   {38400, 38601},    {51200, 51558},
        {56000, 56280},   {57600, 58053},   {64000, 64111},   {76800, 77608},    {115200, 117028},
        {128000, 129347}, {153600, 156868}, {230400, 237832}, {250000, 254234},  {256000, 273066},
        {460800, 491520}, {500000, 567138}, {576000, 670254}, {921600, 1000000},
    };
    const std::uint32_t asked = std::clamp<std::uint32_t>(rate, 300, 1000000);
    for (const Row& row : kTable) {
        if (asked <= row.highest) {
            return row.rate;
        }
    }
    return asked;
}

// The PL2303 takes its own rates directly; any other goes through a mantissa and a power of 4
// of 12 MHz * 32, as pl2303 computes it for the HX.
double pl2303Rate(std::uint32_t rate) {
    constexpr std::uint32_t kDirect[] = {75,      150,     300,     600,    1200,   1800,   2400,
                                         3600,    4800,    7200,    9600,   14400,  19200,  28800,
                                         38400,   57600,   115200,  230400, 460800, 614400, 921600,
                                         1228800, 2457600, 3000000, 6000000};
    const std::uint32_t asked = std::min<std::uint32_t>(rate, 6000000);
    // The nearest of the chip's own rates, the higher one on a tie.
    const std::uint32_t* above = std::upper_bound(std::begin(kDirect), std::end(kDirect), asked);
    std::uint32_t nearest = 0;
    if (above == std::end(kDirect)) {
        nearest = kDirect[std::size(kDirect) - 1];
    } else if (above != std::begin(kDirect) && *above - asked > asked - *(above - 1)) {
        nearest = *(above - 1);
    } else {
        nearest = *above;
    }
    if (nearest == asked) {
        return asked;
    }
    constexpr std::uint32_t kBaseline = 12000000u * 32u;
    std::uint32_t mantissa = std::max<std::uint32_t>(kBaseline / asked, 1);
    std::uint32_t exponent = 0;
    while (mantissa >= 512) {
        if (exponent < 7) {
            mantissa >>= 2;
            ++exponent;
        } else {
            mantissa = 511;
            break;
        }
    }
    return static_cast<double>((kBaseline / mantissa) >> (exponent * 2));
}

// The CH341: 48 MHz through a prescaler (1, 8, 64 or 512, and a further halving) and a divisor
// of 2 to 255, chosen as ch341 chooses them.
double ch341Rate(std::uint32_t rate) {
    constexpr std::uint32_t kClock = 48000000;
    const auto clockDivider = [](int prescaler, int fact) {
        return std::uint32_t{1} << (12 - 3 * prescaler - fact);
    };
    const std::uint32_t lowest =
        (kClock + clockDivider(0, 0) * 256 - 1) / (clockDivider(0, 0) * 256);
    const std::uint32_t highest = kClock / (clockDivider(3, 0) * 2);
    const std::uint32_t speed = std::clamp(rate, lowest, highest);
    int prescaler = 3;
    for (; prescaler >= 0; --prescaler) {
        if (speed > kClock / (clockDivider(prescaler, 1) * 512)) {
            break;
        }
    }
    if (prescaler < 0) {
        return 0;
    }
    std::uint32_t divider = clockDivider(prescaler, 1);
    std::uint32_t div = kClock / (divider * speed);
    if (div < 9 || div > 255) {
        div /= 2;
        divider *= 2;
    }
    if (div < 2) {
        return 0;
    }
    if (16 * kClock / (divider * div) - 16 * speed >=
        16 * speed - 16 * kClock / (divider * (div + 1))) {
        ++div;
    }
    if (div > 255) {
        return 0; // no register value for it
    }
    return static_cast<double>(kClock) / (static_cast<double>(divider) * div);
}

} // namespace

double madeRate(const RateModel& model, std::uint32_t rate) {
    if (rate == 0) {
        return 0;
    }
    switch (model.maker) {
    case RateMaker::Uart:
        return model.baudBase != 0 ? uartRate(model.baudBase, rate) : rate;
    case RateMaker::FtdiSio:
        return ftdiSioRate(rate);
    case RateMaker::FtdiAm:
        return ftdiAmRate(rate);
    case RateMaker::FtdiBm:
        return ftdiBmRate(rate);
    case RateMaker::FtdiH:
        return ftdiHRate(rate);
    case RateMaker::Cp210x:
        return cp210xRate(rate);
    case RateMaker::Pl2303:
        return pl2303Rate(rate);
    case RateMaker::Ch341:
        return ch341Rate(rate);
    case RateMaker::Fixed:
        return rate == model.fixedRate ? rate : 0;
    case RateMaker::Any:
        break;
    }
    return rate;
}

bool makesRate(const RateModel& model, std::uint32_t rate) {
    if (model.maker == RateMaker::Any) {
        return rate != 0; // every request: no arithmetic to do
    }
    const double made = madeRate(model, rate);
    return made > 0 && std::abs(made - rate) * 50 <= made;
}

RateBounds madeBounds(const RateModel& model, std::uint32_t from, std::uint32_t to) {
    from = std::max<std::uint32_t>(from, 1);
    RateBounds bounds;
    if (model.maker == RateMaker::Fixed) {
        if (model.fixedRate >= from && model.fixedRate <= to) {
            bounds = {model.fixedRate, model.fixedRate};
        }
        return bounds;
    }
    for (std::uint32_t rate = from; rate <= to && rate != 0; ++rate) {
        if (makesRate(model, rate)) {
            bounds.lowest = rate;
            break;
        }
    }
    if (bounds.lowest == 0) {
        return bounds;
    }
    // The rate the device runs for the lowest request it takes (300 for a CP210x, which takes
    // 294 as 300), where that is a request it takes too.
    const double lowestMade = std::round(madeRate(model, bounds.lowest));
    if (lowestMade >= from && lowestMade <= to &&
        makesRate(model, static_cast<std::uint32_t>(lowestMade))) {
        bounds.lowest = static_cast<std::uint32_t>(lowestMade);
    }
    for (std::uint32_t rate = to; rate >= bounds.lowest; --rate) {
        if (makesRate(model, rate)) {
            const double made = std::round(madeRate(model, rate));
            bounds.highest =
                std::clamp(static_cast<std::uint32_t>(std::min(made, static_cast<double>(to))),
                           bounds.lowest, to);
            break;
        }
    }
    return bounds;
}

} // namespace qpm::serial::tty
