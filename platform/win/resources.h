// The compiled form of a program's resources.
//
// The resource compiler (tools/rc) turns a resource script into constant tables of these types,
// so nothing is read from a file at run time. The window services look resources up here; the
// front ends read menus, icons and dialog templates from the same tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qpm::res {

// Control kinds a dialog template can hold. The style bits (WS_*, BS_*, ES_*, SS_*, SPBS_*) of
// qpm/pmwin.h refine them: a radio button is automatic with BS_AUTORADIOBUTTON, an entry field
// read-only with ES_READONLY, and so on.
enum class ControlKind : std::uint8_t {
    PushButton,
    RadioButton, // automatic or not, by BS_AUTORADIOBUTTON
    StaticText,  // SS_TEXT
    Bar,         // a filled rectangle, SS_FGNDRECT
    EntryField,
    SpinButton,
};

// Positions and sizes are in dialog units: x counts right and y counts down from the top-left
// corner of the dialog's client area. A horizontal dialog unit is a quarter of the dialog
// font's average character width, a vertical one an eighth of its height.
struct Box {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
};

struct ControlTemplate {
    ControlKind kind;
    std::uint16_t id;
    std::string_view text;
    Box box;
    std::uint32_t style;      // WS_TABSTOP, WS_GROUP and the kind's own style bits
    std::uint16_t textLimit;  // entry fields: initial text limit (32 when the script names none)
    std::uint16_t sourceLine; // line of the resource script, for messages about the template
};

struct DialogTemplate {
    std::uint16_t id;
    std::string_view title;
    Box box;
    std::uint32_t frameFlags; // FCF_TITLEBAR, FCF_SYSMENU
    std::span<const ControlTemplate> controls;
};

struct MenuItem {
    std::uint16_t id;
    std::string_view text;             // '~' marks the mnemonic that follows it
    bool hasSubmenu;                   // true also for an empty submenu
    std::span<const MenuItem> submenu; // items top to bottom
};

struct Menu {
    std::uint16_t id;
    std::span<const MenuItem> items; // menu bar items left to right
};

// Keys the platform knows by name. Virtual keys only; characters never act as accelerators.
enum class VirtualKey : std::uint16_t {
    None,
    Backspace,
    Tab,
    Enter,
    Esc,
    Space,
    Delete,
    Insert,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

enum KeyModifier : std::uint8_t {
    kNoModifier = 0,
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
};

struct Accelerator {
    VirtualKey key;
    std::uint8_t modifiers; // KeyModifier bits
    std::uint16_t command;  // sent as WM_COMMAND with CMDSRC_ACCELERATOR
};

struct AcceleratorTable {
    std::uint16_t id;
    std::span<const Accelerator> entries;
};

// One image of an icon: pixels row by row from the top, 0xAARRGGBB each.
struct IconImage {
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t colours; // colour depth the image was drawn for: 2 or 16
    std::span<const std::uint32_t> pixels;
};

struct Icon {
    std::uint16_t id;
    std::span<const IconImage> images;
};

struct StringEntry {
    std::uint16_t id;
    std::string_view text;
};

// Everything one module (the program) carries.
struct Bundle {
    std::span<const StringEntry> strings;
    std::span<const StringEntry> messages;
    std::span<const Menu> menus;
    std::span<const AcceleratorTable> acceleratorTables;
    std::span<const Icon> icons;
    std::span<const DialogTemplate> dialogs;
};

} // namespace qpm::res
