/*
 * Supplies the fixed set of resources that the window tests load by id: strings, messages, a menu,
 * accelerators, an icon and three dialogs. Everything is built at compile time from small constant
 * tables nested into larger ones, so a table must be defined before the one that uses it. The last
 * step gathers them into one bundle, which is handed out by reference. Tests compare against these
 * ids, texts and counts, so a change here can break their expectations.
 */
#include "test_bundle.h"

#include "qpm/pmwin.h"

#include <array>

namespace wintest {

namespace {

using qpm::res::ControlKind;
using qpm::res::ControlTemplate;

constexpr std::uint32_t kTab = WS_TABSTOP;
constexpr std::uint32_t kGroup = WS_GROUP;

// String 2 is short so that the truncation cases can be worked out by hand.
constexpr std::array kStrings{
    qpm::res::StringEntry{1, "IOCTL Commands for Serial Device Control"},
    qpm::res::StringEntry{2, "ab"},
};
constexpr std::array kMessages{
    qpm::res::StringEntry{5, "No Comm Port has been selected"},
};

// Lets the first bar item have an empty submenu beside one with entries.
constexpr std::array<qpm::res::MenuItem, 0> kNoItems{};
constexpr std::array kLineItems{
    qpm::res::MenuItem{1011, "Set Bit Rate", false, {}},
    qpm::res::MenuItem{1012, "Set Line Bits", false, {}},
};
constexpr std::array kBar{
    qpm::res::MenuItem{1000, "~Port Selection", true, kNoItems},
    qpm::res::MenuItem{1010, "~Line Characteristics", true, kLineItems},
};
constexpr std::array kMenus{qpm::res::Menu{1, kBar}};

// F3 alone and Alt+Backspace lead to the same command 1070, so two keys share one id, while
// Shift+Delete has its own.
constexpr std::array kAccelerators{
    qpm::res::Accelerator{qpm::res::VirtualKey::F3, qpm::res::kNoModifier, 1070},
    qpm::res::Accelerator{qpm::res::VirtualKey::Backspace, qpm::res::kAlt, 1070},
    qpm::res::Accelerator{qpm::res::VirtualKey::Delete, qpm::res::kShift, 1071},
};
constexpr std::array kAcceleratorTables{qpm::res::AcceleratorTable{1, kAccelerators}};

// Four pixels, matching the 2 by 2 size given for the image.
constexpr std::array<std::uint32_t, 4> kPixels{0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
constexpr std::array kImages{qpm::res::IconImage{2, 2, 16, kPixels}};
constexpr std::array kIcons{qpm::res::Icon{1, kImages}};

// WS_GROUP on COM1 opens the radio group, and the same style on CANCEL ends it, so 101 to 104
// belong together. CANCEL stands before OK, so the tab order differs from the order of their ids.
constexpr std::array kPortsControls{
    ControlTemplate{
        ControlKind::RadioButton, 101, "  COM1", {}, kTab | kGroup | BS_AUTORADIOBUTTON, 0, 1},
    ControlTemplate{ControlKind::RadioButton, 102, "  COM2", {}, kTab | BS_AUTORADIOBUTTON, 0, 2},
    ControlTemplate{ControlKind::RadioButton, 103, "  COM3", {}, kTab | BS_AUTORADIOBUTTON, 0, 3},
    ControlTemplate{ControlKind::RadioButton, 104, "  COM4", {}, kTab | BS_AUTORADIOBUTTON, 0, 4},
    ControlTemplate{ControlKind::PushButton, 2, "CANCEL", {}, kTab | kGroup, 0, 5},
    ControlTemplate{ControlKind::PushButton, 1, "OK", {}, kTab | BS_DEFAULT, 0, 6},
};

// 201 text, 202 entry (limit 3), 203 read-only entry, 204 spin, 205 bar, 206-207 plain radio
// group, 208-209 automatic radio group, 210 spin that is no tab stop, 1 OK, 2 CANCEL.
constexpr std::array kMixedControls{
    ControlTemplate{ControlKind::StaticText, 201, "Label", {}, SS_TEXT, 0, 10},
    ControlTemplate{ControlKind::EntryField, 202, "12", {}, kTab | ES_MARGIN, 3, 11},
    ControlTemplate{ControlKind::EntryField, 203, "ro", {}, kTab | ES_READONLY, 32, 12},
    ControlTemplate{
        ControlKind::SpinButton, 204, "ignored", {}, kTab | SPBS_READONLY | SPBS_MASTER, 0, 13},
    ControlTemplate{ControlKind::Bar, 205, "", {}, SS_FGNDRECT, 0, 14},
    ControlTemplate{ControlKind::RadioButton, 206, "ON", {}, kTab | kGroup | BS_RADIOBUTTON, 0, 15},
    ControlTemplate{ControlKind::RadioButton, 207, "OFF", {}, kTab | BS_RADIOBUTTON, 0, 16},
    ControlTemplate{
        ControlKind::RadioButton, 208, "Yes", {}, kTab | kGroup | BS_AUTORADIOBUTTON, 0, 17},
    ControlTemplate{ControlKind::RadioButton, 209, "No", {}, kTab | BS_AUTORADIOBUTTON, 0, 18},
    ControlTemplate{ControlKind::SpinButton, 210, "", {}, SPBS_MASTER, 0, 19},
    ControlTemplate{ControlKind::PushButton, 1, "OK", {}, kTab | kGroup | BS_DEFAULT, 0, 20},
    ControlTemplate{ControlKind::PushButton, 2, "CANCEL", {}, kTab, 0, 21},
};

// Neither control has WS_TABSTOP, which gives a dialog with no place for the focus to go.
constexpr std::array kNoTabStopControls{
    ControlTemplate{ControlKind::StaticText, 301, "A", {}, SS_TEXT, 0, 30},
    ControlTemplate{ControlKind::StaticText, 302, "B", {}, SS_TEXT, 0, 31},
};

constexpr std::array kDialogs{
    qpm::res::DialogTemplate{
        100, "Comm Selection", {10, 10, 120, 90}, FCF_TITLEBAR | FCF_SYSMENU, kPortsControls},
    qpm::res::DialogTemplate{200, "Mixed", {0, 0, 200, 100}, FCF_TITLEBAR, kMixedControls},
    qpm::res::DialogTemplate{300, "Static", {0, 0, 50, 50}, 0, kNoTabStopControls},
};

// The order of the tables matters. Strings and messages share one entry type, so the compiler may
// not notice if they are swapped.
constexpr qpm::res::Bundle kBundle{kStrings,           kMessages, kMenus,
                                   kAcceleratorTables, kIcons,    kDialogs};

} // namespace

// The bundle has static storage, so the reference stays valid for the whole run.
const qpm::res::Bundle& testBundle() {
    return kBundle;
}

} // namespace wintest
