// Which platform the front end starts, and the one line it gives when none can start.
#include "frontend/qt/display_check.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using qpm::qtfe::chooseDisplay;
using qpm::qtfe::DisplayEnvironment;

// One row of the table. A name left out of variables is unset, and in each row exactly one of
// platform and problem is non-empty: a choice carries no message and a failure names no platform.
struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    std::set<std::string> plugins;
    std::set<std::string> liveDisplays;
    std::string platform;
    std::string problem;
};

// The three lambdas hold a reference to the case, not a copy, so the environment must not be used
// once the case is gone. The test passes it straight into chooseDisplay while the table is still
// alive.
DisplayEnvironment environmentOf(const Case& c) {
    DisplayEnvironment env;
    env.variable = [&c](const char* name) -> std::optional<std::string> {
        const auto it = c.variables.find(name);
        // A missing name gives nullopt rather than an empty string, which keeps "unset" apart from
        // "set to nothing".
        return it == c.variables.end() ? std::nullopt : std::optional{it->second};
    };
    env.pluginInstalled = [&c](std::string_view plugin) {
        return c.plugins.contains(std::string{plugin});
    };
    env.x11Reachable = [&c](const std::string& display) {
        return c.liveDisplays.contains(display);
    };
    return env;
}

// The missing-plugin row relies on "vnc" staying out of this set.
const std::set<std::string> kAll{"xcb", "offscreen", "wayland"};

TEST(DisplayCheck, ChoosesAWorkingPlatformOrSaysWhyNone) {
    const Case cases[] = {
        {"nothing set", {}, kAll, {}, "", "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"X server up", {{"DISPLAY", ":0"}}, kAll, {":0"}, "xcb", ""},
        {"X server gone",
         {{"DISPLAY", ":7"}},
         kAll,
         {},
         "",
         "no display: cannot connect to the X display \":7\""},
        {"offscreen asked", {{"QT_QPA_PLATFORM", "offscreen"}}, kAll, {}, "offscreen", ""},
        {"options after the name",
         {{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}},
         kAll,
         {},
         "offscreen",
         ""},
        {"xcb asked without DISPLAY",
         {{"QT_QPA_PLATFORM", "xcb"}},
         kAll,
         {},
         "",
         "no display: DISPLAY is not set"},
        {"plugin missing",
         {{"QT_QPA_PLATFORM", "vnc"}},
         kAll,
         {},
         "",
         "no display: the Qt platform plugin \"vnc\" is not installed"},
        {"first of a list that works",
         {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}},
         {"xcb"},
         {":0"},
         "xcb",
         ""},
        {"Wayland without its plugin falls back to X",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         {"xcb"},
         {":0"},
         "xcb",
         ""},
        {"Wayland alone", {{"WAYLAND_DISPLAY", "wayland-0"}}, kAll, {}, "wayland", ""},
    };
    // The checks are EXPECT rather than ASSERT, so one failing row does not hide the rows after
    // it, and the name tells which row failed.
    for (const Case& c : cases) {
        const auto choice = chooseDisplay(environmentOf(c));
        EXPECT_EQ(choice.platform, c.platform) << c.name;
        EXPECT_EQ(choice.problem, c.problem) << c.name;
    }
}

} // namespace
