/*
 * Checks the text layer of the script front end without running a program: each test hands literal
 * strings or a hand-built dialog to one function and compares the result. Script lines go through
 * parseLine, which answers with a skip, an action or an error text. Key names go through
 * parseKeyName, which yields either a virtual key or a single character, plus modifier bits. In
 * the other direction, quoted and listDialog turn program text into transcript text. The tests
 * share no state, so their order does not matter.
 */
#include "frontend/script/action.h"
#include "frontend/script/dialog_listing.h"
#include "frontend/script/key_names.h"
#include "frontend/script/quoting.h"

#include "qpm/pmwin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using qpm::res::VirtualKey;
using qpm::scriptfe::Action;
using qpm::scriptfe::parseLine;
using Kind = Action::Kind;

// A skipped line is not an error and carries no action. The # may follow blanks and needs none
// after it, so "#menu 1000" is a comment and not a menu action.
TEST(ScriptLine, BlankLinesAndCommentsAreSkipped) {
    for (const char* line : {"", "   ", "\t", "# a comment", "  # indented", "#menu 1000"}) {
        const auto parsed = parseLine(line);
        EXPECT_TRUE(parsed.skip) << line;
        EXPECT_FALSE(parsed.action) << line;
    }
}

TEST(ScriptLine, Actions) {
    struct Case {
        const char* line;
        Kind kind;
        std::uint16_t id;
        const char* text;
    };
    // Blanks around an id are free, but the text of type is kept as written: one blank after the
    // id is the separator and the rest belongs to the text. Thus "type 102  two  blanks " yields "
    // two  blanks ", and a # there starts no comment. With or without that separator, an empty
    // text is a valid action.
    const Case cases[] = {
        {"menu 1000", Kind::kMenu, 1000, ""},
        {"  menu   1011  ", Kind::kMenu, 1011, ""},
        {"click 65535", Kind::kClick, 65535, ""},
        {"type 102 9600", Kind::kType, 102, "9600"},
        {"type 102", Kind::kType, 102, ""},
        {"type 102 ", Kind::kType, 102, ""},
        {"type 102  two  blanks ", Kind::kType, 102, " two  blanks "},
        {"type 102 # not a comment", Kind::kType, 102, "# not a comment"},
        {"show", Kind::kShow, 0, ""},
        {"close", Kind::kClose, 0, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLine(c.line);
        // Stops the test here, because the checks below dereference the optional action.
        ASSERT_TRUE(parsed.action) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.action->kind, c.kind) << c.line;
        EXPECT_EQ(parsed.action->id, c.id) << c.line;
        EXPECT_EQ(parsed.action->text, c.text) << c.line;
    }
    const auto up = parseLine("spin 104 up");
    ASSERT_TRUE(up.action);
    EXPECT_EQ(up.action->direction, qpm::win::SpinDirection::kUp);
    const auto down = parseLine("spin 104 down");
    ASSERT_TRUE(down.action);
    EXPECT_EQ(down.action->direction, qpm::win::SpinDirection::kDown);
}

TEST(ScriptLine, LinesThatCannotBeCarriedOut) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Action words are case-sensitive, and an id must be decimal digits within 16 bits: 65535 is
    // taken in the table above, 65536 is refused here. Surplus words are refused rather than
    // ignored, and the message quotes the offending word.
    const Case cases[] = {
        {"press 1", "unknown action \"press\""},
        {"Menu 1000", "unknown action \"Menu\""},
        {"menu", "menu needs an id"},
        {"menu x", "bad id \"x\" (a number 0 to 65535)"},
        {"menu -1", "bad id \"-1\" (a number 0 to 65535)"},
        {"menu 65536", "bad id \"65536\" (a number 0 to 65535)"},
        {"menu 1000 1011", "unexpected \"1011\" after menu"},
        {"click", "click needs an id"},
        {"click 1x", "bad id \"1x\" (a number 0 to 65535)"},
        {"type", "type needs an id"},
        {"spin 104", "spin needs up or down after its id"},
        {"spin 104 sideways", "spin needs up or down after its id"},
        {"spin 104 up up", "unexpected \"up\" after spin"},
        {"key", "key needs a key name, e.g. key Esc"},
        {"key Hyper+F3", "unknown key \"Hyper+F3\""},
        {"key Esc Esc", "unexpected \"Esc\" after key"},
        {"show 100", "unexpected \"100\" after show"},
        {"close now", "unexpected \"now\" after close"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLine(c.line);
        // A refused line must differ from a comment: both lack an action, so skip has to stay
        // false for the error to count.
        EXPECT_FALSE(parsed.skip) << c.line;
        EXPECT_FALSE(parsed.action) << c.line;
        EXPECT_EQ(parsed.error, c.error) << c.line;
    }
}

