#include "journey_script.h"

#include "win/resources.h"

#include <algorithm>
#include <span>

extern const qpm::res::Bundle& QvProgramResources();

namespace qvbench {

namespace {

// Every menu command that opens a dialog: the items without a submenu, and the menu bar items
// whose submenu is empty (they are commands themselves).
void commands(std::span<const qpm::res::MenuItem> items, std::string& script) {
    for (const auto& item : items) {
        if (!item.submenu.empty()) {
            commands(item.submenu, script);
        } else {
            script += "menu " + std::to_string(item.id) + "\nkey Esc\n";
        }
    }
}

} // namespace

std::string journeyScript() {
    const qpm::res::Bundle& bundle = QvProgramResources();
    if (bundle.menus.empty() || bundle.menus[0].items.empty()) {
        return {};
    }
    const auto items = bundle.menus[0].items;
    std::string script = "menu " + std::to_string(items[0].id) + "\nclick 101\nclick 1\n";
    commands(items.subspan(1), script);
    return script;
}

int journeyDialogs() {
    const std::string script = journeyScript();
    return static_cast<int>(std::count(script.begin(), script.end(), '\n') / 2 - 1);
}

} // namespace qvbench
