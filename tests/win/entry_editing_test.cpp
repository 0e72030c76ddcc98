// The entry field's editing model alone: cursor, selection, overwrite mode and the clipboard,
// against the text limit and the read-only state.
//
// A field is written as its text with `|` at the cursor and `{` at the anchor when something is
// selected: "60{00|" has "00" selected with the cursor at the end.
#include "win/entry_keys.h"
#include "win/key_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qpm::win::entry;
using qpm::res::VirtualKey;

// The marks add nothing to the text, so each one records the text length at the moment it is met:
// "60{00|" gives the text 6000, anchor 2 and cursor 4. The marks may come in either order, which
// is how a backwards selection such as "1|23{4" is written. A field drawn here cannot contain `|`
// or `{` as text.
EntryText parse(std::string_view drawn) {
    EntryText entry;
    bool anchorSeen = false;
    for (const char ch : drawn) {
        if (ch == '|') {
            entry.cursor = entry.text.size();
        } else if (ch == '{') {
            entry.anchor = entry.text.size();
            anchorSeen = true;
        } else {
            entry.text.push_back(ch);
        }
    }
    // This waits until the loop is over because only then is the cursor final. With no `{` drawn,
    // anchor and cursor must coincide, since a difference between them counts as a selection.
    if (!anchorSeen) {
        entry.anchor = entry.cursor;
    }
    return entry;
}

// The inverse of parse(), used so that one string comparison checks text, cursor and selection
// together. The loop runs one step past the last character, because a mark may stand there: "12|"
// gets its `|` at i == 2. A cursor beyond the text is drawn nowhere, so the missing `|` fails the
// comparison.
std::string draw(const EntryText& entry) {
    std::string out;
    for (std::size_t i = 0; i <= entry.text.size(); ++i) {
        if (entry.hasSelection() && i == entry.anchor) {
            out.push_back('{');
        }
        if (i == entry.cursor) {
            out.push_back('|');
        }
        if (i < entry.text.size()) {
            out.push_back(entry.text[i]);
        }
    }
    return out;
}

// Stands in for the system clipboard. The held text is public so that a test can seed it before
// the keys and read it afterwards without going through the interface under test.
class MemoryClipboard final : public Clipboard {
  public:
    std::string text() override { return held; }
    void setText(std::string_view text) override { held = std::string(text); }
    std::string held;
};

// One key as an operator script writes it: a virtual key name with Shift+/Ctrl+/Alt+, or a
// single character.
struct Key {
    VirtualKey key = VirtualKey::None;
    std::uint8_t modifiers = 0;
    char character = 0;
};

// Strips modifier prefixes one by one, in whatever order they are written, and collects their
// bits. "Shift+Home" becomes kShift with the Home key, while "Ctrl+A" becomes kCtrl with the
// character 'A' and no virtual key. An unknown name fails the test, and the key returned then has
// neither a virtual key nor a character.
Key keyOf(std::string_view name) {
    Key key;
    for (;;) {
        // The length test keeps at least one character after the prefix, so a bare "Shift+" is not
        // reduced to an empty name but goes on to the lookup and is reported there.
        if (name.starts_with("Shift+") && name.size() > 6) {
            key.modifiers |= qpm::res::kShift;
            name.remove_prefix(6);
        } else if (name.starts_with("Ctrl+") && name.size() > 5) {
            key.modifiers |= qpm::res::kCtrl;
            name.remove_prefix(5);
        } else if (name.starts_with("Alt+") && name.size() > 4) {
            key.modifiers |= qpm::res::kAlt;
            name.remove_prefix(4);
        } else {
            break;
        }
    }
    // One remaining character is always typed text; only longer names are looked up as virtual
    // keys.
    if (name.size() == 1) {
        key.character = name[0];
    } else if (const auto found = qpm::res::findVirtualKey(name, qpm::res::LetterCase::kExact)) {
        key.key = *found;
    } else {
        ADD_FAILURE() << "no key " << name;
    }
    return key;
}

// Blanks separate the keys, so a typed blank needs its own spelling: "Space SP" yields "Space",
// looked up as a virtual key, and " ", which keyOf() takes as a character.
std::vector<std::string> words(std::string_view keys) {
    std::vector<std::string> out;
    std::istringstream in{std::string(keys)};
    for (std::string word; in >> word;) {
        out.push_back(word == "SP" ? " " : word);
    }
    return out;
}

// `before` and `after` use the notation of parse() and draw(). The last three members have
// defaults so that most rows can stop at `after`. `taken` holds for every key of a row, so keys
// that are taken and keys that are refused need separate rows.
struct Case {
    const char* what;
    const char* before;
    std::size_t limit;
    bool readOnly;
    const char* keys; // blank-separated; "SP" is the character space
    const char* after;
    const char* clipboardBefore = "";
    const char* clipboardAfter = nullptr; // null: unchanged
    bool taken = true;                    // whether the field takes every key (else none)
};