TEST(KeyNames, VirtualKeysWithModifiers) {
    struct Case {
        const char* name;
        VirtualKey key;
        std::uint8_t modifiers;
    };
    // Modifiers combine as bits, in either order and any letter case: "ctrl+alt+f12" gives F12
    // with kCtrl | kAlt.
    const Case cases[] = {
        {"F3", VirtualKey::F3, qpm::res::kNoModifier},
        {"Alt+Backspace", VirtualKey::Backspace, qpm::res::kAlt},
        {"Shift+Delete", VirtualKey::Delete, qpm::res::kShift},
        {"Esc", VirtualKey::Esc, qpm::res::kNoModifier},
        {"Enter", VirtualKey::Enter, qpm::res::kNoModifier},
        {"Tab", VirtualKey::Tab, qpm::res::kNoModifier},
        {"Shift+Tab", VirtualKey::Tab, qpm::res::kShift},
        {"ctrl+alt+f12", VirtualKey::F12, qpm::res::kCtrl | qpm::res::kAlt},
        {"Alt+Shift+PageDown", VirtualKey::PageDown, qpm::res::kAlt | qpm::res::kShift},
        {"Space", VirtualKey::Space, qpm::res::kNoModifier},
    };
    for (const Case& c : cases) {
        const auto press = qpm::scriptfe::parseKeyName(c.name);
        ASSERT_TRUE(press) << c.name;
        EXPECT_EQ(press->key, c.key) << c.name;
        EXPECT_EQ(press->modifiers, c.modifiers) << c.name;
    }
    // A modifier needs a key after it and may appear only once. Several letters that name no key,
    // such as "ab" or "F13", are refused, and so is a single byte outside printable ASCII, even
    // behind Ctrl.
    for (const char* bad : {"", "Shift+", "Shift+Shift+Tab", "F13", "ab", "Alt-F3", "+F3", "\xe9",
                            "\x7f", "Ctrl+\x01"}) {
        EXPECT_FALSE(qpm::scriptfe::parseKeyName(bad)) << bad;
    }
}

TEST(KeyNames, ASinglePrintableCharacterIsTypedOrWithCtrlACommand) {
    struct Case {
        const char* name;
        char character;
        std::uint8_t modifiers;
    };
    // The character keeps the case it was written in: "Shift+x" stays 'x' with the kShift bit and
    // is not raised to 'X'. A lone "+" is the character itself, not an empty modifier.
    const Case cases[] = {
        {"7", '7', qpm::res::kNoModifier},  {"a", 'a', qpm::res::kNoModifier},
        {"+", '+', qpm::res::kNoModifier},  {"#", '#', qpm::res::kNoModifier},
        {"Ctrl+A", 'A', qpm::res::kCtrl},   {"ctrl+v", 'v', qpm::res::kCtrl},
        {"Shift+x", 'x', qpm::res::kShift}, {"Alt+F", 'F', qpm::res::kAlt},
    };
    for (const Case& c : cases) {
        const auto press = qpm::scriptfe::parseKeyName(c.name);
        ASSERT_TRUE(press) << c.name;
        // None marks the press as a character, so the character field holds the value.
        EXPECT_EQ(press->key, VirtualKey::None) << c.name;
        EXPECT_EQ(press->character, c.character) << c.name;
        EXPECT_EQ(press->modifiers, c.modifiers) << c.name;
    }
}

TEST(Quoting, EscapesNewlineQuoteBackslashAndEveryByteThatIsNotPrintable) {
    EXPECT_EQ(qpm::scriptfe::quoted(""), "\"\"");
    EXPECT_EQ(qpm::scriptfe::quoted("  COM1"), "\"  COM1\"");
    EXPECT_EQ(qpm::scriptfe::quoted("RC=31 Line=12\nFile: a.cpp"),
              "\"RC=31 Line=12\\nFile: a.cpp\"");
    EXPECT_EQ(qpm::scriptfe::quoted("say \"x\" C:\\dir\\"), "\"say \\\"x\\\" C:\\\\dir\\\\\"");
    EXPECT_EQ(qpm::scriptfe::quoted("tab\there"), "\"tab\\x09here\"");
    // Escaping works byte by byte, so the two bytes of a UTF-8 letter become two \x escapes of two
    // digits each. The blank after \x7f in the input also ends that escape for the C++ compiler,
    // which would otherwise read "caf" as more hex digits.
    EXPECT_EQ(qpm::scriptfe::quoted("\x1b[2J\r\x7f caf\xc3\xa9 ~"),
              "\"\\x1b[2J\\x0d\\x7f caf\\xc3\\xa9 ~\"");
}

TEST(DialogListing, OneLinePerControlInTemplateOrder) {
    using qpm::res::ControlKind;
    qpm::win::DialogView dialog;
    dialog.id = 150;
    dialog.focusId = 0;
    // The returned reference points into the controls vector, and the next push_back may move its
    // elements. Set the extra fields before calling add again.
    auto add = [&](ControlKind kind, std::uint16_t id, std::string text) -> qpm::win::ControlView& {
        qpm::win::ControlView control;
        control.kind = kind;
        control.id = id;
        control.text = std::move(text);
        dialog.controls.push_back(control);
        return dialog.controls.back();
    };
    add(ControlKind::StaticText, 151, "Rate:\n\"bps\"");
    add(ControlKind::SpinButton, 152, "9600").spinIndex = 6;
    add(ControlKind::EntryField, 153, "").textLimit = 5;
    // No text limit is set here, so the expected limit=32 comes from the default of ControlView.
    auto& readOnly = add(ControlKind::EntryField, 154, "12");
    readOnly.readOnly = true;
    add(ControlKind::RadioButton, 155, "  COM1").checked = true;
    add(ControlKind::RadioButton, 156, "  COM2");
    // The text is given to show that the listing leaves it out: a bar prints its id alone.
    add(ControlKind::Bar, 157, "ignored");
    add(ControlKind::PushButton, 1, "OK");
    EXPECT_THAT(qpm::scriptfe::listDialog(dialog),
                ::testing::ElementsAre(
                    "show 150 focus=0", "  151 text \"Rate:\\n\\\"bps\\\"\"",
                    "  152 spin \"9600\" index=6", "  153 entry \"\" limit=5 readonly=0",
                    "  154 entry \"12\" limit=32 readonly=1", "  155 radio \"  COM1\" checked=1",
                    "  156 radio \"  COM2\" checked=0", "  157 bar", "  1 button \"OK\""));
}

} // namespace
