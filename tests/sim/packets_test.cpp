/*
 * Checks the serial packets from their bytes up to the gate in front of the handlers. Fixed byte
 * strings are decoded, compared field by field and encoded again, and every layout is tried with
 * too little and too much room. The function table is then compared with its own lookup over all
 * 256 codes, and the gate is held to the minimum lengths in that table. The last tests cover the
 * text that names a missing handler and the hex output.
 */
#include "qpm/devioctl.h"
#include "serial/dispatch.h"
#include "serial/hex.h"
#include "serial/packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace {

using namespace qpm::serial;
using Bytes = std::vector<std::uint8_t>;

TEST(Packets, MultiByteFieldsAreLittleEndianInPacketOrder) {
    // The low byte comes first: 80 25 is 2580h, or 9600, and 00 E1 00 00 is E100h, or 57600.
    const Bytes ext = {0x80, 0x25, 0x07, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x00, 0x00};
    const auto q = decode<QryExBitRate>(ext);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->CurrentBitRate, 9600);
    EXPECT_EQ(q->FractCurrentBitRate, 7);
    EXPECT_EQ(q->MinimumBitRate, 10);
    EXPECT_EQ(q->MaxBitRate, 57600);

    // Two words and seven single bytes make 11 bytes with no padding. The values all differ, so
    // two swapped fields would be noticed; 70 17 is 1770h, or 6000.
    const Bytes dcb = {0x70, 0x17, 0x34, 0x12, 0x01, 0x40, 0xD2, 0x3F, 0x2A, 0x11, 0x13};
    const auto d = decode<DcbInfo>(dcb);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->usWriteTimeout, 6000);
    EXPECT_EQ(d->usReadTimeout, 0x1234);
    EXPECT_EQ(d->fbCtlHndShake, 0x01);
    EXPECT_EQ(d->fbFlowReplace, 0x40);
    EXPECT_EQ(d->fbTimeout, 0xD2);
    EXPECT_EQ(d->bErrorReplacementChar, 0x3F);
    EXPECT_EQ(d->bBreakReplacementChar, 0x2A);
    EXPECT_EQ(d->bXONChar, 0x11);
    EXPECT_EQ(d->bXOFFChar, 0x13);

    const Bytes ehm = {0x5B, 0x01, 0x02, 0x03, 0x44, 0x33, 0x22, 0x11};
    const auto e = decode<EnhancedModeParams>(ehm);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->EnhancedFlags, 0x5B);
    EXPECT_EQ(e->abFiller, (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(e->Reserved, 0x11223344U);

    // Encoding gives back the very bytes.
    Bytes out(ext.size());
    // The room must have its full size beforehand, as encode refuses a shorter one. It is zeroed
    // before each later packet so that bytes of the previous one cannot help the comparison.
    ASSERT_TRUE(encode(*q, out));
    EXPECT_EQ(out, ext);
    out.assign(dcb.size(), 0);
    ASSERT_TRUE(encode(*d, out));
    EXPECT_EQ(out, dcb);
    out.assign(ehm.size(), 0);
    ASSERT_TRUE(encode(*e, out));
    EXPECT_EQ(out, ehm);
}

// Every layout refuses one byte too few both ways, and leaves the room untouched.
template <class... T> void expectShortRefused(std::tuple<T...>) {
    (
        [] {
            // The lambda runs once for each type in the tuple, whose value is not used. One byte
            // too few must fail, while three too many are accepted.
            const Bytes shortBytes(T::kSize - 1, 0x5A);
            EXPECT_FALSE(decode<T>(shortBytes)) << typeid(T).name();
            EXPECT_TRUE(decode<T>(Bytes(T::kSize + 3, 0))) << typeid(T).name();
            Bytes room(T::kSize - 1, 0x5A);
            EXPECT_FALSE(encode(T{}, room)) << typeid(T).name();
            // The room was filled with the same 5A as shortBytes, so equality shows that the
            // refused encode wrote nothing.
            EXPECT_EQ(room, shortBytes);
            Bytes longer(T::kSize + 2, 0x5A);
            EXPECT_TRUE(encode(T{}, longer));
            // Index kSize is the first byte behind the layout and must keep its filler.
            EXPECT_EQ(longer[T::kSize], 0x5A) << "wrote past its layout: " << typeid(T).name();
        }(),
        ...);
}

TEST(Packets, TooShortIsRefusedForEveryLayout) {
    expectShortRefused(
        std::tuple<BitRate, LineControl, LineSettings, QryExBitRate, ExtBitRate, TransmitImmediate,
                   ModemStatus, ComError, ComEvent, ComStatus, TransmitStatus, ModemOutput,
                   ModemInput, RxQueue, DcbInfo, EnhancedModeParams>{});
}

TEST(Packets, EncodePrefixWritesOnlyWhatFits) {
    // The value 0304h is stored as 04 03. With room for one byte only the 04 is written and 1
    // returned; with room for three the result is 2 and the last EE stays.
    Bytes one(3, 0xEE);
    EXPECT_EQ(encodePrefix(ComError{0x0304}, std::span(one).first(1)), 1U);
    EXPECT_EQ(one, (Bytes{0x04, 0xEE, 0xEE}));
    EXPECT_EQ(encodePrefix(ComError{0x0304}, one), 2U);
    EXPECT_EQ(one, (Bytes{0x04, 0x03, 0xEE}));
}

TEST(Packets, TheTableKnowsItsFunctionsAndNoOther) {
    std::set<std::string> names;
    for (const FunctionLayout& row : allLayouts()) {
        // Addresses are compared, not contents, so the lookup must return the row of the table
        // itself, and two rows with the same code would fail.
        EXPECT_EQ(layoutOf(row.function), &row) << row.name;
        EXPECT_TRUE(std::string_view(row.name).starts_with("ASYNC_")) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << "named twice: " << row.name;
    }
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int f = 0; f < 256; ++f) {
        const auto code = static_cast<std::uint8_t>(f);
        const bool inTable =
            std::any_of(allLayouts().begin(), allLayouts().end(),
                        [&](const FunctionLayout& row) { return row.function == code; });
        EXPECT_EQ(layoutOf(code) != nullptr, inTable) << f;
    }
    // The lengths the program passes are always enough.
    EXPECT_LE(layoutOf(ASYNC_SETDCBINFO)->parmMin, 11U);
    EXPECT_LE(layoutOf(ASYNC_SETBREAKON)->dataMin, 1U);
    EXPECT_LE(layoutOf(ASYNC_SETBREAKOFF)->dataMin, 1U);
    EXPECT_LE(layoutOf(ASYNC_EXTSETBAUDRATE)->parmMin, 12U);
    EXPECT_STREQ(layoutOf(ASYNC_GETCOMMEVENT)->name, "ASYNC_GETCOMMEVENT");
}

