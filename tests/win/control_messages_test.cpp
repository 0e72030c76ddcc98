// The control messages and dialog item routines the program sends.
#include "win_fixture.h"

#include <gmock/gmock.h>

#include <cstring>

namespace wintest {
namespace {

using ::testing::ElementsAre;

// Runs `body` inside the initialisation of dialog `id`, then ends the dialog.
class ControlTest : public WinTest {
  protected:
    // The callback takes ownership of `body`, since it runs later, from within runDialog(). The
    // dismissal comes before the dialog would be shown, so no gesture has to be queued to end it,
    // and it logs "dismiss" with the id and 1.
    void inDialog(ULONG id, std::function<void(HWND)> body) {
        Probe::onInit = [body = std::move(body)](HWND hwnd) {
            body(hwnd);
            WinDismissDlg(hwnd, TRUE);
            return MRFROMLONG(TRUE);
        };
        runDialog(id);
    }
};

// The answer is cut to a signed LONG so that a result of -1 compares equal to -1 in the tests.
LONG send(HWND dialog, ULONG id, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
    return static_cast<LONG>(LONGFROMMR(WinSendDlgItemMsg(dialog, id, msg, mp1, mp2)));
}

TEST_F(ControlTest, SetCheckChangesOnlyThatButtonAndAnswersThePreviousState) {
    fe.recordControlChanges = true;
    inDialog(kPortsDialog, [](HWND d) {
        EXPECT_EQ(send(d, 101, BM_SETCHECK, MPFROMSHORT(1)), 0);
        EXPECT_EQ(send(d, 102, BM_SETCHECK, MPFROMSHORT(1)), 0);
        // The answer is the state before the message, so marking 101 a second time gives 1 where
        // the first time gave 0.
        EXPECT_EQ(send(d, 101, BM_SETCHECK, MPFROMSHORT(1)), 1);
        EXPECT_EQ(send(d, 101, BM_QUERYCHECK), 1) << "no group effect";
        EXPECT_EQ(send(d, 102, BM_QUERYCHECK), 1);
        EXPECT_EQ(send(d, 102, BM_SETCHECK, MPFROMSHORT(0)), 1);
        EXPECT_EQ(send(d, 102, BM_QUERYCHECK), 0);
    });
    // Four BM_SETCHECK messages give three changes: 101 on, 102 on, 102 off. The last entry comes
    // from inDialog() itself.
    EXPECT_THAT(fe.events,
                ElementsAre("changed 101", "changed 102", "changed 102", "dismiss 100 1"))
        << "a mark set again is no change";
}

// Any button of a group can be asked for the whole group. With 207 marked, 206 answers 1 because
// 207 is the second button counted from 0; with no mark the answer is -1.
TEST_F(ControlTest, QueryCheckIndexCountsWithinTheGroup) {
    inDialog(kMixedDialog, [](HWND d) {
        EXPECT_EQ(send(d, 206, BM_QUERYCHECKINDEX), -1);
        send(d, 207, BM_SETCHECK, MPFROMSHORT(1));
        send(d, 209, BM_SETCHECK, MPFROMSHORT(1));
        EXPECT_EQ(send(d, 206, BM_QUERYCHECKINDEX), 1);
        EXPECT_EQ(send(d, 208, BM_QUERYCHECKINDEX), 1) << "the groups are apart";
        EXPECT_EQ(static_cast<SHORT>(send(d, 1, BM_QUERYCHECKINDEX)), 0) << "push buttons";
    });
    inDialog(kPortsDialog, [](HWND d) {
        send(d, 104, BM_SETCHECK, MPFROMSHORT(1));
        // The buttons 101 to 104 form one group, so the mark on 104 is index 3.
        EXPECT_EQ(send(d, 101, BM_QUERYCHECKINDEX), 3);
    });
}

TEST_F(ControlTest, TextLimitKeepsTheTextAndTheLimitRulesTyping) {
    inDialog(kMixedDialog, [](HWND d) {
        // Six characters go in although the template limits 202 to 3: text set by the program is
        // not held to the limit, and setting a limit of 5 afterwards does not cut it either.
        WinSetDlgItemText(d, 202, "123456");
        EXPECT_EQ(send(d, 202, EM_SETTEXTLIMIT, MPFROMSHORT(5)), TRUE);
        char text[16];
        EXPECT_EQ(WinQueryDlgItemText(d, 202, sizeof text, text), 6U);
        EXPECT_STREQ(text, "123456");
        EXPECT_EQ(send(d, 1, EM_SETTEXTLIMIT, MPFROMSHORT(5)), 0) << "only entry fields";
    });
}

TEST_F(ControlTest, SpinArrayIsCopiedAndBoundsTheCurrentValue) {
    inDialog(kMixedDialog, [](HWND d) {
        char first[] = "1200";
        char second[] = "9600";
        PSZ items[] = {first, second, nullptr};
        EXPECT_EQ(send(d, 204, SPBM_SETARRAY, MPFROMP(items), MPFROMSHORT(3)), TRUE);
        // Changing the caller's buffer after SPBM_SETARRAY would show through if the control had
        // kept the pointer. The check comes further down, when item 0 is shown again.
        std::strcpy(first, "XXXX");
        EXPECT_EQ(send(d, 204, SPBM_SETCURRENTVALUE, MPFROMLONG(1)), TRUE);
        EXPECT_EQ(control(204).text, "9600");
        // Three items allow the indices 0 to 2. Both 3 and -1 are refused and leave the current
        // index at 1.
        EXPECT_EQ(send(d, 204, SPBM_SETCURRENTVALUE, MPFROMLONG(3)), FALSE);
        EXPECT_EQ(send(d, 204, SPBM_SETCURRENTVALUE, MPFROMLONG(-1)), FALSE);
        EXPECT_EQ(control(204).spinIndex, 1);

        LONG index = 99;
        // A buffer size of 0 asks for the index, stored as a LONG; a size above 0 asks for the
        // text. The 99 put in first proves that the index was written.
        EXPECT_EQ(send(d, 204, SPBM_QUERYVALUE, MPFROMP(&index), MPFROM2SHORT(0, 0)), TRUE);
        EXPECT_EQ(index, 1);
        // Four bytes hold three characters and the terminator, so "9600" comes back as "960".
        char shown[4];
        EXPECT_EQ(send(d, 204, SPBM_QUERYVALUE, MPFROMP(shown), MPFROM2SHORT(sizeof shown, 0)),
                  TRUE);
        EXPECT_STREQ(shown, "960") << "the text is cut to the buffer";
        EXPECT_EQ(send(d, 204, SPBM_QUERYVALUE, MPVOID, MPVOID), FALSE);

        send(d, 204, SPBM_SETCURRENTVALUE, MPFROMLONG(0));
        EXPECT_EQ(control(204).text, "1200") << "copied before the caller changed it";
        send(d, 204, SPBM_SETCURRENTVALUE, MPFROMLONG(2));
        EXPECT_EQ(control(204).text, "") << "a null item is an empty one";

        EXPECT_EQ(send(d, 204, SPBM_SETARRAY, MPVOID, MPFROMSHORT(2)), FALSE);
        EXPECT_EQ(control(204).spinItems.size(), 3U) << "a refused array changes nothing";
        // The current index was 2 before this call, so a 0 afterwards can only come from the new
        // array.
        EXPECT_EQ(send(d, 204, SPBM_SETARRAY, MPFROMP(items), MPFROMSHORT(2)), TRUE);
        EXPECT_EQ(control(204).spinIndex, 0) << "a new array starts at its first item";
        // A null array is accepted when the count is 0 and empties the control. After that even
        // index 0 is out of range.
        EXPECT_EQ(send(d, 204, SPBM_SETARRAY, MPVOID, MPFROMSHORT(0)), TRUE);
        EXPECT_EQ(send(d, 204, SPBM_SETCURRENTVALUE, MPFROMLONG(0)), FALSE);
    });
}

TEST_F(ControlTest, UnknownMessagesAndItemsAnswerZero) {
    inDialog(kMixedDialog, [](HWND d) {
        EXPECT_EQ(send(d, 999, BM_QUERYCHECK), 0);
        // 202 is an entry field, which has no check mark to set; the line after sends a radio
        // button a message number it does not know.
        EXPECT_EQ(send(d, 202, BM_SETCHECK, MPFROMSHORT(1)), 0);
        EXPECT_EQ(send(d, 206, 0x7777), 0);
        EXPECT_FALSE(WinSetDlgItemText(d, 999, "x"));
        SHORT value = 5;
        EXPECT_FALSE(WinQueryDlgItemShort(d, 999, &value, FALSE));
        EXPECT_EQ(value, 5);
    });
}

TEST_F(ControlTest, SetDlgItemShortWritesDecimal) {
    inDialog(kMixedDialog, [](HWND d) {
        // With isSigned the same 16 bits are read as two's complement: 65535 becomes 65535 - 65536
        // = -1, and 32768 becomes -32768.
        const struct {
            USHORT value;
            BOOL isSigned;
            const char* text;
        } cases[] = {{0, FALSE, "0"},
                     {65535, FALSE, "65535"},
                     {65535, TRUE, "-1"},
                     {32768, TRUE, "-32768"},
                     {1234, TRUE, "1234"}};
        for (const auto& c : cases) {
            EXPECT_TRUE(WinSetDlgItemShort(d, 202, c.value, c.isSigned));
            EXPECT_EQ(control(202).text, c.text);
        }
    });
}

TEST_F(ControlTest, QueryDlgItemShortReadsOnlyWholeDecimalNumbersInRange) {
    inDialog(kMixedDialog, [](HWND d) {
        // The expected value is the stored bit pattern, so -5 is 65536 - 5 = 0xFFFB. Blanks may
        // surround the number but not split it, and a sign of either kind counts only in signed
        // reading.
        const struct {
            const char* text;
            BOOL isSigned;
            bool ok;
            USHORT value;
        } cases[] = {
            {"0", FALSE, true, 0},
            {"65535", FALSE, true, 65535},
            {"  42 ", FALSE, true, 42},
            {"007", FALSE, true, 7},
            {"65536", FALSE, false, 0},
            {"-1", FALSE, false, 0},
            {"+1", FALSE, false, 0},
            {"", FALSE, false, 0},
            {"   ", FALSE, false, 0},
            {"12a", FALSE, false, 0},
            {"1 2", FALSE, false, 0},
            {"0x10", FALSE, false, 0},
            {"99999999999", FALSE, false, 0},
            {"-32768", TRUE, true, 0x8000},
            {"32767", TRUE, true, 32767},
            {" -5", TRUE, true, 0xFFFB},
            {"+7", TRUE, true, 7},
            {"32768", TRUE, false, 0},
            {"-32769", TRUE, false, 0},
            {"-", TRUE, false, 0},
            {"--1", TRUE, false, 0},
        };
        for (const auto& c : cases) {
            WinSetDlgItemText(d, 203, c.text);
            // None of the accepted cases yields 0x5A5A, so finding it afterwards means that
            // nothing was stored.
            SHORT value = 0x5A5A;
            EXPECT_EQ(WinQueryDlgItemShort(d, 203, &value, c.isSigned), c.ok ? TRUE : FALSE)
                << '"' << c.text << '"';
            EXPECT_EQ(static_cast<USHORT>(value), c.ok ? c.value : 0x5A5A)
                << '"' << c.text << "\": a failure stores nothing";
        }
    });
}

TEST_F(ControlTest, QueryDlgItemTextCutsToTheBuffer) {
    inDialog(kMixedDialog, [](HWND d) {
        char buffer[8];
        // The filler shows how far the call writes. Size 4 gives "Lab" and its terminator in bytes
        // 0 to 3, the answer 3 leaves the terminator out, and byte 4 must still be 'x'.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(WinQueryDlgItemText(d, 201, 4, buffer), 3U);
        EXPECT_STREQ(buffer, "Lab");
        EXPECT_EQ(buffer[4], 'x');
        EXPECT_EQ(WinQueryDlgItemText(d, 201, 0, buffer), 0U);
        EXPECT_EQ(WinQueryDlgItemText(d, 999, 8, buffer), 0U);
        EXPECT_STREQ(buffer, "");
    });
}

} // namespace
} // namespace wintest