// Descriptions must stay distinct once caseName() has shortened them, because gtest requires
// unique parameter names. For the limits, take the long paste: "6|" with limit 4 has room for
// three characters, so "12345" leaves "6123|". One clipboard literal is written in two pieces
// because a hex escape would otherwise swallow the digit 3 that follows it.
const Case kCases[] = {
    // Typing goes in at the cursor, and a selection is replaced.
    {"select all, then type over it", "6000|", 5, false, "Ctrl+A 1 0 0", "100|"},
    {"typing inserts at the cursor", "60|00", 5, false, "5", "605|00"},
    {"the limit refuses a character", "6000|0", 5, false, "7", "6000|0"},
    {"a selection makes room at the limit", "6{00|00", 5, false, "7", "67|00"},
    {"Home, Delete and typing", "6000|", 5, false, "Home Delete 9", "9|000"},
    {"characters outside printable ASCII are left to the dialog", "a|", 5, false, "\t \x7f \xe9",
     "a|", "", nullptr, false},
    {"Space types a blank", "a|", 5, false, "Space SP", "a  |"},
    {"Ctrl and Alt with a character type nothing", "a|", 5, false, "Ctrl+b Alt+c", "a|", "",
     nullptr, false},
    // Erasing.
    {"Backspace erases before the cursor", "12|3", 5, false, "Backspace", "1|3"},
    {"Backspace at the start does nothing", "|123", 5, false, "Backspace", "|123"},
    {"Delete erases after the cursor", "1|23", 5, false, "Delete", "1|3"},
    {"Delete at the end does nothing", "123|", 5, false, "Delete", "123|"},
    {"Backspace erases a selection", "1{23|4", 5, false, "Backspace", "1|4"},
    {"Delete erases a backwards selection", "1|23{4", 5, false, "Delete", "1|4"},
    // Moving and selecting.
    {"Left and Right stop at the ends", "|ab", 5, false, "Left Right Right Right", "ab|"},
    {"Shift+Home selects to the start", "ab|c", 5, false, "Shift+Home", "|ab{c"},
    {"Shift+Right grows and Shift+Left shrinks", "|abc", 5, false,
     "Shift+Right Shift+Right Shift+Left", "{a|bc"},
    {"Left collapses a selection to its start", "a{bc|d", 5, false, "Left", "a|bcd"},
    {"Right collapses a selection to its end", "a|bc{d", 5, false, "Right", "abc|d"},
    {"End then Shift+Home then type", "abc|", 5, false, "Home End Shift+Home x", "x|"},
    // Overwriting.
    {"Insert switches to overwriting", "1|23", 5, false, "Insert 9 9", "199|"},
    {"overwriting at the end appends within the limit", "12|", 3, false, "Insert 3 4", "123|"},
    {"overwriting at the limit still replaces", "1|23", 3, false, "Insert 9", "19|3"},
    {"Insert twice inserts again", "1|23", 5, false, "Insert Insert 9", "19|23"},
    // A read-only field moves and selects but never changes.
    {"read-only: typing and erasing do nothing", "12|", 5, true, "3 Backspace Delete", "12|"},
    {"read-only: moving and selecting still work", "12|", 5, true, "Home Shift+End", "{12|"},
    // The clipboard, with both sets of keys.
    {"Ctrl+C copies the selection", "{12|3", 5, false, "Ctrl+C", "{12|3", "", "12"},
    {"Ctrl+Insert copies the selection", "1{23|", 5, false, "Ctrl+Insert", "1{23|", "", "23"},
    {"a copy of nothing leaves the clipboard", "12|", 5, false, "Ctrl+C", "12|", "old", nullptr},
    {"Ctrl+X cuts", "{12|3", 5, false, "Ctrl+X", "|3", "", "12"},
    {"Shift+Delete cuts", "1{23|", 5, false, "Shift+Delete", "1|", "", "23"},
    {"Ctrl+V pastes at the cursor", "1|4", 5, false, "Ctrl+V", "123|4", "23"},
    {"Shift+Insert pastes over the selection", "{12|3", 5, false, "Shift+Insert", "9|3", "9"},
    {"a paste past the limit keeps what fits", "6|", 4, false, "Ctrl+V", "6123|", "12345"},
    {"a paste skips what the field does not take", "|", 5, false, "Ctrl+V", "1234|",
     "1\n2\xc3\xa9"
     "3\t4"},
    {"read-only: copy works, cut and paste do not", "{12|", 5, true, "Ctrl+X Ctrl+V Ctrl+C", "{12|",
     "9", "12"},
};

