// Each malformed script stops the compile at its first fault with "file:line: what is wrong".
#include "memory_files.h"
#include "rc/parser.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qvrc {
namespace {

// Compiles small scripts held in memory and compares the one error that comes back, word for word,
// with the text expected. faultCases() builds the table, with iconScript, nestedMenus and
// nestedIncludes writing the scripts that repeat or grow; gtest then runs the RcFault body once
// for each row, handing the row over through GetParam(). A construct the parser should accept is
// tested in the same way: a stray FOO follows it, and an error naming FOO shows that what came
// before was accepted. A separate test covers a script that cannot be read.
struct FaultCase {
    // Becomes the last part of the test's name, so gtest needs it to be unique in the table and
    // made only of ASCII letters, digits and underscores.
    const char* name;
    // Keys are full paths, with the folder of the including file joined on: "d/a.rc" named in
    // /p/main.rc is found under /p/d/a.rc. A path left out of the map stands for a file that
    // cannot be read, as in MissingIncludeFile and MissingPicture.
    std::map<std::string, std::string> files; // "/p/main.rc" is the script compiled
    // The whole message with path and line, so a change to the parser's wording has to be made
    // here too.
    const char* expected;
};

// The case's name, so the test's name reads the same in every build.
void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

const std::string kDialogHead = "DIALOG 5 \"D\" 0 0 100 100\n";
// Colour lines of a picture, each with the comma and newline that let more lines follow.
// TooManyColours adds red and None and passes 4 as the count; the parser then reports 3 colours,
// since None is not counted as one.
const std::string kTwoColours = "\"k c #000000\",\n\"w c #FFFFFF\",\n";

std::string iconScript(const std::string& image) {
    return "ICON 1\n    IMAGE \"i.xpm\" " + image + "\nEND\n";
}

// A menu of `depth` submenus, each inside the one before, every one closed when `closed`.
std::string nestedMenus(int depth, bool closed) {
    std::string text = "MENU 1\n";
    for (int i = 1; i <= depth; ++i) {
        text += "SUBMENU " + std::to_string(i) + " \"s\"\n";
    }
    // Left open, the script has no END at all; the 30,000-deep case can do so because the depth
    // limit is reported before the end of the file is reached.
    if (closed) {
        for (int i = 0; i <= depth; ++i) {
            text += "END\n";
        }
    }
    return text;
}

// /p/main.rc includes /p/1.rc, which includes /p/2.rc, ... down to /p/`depth`.rc.
std::map<std::string, std::string> nestedIncludes(int depth) {
    // main.rc is not counted in the depth: a chain of 16 files below it is still accepted, and
    // 16.rc asking for a 17th is refused.
    std::map<std::string, std::string> files{{"/p/main.rc", "INCLUDE \"1.rc\"\n"}};
    for (int i = 1; i <= depth; ++i) {
        // Only the last file holds FOO. With depth 16 it is read and reported at /p/16.rc:1; with
        // depth 40 the limit stops the chain at that same line, but for the INCLUDE of 17.rc, so
        // the two messages tell which rule fired.
        files["/p/" + std::to_string(i) + ".rc"] =
            i < depth ? "INCLUDE \"" + std::to_string(i + 1) + ".rc\"\n" : "FOO\n";
    }
    return files;
}

std::vector<FaultCase> faultCases() {
    using namespace std::string_literals;
    return {
        {"UnknownTopLevelKeyword",
         {{"/p/main.rc", "\n# note\nFOO 1\n"}},
         "/p/main.rc:3: unknown keyword 'FOO'"},
        {"UnknownControlKeyword",
         {{"/p/main.rc", kDialogHead + "CHECKBOX 1 \"x\" 0 0 9 9\nEND\n"}},
         "/p/main.rc:2: unknown keyword 'CHECKBOX' in DIALOG 5"},
        {"MisspelledFlagReadsAsKeyword",
         {{"/p/main.rc", kDialogHead + "PUSHBUTTON 1 \"x\" 0 0 9 9 TABSTP\nEND\n"}},
         "/p/main.rc:2: unknown keyword 'TABSTP' in DIALOG 5"},
        {"NumberWhereKeywordBelongs",
         {{"/p/main.rc", "12\n"}},
         "/p/main.rc:1: expected a keyword such as DIALOG, found number 12"},
        {"DuplicateControlId",
         {{"/p/main.rc", kDialogHead + "PUSHBUTTON 1 \"a\" 0 0 9 9\nLTEXT 2 \"b\" 0 0 9 9\n"
                                       "PUSHBUTTON 1 \"c\" 0 0 9 9\nEND\n"}},
         "/p/main.rc:4: duplicate control id 1 in DIALOG 5 (first defined at /p/main.rc:2)"},
        {"SameControlIdInTwoDialogsIsFine",
         {{"/p/main.rc", kDialogHead + "PUSHBUTTON 1 \"a\" 0 0 9 9\nEND\n"
                                       "DIALOG 6 \"E\" 0 0 9 9\nPUSHBUTTON 1 \"a\" 0 0 9 9\nEND\n"
                                       "FOO\n"}},
         "/p/main.rc:7: unknown keyword 'FOO'"},
        {"DuplicateDialogIdAcrossIncludes",
         {{"/p/main.rc", "INCLUDE \"d/a.rc\"\nINCLUDE \"d/b.rc\"\n"},
          {"/p/d/a.rc", "DIALOG 7 \"A\" 0 0 9 9\nEND\n"},
          {"/p/d/b.rc", "\nDIALOG 7 \"B\" 0 0 9 9\nEND\n"}},
         "/p/d/b.rc:2: duplicate dialog id 7 (first defined at /p/d/a.rc:1)"},
        {"DuplicateStringId",
         {{"/p/main.rc", "STRINGTABLE\n1 \"a\"\nEND\nSTRINGTABLE\n1 \"b\"\nEND\n"}},
         "/p/main.rc:5: duplicate string id 1 (first defined at /p/main.rc:2)"},
        {"DuplicateMessageId",
         {{"/p/main.rc", "MESSAGETABLE\n0x5 \"a\"\n5 \"b\"\nEND\n"}},
         "/p/main.rc:3: duplicate message id 5 (first defined at /p/main.rc:2)"},
        {"RadioRunAfterTextWithoutGroup",
         {{"/p/main.rc", kDialogHead + "RADIOBUTTON 1 0 0 9 9 GROUP\nLTEXT 2 \"l\" 0 0 9 9\n"
                                       "RADIOBUTTON 3 0 0 9 9\nRADIOBUTTON 4 0 0 9 9 GROUP\n"
                                       "END\n"}},
         "/p/main.rc:4: radio button 3 begins a radio group without a start: mark it GROUP"},
        {"FirstControlRadioWithoutGroup",
         {{"/p/main.rc", kDialogHead + "AUTORADIOBUTTON 9 \"r\" 0 0 9 9 TABSTOP\nEND\n"}},
         "/p/main.rc:2: radio button 9 begins a radio group without a start: mark it GROUP"},
        {"UnterminatedString",
         {{"/p/main.rc", "STRINGTABLE\n1 \"fine\"\n2 \"no end\nEND\n"}},
         "/p/main.rc:3: string without its closing quote"},
        {"UnterminatedStringAtEndOfFile",
         {{"/p/main.rc", "MESSAGETABLE\n1 \"x\\\""}},
         "/p/main.rc:2: string without its closing quote"},
        {"UnknownEscape",
         {{"/p/main.rc", "STRINGTABLE\n1 \"a\\qb\"\nEND\n"}},
         "/p/main.rc:2: unknown escape '\\q' in string (use \\\" \\\\ \\n or \\t)"},
        {"LettersInNumber",
         {{"/p/main.rc", "STRINGTABLE\n12ab \"x\"\nEND\n"}},
         "/p/main.rc:2: bad number '12ab'"},
        {"HexPrefixWithoutDigits",
         {{"/p/main.rc", "MENU 0x\nEND\n"}},
         "/p/main.rc:1: bad number '0x'"},
        {"IdOutOfRange",
         {{"/p/main.rc", "STRINGTABLE\n65536 \"x\"\nEND\n"}},
         "/p/main.rc:2: string id 65536 is out of range (0 to 65535)"},
        {"NumberBeyond32Bits",
         {{"/p/main.rc", "STRINGTABLE\n4294967296 \"x\"\nEND\n"}},
         "/p/main.rc:2: bad number '4294967296'"},
        {"CoordinateOutOfRange",
         {{"/p/main.rc", "DIALOG 5 \"D\" 0 40000 100 100\nEND\n"}},
         "/p/main.rc:1: y 40000 is out of range (0 to 32767)"},
        {"MissingTextOfString",
         {{"/p/main.rc", "STRINGTABLE\n1\n2 \"x\"\nEND\n"}},
         "/p/main.rc:3: expected the quoted text, found number 2"},
        {"MissingEndAtEndOfFile",
         {{"/p/main.rc", "\nDIALOG 5 \"D\" 0 0 9 9\nPUSHBUTTON 1 \"a\" 0 0 9 9\n"}},
         "/p/main.rc:3: missing END of DIALOG 5 begun at line 2"},
        {"MissingEndBeforeNextBlock",
         {{"/p/main.rc", "MENU 1\nITEM 1 \"a\"\nDIALOG 5 \"D\" 0 0 9 9\nEND\n"}},
         "/p/main.rc:3: missing END of MENU 1 begun at line 1"},
        {"MissingEndOfSubmenu",
         {{"/p/main.rc", "MENU 1\nSUBMENU 2 \"a\"\nITEM 3 \"b\"\nEND\n"}},
         "/p/main.rc:4: missing END of MENU 1 begun at line 1"},
        {"MissingEndInIncludedFile",
         {{"/p/main.rc", "INCLUDE \"x.rc\"\n"}, {"/p/x.rc", "STRINGTABLE\n1 \"a\"\n"}},
         "/p/x.rc:2: missing END of STRINGTABLE begun at line 1"},
        {"MissingIncludeFile",
         {{"/p/main.rc", "\nINCLUDE \"dialogs/none.rc\"\n"}},
         "/p/main.rc:2: cannot read included file \"dialogs/none.rc\""},
        {"UnknownIdName",
         {{"/p/main.rc", "DIALOG IDD_X \"D\" 0 0 9 9\nEND\n"}},
         "/p/main.rc:1: unknown name 'IDD_X' where a dialog id belongs (no header read with "
         "DEFINES defines it)"},
        {"NameUsedBeforeItsHeader",
         {{"/p/main.rc", "MENU ID_MAIN\nEND\nDEFINES \"ids.h\"\n"},
          {"/p/ids.h", "#define ID_MAIN 1\n"}},
         "/p/main.rc:1: unknown name 'ID_MAIN' where a menu id belongs (no header read with "
         "DEFINES defines it)"},
        {"ExpressionDefinesNoName",
         {{"/p/main.rc", "DEFINES \"ids.h\"\nSTRINGTABLE\nIDS_A \"a\"\nEND\n"},
          {"/p/ids.h", "#define IDS_A (1 + 1)\n"}},
         "/p/main.rc:3: unknown name 'IDS_A' where a string id belongs (no header read with "
         "DEFINES defines it)"},
        {"EndWhereIdBelongsIsAMissingId",
         {{"/p/main.rc", "DEFINES \"ids.h\"\nMENU END\n"}, {"/p/ids.h", ""}},
         "/p/main.rc:2: expected a menu id, found 'END'"},
        {"MissingHeader",
         {{"/p/main.rc", "\nDEFINES \"../include/none.h\"\n"}},
         "/p/main.rc:2: cannot read header \"../include/none.h\""},
        {"HeaderPathNotQuoted",
         {{"/p/main.rc", "DEFINES 5\n"}},
         "/p/main.rc:1: expected the quoted path of a header, found number 5"},
        {"NameOfTwoValuesInOneHeader",
         {{"/p/main.rc", "DEFINES \"ids.h\"\n"},
          {"/p/ids.h", "#define IDD_A 5\n#define IDD_A 5\n#define IDD_A 6\n"}},
         "/p/ids.h:3: IDD_A defined again as 6 (first as 5 at line 1)"},
        {"NameOfTwoValuesInTwoHeaders",
         {{"/p/main.rc", "DEFINES \"a.h\"\nDEFINES \"b.h\"\n"},
          {"/p/a.h", "#define IDD_A 5\n"},
          {"/p/b.h", "\n#define IDD_A 0x6\n"}},
         "/p/b.h:2: IDD_A defined again as 6 (first as 5 at /p/a.h:1)"},
        {"NameBeyondTheIdRange",
         {{"/p/main.rc", "DEFINES \"ids.h\"\nICON IDI_BIG\nEND\n"},
          {"/p/ids.h", "#define IDI_BIG 70000\n"}},
         "/p/main.rc:2: IDI_BIG is 70000 (/p/ids.h:1), out of range for an icon id (0 to 65535)"},
        {"IncludeCycle",
         {{"/p/main.rc", "INCLUDE \"a/x.rc\"\n"}, {"/p/a/x.rc", "INCLUDE \"../main.rc\"\n"}},
         "/p/a/x.rc:1: INCLUDE \"../main.rc\" includes itself again"},
        {"FlagOfAnotherKind",
         {{"/p/main.rc", kDialogHead + "ENTRYFIELD 1 \"\" 0 0 9 9 DEFAULT\nEND\n"}},
         "/p/main.rc:2: DEFAULT does not apply to ENTRYFIELD"},
        {"LimitOnPushButton",
         {{"/p/main.rc", kDialogHead + "PUSHBUTTON 1 \"a\" 0 0 9 9 LIMIT 3\nEND\n"}},
         "/p/main.rc:2: LIMIT does not apply to PUSHBUTTON"},
        {"MasterOnEntryField",
         {{"/p/main.rc", kDialogHead + "ENTRYFIELD 1 0 0 9 9 MASTER\nEND\n"}},
         "/p/main.rc:2: MASTER does not apply to ENTRYFIELD"},
        {"SecondDefaultButton",
         {{"/p/main.rc", kDialogHead + "PUSHBUTTON 1 \"a\" 0 0 9 9 DEFAULT\n"
                                       "PUSHBUTTON 2 \"b\" 0 0 9 9 DEFAULT\nEND\n"}},
         "/p/main.rc:3: push button 2 is a second DEFAULT button (the first is 1)"},
        {"ControlOutsideDialog",
         {{"/p/main.rc", kDialogHead + "PUSHBUTTON 1 \"a\" 60 0 41 9\nEND\n"}},
         "/p/main.rc:2: control 1 reaches outside its dialog of 100x100"},
        {"ControlWithoutSize",
         {{"/p/main.rc", kDialogHead + "BAR 1 0 0 100 0\nEND\n"}},
         "/p/main.rc:2: control 1 has no size"},
        {"DialogWithoutSize",
         {{"/p/main.rc", "DIALOG 5 \"D\" 0 0 0 10\nEND\n"}},
         "/p/main.rc:1: DIALOG 5 has no size"},
        {"DuplicateMenuItemId",
         {{"/p/main.rc", "MENU 1\nSUBMENU 2 \"a\"\nITEM 3 \"b\"\nEND\nITEM 3 \"c\"\nEND\n"}},
         "/p/main.rc:5: duplicate menu item id 3 in MENU 1 (first defined at /p/main.rc:3)"},
        {"UnknownMenuKeyword",
         {{"/p/main.rc", "MENU 1\nMENUITEM 2 \"a\"\nEND\n"}},
         "/p/main.rc:2: unknown keyword 'MENUITEM' in MENU 1"},
        {"MnemonicMarksNothing",
         {{"/p/main.rc", "MENU 1\nITEM 2 \"a~\"\nEND\n"}},
         "/p/main.rc:2: '~' at the end of \"a~\" marks no letter"},
        {"UnknownKey",
         {{"/p/main.rc", "ACCELTABLE 1\nKEY Alt+F13 5\nEND\n"}},
         "/p/main.rc:2: unknown key 'F13'"},
        {"UnknownModifier",
         {{"/p/main.rc", "ACCELTABLE 1\nKEY Meta+F1 5\nEND\n"}},
         "/p/main.rc:2: unknown modifier 'Meta' (use Shift, Ctrl or Alt)"},
        {"ModifierTwice",
         {{"/p/main.rc", "ACCELTABLE 1\nKEY Alt+Alt+F1 5\nEND\n"}},
         "/p/main.rc:2: modifier Alt named twice"},
        {"DanglingPlus",
         {{"/p/main.rc", "ACCELTABLE 1\nKEY Alt+ 5\nEND\n"}},
         "/p/main.rc:2: a '+' without a key name beside it"},
        {"SameChordTwice",
         {{"/p/main.rc", "ACCELTABLE 1\nKEY Ctrl+Alt+F1 5\nKEY Alt+Ctrl+F1 6\nEND\n"}},
         "/p/main.rc:3: key Alt+Ctrl+F1 is already in ACCELTABLE 1"},
        {"IconSizeNotOffered",
         {{"/p/main.rc", iconScript("SIZE 24 24 COLOURS 16")}},
         "/p/main.rc:2: icon image size 24x24 is not one of 16x16, 20x20, 32x32, 40x40"},
        {"IconDepthNotOffered",
         {{"/p/main.rc", iconScript("SIZE 16 16 COLOURS 4")}},
         "/p/main.rc:2: icon colour depth 4 is not 2 or 16"},
        {"PictureOfOtherSize",
         {{"/p/main.rc", iconScript("SIZE 32 32 COLOURS 2")},
          {"/p/i.xpm", test::xpm16(kTwoColours, 2)}},
         "/p/main.rc:2: \"i.xpm\" is 16x16, not 32x32"},
        {"TooManyColours",
         {{"/p/main.rc", iconScript("SIZE 16 16 COLOURS 2")},
          {"/p/i.xpm", test::xpm16(kTwoColours + "\"r c red\",\n\"  c None\",\n", 4)}},
         "/p/main.rc:2: \"i.xpm\" has 3 colours, more than 2"},
        {"BadPictureReportsItsOwnLine",
         {{"/p/main.rc", iconScript("SIZE 16 16 COLOURS 2")},
          {"/p/i.xpm", test::xpm16(kTwoColours, 2, 'z')}},
         "/p/i.xpm:6: pixel 'z' has no colour"},
        {"MissingPicture",
         {{"/p/main.rc", iconScript("SIZE 16 16 COLOURS 2")}},
         "/p/main.rc:2: cannot read image file \"i.xpm\""},
        {"SameImageTwice",
         {{"/p/main.rc", "ICON 1\nIMAGE \"i.xpm\" SIZE 16 16 COLOURS 2\n"
                         "IMAGE \"i.xpm\" SIZE 16 16 COLOURS 2\nEND\n"},
          {"/p/i.xpm", test::xpm16(kTwoColours, 2)}},
         "/p/main.rc:3: ICON 1 already has a 16x16 image in 2 colours"},
        {"ImageWithoutSizeWord",
         {{"/p/main.rc", iconScript("16 16 COLOURS 2")}},
         "/p/main.rc:2: expected SIZE, found number 16"},
        {"NulInString",
         {{"/p/main.rc", "STRINGTABLE\n1 \"ab\"\n2 \"c"s + std::string(1, '\0') + "d\"\nEND\n"}},
         "/p/main.rc:3: a NUL byte in a string (texts cannot hold one)"},
        {"NulOutsideString",
         {{"/p/main.rc", "STRINGTABLE\n"s + std::string(1, '\0') + "\nEND\n"}},
         "/p/main.rc:2: unexpected character (code 0)"},
        // 30,000 levels would overflow the readers' stack; the limit stops the script first.
        {"SubmenusNestedThirtyThousandDeep",
         {{"/p/main.rc", nestedMenus(30000, false)}},
         "/p/main.rc:18: SUBMENU 17 nests deeper than 16 submenus"},
        {"SubmenusNestedSixteenDeepAreFine",
         {{"/p/main.rc", nestedMenus(16, true) + "FOO\n"}},
         "/p/main.rc:35: unknown keyword 'FOO'"},
        {"IncludesNestedTooDeep",
         {nestedIncludes(40)},
         "/p/16.rc:1: INCLUDE \"17.rc\" nests files deeper than 16"},
        {"IncludesNestedSixteenDeepAreFine",
         {nestedIncludes(16)},
         "/p/16.rc:1: unknown keyword 'FOO'"},
        {"StrayCharacter",
         {{"/p/main.rc", "STRINGTABLE\n1 \"a\" ;\nEND\n"}},
         "/p/main.rc:2: unexpected character ';'"},
    };
}

// Needs no set-up of its own; it gives TEST_P the type that GetParam() returns.
class RcFault : public testing::TestWithParam<FaultCase> {};

TEST_P(RcFault, StopsWithFileLineAndReason) {
    const FaultCase& fault = GetParam();
    // The script and the includes, headers and pictures it names come from the row's map through
    // the reader passed here, so no files on disk are needed.
    ParseResult result = parseScript("/p/main.rc", test::memoryReader(fault.files));
    // Stops the test here if the script compiled, since the next line would dereference an empty
    // optional.
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->text(), fault.expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, RcFault, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& param) {
                             // Replaces gtest's default of numbering the rows, so a case can be
                             // run by name, for example
                             // Scripts/RcFault.StopsWithFileLineAndReason/UnknownKey, and keeps
                             // that name when rows are inserted above it.
                             return std::string{param.param.name};
                         });

TEST(RcFault, UnreadableScriptIsReportedAgainstItself) {
    ParseResult result = parseScript("/p/none.rc", test::memoryReader({}));
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->text(), "/p/none.rc:0: cannot read the resource script");
}

} // namespace
} // namespace qvrc
