// The static texts that name a dialog's controls for assistive technology, paired as a reader of
// the dialog pairs them: an entry field or spin button by the text nearest before it (on its row
// to its left, or in its column above it); a button without a text of its own by the text
// nearest it on its row; a radio group by the heading nearest before the group's box. Static
// texts only; a bar names nothing. The one field of a dialog whose template gives it no label is
// named by the dialog's title, which names what it sets.
#pragma once

#include "win/frontend.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qpm::qtfe {

// The label of each control that has one, by control id.
std::map<std::uint16_t, std::string> controlLabels(const win::DialogView& dialog);

// The radio groups of a dialog in template order: each a run of radio buttons that starts at a
// WS_GROUP one (or after another kind of control), with the heading that names it ("" for none).
struct RadioGroup {
    std::vector<std::uint16_t> buttons;
    std::string heading;
};
std::vector<RadioGroup> radioGroups(const win::DialogView& dialog);

} // namespace qpm::qtfe