TEST(Gate, RefusesBeforeAnyHandlerAsTheTableSays) {
    for (int f = 0; f < 256; ++f) {
        const auto code = static_cast<std::uint8_t>(f);
        const FunctionLayout* row = layoutOf(code);
        if (row == nullptr) {
            // Both lengths are ample, so the refusal can only come from the unknown code.
            EXPECT_EQ(gateRefusal(code, 64, 64), kBadCommand) << f;
            continue;
        }
        EXPECT_EQ(gateRefusal(code, row->parmMin, row->dataMin), kOk) << row->name;
        // A minimum of zero has no shorter length to try, and subtracting one from it would wrap
        // around.
        if (row->parmMin > 0) {
            EXPECT_EQ(gateRefusal(code, row->parmMin - 1, row->dataMin), kInvalidParameter)
                << row->name;
        }
        if (row->dataMin > 0) {
            EXPECT_EQ(gateRefusal(code, row->parmMin, row->dataMin - 1), kInvalidParameter)
                << row->name;
        }
    }
}

TEST(Gate, NamesAMissingHandlerByCodeAndName) {
    EXPECT_STREQ(dispatch_detail::missingHandler(0x72, "ASYNC_GETCOMMEVENT").text,
                 "no handler for 72h ASYNC_GETCOMMEVENT");
    // A code below 10h keeps its leading zero.
    EXPECT_STREQ(dispatch_detail::missingHandler(0x0A, "X").text, "no handler for 0Ah X");
}

TEST(Hex, PacketsAndCodes) {
    // An empty packet gives a dash, so it still shows in a line of text. Packet bytes are in lower
    // case, codes in upper case with at least two digits, and 141h keeps all three of its digits.
    EXPECT_EQ(hexOrDash({}), "-");
    const Bytes bytes = {0x00, 0xAB, 0x0F, 0xF0};
    EXPECT_EQ(hexOrDash(bytes), "00ab0ff0");
    EXPECT_EQ(hexCode(0x6D), "6D");
    EXPECT_EQ(hexCode(0x0A), "0A");
    EXPECT_EQ(hexCode(0), "00");
    EXPECT_EQ(hexCode(0x141), "141");
}

} // namespace
