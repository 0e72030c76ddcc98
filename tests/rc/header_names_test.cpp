// Ids by the names the program's headers give them: a header's `#define NAME NUMBER` lines read
// by DEFINES, and every kind of id in a script taking a name.
#include "memory_files.h"
#include "rc/header_defines.h"
#include "rc/parser.h"

#include <gtest/gtest.h>

namespace qvrc {
namespace {

// The header text mixes lines that count with lines that must be skipped without an error: an
// expression, a macro with a parameter, an empty define, a suffixed number and a number with more
// text after it. The final define has no newline after it, so the end of the text has to end a
// line as well.
TEST(HeaderDefines, TakesEveryPlainNumberDefineAndPassesOverTheRest) {
    const std::string header = "// Ids.\n"
                               "#pragma once\n"
                               "#define IDD_A 150\n"
                               "  #  define\tIDC_B 0x97 // the spin button\n"
                               "#define IDC_C 152 /* a mark */\n"
                               "#define IDD_A 150\n" // again with the same value: fine
                               "#define SUM (1 + 2)\n"
                               "#define CALL(x) x\n"
                               "#define EMPTY\n"
                               "#define SUFFIXED 5u\n"
                               "#define TRAILING 5 + 1\n"
                               "#include \"other.h\"\n"
                               "int notADefine = 7;\n"
                               "#define LAST 65535";
    const HeaderDefinesResult result = readHeaderDefines(header, "ids.h");
    ASSERT_FALSE(result.error) << result.error->text();
    std::vector<std::tuple<std::string, std::uint32_t, int>> found;
    for (const HeaderDefine& define : result.defines) {
        found.emplace_back(define.name, define.value, define.line);
    }
    // The hexadecimal 0x97 is 9 * 16 + 7 = 151.
    EXPECT_EQ(found,
              (std::vector<std::tuple<std::string, std::uint32_t, int>>{
                  {"IDD_A", 150, 3}, {"IDC_B", 151, 4}, {"IDC_C", 152, 5}, {"LAST", 65535, 14}}));
}

TEST(HeaderNames, EveryKindOfIdTakesAName) {
    // The reader finds a file by its exact path string. The DEFINES path is written relative to
    // /p/res, so the parser has to reduce it to /p/include/ids.h before asking for it.
    const auto files = test::memoryReader({
        {"/p/res/main.rc", "DEFINES \"../include/ids.h\"\n"
                           "INCLUDE \"dialogs/one.rc\"\n"
                           "STRINGTABLE\n    IDS_TITLE \"t\"\nEND\n"
                           "MESSAGETABLE\n    IDMSG_NONE \"m\"\nEND\n"
                           "MENU ID_MAIN\n"
                           "    SUBMENU IDM_BAR \"~Bar\"\n        ITEM IDM_ITEM \"Item\"\n    END\n"
                           "END\n"
                           "ACCELTABLE ID_MAIN\n    KEY F3 IDM_ITEM\nEND\n"},
        {"/p/res/dialogs/one.rc", "DIALOG IDD_ONE \"One\" 0 0 100 50\n"
                                  "    PUSHBUTTON DID_OK \"OK\" 0 0 40 14 DEFAULT\n"
                                  "    ENTRYFIELD IDC_FIELD 0 20 40 10 LIMIT IDC_LIMIT\n"
                                  "    LTEXT 12 \"a number still does\" 50 0 40 8\n"
                                  "END\n"},
        {"/p/include/ids.h", "#define ID_MAIN 1\n#define DID_OK 1\n#define IDS_TITLE 1\n"
                             "#define IDMSG_NONE 5\n#define IDM_BAR 1000\n#define IDM_ITEM 1001\n"
                             "#define IDD_ONE 100\n#define IDC_FIELD 0x65\n#define IDC_LIMIT 8\n"},
    });
    // The dialog file has no DEFINES of its own: its names resolve through the one in main.rc,
    // which stands before the INCLUDE.
    const ParseResult result = parseScript("/p/res/main.rc", files);
    ASSERT_FALSE(result.error) << result.error->text();
    const Script& script = result.script;
    // Each size is asserted before its list is indexed, so a missing entry ends the test instead
    // of reading past the end.
    ASSERT_EQ(script.dialogs.size(), 1u);
    EXPECT_EQ(script.dialogs[0].id, 100);
    ASSERT_EQ(script.dialogs[0].controls.size(), 3u);
    EXPECT_EQ(script.dialogs[0].controls[0].id, 1);
    // IDC_FIELD is 0x65, which is 6 * 16 + 5 = 101.
    EXPECT_EQ(script.dialogs[0].controls[1].id, 101);
    EXPECT_EQ(script.dialogs[0].controls[1].textLimit, 8);
    EXPECT_EQ(script.dialogs[0].controls[2].id, 12);
    ASSERT_EQ(script.strings.size(), 1u);
    EXPECT_EQ(script.strings[0].id, 1);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].id, 5);
    ASSERT_EQ(script.menus.size(), 1u);
    // ID_MAIN, DID_OK and IDS_TITLE are all 1, so different names may share a number across kinds
    // of resource.
    EXPECT_EQ(script.menus[0].id, 1);
    ASSERT_EQ(script.menus[0].items.size(), 1u);
    EXPECT_EQ(script.menus[0].items[0].id, 1000);
    ASSERT_EQ(script.menus[0].items[0].submenu.size(), 1u);
    EXPECT_EQ(script.menus[0].items[0].submenu[0].id, 1001);
    ASSERT_EQ(script.acceleratorTables.size(), 1u);
    EXPECT_EQ(script.acceleratorTables[0].id, 1);
    ASSERT_EQ(script.acceleratorTables[0].entries.size(), 1u);
    // The same IDM_ITEM gives 1001 here and in the submenu above.
    EXPECT_EQ(script.acceleratorTables[0].entries[0].command, 1001);
    // The header is a dependency, so a changed number compiles the resources again.
    EXPECT_EQ(result.dependencies, (std::vector<std::string>{"/p/res/main.rc", "/p/include/ids.h",
                                                             "/p/res/dialogs/one.rc"}));
}

} // namespace
} // namespace qvrc
