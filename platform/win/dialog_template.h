// Reading a dialog template: the first step of building a dialog, kept apart from creating its
// windows so that each can be checked alone.
#pragma once

#include "win/resources.h"
#include "win/window_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qpm::win::detail {

struct ControlPlan {
    std::uint16_t id = 0;
    std::string text;
    std::uint32_t style = 0;
    ControlState state;
};

struct DialogPlan {
    std::uint16_t id = 0;
    std::string title;
    res::Box box;
    std::uint32_t frameFlags = 0;
    std::vector<ControlPlan> controls; // template order
};

DialogPlan parseDialogTemplate(const res::DialogTemplate& dialogTemplate);

} // namespace qpm::win::detail
