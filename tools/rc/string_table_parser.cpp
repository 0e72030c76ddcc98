// STRINGTABLE and MESSAGETABLE: lines of `id "text"`.
#include "rc/parse_context.h"

namespace qvrc {

// Appends the block's items to the message or the string table, each with its own id registry, so
// the same number may serve in both. `line` is that of the block's keyword.
bool parseStringTable(ParseContext& context, Cursor& cursor, int line, bool messages) {
    const std::string block = messages ? "MESSAGETABLE" : "STRINGTABLE";
    IdRegistry& ids = messages ? context.messageIds : context.stringIds;
    std::vector<StringItem>& table = messages ? context.script.messages : context.script.strings;
    while (true) {
        BlockStep step = context.step(cursor, block, line);
        if (step != BlockStep::More) {
            return step == BlockStep::Ended;
        }
        StringItem item;
        int itemLine = cursor.peek().line;
        // The order matters: the id is read before it is claimed, and an item enters the table
        // only once its text is read too.
        if (!context.expectId(cursor, messages ? "a message id" : "a string id", item.id) ||
            !ids.claim(context, cursor, itemLine, item.id) ||
            !context.expectString(cursor, "the quoted text", item.text)) {
            return false;
        }
        table.push_back(std::move(item));
    }
}

} // namespace qvrc
