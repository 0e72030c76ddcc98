// The program's own resources/quorvel.rc as the build compiled it.
#include "qpm/pmwin.h"
#include "win/resources.h"

#include <gtest/gtest.h>

#include <set>

// Holds the compiled resource bundle against tables of ids, texts, flags and sizes written out in
// the tests. Each test gets the bundle through QvProgramResources and only reads it, so the tests
// do not depend on one another. Menus, strings, messages and accelerators are reached by position,
// which makes their order part of the check, while dialogs are looked up by id. List lengths are
// checked with ASSERT before indexing, since going on with a short list would read past its end.
const qpm::res::Bundle& QvProgramResources();

namespace {

using qpm::res::ControlKind;

// An empty submenu list here still means an item that opens a submenu, only one with nothing in
// it; the loop below wants hasSubmenu set on each row.
struct BarItem {
    std::uint16_t id;
    const char* text;
    std::vector<std::pair<std::uint16_t, const char*>> submenu;
};

TEST(ProgramResources, MenuOneHasTheEightBarItemsAndTheirSubmenus) {
    const std::vector<BarItem> expected = {
        {1000, "~Port Selection", {}},
        {1010,
         "~Line Characteristics",
         {{1011, "Set Bit Rate"},
          {1012, "Set Stop, Parity, Data Bits"},
          {1013, "Set Extended Bit Rate"},
          {1014, "Set Modem Control Signals"},
          {1015, "Query Modem Input Signals"}}},
        {1020,
         "~Manual Flow Control Processing",
         {{1021, "Transmit Byte Immediate"},
          {1022, "Behave as if XOFF Received"},
          {1023, "Behave as if XON Received"}}},
        {1030, "~Break Processing", {{1031, "Set Break OFF"}, {1032, "Set Break ON"}}},
        {1040, "~Device Driver I/O Query Management", {}},
        {1050,
         "~Polled Events",
         {{1051, "Query Comm Status"},
          {1052, "Query Transmit Data Status"},
          {1053, "Query Comm Error"},
          {1054, "Query Comm Event Info"}}},
        {1060, "~Enhanced Mode Paramater", {}},
        {1070,
         "~Device Control Block",
         {{1071, "Read/Write Timeout"},
          {1072, "FLAGS1"},
          {1073, "FLAGS2"},
          {1074, "FLAGS3"},
          {1075, "Error/Break Replace"},
          {1076, "Xon/Xoff Char"}}},
    };
    const auto& menus = QvProgramResources().menus;
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].id, 1);
    const auto& bar = menus[0].items;
    ASSERT_EQ(bar.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(bar[i].id, expected[i].id);
        EXPECT_EQ(bar[i].text, expected[i].text);
        EXPECT_TRUE(bar[i].hasSubmenu); // the empty ones too: they send their own id
        // Has to stop the test on a mismatch, because the inner loop indexes the real submenu up
        // to the expected length.
        ASSERT_EQ(bar[i].submenu.size(), expected[i].submenu.size());
        for (std::size_t j = 0; j < expected[i].submenu.size(); ++j) {
            EXPECT_EQ(bar[i].submenu[j].id, expected[i].submenu[j].first);
            EXPECT_EQ(bar[i].submenu[j].text, expected[i].submenu[j].second);
            EXPECT_FALSE(bar[i].submenu[j].hasSubmenu);
        }
    }
}

TEST(ProgramResources, StringOneAndMessagesOneToFive) {
    const auto& bundle = QvProgramResources();
    ASSERT_EQ(bundle.strings.size(), 1u);
    EXPECT_EQ(bundle.strings[0].id, 1);
    EXPECT_EQ(bundle.strings[0].text, "IOCTL Commands for Serial Device Control");
    const char* messages[] = {"Initalization failed.", "Message Box Test Message",
                              "Cannot load Exit List processor.", "Failed to create Dlg Box Flags1",
                              "No Comm Port has been selected"};
    ASSERT_EQ(bundle.messages.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        // Ids count from 1 and the index from 0, so message 5 must sit at index 4; a gap or a swap
        // fails here.
        EXPECT_EQ(bundle.messages[i].id, i + 1);
        EXPECT_EQ(bundle.messages[i].text, messages[i]);
    }
}

TEST(ProgramResources, AcceleratorTableOneSendsTheDeviceControlBlockCommand) {
    const auto& tables = QvProgramResources().acceleratorTables;
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].id, 1);
    using qpm::res::VirtualKey;
    // The three chords share command 1070, the id of the Device Control Block item in the menu
    // test, so a new id has to be entered in both tests.
    const qpm::res::Accelerator expected[] = {
        {VirtualKey::F3, qpm::res::kNoModifier, 1070},
        {VirtualKey::Backspace, qpm::res::kAlt, 1070},
        {VirtualKey::Delete, qpm::res::kShift, 1070},
    };
    ASSERT_EQ(tables[0].entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(tables[0].entries[i].key, expected[i].key);
        EXPECT_EQ(tables[0].entries[i].modifiers, expected[i].modifiers);
        EXPECT_EQ(tables[0].entries[i].command, expected[i].command);
    }
}

