/*
 * Edits a string through two positions, the cursor and the anchor, with the selection as the gap
 * between them. The functions that follow the rules test `readOnly` before they touch the text,
 * and what they erase goes through `removeRange`, which leaves both positions at the cut. Both
 * positions must lie within the text on entry. Whoever shortens the text elsewhere calls
 * `clampToText` before the next step.
 */
#include "win/entry_editing.h"

#include <algorithm>

namespace qpm::win::entry {

namespace {

void collapseAt(EntryText& entry, std::size_t at) {
    entry.cursor = at;
    entry.anchor = at;
}

// Needs `from` <= `to`: the difference is unsigned, so a reversed range would wrap and erase up to
// the end of the text.
void removeRange(EntryText& entry, std::size_t from, std::size_t to) {
    entry.text.erase(from, to - from);
    collapseAt(entry, from);
}

} // namespace

bool isEntryCharacter(char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code >= 0x20 && code <= 0x7E;
}

void move(EntryText& entry, Motion motion, bool extend) {
    const std::size_t size = entry.text.size();
    std::size_t to = entry.cursor;
    switch (motion) {
    case Motion::kLeft:
        // Here the selection collapses without a further step: with the cursor at 5 and the anchor
        // at 2, Left lands on 2, not on 4.
        if (!extend && entry.hasSelection()) {
            to = entry.selectionStart();
        } else if (to > 0) {
            --to;
        }
        break;
    case Motion::kRight:
        if (!extend && entry.hasSelection()) {
            to = entry.selectionEnd();
        } else if (to < size) {
            ++to;
        }
        break;
    case Motion::kHome:
        to = 0;
        break;
    case Motion::kEnd:
        to = size;
        break;
    }
    placeCursor(entry, to, extend);
}

void placeCursor(EntryText& entry, std::size_t at, bool extend) {
    entry.cursor = std::min(at, entry.text.size());
    if (!extend) {
        entry.anchor = entry.cursor;
    }
}

void selectAll(EntryText& entry) {
    entry.anchor = 0;
    entry.cursor = entry.text.size();
}

void toggleOverwrite(EntryText& entry) {
    entry.overwrite = !entry.overwrite;
}

bool eraseSelection(EntryText& entry, const EntryRules& rules) {
    if (rules.readOnly || !entry.hasSelection()) {
        return false;
    }
    removeRange(entry, entry.selectionStart(), entry.selectionEnd());
    return true;
}

bool typeCharacter(EntryText& entry, const EntryRules& rules, char ch) {
    if (rules.readOnly || !isEntryCharacter(ch)) {
        return false;
    }
    // A selection is replaced, and removing it always leaves room for one character.
    const bool replaced = eraseSelection(entry, rules);
    const std::size_t at = entry.cursor;
    // Overwriting is skipped when a selection was just removed, or a second character would be
    // lost: "abc" with "b" selected becomes "axc" on typing x, not "ax". At the end of the text
    // there is nothing to overwrite, so the character is inserted if the limit allows.
    if (!replaced && entry.overwrite && at < entry.text.size()) {
        entry.text[at] = ch;
    } else if (entry.text.size() < rules.limit) {
        entry.text.insert(at, 1, ch);
    } else {
        return replaced;
    }
    collapseAt(entry, at + 1);
    return true;
}

bool typeText(EntryText& entry, const EntryRules& rules, std::string_view text) {
    bool changed = false;
    for (const char ch : text) {
        // The call stands left of `||` so that it runs for each character; the other way round,
        // typing would stop after the first change.
        changed = typeCharacter(entry, rules, ch) || changed;
    }
    return changed;
}

bool eraseBackward(EntryText& entry, const EntryRules& rules) {
    if (rules.readOnly) {
        return false;
    }
    if (entry.hasSelection()) {
        return eraseSelection(entry, rules);
    }
    if (entry.cursor == 0) {
        return false;
    }
    removeRange(entry, entry.cursor - 1, entry.cursor);
    return true;
}

bool eraseForward(EntryText& entry, const EntryRules& rules) {
    if (rules.readOnly) {
        return false;
    }
    if (entry.hasSelection()) {
        return eraseSelection(entry, rules);
    }
    if (entry.cursor >= entry.text.size()) {
        return false;
    }
    removeRange(entry, entry.cursor, entry.cursor + 1);
    return true;
}

// Neither the limit nor the read-only state is applied here; that is left to the caller.
void replaceText(EntryText& entry, std::string text) {
    entry.text = std::move(text);
    collapseAt(entry, entry.text.size());
}

void clampToText(EntryText& entry) {
    entry.cursor = std::min(entry.cursor, entry.text.size());
    entry.anchor = std::min(entry.anchor, entry.text.size());
}

} // namespace qpm::win::entry
