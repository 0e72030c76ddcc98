// The program's own resources/quorvel.rc as the build compiled it, checked by the names the
// program's headers give its ids.
#include "ioctldlg.h"
#include "qpm/pmwin.h"
#include "win/resources.h"
#include "wnd_mids.h"
#include "wnd_sids.h"

#include <gtest/gtest.h>

#include <set>

// Declared at global scope because the definition is linked in from elsewhere. Inside the unnamed
// namespace below, the same line would declare a different function, local to this file.
const qpm::res::Bundle& QvProgramResources();

namespace {

using qpm::res::ControlKind;

// What a bar item should hold: its id, its text, and its submenu entries as pairs of id and text.
// An empty list stands for a submenu without entries.
struct BarItem {
    std::uint16_t id;
    const char* text;
    std::vector<std::pair<std::uint16_t, const char*>> submenu;
};

TEST(ProgramResources, MenuOneHasTheEightBarItemsAndTheirSubmenus) {
    // Compared position by position, so the order here has to follow the order in the compiled
    // menu. A tilde stands before the letter that Presentation Manager underlines as the item's
    // mnemonic.
    const std::vector<BarItem> expected = {
        {IDM_PORT_SELECTION, "~Port Selection", {}},
        {IDM_LINE_CHARACTERISTICS,
         "~Line Characteristics",
         {{IDM_SET_BIT_RATE, "Set Bit Rate"},
          {IDM_SET_LINE_BITS, "Set Stop, Parity, Data Bits"},
          {IDM_SET_EXT_BIT_RATE, "Set Extended Bit Rate"},
          {IDM_SET_MODEM_CTL_SIGS, "Set Modem Control Signals"},
          {IDM_QRY_MODEM_INP_SIGS, "Query Modem Input Signals"}}},
        {IDM_MANUAL_FLOW_CONTROL,
         "~Manual Flow Control Processing",
         {{IDM_XMT_BYTE_IMMEDIATE, "Transmit Byte Immediate"},
          {IDM_BEHAVE_XOFF_RECEIVED, "Behave as if XOFF Received"},
          {IDM_BEHAVE_XON_RECEIVED, "Behave as if XON Received"}}},
        {IDM_BREAK_PROCESSING,
         "~Break Processing",
         {{IDM_SET_BREAK_OFF, "Set Break OFF"}, {IDM_SET_BREAK_ON, "Set Break ON"}}},
        {IDM_IO_QUEUE_MANAGEMENT, "~Device Driver I/O Query Management", {}},
        {IDM_POLLED_EVENTS,
         "~Polled Events",
         {{IDM_QRY_COMM_STATUS, "Query Comm Status"},
          {IDM_QRY_XMT_DATA_STATUS, "Query Transmit Data Status"},
          {IDM_QRY_COMM_ERROR, "Query Comm Error"},
          {IDM_QRY_COMM_EVENT, "Query Comm Event Info"}}},
        {IDM_ENHANCED_MODE_PARAMS, "~Enhanced Mode Paramater", {}},
        {IDM_DEVICE_CONTROL_BLOCK,
         "~Device Control Block",
         {{IDM_DCB_RDWR_TIMEOUT, "Read/Write Timeout"},
          {IDM_DCB_FLAGS1, "FLAGS1"},
          {IDM_DCB_FLAGS2, "FLAGS2"},
          {IDM_DCB_FLAGS3, "FLAGS3"},
          {IDM_DCB_ERRBRK_REPLACE, "Error/Break Replace"},
          {IDM_DCB_XONXOFF_CHAR, "Xon/Xoff Char"}}},
    };
    const auto& menus = QvProgramResources().menus;
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].id, ID_MAINWND);
    const auto& bar = menus[0].items;
    // Sizes are asserted before the loops index both lists in step. An item missing from the menu
    // then ends the test instead of reading past its end.
    ASSERT_EQ(bar.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(bar[i].id, expected[i].id);
        EXPECT_EQ(bar[i].text, expected[i].text);
        EXPECT_TRUE(bar[i].hasSubmenu); // the empty ones too: they send their own id
        ASSERT_EQ(bar[i].submenu.size(), expected[i].submenu.size());
        for (std::size_t j = 0; j < expected[i].submenu.size(); ++j) {
            EXPECT_EQ(bar[i].submenu[j].id, expected[i].submenu[j].first);
            EXPECT_EQ(bar[i].submenu[j].text, expected[i].submenu[j].second);
            // Menus go two levels deep: an entry inside a submenu opens nothing further.
            EXPECT_FALSE(bar[i].submenu[j].hasSubmenu);
        }
    }
}

