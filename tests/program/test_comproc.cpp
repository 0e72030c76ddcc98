// The shared routines: bit routines, the report box, the error report, message boxes, the
// port guard, the device request convention and the common device dialog pattern.
#include "program/program_fixture.h"

#include "extern.h"
#include "protype.h"
#include "quorvel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(BitMaskTables, EachEntryHoldsExactlyItsBitOrEverythingElse) {
    for (USHORT i = 0; i < BIT_TABLE_SIZE; i++) {
        EXPECT_EQ(SetBitMaskTbl[i], 1u << i) << i;
        EXPECT_EQ(ClrBitMaskTbl[i], static_cast<USHORT>(~(1u << i))) << i;
    }
}

TEST(BitSet, AnswersOneBitOfThirtyTwo) {
    struct Case {
        USHORT pos;
        ULONG value;
        USHORT expected;
    };
    const Case cases[] = {
        {0, 0x00000001, 1},  {0, 0xFFFFFFFE, 0},      {7, 0x00000080, 1},  {3, 0x000000F7, 0},
        {31, 0x80000000, 1}, {31, 0xFFFFFFFF, 1},     {31, 0x7FFFFFFF, 0}, {32, 0xFFFFFFFF, 0},
        {40, 0xFFFFFFFF, 0}, {0xFFFF, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitSet(c.pos, c.value), c.expected) << c.pos << " of " << std::hex << c.value;
    }
}

// Callers point SetBit and ClearBit at a one-byte flag field inside a packet.
TEST(SetBitClearBit, ChangeOnlyTheirBitOfTheFlagByte) {
    BYTE cleared[] = {0xFF, 0x11, 0x22, 0x33};
    EXPECT_EQ(ClearBit(3, reinterpret_cast<PULONG>(cleared)), 0);
    EXPECT_THAT(cleared, ElementsAre(0xF7, 0x11, 0x22, 0x33));

    BYTE set[] = {0x00, 0x11, 0x22, 0x33};
    EXPECT_EQ(SetBit(3, reinterpret_cast<PULONG>(set)), 0);
    EXPECT_THAT(set, ElementsAre(0x08, 0x11, 0x22, 0x33));
}

TEST(SetBitClearBit, KeepTheOtherBitsOfAWholeValue) {
    ULONG value = 0xFFFFFFFF;
    ClearBit(12, &value);
    EXPECT_EQ(value, 0xFFFFEFFFu);
    ClearBit(0, &value);
    EXPECT_EQ(value, 0xFFFFEFFEu);
    SetBit(12, &value);
    SetBit(15, &value);
    EXPECT_EQ(value, 0xFFFFFFFEu);
    SetBit(16, &value); // beyond the tables: nothing changes
    ClearBit(16, &value);
    EXPECT_EQ(value, 0xFFFFFFFEu);
}

// A flag byte at the very end of its storage, at an odd address: the routines must not reach
// the bytes a 32-bit access would (the sanitizer build would report them).
TEST(SetBitClearBit, TouchNothingPastTheFlagByte) {
    auto storage = std::make_unique<BYTE[]>(2);
    storage[0] = 0x5A;
    storage[1] = 0x00;
    PULONG last = reinterpret_cast<PULONG>(&storage[1]);
    SetBit(7, last);
    EXPECT_EQ(storage[1], 0x80);
    ClearBit(7, last);
    SetBit(0, last);
    EXPECT_EQ(storage[1], 0x01);
    EXPECT_EQ(storage[0], 0x5A);
}

class ComprocTest : public progtest::ProgramTest {};

TEST_F(ComprocTest, WinDebugMsgStripsTheDirectoriesInPlace) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"RC=31 Line=66\nFile: C:\\QUORVEL\\SRC\\bitrate.cpp", "RC=31 Line=66\nFile: bitrate.cpp"},
        {"RC=5 Line=1\nFile: D:\\x.c", "RC=5 Line=1\nFile: x.c"},
        {"C:\\a\\b", "b"},
        {"RC=5 Line=1\nFile: C:\\DIR\\", "RC=5 Line=1\nFile: "},
        // No drive and path to strip: shown as they are, nothing written before the text.
        {"RC=5 Line=1\nFile: plain.cpp", "RC=5 Line=1\nFile: plain.cpp"},
        {"\\lead", "\\lead"},
        {"a\\b", "a\\b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buffer[PRINTBUF_SIZE];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        fe.take();
        WinDebugMsg(reinterpret_cast<PUCHAR>(buffer), HWND_DESKTOP);
        EXPECT_STREQ(buffer, c.shown) << c.text;
        EXPECT_THAT(fe.take(),
                    ElementsAre("box \"Debug Message\" \"" + std::string{c.shown} + "\" 0"));
    }
}

TEST_F(ComprocTest, ErrorReportNamesCodeLineAndBareFileName) {
    const ULONG line = __LINE__ + 1;
    REPORT_ERROR(31, HWND_DESKTOP);
    const std::string text = "RC=31 Line=" + std::to_string(line) + "\nFile: test_comproc.cpp";
    EXPECT_THAT(fe.take(), ElementsAre("box \"Debug Message\" \"" + text + "\" 0"));
    EXPECT_EQ(PrintBuf, text);
}

