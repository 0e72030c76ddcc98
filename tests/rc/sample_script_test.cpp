// data/sample.rc holds every construct once; the build compiles it as it compiles the program's
// script, so these checks see the tables exactly as the window services will.
#include "rc/emit_cpp.h"
#include "rc/parser.h"

#include "qpm/pmwin.h"
#include "win/resources.h"

#include <gtest/gtest.h>

// Reads the tables that were generated from the sample script and linked in, one kind of resource
// after another: texts, menus, accelerators, icons and dialogs. Those tests get the bundle by
// reference from RcSampleResources(), declared here outside the unnamed namespace so that it links
// to a definition elsewhere. Sizes are asserted before elements are indexed, so a short table ends
// the test instead of being read past its end. The last test compiles the same script again while
// running, to check the files it depends on and that the output repeats.
const qpm::res::Bundle& RcSampleResources();

namespace {

using qpm::res::ControlKind;

TEST(SampleScript, StringsKeepEscapesAndBytesThatLookLikeEscapeDigits) {
    const auto& strings = RcSampleResources().strings;
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].id, 7);
    EXPECT_EQ(strings[0].text, "quote \" backslash \\ tab\tnewline\nend");
    EXPECT_EQ(strings[1].id, 0x10);
    // The literal is split because a hex escape takes in as many hex digits as follow it: written
    // in one piece, \xa91 would be a single escape too large for a char.
    EXPECT_EQ(strings[1].text, "caf\xc3\xa9"
                               "1");
    ASSERT_EQ(RcSampleResources().messages.size(), 1u);
    EXPECT_EQ(RcSampleResources().messages[0].text, "");
}

TEST(SampleScript, MenuNestsAndKeepsEmptySubmenus) {
    const auto& menus = RcSampleResources().menus;
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].id, 2);
    const auto& bar = menus[0].items;
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].text, "~Plain");
    EXPECT_FALSE(bar[0].hasSubmenu);
    EXPECT_EQ(bar[1].id, 20);
    // Flag and list are checked apart: an empty submenu has the flag set and no entries, and the
    // empty list alone could not tell it from a plain item.
    EXPECT_TRUE(bar[1].hasSubmenu);
    EXPECT_TRUE(bar[1].submenu.empty());
    ASSERT_EQ(bar[2].submenu.size(), 2u);
    EXPECT_EQ(bar[2].submenu[0].id, 31);
    const auto& deeper = bar[2].submenu[1];
    EXPECT_TRUE(deeper.hasSubmenu);
    ASSERT_EQ(deeper.submenu.size(), 1u);
    EXPECT_EQ(deeper.submenu[0].id, 33);
    EXPECT_EQ(deeper.submenu[0].text, "Leaf");
}

TEST(SampleScript, AcceleratorsCarryModifierBits) {
    const auto& tables = RcSampleResources().acceleratorTables;
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].id, 4);
    ASSERT_EQ(tables[0].entries.size(), 2u);
    EXPECT_EQ(tables[0].entries[0].key, qpm::res::VirtualKey::F12);
    EXPECT_EQ(tables[0].entries[0].modifiers, qpm::res::kCtrl | qpm::res::kShift);
    // The top of the 16-bit id range, 65535, has to come through whole.
    EXPECT_EQ(tables[0].entries[0].command, 0xFFFF);
    EXPECT_EQ(tables[0].entries[1].key, qpm::res::VirtualKey::Esc);
    EXPECT_EQ(tables[0].entries[1].modifiers, qpm::res::kNoModifier);
}

TEST(SampleScript, IconPixelsRowByRowFromTheTop) {
    const auto& icons = RcSampleResources().icons;
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_EQ(icons[0].images.size(), 1u);
    const auto& image = icons[0].images[0];
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    EXPECT_EQ(image.colours, 2);
    // 16 rows of 16. The index is row times width plus column: 15 x 16 + 0 = 240 for the
    // bottom-left pixel and 15 x 16 + 15 = 255 for the bottom-right.
    ASSERT_EQ(image.pixels.size(), 256u);
    EXPECT_EQ(image.pixels[0], 0xFF000000u);   // top-left black
    EXPECT_EQ(image.pixels[1], 0xFFFFFFFFu);   // short #FFF
    EXPECT_EQ(image.pixels[2], 0x00000000u);   // None
    EXPECT_EQ(image.pixels[255], 0xFF000000u); // bottom-right black
    EXPECT_EQ(image.pixels[240], 0x00000000u); // bottom-left transparent
}