TEST(ProgramResources, StringOneAndMessagesOneToFive) {
    const auto& bundle = QvProgramResources();
    ASSERT_EQ(bundle.strings.size(), 1u);
    EXPECT_EQ(bundle.strings[0].id, IDS_CLIENT_CLASS);
    EXPECT_EQ(bundle.strings[0].text, "IOCTL Commands for Serial Device Control");
    // The texts must match the compiled ones character for character, in the order of their ids.
    const char* messages[] = {"Initalization failed.", "Message Box Test Message",
                              "Cannot load Exit List processor.", "Failed to create Dlg Box Flags1",
                              "No Comm Port has been selected"};
    ASSERT_EQ(bundle.messages.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        // Message ids run on without gaps from IDMSG_INIT_FAILED, so the third text belongs to
        // that id plus 2.
        EXPECT_EQ(bundle.messages[i].id, IDMSG_INIT_FAILED + i);
        EXPECT_EQ(bundle.messages[i].text, messages[i]);
    }
}

TEST(ProgramResources, AcceleratorTableOneSendsTheDeviceControlBlockCommand) {
    const auto& tables = QvProgramResources().acceleratorTables;
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].id, ID_MAINWND);
    using qpm::res::VirtualKey;
    // Three different keys send one command. F3 works alone, while Backspace needs Alt and Delete
    // needs Shift.
    const qpm::res::Accelerator expected[] = {
        {VirtualKey::F3, qpm::res::kNoModifier, IDM_DEVICE_CONTROL_BLOCK},
        {VirtualKey::Backspace, qpm::res::kAlt, IDM_DEVICE_CONTROL_BLOCK},
        {VirtualKey::Delete, qpm::res::kShift, IDM_DEVICE_CONTROL_BLOCK},
    };
    ASSERT_EQ(tables[0].entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(tables[0].entries[i].key, expected[i].key);
        // The modifiers are compared as a whole value, so an additional modifier fails the test
        // just as a missing one does.
        EXPECT_EQ(tables[0].entries[i].modifiers, expected[i].modifiers);
        EXPECT_EQ(tables[0].entries[i].command, expected[i].command);
    }
}

TEST(ProgramResources, IconOneHasFiveImagesWithinTheirColourDepth) {
    const auto& icons = QvProgramResources().icons;
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, ID_MAINWND);
    // Width, height and colour count together identify an image, since 32x32 occurs both with 16
    // colours and with 2.
    const std::set<std::tuple<int, int, int>> expected = {
        {32, 32, 16}, {40, 40, 16}, {16, 16, 2}, {20, 20, 2}, {32, 32, 2}};
    std::set<std::tuple<int, int, int>> found;
    for (const auto& image : icons[0].images) {
        found.emplace(image.width, image.height, image.colours);
        // The pixel list must cover the whole picture. The width is widened first so that the
        // product is computed in size_t.
        ASSERT_EQ(image.pixels.size(), std::size_t{image.width} * image.height);
        std::set<std::uint32_t> opaque;
        bool anyTransparent = false;
        for (std::uint32_t pixel : image.pixels) {
            std::uint32_t alpha = pixel >> 24;
            // A pixel is either fully clear or fully opaque, with nothing between.
            ASSERT_TRUE(alpha == 0 || alpha == 0xFF);
            if (alpha == 0) {
                anyTransparent = true;
            } else {
                opaque.insert(pixel);
            }
        }
        // Clear pixels are left out of the count, so transparency does not use up one of the
        // image's colours. Together with the next check, a 2-colour image must show exactly two
        // opaque colours.
        EXPECT_LE(opaque.size(), image.colours);
        EXPECT_GE(opaque.size(), 2u); // a picture, not a blank
        EXPECT_TRUE(anyTransparent);  // the corners show the desktop through
    }
    // The set drops duplicates, so a repeated image would go unnoticed in it. Counting the list
    // itself catches that.
    EXPECT_EQ(icons[0].images.size(), 5u);
    EXPECT_EQ(found, expected);
}