// A report is cut to fit PrintBuf only after its directories are gone: a long path still ends in
// File: and the whole bare name whenever that fits, and only a name too long for the box is cut.
TEST_F(ComprocTest, ErrorReportTooLongForThePrintBufferLosesItsDirectoriesBeforeTheCut) {
    struct Case {
        std::string path;
        APIRET rc;
        ULONG line;
        std::string shown;
    };
    const std::string seventy =
        "C:\\QUORVEL\\A\\RATHER\\DEEP\\TREE\\OF\\MANY\\OLDER\\SOURCE\\FOLDERS\\bitrate.cpp";
    ASSERT_EQ(seventy.size(), 70u);
    const Case cases[] = {
        {seventy, 31, 74, "RC=31 Line=74\nFile: bitrate.cpp"},
        {seventy, 4294967295u, 4294967295u, "RC=4294967295 Line=4294967295\nFile: bitrate.cpp"},
        // The bare name alone is too long: as much of it as fits.
        {"C:\\D\\" + std::string(80, 'f'), 4294967295u, 4294967295u,
         "RC=4294967295 Line=4294967295\nFile: " + std::string(43, 'f')},
        // No backslash at all: the path is its own bare name.
        {std::string(80, 'p'), 1, 2, "RC=1 Line=2\nFile: " + std::string(61, 'p')},
        // Long directories before a backslash that comes too late for the cut.
        {std::string(80, 'p') + "\\name", 1, 2, "RC=1 Line=2\nFile: name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::memset(PrintBuf, 'x', sizeof PrintBuf);
        ReportError(c.rc, REPORTSITE{c.line, c.path.c_str()}, HWND_DESKTOP);
        EXPECT_EQ(PrintBuf, c.shown);
        EXPECT_LT(std::strlen(PrintBuf), sizeof PrintBuf);
        EXPECT_THAT(fe.take(), ElementsAre("box \"Debug Message\" \"" + c.shown + "\" 0"));
    }
}

TEST_F(ComprocTest, MessageBoxShowsTheMessageWithOrWithoutBeep) {
    fe.boxAnswer = MBID_OK;
    EXPECT_EQ(MessageBox(HWND_DESKTOP, 5, MB_OK | MB_ICONHAND, TRUE), MBID_OK);
    EXPECT_THAT(fe.take(),
                ElementsAre("alarm 2", "box \"\" \"No Comm Port has been selected\" 64"));
    EXPECT_EQ(MessageBox(HWND_DESKTOP, 1, MB_OK, FALSE), MBID_OK);
    EXPECT_THAT(fe.take(), ElementsAre("box \"\" \"Initalization failed.\" 0"));
}

TEST_F(ComprocTest, MessageBoxOfAMissingMessageOnlyBeeps) {
    EXPECT_EQ(MessageBox(HWND_DESKTOP, 99, MB_OK | MB_ICONHAND, TRUE), -1);
    EXPECT_EQ(MessageBox(HWND_DESKTOP, 0, MB_OK | MB_ICONHAND, FALSE), -1);
    EXPECT_THAT(fe.take(), ElementsAre("alarm 2", "alarm 2"));
}

TEST_F(ComprocTest, CommPortOpenRefusesWithMessageFiveWhileNoPortIsOpen) {
    HandleComm = 0;
    EXPECT_EQ(CommPortOpen(HWND_DESKTOP), FALSE);
    EXPECT_THAT(fe.take(),
                ElementsAre("alarm 2", "box \"\" \"No Comm Port has been selected\" 64"));
    HandleComm = 7;
    EXPECT_EQ(CommPortOpen(HWND_DESKTOP), TRUE);
    EXPECT_THAT(fe.take(), IsEmpty());
}

// The convention: two identical calls, the second answer counts.
TEST_F(ComprocTest, DevRequestIssuesTwiceAndKeepsTheSecondAnswer) {
    struct Case {
        ULONG first;
        ULONG second;
    };
    const Case cases[] = {{0, 0}, {31, 0}, {0, 31}, {22, 87}};
    auto driver = progtest::installFakeDriver(4);
    ULONG action = 0;
    ASSERT_EQ(DosOpen("COM4", &HandleComm, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr),
              0u);
    for (const Case& c : cases) {
        driver->calls.clear();
        driver->answers[0x41] = {{c.first, {}}, {c.second, {}}};
        USHORT rate = 0x2580;
        ULONG parmLen = 2;
        EXPECT_EQ(DevRequest(ASYNC_SETBAUDRATE, &rate, 2, &parmLen, nullptr, 0, nullptr), c.second);
        EXPECT_THAT(driver->calls, ElementsAre("41h parm=8025 data=0", "41h parm=8025 data=0"));
    }

    // A query fills its packet twice; what the second call left is what the caller sees.
    driver->calls.clear();
    driver->answers[0x61] = {{0, {0x2C, 0x01}}, {31, {}}};
    USHORT rate = 0;
    ULONG dataLen = 2;
    EXPECT_EQ(DevRequest(ASYNC_GETBAUDRATE, nullptr, 0, nullptr, &rate, 2, &dataLen), 31u);
    EXPECT_EQ(rate, 300);
    EXPECT_THAT(driver->calls, ElementsAre("61h parm=- data=2", "61h parm=- data=2"));
    for (const std::string& line : fe.take()) { // the trace only: reporting is the caller's
        EXPECT_TRUE(line.starts_with("open ") || line.starts_with("ioctl ")) << line;
    }
}

// A device dialog made of the pattern's parts, on the bit rate template (1 OK, 151, 2 CANCEL).
struct PatternProbe {
    static inline DEVDLG dlg{};
    static inline ULONG okAnswer = 0;
    static inline std::vector<std::string> steps;

    static MRESULT EXPENTRY proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        return DevDlgProc(&dlg, hwnd, (USHORT)msg, mp1, mp2);
    }
    static ULONG init(HWND) {
        steps.emplace_back("init");
        return 0;
    }
    static ULONG ok(HWND) {
        steps.emplace_back("ok");
        return okAnswer;
    }
    static ULONG extra(HWND) {
        steps.emplace_back("extra");
        return 1;
    }
};