struct ExpectedControl {
    ControlKind kind;
    std::uint16_t id;
    const char* text;
    qpm::res::Box box;
    // Compared as a whole, so a style bit too many fails as surely as one missing.
    std::uint32_t style;
    std::uint16_t textLimit;
};

TEST(SampleScript, DialogControlsInTemplateOrderWithTheirStyles) {
    const auto& dialogs = RcSampleResources().dialogs;
    ASSERT_EQ(dialogs.size(), 2u);
    const auto& dialog = dialogs[0];
    EXPECT_EQ(dialog.id, 0x200);
    EXPECT_EQ(dialog.title, "Every control");
    EXPECT_EQ(dialog.frameFlags, FCF_SYSMENU);
    EXPECT_EQ(dialog.box.x, 1);
    EXPECT_EQ(dialog.box.y, 2);
    EXPECT_EQ(dialog.box.cx, 200);
    // The radio buttons show how runs are marked: 11 has WS_GROUP and starts one, 12 lacks it and
    // continues that run, 13 has it and starts the next.
    const ExpectedControl expected[] = {
        {ControlKind::PushButton, 1, "OK", {0, 0, 40, 14}, WS_TABSTOP | WS_GROUP | BS_DEFAULT, 0},
        {ControlKind::RadioButton,
         11,
         "",
         {10, 20, 10, 10},
         WS_GROUP | WS_TABSTOP | BS_RADIOBUTTON,
         0},
        {ControlKind::RadioButton, 12, "", {20, 20, 10, 10}, BS_RADIOBUTTON, 0},
        {ControlKind::RadioButton, 13, "auto", {30, 20, 30, 10}, WS_GROUP | BS_AUTORADIOBUTTON, 0},
        {ControlKind::StaticText, 14, "left text", {0, 40, 60, 8}, SS_TEXT, 0},
        {ControlKind::StaticText, 15, "text", {60, 40, 60, 8}, SS_TEXT, 0},
        {ControlKind::Bar, 16, "", {0, 50, 200, 1}, SS_FGNDRECT, 0},
        {ControlKind::EntryField,
         17,
         "",
         {0, 60, 30, 8},
         ES_READONLY | ES_MARGIN | ES_AUTOSCROLL,
         3},
        {ControlKind::EntryField, 18, "x", {40, 60, 30, 8}, 0, 32},
        {ControlKind::SpinButton, 19, "", {100, 60, 100, 40}, SPBS_MASTER | SPBS_READONLY, 0},
        {ControlKind::StaticText, 20, "centred", {0, 70, 60, 8}, SS_TEXT | DT_CENTER, 0},
    };
    ASSERT_EQ(dialog.controls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // The checks below are the same lines for each control; the trace adds the control's id to
        // a failure.
        SCOPED_TRACE("control " + std::to_string(expected[i].id));
        const auto& control = dialog.controls[i];
        EXPECT_EQ(control.kind, expected[i].kind);
        EXPECT_EQ(control.id, expected[i].id);
        EXPECT_EQ(control.text, expected[i].text);
        EXPECT_EQ(control.box.x, expected[i].box.x);
        EXPECT_EQ(control.box.y, expected[i].box.y);
        EXPECT_EQ(control.box.cx, expected[i].box.cx);
        EXPECT_EQ(control.box.cy, expected[i].box.cy);
        EXPECT_EQ(control.style, expected[i].style);
        EXPECT_EQ(control.textLimit, expected[i].textLimit);
        EXPECT_EQ(control.sourceLine, i + 2); // one control a line after the DIALOG line
    }
    EXPECT_EQ(dialogs[1].frameFlags, 0u);
    EXPECT_TRUE(dialogs[1].controls.empty());
}

TEST(SampleScript, DependenciesInReadingOrderAndOutputIsStable) {
    const std::string script = std::string{QV_RC_TEST_DATA} + "/sample.rc";
    qvrc::ParseResult first = qvrc::parseScript(script, qvrc::readFileFromDisk);
    // The message is evaluated only when the assertion fails, that is when there is an error to
    // dereference.
    ASSERT_FALSE(first.error) << first.error->text();
    EXPECT_EQ(first.dependencies,
              (std::vector<std::string>{script, std::string{QV_RC_TEST_DATA} + "/parts/tiny.xpm",
                                        std::string{QV_RC_TEST_DATA} + "/parts/every_control.rc"}));
    qvrc::ParseResult second = qvrc::parseScript(script, qvrc::readFileFromDisk);
    EXPECT_EQ(qvrc::emitCpp(first.script, "A"), qvrc::emitCpp(second.script, "A"));
}

} // namespace
