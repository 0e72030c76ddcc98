/*
 * Decides whether the argument at one place belongs to Qt and how many arguments it takes up, by
 * looking it up in three fixed tables. Flags and joined forms take one, and an option with a
 * separate value takes two. The result tells an option whose value is missing apart from an
 * argument that is not Qt's at all.
 */
#include "options/qt_options.h"

#include <algorithm>
#include <array>

namespace qpm::options {
namespace {

// As Qt 6's QGuiApplication, QApplication and its X11 platform read them.
constexpr std::array<std::string_view, 15> kWithValue{
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
    "-display",     "-geometry",           "-title",         "-name",   "-visual",
};
constexpr std::array<std::string_view, 3> kJoinedValue{
    "-style=", "-stylesheet=", "-qmljsdebugger="};
constexpr std::array<std::string_view, 5> kFlags{"-reverse", "-widgetcount", "-nograb", "-dograb",
                                                 "-testability"};

} // namespace

const std::string_view kQtOptionsUsage =
    "  -style STYLE      and -platform NAME, -display DISPLAY and Qt's other options: given to\n"
    "                    Qt when the window opens; refused with --script, --probe and --version,\n"
    "                    which open none\n";

// `i` must be below args.size(); it is not checked.
QtOption qtOptionAt(std::span<const std::string_view> args, std::size_t i) {
    const std::string_view arg = args[i];
    if (std::ranges::find(kFlags, arg) != kFlags.end()) {
        return {1, false};
    }
    // Matched by prefix: "-style=x" stops here, while a bare "-style" goes on to kWithValue.
    if (std::ranges::any_of(kJoinedValue, [&](std::string_view o) { return arg.starts_with(o); })) {
        return {1, false};
    }
    if (std::ranges::find(kWithValue, arg) != kWithValue.end()) {
        // The next argument counts as the value whatever it looks like, even another option.
        return i + 1 < args.size() ? QtOption{2, false} : QtOption{1, true};
    }
    return {};
}

} // namespace qpm::options
