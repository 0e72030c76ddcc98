// ACCELTABLE id with lines of `KEY chord command`.
#include "rc/key_names.h"
#include "rc/parse_context.h"

namespace qvrc {

// The table is built in a local value and appended to the script only when END is reached, so a
// fault part-way leaves no half-read table behind. The id is claimed before any entry is read,
// which means a clash of ids is reported ahead of faults inside the block.
bool parseAcceleratorTable(ParseContext& context, Cursor& cursor, int line) {
    AcceleratorResource table;
    if (!context.expectId(cursor, "an accelerator table id", table.id) ||
        !context.acceleratorIds.claim(context, cursor, line, table.id)) {
        return false;
    }
    const std::string block = "ACCELTABLE " + std::to_string(table.id);
    while (true) {
        BlockStep step = context.step(cursor, block, line);
        if (step == BlockStep::Failed) {
            return false;
        }
        if (step == BlockStep::Ended) {
            context.script.acceleratorTables.push_back(std::move(table));
            return true;
        }
        const Token& keyword = cursor.next();
        if (keyword.kind != TokenKind::Word || keyword.text != "KEY") {
            return context.fail(cursor, keyword.line,
                                keyword.kind == TokenKind::Word
                                    ? "unknown keyword '" + keyword.text + "' in " + block
                                    : "expected KEY or END, found " + describe(keyword));
        }
        // This reference is used again after expectId has moved the cursor on, so the cursor's
        // tokens must stay in place while a line is being read.
        const Token& name = cursor.next();
        if (name.kind != TokenKind::Word) {
            return context.fail(cursor, name.line,
                                "expected a key such as F3 or Alt+Backspace, found " +
                                    describe(name));
        }
        KeyChordResult chord = parseKeyChord(name.text);
        if (!chord.chord) {
            return context.fail(cursor, name.line, chord.error);
        }
        qpm::res::Accelerator entry{chord.chord->key, chord.chord->modifiers, 0};
        if (!context.expectId(cursor, "a command id", entry.command)) {
            return false;
        }
        // Entries are compared by parsed key and modifiers, not by spelling, so two names that
        // parse to the same chord clash. The command plays no part: repeating a chord with the
        // same command is refused too.
        for (const qpm::res::Accelerator& earlier : table.entries) {
            if (earlier.key == entry.key && earlier.modifiers == entry.modifiers) {
                return context.fail(cursor, name.line,
                                    "key " + name.text + " is already in " + block);
            }
        }
        table.entries.push_back(entry);
    }
}

} // namespace qvrc
