// The editing model of an entry field: its text, cursor, selection and insert/overwrite mode,
// and what each editing gesture does to them within the field's text limit and read-only state.
//
// Pure: no window, no front end. The dialog manager keeps one of these per entry field and the
// front ends only show it, so both front ends edit exactly alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qpm::win::entry {

// The fields hold single-byte text: printable ASCII only (a space up to '~').
bool isEntryCharacter(char ch);

struct EntryText {
    std::string text;
    std::size_t cursor = 0; // 0 .. text.size(): the gap the next character goes into
    std::size_t anchor = 0; // the other end of the selection; equal to `cursor` when none
    bool overwrite = false; // the Insert key's mode: typing replaces the character at the cursor

    std::size_t selectionStart() const { return cursor < anchor ? cursor : anchor; }
    std::size_t selectionEnd() const { return cursor < anchor ? anchor : cursor; }
    bool hasSelection() const { return cursor != anchor; }
    std::string_view selected() const {
        return std::string_view(text).substr(selectionStart(), selectionEnd() - selectionStart());
    }
};

struct EntryRules {
    std::size_t limit = 32;
    bool readOnly = false;
};

enum class Motion : std::uint8_t { kLeft, kRight, kHome, kEnd };

// Moving never changes the text. `extend` (Shift) keeps the anchor and so grows or shrinks the
// selection; without it a selection collapses (Left/Right to its own start or end).
void move(EntryText& entry, Motion motion, bool extend);
// A mouse press (`extend` false) or drag (true) at character position `at`, clamped to the text.
void placeCursor(EntryText& entry, std::size_t at, bool extend);
void selectAll(EntryText& entry);
void toggleOverwrite(EntryText& entry);

// The editing gestures answer whether the text changed. None changes a read-only field, and no
// text grows past the limit: what does not fit is dropped.
bool typeCharacter(EntryText& entry, const EntryRules& rules, char ch);
// A paste: each character typed in turn, those that are no entry characters skipped.
bool typeText(EntryText& entry, const EntryRules& rules, std::string_view text);
bool eraseBackward(EntryText& entry, const EntryRules& rules); // Backspace
bool eraseForward(EntryText& entry, const EntryRules& rules);  // Delete
bool eraseSelection(EntryText& entry, const EntryRules& rules);

// The program set the text (WinSetDlgItemText, WinSetDlgItemShort): the cursor goes to its end
// with nothing selected.
void replaceText(EntryText& entry, std::string text);
// Keeps cursor and anchor inside the text after it was cut by a smaller limit.
void clampToText(EntryText& entry);

} // namespace qpm::win::entry
