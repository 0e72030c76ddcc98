// The keys an entry field with the focus takes, and what each does to its editing model: the
// motions (Shift selects), Backspace and Delete, Insert for the overwrite mode, Ctrl+A, and the
// clipboard with both the platform's keys (Shift+Delete, Ctrl+Insert, Shift+Insert) and the
// usual ones (Ctrl+X, Ctrl+C, Ctrl+V). A key the field does not take is left to its dialog.
#pragma once

#include "win/entry_editing.h"
#include "win/resources.h"

#include <string>
#include <string_view>

namespace qpm::win::entry {

// The desktop's clipboard, as far as an entry field uses it.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual std::string text() = 0;
    virtual void setText(std::string_view text) = 0;
};

struct KeyOutcome {
    bool taken = false;       // false: the key is the dialog's (Tab, Enter, Esc, Up ...)
    bool textChanged = false; // the field's text differs; the owner sends EN_CHANGE
};

// `character` is the printable character the key types (0 for none), as in win::KeyPress.
KeyOutcome applyKey(EntryText& entry, const EntryRules& rules, res::VirtualKey key,
                    std::uint8_t modifiers, char character, Clipboard& clipboard);

} // namespace qpm::win::entry
