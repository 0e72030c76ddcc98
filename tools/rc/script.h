// The resources of one script once parsed and checked, in owned storage. The emitter turns this
// into the constant tables of win/resources.h.
#pragma once

#include "win/resources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvrc {

struct StringItem {
    std::uint16_t id = 0;
    std::string text;
};

struct MenuNode {
    std::uint16_t id = 0;
    std::string text;
    bool hasSubmenu = false;
    std::vector<MenuNode> submenu;
};

struct MenuResource {
    std::uint16_t id = 0;
    std::vector<MenuNode> items;
};

struct AcceleratorResource {
    std::uint16_t id = 0;
    std::vector<qpm::res::Accelerator> entries;
};

struct ImageResource {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t colours = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, row by row from the top
};

struct IconResource {
    std::uint16_t id = 0;
    std::vector<ImageResource> images;
};

struct ControlItem {
    qpm::res::ControlKind kind = qpm::res::ControlKind::PushButton;
    std::uint16_t id = 0;
    std::string text;
    qpm::res::Box box;
    std::uint32_t style = 0;
    std::uint16_t textLimit = 0;
    std::uint16_t sourceLine = 0;
};

struct DialogResource {
    std::uint16_t id = 0;
    std::string title;
    qpm::res::Box box;
    std::uint32_t frameFlags = 0;
    std::vector<ControlItem> controls;
};

struct Script {
    std::vector<StringItem> strings;
    std::vector<StringItem> messages;
    std::vector<MenuResource> menus;
    std::vector<AcceleratorResource> acceleratorTables;
    std::vector<IconResource> icons;
    std::vector<DialogResource> dialogs;
};

} // namespace qvrc
