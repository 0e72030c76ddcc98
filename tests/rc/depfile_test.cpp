/*
 * Checks the text of a make rule: one dependency per continued line, spaces and #
 * backslash-escaped, $ doubled.
 */
#include "rc/depfile.h"

#include <gtest/gtest.h>

namespace qvrc {
namespace {

TEST(Depfile, ListsEveryDependencyAndEscapesMakeCharacters) {
    EXPECT_EQ(makeDepfile("out dir/r.cpp", {"/a/main.rc", "/a/my icons/x#1.xpm", "/a/$d.rc"}),
              "out\\ dir/r.cpp: \\\n  /a/main.rc \\\n  /a/my\\ icons/x\\#1.xpm \\\n  /a/$$d.rc\n");
}

} // namespace
} // namespace qvrc