TEST(ProgramResources, IconOneHasFiveImagesWithinTheirColourDepth) {
    const auto& icons = QvProgramResources().icons;
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, 1);
    // Each tuple is width, height and colour count. Comparing sets lets the images stand in any
    // order in the bundle.
    const std::set<std::tuple<int, int, int>> expected = {
        {32, 32, 16}, {40, 40, 16}, {16, 16, 2}, {20, 20, 2}, {32, 32, 2}};
    std::set<std::tuple<int, int, int>> found;
    for (const auto& image : icons[0].images) {
        found.emplace(image.width, image.height, image.colours);
        // One value per pixel, so 1600 for a 40x40 image. The width becomes a size_t first, so the
        // product is worked out in that type.
        ASSERT_EQ(image.pixels.size(), std::size_t{image.width} * image.height);
        std::set<std::uint32_t> opaque;
        bool anyTransparent = false;
        for (std::uint32_t pixel : image.pixels) {
            // The top byte is the opacity: 0xFF000000 shifts down to 0xFF, an opaque black.
            std::uint32_t alpha = pixel >> 24;
            ASSERT_TRUE(alpha == 0 || alpha == 0xFF);
            if (alpha == 0) {
                anyTransparent = true;
            } else {
                // Clear pixels stay out of this set, so transparency does not use up a colour: a
                // 2-colour image may hold two opaque colours and clear pixels besides.
                opaque.insert(pixel);
            }
        }
        EXPECT_LE(opaque.size(), image.colours);
        EXPECT_GE(opaque.size(), 2u); // a picture, not a blank
        EXPECT_TRUE(anyTransparent);  // the corners show the desktop through
    }
    // A set swallows repeats, so a sixth image with the size and depth of another would still
    // leave `found` equal to `expected`; this count catches it.
    EXPECT_EQ(icons[0].images.size(), 5u);
    EXPECT_EQ(found, expected);
}

// Returns a pointer into the bundle itself, not to a copy, or null when no dialog has the id.
// Callers assert on null before they read through it.
const qpm::res::DialogTemplate* dialog(std::uint16_t id) {
    for (const auto& candidate : QvProgramResources().dialogs) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

void expectInside(const qpm::res::DialogTemplate& dialog) {
    for (const auto& control : dialog.controls) {
        // An edge may touch the dialog's edge but not pass it: in a dialog 100 wide, x 60 with cx
        // 40 passes and cx 41 fails.
        EXPECT_LE(control.box.x + control.box.cx, dialog.box.cx) << control.id;
        EXPECT_LE(control.box.y + control.box.cy, dialog.box.cy) << control.id;
    }
}

TEST(ProgramResources, PortSelectionDialogIsOneTabbedRadioGroupAndTwoButtons) {
    const auto* comsel = dialog(100);
    ASSERT_NE(comsel, nullptr);
    EXPECT_EQ(comsel->title, "Comm Selection");
    EXPECT_EQ(comsel->frameFlags, FCF_TITLEBAR | FCF_SYSMENU);
    // This is template order, in which CANCEL comes before OK. The loop relies on the four radio
    // buttons being the first four rows.
    const std::pair<std::uint16_t, const char*> order[] = {{101, "  COM1"}, {102, "  COM2"},
                                                           {103, "  COM3"}, {104, "  COM4"},
                                                           {2, "CANCEL"},   {1, "OK"}};
    ASSERT_EQ(comsel->controls.size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        const auto& control = comsel->controls[i];
        SCOPED_TRACE(control.id);
        EXPECT_EQ(control.id, order[i].first);
        EXPECT_EQ(control.text, order[i].second);
        EXPECT_NE(control.style & WS_TABSTOP, 0u);
        bool radio = i < 4;
        EXPECT_EQ(control.kind, radio ? ControlKind::RadioButton : ControlKind::PushButton);
        if (radio) {
            // The low four bits hold the button type, so they are cut out before comparing; flags
            // such as WS_TABSTOP lie above them.
            EXPECT_EQ(control.style & 0xF, BS_AUTORADIOBUTTON);
            // WS_GROUP on the first radio button alone keeps the four in one group; a second mark
            // would split them into groups that are selected independently.
            EXPECT_EQ((control.style & WS_GROUP) != 0, i == 0);
        }
        EXPECT_EQ((control.style & BS_DEFAULT) != 0, control.id == 1 && !radio);
    }
    expectInside(*comsel);
}

TEST(ProgramResources, BitRateDialogHasReadOnlyMasterSpinBetweenOkAndCancel) {
    const auto* bitrate = dialog(150);
    ASSERT_NE(bitrate, nullptr);
    EXPECT_EQ(bitrate->title, "Set Bit Rate 41h/61h");
    ASSERT_EQ(bitrate->controls.size(), 3u);
    const auto& ok = bitrate->controls[0];
    const auto& spin = bitrate->controls[1];
    const auto& cancel = bitrate->controls[2];
    EXPECT_EQ(ok.id, 1);
    EXPECT_EQ(ok.text, "OK");
    EXPECT_NE(ok.style & BS_DEFAULT, 0u);
    EXPECT_EQ(spin.id, 151);
    EXPECT_EQ(spin.kind, ControlKind::SpinButton);
    // The mask asks for both bits and ignores the rest, so other spin button styles may change
    // without failing this test.
    EXPECT_EQ(spin.style & (SPBS_READONLY | SPBS_MASTER), SPBS_READONLY | SPBS_MASTER);
    EXPECT_EQ(cancel.id, 2);
    EXPECT_EQ(cancel.text, "CANCEL");
    EXPECT_EQ(cancel.style & BS_DEFAULT, 0u);
    expectInside(*bitrate);
}

} // namespace
