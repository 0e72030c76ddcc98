// MENU id with nested `ITEM id "text"` and `SUBMENU id "text" ... END`. A SUBMENU closed at once
// is an empty submenu: its item carries a submenu yet sends its own id when chosen.
#include "rc/parse_context.h"

namespace qvrc {

namespace {

bool checkMnemonic(ParseContext& context, Cursor& cursor, int line, const std::string& text) {
    if (!text.empty() && text.back() == '~') {
        return context.fail(cursor, line, "'~' at the end of \"" + text + "\" marks no letter");
    }
    return true;
}

// `depth` counts the submenus the items are in; past kMaxNesting the script is refused, so that
// reading it (recursively, as here) and the menus made from it stay within a small stack.
bool parseItems(ParseContext& context, Cursor& cursor, IdRegistry& ids, const std::string& block,
                int beginLine, int depth, std::vector<MenuNode>& items) {
    while (true) {
        BlockStep step = context.step(cursor, block, beginLine);
        if (step != BlockStep::More) {
            return step == BlockStep::Ended;
        }
        const Token& keyword = cursor.next();
        int line = keyword.line;
        bool submenu = keyword.kind == TokenKind::Word && keyword.text == "SUBMENU";
        if (!submenu && !(keyword.kind == TokenKind::Word && keyword.text == "ITEM")) {
            if (keyword.kind == TokenKind::Word) {
                return context.fail(cursor, line,
                                    "unknown keyword '" + keyword.text + "' in " + block);
            }
            return context.fail(cursor, line,
                                "expected ITEM, SUBMENU or END, found " + describe(keyword));
        }
        MenuNode node;
        node.hasSubmenu = submenu;
        if (!context.expectId(cursor, "a menu item id", node.id) ||
            !ids.claim(context, cursor, line, node.id) ||
            !context.expectString(cursor, "the quoted item text", node.text) ||
            !checkMnemonic(context, cursor, line, node.text)) {
            return false;
        }
        if (submenu && depth == kMaxNesting) {
            return context.fail(cursor, line,
                                "SUBMENU " + std::to_string(node.id) + " nests deeper than " +
                                    std::to_string(kMaxNesting) + " submenus");
        }
        if (submenu && !parseItems(context, cursor, ids, "SUBMENU " + std::to_string(node.id), line,
                                   depth + 1, node.submenu)) {
            return false;
        }
        items.push_back(std::move(node));
    }
}

} // namespace

bool parseMenu(ParseContext& context, Cursor& cursor, int line) {
    MenuResource menu;
    if (!context.expectId(cursor, "a menu id", menu.id) ||
        !context.menuIds.claim(context, cursor, line, menu.id)) {
        return false;
    }
    IdRegistry itemIds{"menu item id", " in MENU " + std::to_string(menu.id)};
    if (!parseItems(context, cursor, itemIds, "MENU " + std::to_string(menu.id), line, 0,
                    menu.items)) {
        return false;
    }
    context.script.menus.push_back(std::move(menu));
    return true;
}

} // namespace qvrc
