// What a dialog template must satisfy beyond its syntax, checked once the whole template is read.
#pragma once

#include "rc/parse_context.h"

namespace qvrc {

// Every run of radio buttons starts with GROUP, at most one DEFAULT push button, and every
// control has a size and lies inside the dialog.
bool checkDialog(ParseContext& context, const Cursor& cursor, const DialogResource& dialog);

} // namespace qvrc