// A case's name is its description in capitalised words without blanks or punctuation
// ("Ctrl+X cuts" is CtrlXCuts), so a test's name says what it checks.
std::string caseName(const Case& c) {
    std::string name;
    bool wordStart = true;
    for (const char* at = c.what; *at != '\0'; ++at) {
        // The character functions are undefined for negative values, which a plain char may hold.
        const auto ch = static_cast<unsigned char>(*at);
        // A run of blanks and punctuation only sets the flag again, so it counts as one word
        // break: "read-only: typing" becomes ReadOnlyTyping.
        if (std::isalnum(ch) == 0) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
        wordStart = false;
    }
    return name;
}

// gtest finds this overload by argument lookup and prints the name in place of the bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << caseName(c);
}

class EntryKeysTest : public ::testing::TestWithParam<Case> {};

// All keys of a row act on the same entry, so cursor, selection and overwrite mode carry over from
// one to the next. The outcome is checked after each key, the drawn field and the clipboard only
// at the end.
TEST_P(EntryKeysTest, KeysGiveTheField) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.what);
    EntryText entry = parse(c.before);
    const EntryRules rules{c.limit, c.readOnly};
    MemoryClipboard clipboard;
    clipboard.held = c.clipboardBefore;
    for (const std::string& word : words(c.keys)) {
        const Key key = keyOf(word);
        // applyKey() edits the entry in place, so the old text must be copied first to judge
        // textChanged.
        const std::string textBefore = entry.text;
        const KeyOutcome outcome =
            applyKey(entry, rules, key.key, key.modifiers, key.character, clipboard);
        EXPECT_EQ(outcome.taken, c.taken) << word;
        EXPECT_EQ(outcome.textChanged, entry.text != textBefore) << word;
        // The bound is the larger of the limit and the previous length: a text already 5 long
        // under a limit of 3 may stay at 5 but must not grow.
        EXPECT_LE(entry.text.size(), c.limit < textBefore.size() ? textBefore.size() : c.limit);
    }
    EXPECT_EQ(draw(entry), c.after);
    EXPECT_EQ(clipboard.held, c.clipboardAfter != nullptr ? c.clipboardAfter : c.clipboardBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryKeysTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return caseName(param.param);
                         });

// The field is writable and below its limit, so a refusal can only come from the key itself. One
// entry serves all the names, and the final drawing shows that none of them moved the cursor or
// changed the text.
TEST(EntryKeys, KeysOfTheDialogAreNotTaken) {
    EntryText entry = parse("12|");
    MemoryClipboard clipboard;
    for (const char* name : {"Tab", "Shift+Tab", "Enter", "Esc", "Up", "Down", "F10", "Alt+F4",
                             "Ctrl+Left", "Alt+Backspace", "F3"}) {
        const Key key = keyOf(name);
        EXPECT_FALSE(
            applyKey(entry, {5, false}, key.key, key.modifiers, key.character, clipboard).taken)
            << name;
    }
    EXPECT_EQ(draw(entry), "12|");
}

TEST(EntryEditing, ProgramTextPutsTheCursorAtItsEnd) {
    EntryText entry = parse("{12|3");
    replaceText(entry, "6000");
    EXPECT_EQ(draw(entry), "6000|");
    entry = parse("12{345|");
    // Only the text shrinks here: the cursor still says 5 until clampToText() brings it back to 2,
    // where it meets the anchor and the selection is gone.
    entry.text.resize(2); // a smaller limit cut the text
    clampToText(entry);
    EXPECT_EQ(draw(entry), "12|");
}

// The last argument tells whether the anchor stays. Without it both ends go to 1; with it only the
// cursor moves, to 3 and then from 99 to the text's end at 4, while the anchor remains at 1.
TEST(EntryEditing, MouseClickPlacesAndDragSelects) {
    EntryText entry = parse("abcd|");
    placeCursor(entry, 1, false);
    EXPECT_EQ(draw(entry), "a|bcd");
    placeCursor(entry, 3, true);
    EXPECT_EQ(draw(entry), "a{bc|d");
    placeCursor(entry, 99, true); // past the end: at the end
    EXPECT_EQ(draw(entry), "a{bcd|");
}

TEST(EntryEditing, OnlyPrintableAsciiIsAnEntryCharacter) {
    // The counter is an int so that it can reach 256 and end the loop. Where char is signed, codes
    // from 0x80 arrive as negative values and must be refused all the same.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(isEntryCharacter(static_cast<char>(code)), code >= 0x20 && code <= 0x7E) << code;
    }
}

} // namespace