// Returns a pointer into the bundle's own list, or null when no dialog has this id. The tests
// assert that it is not null before using it.
const qpm::res::DialogTemplate* dialog(std::uint16_t id) {
    for (const auto& candidate : QvProgramResources().dialogs) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

// Checks that no control reaches past the dialog's far edges; touching them is allowed. In a
// dialog 100 wide, a control 40 wide may start at 60 but not at 61. A failure names the control by
// its id.
void expectInside(const qpm::res::DialogTemplate& dialog) {
    for (const auto& control : dialog.controls) {
        EXPECT_LE(control.box.x + control.box.cx, dialog.box.cx) << control.id;
        EXPECT_LE(control.box.y + control.box.cy, dialog.box.cy) << control.id;
    }
}

TEST(ProgramResources, PortSelectionDialogIsOneTabbedRadioGroupAndTwoButtons) {
    const auto* comsel = dialog(IDD_COMSEL);
    ASSERT_NE(comsel, nullptr);
    EXPECT_EQ(comsel->title, "Comm Selection");
    // Equality instead of a mask, so the frame must have a title bar and a system menu and no
    // other flag.
    EXPECT_EQ(comsel->frameFlags, FCF_TITLEBAR | FCF_SYSMENU);
    // The controls in template order: the four radio buttons first, then CANCEL and OK. The loop
    // relies on this when it takes indexes 0 to 3 as radio buttons.
    const std::pair<std::uint16_t, const char*> order[] = {
        {IDC_COM1, "  COM1"}, {IDC_COM2, "  COM2"},   {IDC_COM3, "  COM3"},
        {IDC_COM4, "  COM4"}, {DID_CANCEL, "CANCEL"}, {DID_OK, "OK"}};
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
            // The low four style bits hold the kind of button. They are masked out because the
            // window flags share the same value.
            EXPECT_EQ(control.style & 0xF, BS_AUTORADIOBUTTON);
            // A group runs from a control with WS_GROUP to the next one that has it. It must
            // therefore be set on COM1 and absent from COM2 to COM4, or the four would not act as
            // one choice.
            EXPECT_EQ((control.style & WS_GROUP) != 0, i == 0);
        }
        // Of the six controls OK alone may be the default button, so the flag must be absent from
        // CANCEL and from each radio button.
        EXPECT_EQ((control.style & BS_DEFAULT) != 0, control.id == DID_OK && !radio);
    }
    expectInside(*comsel);
}

TEST(ProgramResources, BitRateDialogHasReadOnlyMasterSpinBetweenOkAndCancel) {
    const auto* bitrate = dialog(IDD_SETBITRATE);
    ASSERT_NE(bitrate, nullptr);
    EXPECT_EQ(bitrate->title, "Set Bit Rate 41h/61h");
    ASSERT_EQ(bitrate->controls.size(), 3u);
    // The controls are taken by position, so this also fixes their order: OK, spin button, CANCEL.
    const auto& ok = bitrate->controls[0];
    const auto& spin = bitrate->controls[1];
    const auto& cancel = bitrate->controls[2];
    EXPECT_EQ(ok.id, DID_OK);
    EXPECT_EQ(ok.text, "OK");
    EXPECT_NE(ok.style & BS_DEFAULT, 0u);
    EXPECT_EQ(spin.id, IDC_BITRATE_SPIN);
    EXPECT_EQ(spin.kind, ControlKind::SpinButton);
    // Both flags are masked and compared together, because a test for a nonzero result would pass
    // with just one of them set.
    EXPECT_EQ(spin.style & (SPBS_READONLY | SPBS_MASTER), SPBS_READONLY | SPBS_MASTER);
    EXPECT_EQ(cancel.id, DID_CANCEL);
    EXPECT_EQ(cancel.text, "CANCEL");
    EXPECT_EQ(cancel.style & BS_DEFAULT, 0u);
    expectInside(*bitrate);
}

} // namespace