class DevDlgPatternTest : public progtest::ProgramTest {
  protected:
    DevDlgPatternTest() {
        PatternProbe::dlg = {PatternProbe::init,     TRUE, PatternProbe::ok,
                             OKMODE_DISMISS_IF_ZERO, 77,   PatternProbe::extra};
        PatternProbe::okAnswer = 0;
        PatternProbe::steps.clear();
        HandleComm = 1; // the guard only looks at the handle
    }
    ULONG runDialog() {
        return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PatternProbe::proc, NULLHANDLE, IDD_SETBITRATE,
                         nullptr);
    }
    void command(USHORT id) {
        during([id] {
            const auto dialog = qpm::win::activeDialog();
            ASSERT_TRUE(dialog);
            WinPostMsg(dialog->hwnd, WM_COMMAND, MPFROMSHORT(id),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        });
    }
};

TEST_F(DevDlgPatternTest, OkModesDecideWhetherTheDialogCloses) {
    struct Case {
        USHORT mode;
        bool withStep;
        ULONG answer;
        bool closes;
    };
    const Case cases[] = {
        {OKMODE_DISMISS_IF_ZERO, true, 0, true}, {OKMODE_DISMISS_IF_ZERO, true, 1, false},
        {OKMODE_DISMISS, true, 1, true},         {OKMODE_DISMISS, false, 0, true},
        {OKMODE_STAY_OPEN, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " answer " << c.answer);
        PatternProbe::dlg.pfnOk = c.withStep ? PatternProbe::ok : nullptr;
        PatternProbe::dlg.usOkMode = c.mode;
        PatternProbe::okAnswer = c.answer;
        PatternProbe::steps.clear();
        fe.take();
        click(DID_OK);
        during([this] { // reached only while the dialog stays open
            fe.events.emplace_back("stayed open");
            qpm::win::gestures::click(DID_CANCEL);
        });
        EXPECT_EQ(runDialog(), TRUE);
        EXPECT_EQ(fe.saw("stayed open"), !c.closes);
        fe.gestures.clear();
        EXPECT_EQ(PatternProbe::steps.size(), c.withStep ? 2u : 1u);
    }
}

TEST_F(DevDlgPatternTest, ExtraCommandRunsItsStepAndOtherCommandsNothing) {
    command(78);
    command(77);
    during([this] { fe.events.push_back(qpm::win::activeDialog() ? "open" : "closed"); });
    key({qpm::res::VirtualKey::Esc, qpm::res::kNoModifier}, "Esc");
    EXPECT_EQ(runDialog(), TRUE);
    EXPECT_THAT(PatternProbe::steps, ElementsAre("init", "extra"));
    EXPECT_TRUE(fe.saw("open"));
    EXPECT_TRUE(fe.saw("dismiss 150 1"));
}

TEST_F(DevDlgPatternTest, InitAnswerTellsWhetherTheFocusWasSet) {
    // FALSE lets the dialog manager give the focus to the first tab stop (OK); TRUE keeps it
    // where the initialisation left it (nowhere, here).
    for (const BOOL answer : {FALSE, TRUE}) {
        PatternProbe::dlg.fInitAnswer = answer;
        during([this] { fe.events.push_back("focus=" + std::to_string(focus())); });
        click(DID_CANCEL);
        fe.take();
        EXPECT_EQ(runDialog(), TRUE);
        EXPECT_TRUE(fe.saw(answer ? "focus=0" : "focus=1")) << answer;
    }
}

TEST_F(DevDlgPatternTest, NoPortOpenDismissesBeforeTheDialogIsShown) {
    HandleComm = 0;
    EXPECT_EQ(runDialog(), TRUE);
    EXPECT_THAT(PatternProbe::steps, IsEmpty());
    EXPECT_THAT(fe.events, ElementsAre("alarm 2", "box \"\" \"No Comm Port has been selected\" 64",
                                       "dismiss 150 1"));
}

} // namespace
