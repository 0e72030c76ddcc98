// DIALOG id "title" x y cx cy [TITLEBAR] [SYSMENU], then one line per control in template order:
// KIND id ["text"] x y cx cy [flags...], and END.
#include "rc/dialog_checks.h"
#include "rc/parse_context.h"

#include "qpm/pmwin.h"

#include <array>
#include <limits>
#include <string_view>

namespace qvrc {

namespace {

using qpm::res::ControlKind;

// One control keyword of the script, with the kind it creates and the style bits the control
// starts from; flags later add to these bits. Several keywords can share a kind, as RADIOBUTTON
// and AUTORADIOBUTTON do.
struct ControlKeyword {
    std::string_view name;
    ControlKind kind;
    std::uint32_t style;
};

// The row count is part of the type, so adding a keyword means raising it as well.
constexpr std::array<ControlKeyword, 9> kControlKeywords = {{
    {"PUSHBUTTON", ControlKind::PushButton, BS_PUSHBUTTON},
    {"RADIOBUTTON", ControlKind::RadioButton, BS_RADIOBUTTON},
    {"AUTORADIOBUTTON", ControlKind::RadioButton, BS_AUTORADIOBUTTON},
    {"LTEXT", ControlKind::StaticText, SS_TEXT},
    {"TEXT", ControlKind::StaticText, SS_TEXT},
    {"CTEXT", ControlKind::StaticText, SS_TEXT | DT_CENTER},
    {"BAR", ControlKind::Bar, SS_FGNDRECT},
    {"ENTRYFIELD", ControlKind::EntryField, 0},
    {"SPINBUTTON", ControlKind::SpinButton, 0},
}};

// A flag word and the style bit it sets on the control kinds it applies to. A name with more
// than one row means different bits for different kinds.
struct FlagRule {
    std::string_view name;
    // When this is true findFlag ignores `kind`, so the PushButton in such rows is only a filler.
    bool anyKind;
    ControlKind kind;
    std::uint32_t bits;
};

constexpr std::array<FlagRule, 8> kFlagRules = {{
    {"TABSTOP", true, ControlKind::PushButton, WS_TABSTOP},
    {"GROUP", true, ControlKind::PushButton, WS_GROUP},
    {"DEFAULT", false, ControlKind::PushButton, BS_DEFAULT},
    {"READONLY", false, ControlKind::EntryField, ES_READONLY},
    {"READONLY", false, ControlKind::SpinButton, SPBS_READONLY},
    {"MARGIN", false, ControlKind::EntryField, ES_MARGIN},
    {"AUTOSCROLL", false, ControlKind::EntryField, ES_AUTOSCROLL},
    {"MASTER", false, ControlKind::SpinButton, SPBS_MASTER},
}};

// The limit of an entry field whose line has no LIMIT; controls of other kinds get 0.
constexpr std::uint16_t kDefaultTextLimit = 32;

// Recognises a flag of any control kind, without asking whether it suits the current one. A
// misplaced flag is therefore consumed by parseFlags and reported as not applying, instead of
// ending the line and being taken for an unknown control keyword. LIMIT is tested apart from the
// table because it takes a number and sets no bit.
bool isFlagWord(const Token& token) {
    if (token.kind != TokenKind::Word) {
        return false;
    }
    if (token.text == "LIMIT") {
        return true;
    }
    for (const FlagRule& rule : kFlagRules) {
        if (rule.name == token.text) {
            return true;
        }
    }
    return false;
}

// Both name and kind must fit, which is how READONLY on a SPINBUTTON passes over the ENTRYFIELD
// row and yields SPBS_READONLY. Null means the flag does not apply to this kind.
const FlagRule* findFlag(std::string_view name, ControlKind kind) {
    for (const FlagRule& rule : kFlagRules) {
        if (rule.name == name && (rule.anyKind || rule.kind == kind)) {
            return &rule;
        }
    }
    return nullptr;
}

bool parseBox(ParseContext& context, Cursor& cursor, qpm::res::Box& box) {
    return context.expectCoordinate(cursor, "x", box.x) &&
           context.expectCoordinate(cursor, "y", box.y) &&
           context.expectCoordinate(cursor, "width cx", box.cx) &&
           context.expectCoordinate(cursor, "height cy", box.cy);
}

// Reads flags in whatever order they come and leaves the first token that is not a flag unread for
// parseDialog. Repeating a flag changes nothing, since the bits are ORed in; with a repeated LIMIT
// the last number stands.
bool parseFlags(ParseContext& context, Cursor& cursor, std::string_view keyword,
                ControlItem& control) {
    while (isFlagWord(cursor.peek())) {
        const Token& flag = cursor.next();
        if (flag.text == "LIMIT") {
            if (control.kind != ControlKind::EntryField) {
                return context.fail(cursor, flag.line,
                                    "LIMIT does not apply to " + std::string{keyword});
            }
            // The limit is read by the same function as the ids, so it has to satisfy the same
            // rules as an id.
            if (!context.expectId(cursor, "a text limit", control.textLimit)) {
                return false;
            }
            continue;
        }
        const FlagRule* rule = findFlag(flag.text, control.kind);
        if (rule == nullptr) {
            return context.fail(cursor, flag.line,
                                flag.text + " does not apply to " + std::string{keyword});
        }
        control.style |= rule->bits;
    }
    return true;
}

// Sets everything that follows from the keyword before reading the rest of the line. The kind must
// be in place before parseFlags runs, as it decides which flags are accepted, and the default
// limit must be set first so that LIMIT can replace it.
bool parseControl(ParseContext& context, Cursor& cursor, const ControlKeyword& keyword, int line,
                  ControlItem& control) {
    control.kind = keyword.kind;
    control.style = keyword.style;
    control.textLimit = keyword.kind == ControlKind::EntryField ? kDefaultTextLimit : 0;
    control.sourceLine =
        static_cast<std::uint16_t>(std::min(line, int{std::numeric_limits<std::uint16_t>::max()}));
    if (!context.expectId(cursor, "a control id", control.id)) {
        return false;
    }
    // The text is optional for every kind, including those that usually show one.
    if (cursor.peek().kind == TokenKind::String) {
        control.text = cursor.next().text;
    }
    return parseBox(context, cursor, control.box) &&
           parseFlags(context, cursor, keyword.name, control);
}

const ControlKeyword* findControlKeyword(const Token& token) {
    if (token.kind != TokenKind::Word) {
        return nullptr;
    }
    for (const ControlKeyword& keyword : kControlKeywords) {
        if (keyword.name == token.text) {
            return &keyword;
        }
    }
    return nullptr;
}

// Cannot fail: it stops at the first token that is neither word and leaves it for the control
// loop. The result is there so that the call fits the chain of conditions in parseDialog.
bool parseFrameFlags(Cursor& cursor, std::uint32_t& flags) {
    while (true) {
        if (cursor.peekWord("TITLEBAR")) {
            flags |= FCF_TITLEBAR;
        } else if (cursor.peekWord("SYSMENU")) {
            flags |= FCF_SYSMENU;
        } else {
            return true;
        }
        cursor.next();
    }
}

} // namespace

// Reads the heading, then controls up to END, then has the whole template checked. The dialog is
// added to the script only after all of that succeeds.
bool parseDialog(ParseContext& context, Cursor& cursor, int line) {
    DialogResource dialog;
    if (!context.expectId(cursor, "a dialog id", dialog.id) ||
        !context.dialogIds.claim(context, cursor, line, dialog.id) ||
        !context.expectString(cursor, "the quoted dialog title", dialog.title) ||
        !parseBox(context, cursor, dialog.box) || !parseFrameFlags(cursor, dialog.frameFlags)) {
        return false;
    }
    const std::string block = "DIALOG " + std::to_string(dialog.id);
    if (dialog.box.cx == 0 || dialog.box.cy == 0) {
        return context.fail(cursor, line, block + " has no size");
    }
    // A new registry for each dialog, so two dialogs may both have a control 1, while dialog ids
    // are claimed in the context shared by the whole script.
    IdRegistry controlIds{"control id", " in " + block};
    while (true) {
        BlockStep step = context.step(cursor, block, line);
        if (step == BlockStep::Failed) {
            return false;
        }
        if (step == BlockStep::Ended) {
            break;
        }
        const Token& keywordToken = cursor.next();
        int controlLine = keywordToken.line;
        const ControlKeyword* keyword = findControlKeyword(keywordToken);
        if (keyword == nullptr) {
            return context.fail(cursor, controlLine,
                                keywordToken.kind == TokenKind::Word
                                    ? "unknown keyword '" + keywordToken.text + "' in " + block
                                    : "expected a control or END, found " + describe(keywordToken));
        }
        ControlItem control;
        // The id is claimed after its line has been read, so a syntax fault in the line is
        // reported before a clash of ids.
        if (!parseControl(context, cursor, *keyword, controlLine, control) ||
            !controlIds.claim(context, cursor, controlLine, control.id)) {
            return false;
        }
        dialog.controls.push_back(std::move(control));
    }
    // These rules depend on neighbouring controls and on the set as a whole, so they have to wait
    // for END.
    if (!checkDialog(context, cursor, dialog)) {
        return false;
    }
    context.script.dialogs.push_back(std::move(dialog));
    return true;
}

} // namespace qvrc
