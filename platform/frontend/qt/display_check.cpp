/*
 * Chooses the Qt platform plugin to start by testing candidates in order and taking the first
 * without a problem. The candidates come from QT_QPA_PLATFORM or, when it names none, from the
 * display variables, and what the choice needs to know of the process comes through the functions
 * of a DisplayEnvironment. A successful X11 check leaves its connection open in heldCheck, so
 * releaseDisplayCheck has to be called once Qt has connected.
 */
#include "frontend/qt/display_check.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <cstdlib>
#include <vector>

#if QV_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace qpm::qtfe {

namespace {

#if QV_HAVE_XCB
xcb_connection_t* heldCheck = nullptr; // the check's connection, until Qt has its own
#endif

std::string nonEmpty(const DisplayEnvironment& env, const char* name) {
    // Unset and empty look the same to the callers, which test only for empty.
    return env.variable(name).value_or(std::string{});
}

// A platform name may carry options after a colon ("offscreen:fontengine=freetype").
std::string pluginName(std::string_view entry) {
    // Without a colon, find gives npos and substr keeps the whole entry.
    return std::string{entry.substr(0, entry.find(':'))};
}

std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> entries;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        // Empty entries are dropped: "xcb;;offscreen:a=b" gives "xcb" and "offscreen", and ";"
        // gives an empty list.
        if (!entry.empty()) {
            entries.push_back(pluginName(entry));
        }
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    }
    return entries;
}

// Why `platform` cannot start, or an empty string when it can.
std::string problemOf(const DisplayEnvironment& env, const std::string& platform, bool named) {
    if (!env.pluginInstalled(platform)) {
        return "the Qt platform plugin \"" + platform + "\" is not installed";
    }
    if (platform == "xcb") {
        // An X platform is checked this way even when it was named explicitly, unlike a Wayland
        // one.
        const std::string display = nonEmpty(env, "DISPLAY");
        if (display.empty()) {
            return "DISPLAY is not set";
        }
        if (!env.x11Reachable(display)) {
            return "cannot connect to the X display \"" + display + "\"";
        }
    } else if (platform.starts_with("wayland") && !named &&
               nonEmpty(env, "WAYLAND_DISPLAY").empty()) {
        return "WAYLAND_DISPLAY is not set";
    }
    return {};
}

} // namespace

DisplayEnvironment processEnvironment() {
    DisplayEnvironment env;
    env.variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            return std::nullopt;
        }
        return std::string{value};
    };
    env.pluginInstalled = [](std::string_view plugin) {
        const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
        // The wildcard lets a short name match longer file names: "wayland" also finds
        // libqwayland-generic.so.
        const QString pattern =
            QStringLiteral("libq") +
            QString::fromUtf8(plugin.data(), static_cast<qsizetype>(plugin.size())) +
            QStringLiteral("*.so");
        return !dir.entryList(QStringList{pattern}, QDir::Files).isEmpty();
    };
    env.x11Reachable = [](const std::string& display) {
#if QV_HAVE_XCB
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const bool reachable = xcb_connection_has_error(connection) == 0;
        if (!reachable) {
            // xcb_connect returns an object even on failure, and it must be freed all the same.
            xcb_disconnect(connection);
            return false;
        }
        // The new connection is already open when the old one closes, so the server is not left
        // without a client in between.
        releaseDisplayCheck();
        heldCheck = connection;
        return true;
#else
        (void)display;
        // Without the xcb library there is nothing to test with, so the display counts as
        // reachable.
        return true;
#endif
    };
    return env;
}

void releaseDisplayCheck() {
#if QV_HAVE_XCB
    if (heldCheck != nullptr) {
        xcb_disconnect(heldCheck);
        // Clearing the pointer makes a second call harmless.
        heldCheck = nullptr;
    }
#endif
}

DisplayChoice chooseDisplay(const DisplayEnvironment& env) {
    const std::string named = nonEmpty(env, "QT_QPA_PLATFORM");
    std::vector<std::string> candidates = splitList(named);
    // Judged after splitting, so a value holding only separators counts as no choice.
    const bool explicitChoice = !candidates.empty();
    if (!explicitChoice) {
        // Wayland goes first, so with both variables set the X server is the fallback.
        if (!nonEmpty(env, "WAYLAND_DISPLAY").empty()) {
            candidates.emplace_back("wayland");
        }
        if (!nonEmpty(env, "DISPLAY").empty()) {
            candidates.emplace_back("xcb");
        }
        if (candidates.empty()) {
            return {{}, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"};
        }
    }
    std::string first;
    for (const std::string& platform : candidates) {
        std::string problem = problemOf(env, platform, explicitChoice);
        if (problem.empty()) {
            return {platform, {}};
        }
        // The message keeps the problem of the preferred candidate: if both "wayland" and "xcb"
        // fail, it tells why Wayland did.
        if (first.empty()) {
            first = std::move(problem);
        }
    }
    return {{}, "no display: " + first};
}

} // namespace qpm::qtfe
