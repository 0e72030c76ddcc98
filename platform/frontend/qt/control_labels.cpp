/*
 * Pairs texts with controls purely by the geometry of their boxes. nearestText scans the dialog's
 * static texts for the smallest gap, and the gap function handed to it decides on which sides a
 * text may stand. controlLabels chooses that function by the kind of control, while radioGroups
 * first joins a run of buttons into one box and measures from that. Nothing is kept between calls,
 * so the two may be called in either order.
 */
#include "frontend/qt/control_labels.h"

#include "qpm/pmwin.h"

#include <limits>
#include <optional>

namespace qpm::qtfe {

namespace {

using Kind = res::ControlKind;

int right(const res::Box& b) {
    return b.x + b.cx;
}
int bottom(const res::Box& b) {
    return b.y + b.cy;
}
// Boxes that only touch do not meet: one with y 10 and cy 8 ends at 18 and shares no row with one
// that starts at 18.
bool rowsMeet(const res::Box& a, const res::Box& b) {
    return a.y < bottom(b) && b.y < bottom(a);
}
bool columnsMeet(const res::Box& a, const res::Box& b) {
    return a.x < right(b) && b.x < right(a);
}

// How far the text stands before `box` (left of it on its row, or above it in its column), or
// after it on its row; none where it is neither.
std::optional<int> gapBefore(const res::Box& text, const res::Box& box) {
    std::optional<int> gap;
    if (rowsMeet(text, box) && right(text) <= box.x) {
        gap = box.x - right(text);
    }
    // y grows downwards here, so a text above has the smaller y. A text with y 10 and cy 8 over a
    // box at y 20 has a gap of 2.
    if (columnsMeet(text, box) && bottom(text) <= box.y) {
        const int above = box.y - bottom(text);
        gap = gap ? std::min(*gap, above) : above;
    }
    return gap;
}

// Unlike gapBefore, this accepts a text on either side but none above. Boxes that overlap on the
// row give no gap.
std::optional<int> gapOnRow(const res::Box& text, const res::Box& box) {
    if (!rowsMeet(text, box)) {
        return std::nullopt;
    }
    if (right(text) <= box.x) {
        return box.x - right(text);
    }
    if (right(box) <= text.x) {
        return text.x - right(box);
    }
    return std::nullopt;
}

template <typename Gap>
std::string nearestText(const win::DialogView& dialog, const res::Box& box, Gap gap) {
    const win::ControlView* best = nullptr;
    int bestGap = std::numeric_limits<int>::max();
    for (const win::ControlView& c : dialog.controls) {
        if (c.kind != Kind::StaticText || c.text.empty()) {
            continue;
        }
        // The comparison is strict, so of two texts equally near the earlier one in the dialog
        // wins.
        if (const std::optional<int> g = gap(c.box, box); g && *g < bestGap) {
            best = &c;
            bestGap = *g;
        }
    }
    return best != nullptr ? best->text : std::string{};
}

// The smallest box holding both: x 10, y 20, 40 by 10 joined with x 10, y 32, 60 by 10 gives x 10,
// y 20, 60 by 22.
res::Box around(const res::Box& a, const res::Box& b) {
    const int x = std::min(a.x, b.x);
    const int y = std::min(a.y, b.y);
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
            static_cast<std::int16_t>(std::max(right(a), right(b)) - x),
            static_cast<std::int16_t>(std::max(bottom(a), bottom(b)) - y)};
}

} // namespace

std::map<std::uint16_t, std::string> controlLabels(const win::DialogView& dialog) {
    std::map<std::uint16_t, std::string> labels;
    for (const win::ControlView& c : dialog.controls) {
        std::string label;
        if (c.kind == Kind::EntryField || c.kind == Kind::SpinButton) {
            // A field's own text is not looked at, whereas a button that has text gets no entry
            // here.
            label = nearestText(dialog, c.box, gapBefore);
        } else if ((c.kind == Kind::PushButton || c.kind == Kind::RadioButton) && c.text.empty()) {
            label = nearestText(dialog, c.box, gapOnRow);
        }
        if (!label.empty()) {
            labels[c.id] = label;
        }
    }
    // A dialog of one field whose template gives it no label sets what its title names.
    const win::ControlView* only = nullptr;
    int fields = 0;
    for (const win::ControlView& c : dialog.controls) {
        if (c.kind == Kind::EntryField || c.kind == Kind::SpinButton) {
            only = &c;
            ++fields;
        }
    }
    // `only` is set whenever the count is 1, so it is not null here. An empty title is stored as
    // an empty label.
    if (fields == 1 && !labels.contains(only->id)) {
        labels[only->id] = dialog.title;
    }
    return labels;
}

std::vector<RadioGroup> radioGroups(const win::DialogView& dialog) {
    std::vector<RadioGroup> groups;
    std::optional<res::Box> box;
    // `box` holds a value only while a run is open, so calling this with no open run does nothing.
    const auto finish = [&] {
        if (box) {
            groups.back().heading = nearestText(dialog, *box, gapBefore);
            box.reset();
        }
    };
    for (const win::ControlView& c : dialog.controls) {
        if (c.kind != Kind::RadioButton) {
            finish();
            continue;
        }
        // The first button of a run opens a group even without WS_GROUP. Buttons 1 (WS_GROUP), 2,
        // 3 (WS_GROUP), a text, then 4 give the groups {1, 2}, {3} and {4}.
        if (!box || (c.style & WS_GROUP) != 0) {
            finish();
            groups.push_back({});
            box = c.box;
        }
        groups.back().buttons.push_back(c.id);
        box = around(*box, c.box);
    }
    // Closes a run that lasts to the end of the dialog, which would otherwise get no heading.
    finish();
    return groups;
}

} // namespace qpm::qtfe
