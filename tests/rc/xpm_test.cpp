// Reading XPM pictures: the colour notations icons are drawn with, and pictures that are broken.
#include "rc/xpm.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qvrc {
namespace {

// Feeds XPM text straight to parseXpm and checks either the picture or the error it returns. The
// first test gives each pixel of a single row its own colour line and compares the ARGB values;
// the table of BadXpm rows holds broken pictures and compares the whole message for each. The name
// passed along with the text, such as p.xpm, is the path that messages begin with.
TEST(Xpm, ColourNotationsBecomeArgbAndNoneIsTransparent) {
    // The first value reads width 6, height 1, 6 colours, 2 characters a pixel, so the row of 12
    // characters makes 6 pixels. #1A2 has each digit doubled into 11AA22, and #FFFF00000000 has
    // four digits a channel, reduced to FF0000.
    const char* text = R"(/* XPM */
static const char* x[] = {
/* a comment "with a quote" between values */
"6 1 6 2",
"aa c None",
"bb c #1A2",
"cc c #10A0F0",
"dd c #FFFF00000000",
"ee m white",
"ff c light blue g4 black c Red",
"aabbccddeeff"
};
)";
    XpmResult result = parseXpm(text, "x.xpm");
    ASSERT_FALSE(result.error) << result.error->text();
    const XpmImage& image = *result.image;
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 1);
    // The last c of a line wins; "light blue" is skipped over as one value.
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0x00000000u, 0xFF11AA22u, 0xFF10A0F0u,
                                                        0xFFFF0000u, 0xFFFFFFFFu, 0xFFFF0000u}));
    EXPECT_EQ(image.colours, 4); // red twice counts once; None is no colour
}

struct BadXpm {
    const char* name;
    const char* text;
    const char* expected;
};

// The case's name, so the test's name reads the same in every build.
void PrintTo(const BadXpm& bad, std::ostream* out) {
    *out << bad.name;
}

class XpmFault : public testing::TestWithParam<BadXpm> {};

TEST_P(XpmFault, NamesTheLine) {
    XpmResult result = parseXpm(GetParam().text, "p.xpm");
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, XpmFault,
    testing::Values(
        BadXpm{"NoValues", "/* XPM */\n", "p.xpm:1: not an XPM image: no quoted values"},
        BadXpm{"ShortHeader", "\"2 2 1\"",
               "p.xpm:1: XPM values need width, height, colours "
               "and characters"},
        BadXpm{"ZeroWidth", "\"0 2 1 1\"", "p.xpm:1: bad XPM value '0'"},
        BadXpm{"Huge", "\"9999 2 1 1\"", "p.xpm:1: XPM image larger than 256 pixels on a side"},
        BadXpm{"TooFewRows", "\"2 2 1 1\",\n\"a c #000\",\n\"aa\"",
               "p.xpm:3: XPM ends before its 1 colours and 2 rows"},
        BadXpm{"TooManyRows", "\"2 1 1 1\",\n\"a c #000\",\n\"aa\",\n\"aa\"",
               "p.xpm:4: more rows than the XPM's height of 1"},
        BadXpm{"ShortRow", "\"2 1 1 1\",\n\"a c #000\",\n\"a\"",
               "p.xpm:3: row of 1 characters, expected 2"},
        BadXpm{"KeyTwice", "\"1 1 2 1\",\n\"a c #000\",\n\"a c #FFF\",\n\"a\"",
               "p.xpm:3: pixel key 'a' defined twice"},
        BadXpm{"UnknownColourName", "\"1 1 1 1\",\n\"a c chartreuse\",\n\"a\"",
               "p.xpm:2: unknown colour 'chartreuse'"},
        BadXpm{"BadHex", "\"1 1 1 1\",\n\"a c #12345\",\n\"a\"",
               "p.xpm:2: unknown colour '#12345'"},
        BadXpm{"NoVisual", "\"1 1 1 1\",\n\"a #000\",\n\"a\"",
               "p.xpm:2: colour line names no visual before '#000'"},
        BadXpm{"UnclosedComment", "\"1 1 1 1\",\n/* open", "p.xpm:2: comment without its end"},
        BadXpm{"UnclosedString", "\"1 1 1 1\",\n\"a c",
               "p.xpm:2: string without its closing "
               "quote"}),
    [](const testing::TestParamInfo<BadXpm>& param) { return std::string{param.param.name}; });

} // namespace
} // namespace qvrc
