// Where the keyboard puts the focus, and what it selects there: focus given by Tab, Shift+Tab,
// the dialog's first tab stop or the program selects an entry field's whole text, so that typing
// replaces it, while a click places the cursor; a radio group is one tab stop, arrived at on its
// checked button (its first when none is checked).
#include "win_fixture.h"

#include <gmock/gmock.h>

#include <sstream>

namespace wintest {
namespace {

namespace gestures = qpm::win::gestures;
using qpm::res::VirtualKey;

// One operator's way through a dialog. Each step is one of
//   Tab, Shift+Tab          the keys
//   focus ID                the program's WinSetFocus
//   check ID                the program's BM_SETCHECK (before the dialog shows, in `init`)
//   click ID AT             a mouse press in entry field ID at character AT
//   key C                   the printable character C typed at the focus
//   type ID TEXT            the script's `type`: empty the field and type TEXT
//   paste ID AT TEXT        a middle click at character AT pastes the primary selection TEXT
// and after all of them the focus is on `focus` and, where `field` is not 0, it is drawn as
// `drawn` (`|` the cursor, `{` the other end of the selection).
struct Case {
    const char* name;
    ULONG dialog;
    std::vector<std::string> init;
    std::vector<std::string> steps;
    std::uint16_t focus;
    std::uint16_t field = 0;
    const char* drawn = "";
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {"TheFirstFocusSelectsTheField", kMixedDialog, {}, {}, 202, 202, "{12|"},
    {"TypingAfterTheFirstFocusReplaces", kMixedDialog, {}, {"key 7"}, 202, 202, "7|"},
    {"TheFieldLeftKeepsItsSelection", kMixedDialog, {}, {"Tab", "key 5"}, 203, 202, "{12|"},
    {"ShiftTabBackSelects", kMixedDialog, {}, {"key 9", "Tab", "Shift+Tab"}, 202, 202, "{9|"},
    {"TypingAfterShiftTabReplaces",
     kMixedDialog,
     {},
     {"Tab", "Shift+Tab", "key 4", "key 5"},
     202,
     202,
     "45|"},
    {"AReadOnlyFieldIsSelectedToo", kMixedDialog, {}, {"Tab"}, 203, 203, "{ro|"},
    {"TheProgramsFocusSelects", kMixedDialog, {}, {"focus 1", "focus 202"}, 202, 202, "{12|"},
    {"AClickPlacesTheCursor", kMixedDialog, {}, {"Tab", "click 202 1"}, 202, 202, "1|2"},
    {"TypingAfterAClickInserts",
     kMixedDialog,
     {},
     {"Tab", "click 202 1", "key 7"},
     202,
     202,
     "17|2"},
    {"TypeEmptiesTheFieldAsBefore", kMixedDialog, {}, {"Tab", "type 202 34"}, 202, 202, "34|"},
    {"AMiddleClickPastesWhereItPoints",
     kMixedDialog,
     {},
     {"Tab", "paste 202 1 9"},
     202,
     202,
     "19|2"},
    {"AMiddleClickPastesWithinTheLimit", kMixedDialog, {}, {"paste 202 2 345"}, 202, 202, "123|"},
    {"AMiddleClickPastesNothingIntoAReadOnlyField",
     kMixedDialog,
     {},
     {"paste 203 1 x"},
     203,
     203,
     "r|o"},
    {"TabIntoAGroupWithNoneCheckedLandsOnItsFirst", kPortsDialog, {}, {"focus 1", "Tab"}, 101},
    {"TheFirstFocusLandsOnTheCheckedButton", kPortsDialog, {"check 103"}, {}, 103},
    {"TabIntoAGroupLandsOnItsCheckedButton", kPortsDialog, {"check 103"}, {"focus 1", "Tab"}, 103},
    {"ShiftTabIntoAGroupLandsOnItsCheckedButton",
     kPortsDialog,
     {"check 104"},
     {"focus 2", "Shift+Tab"},
     104},
    {"TabLeavesTheGroupWhicheverButtonHasTheFocus",
     kPortsDialog,
     {"check 103"},
     {"focus 101", "Tab"},
     2},
    {"TabGoesFromGroupToGroup", kMixedDialog, {"check 209"}, {"focus 207", "Tab"}, 209},
    {"ShiftTabGoesFromGroupToGroup", kMixedDialog, {"check 207"}, {"focus 208", "Shift+Tab"}, 207},
    {"ACheckMadeAfterTheFirstFocusCounts",
     kMixedDialog,
     {},
     {"check 207", "focus 204", "Tab"},
     207},
};

class KeyboardFocusTest : public WinTest, public ::testing::WithParamInterface<Case> {
  protected:
    static void run(const std::string& step) {
        std::istringstream words(step);
        std::string verb;
        words >> verb;
        const HWND dialog = activeHwnd();
        if (verb == "Tab") {
            gestures::key({VirtualKey::Tab});
        } else if (verb == "Shift+Tab") {
            gestures::key({VirtualKey::Tab, qpm::res::kShift});
        } else if (verb == "focus") {
            int id = 0;
            words >> id;
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, static_cast<ULONG>(id)));
        } else if (verb == "check") {
            int id = 0;
            words >> id;
            WinSendDlgItemMsg(dialog, static_cast<ULONG>(id), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        } else if (verb == "click") {
            int id = 0;
            std::size_t at = 0;
            words >> id >> at;
            gestures::selectText(static_cast<std::uint16_t>(id), at, at);
        } else if (verb == "key") {
            char c = 0;
            words >> c;
            gestures::key({VirtualKey::None, qpm::res::kNoModifier, c});
        } else if (verb == "paste") {
            int id = 0;
            std::size_t at = 0;
            std::string text;
            words >> id >> at >> text;
            gestures::insertText(static_cast<std::uint16_t>(id), at, text);
        } else if (verb == "type") {
            int id = 0;
            std::string text;
            words >> id >> text;
            gestures::clearText(static_cast<std::uint16_t>(id));
            for (const char c : text) {
                gestures::typeChar(static_cast<std::uint16_t>(id), c);
            }
        } else {
            ADD_FAILURE() << "no such step: " << step;
        }
    }
};

TEST_P(KeyboardFocusTest, FocusAndSelectionAfterTheSteps) {
    const Case& c = GetParam();
    Probe::onInit = [&c](HWND) {
        for (const std::string& step : c.init) {
            run(step);
        }
        return MRFROMLONG(FALSE);
    };
    fe.then([&c] {
        for (const std::string& step : c.steps) {
            run(step);
        }
        EXPECT_EQ(qpm::win::activeDialog()->focusId, c.focus);
        if (c.field != 0) {
            EXPECT_EQ(fieldDrawn(c.field), c.drawn);
        }
    });
    fe.then([] { gestures::key({VirtualKey::Esc}); });
    EXPECT_EQ(runDialog(c.dialog), static_cast<ULONG>(DID_CANCEL));
    EXPECT_FALSE(fe.saw("out of gestures"));
}

INSTANTIATE_TEST_SUITE_P(Steps, KeyboardFocusTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace wintest
