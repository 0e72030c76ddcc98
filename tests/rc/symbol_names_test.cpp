// The names --symbol takes: each refused one would make a generated file that does not compile.
#include "rc/symbol_names.h"

#include <gtest/gtest.h>

namespace qvrc {
namespace {

// Checks symbolFault from both sides: names it accepts give an empty optional, names it refuses
// give the reason as text. The accepted list keeps close to the refused one: Class and classes
// beside class, kBundles beside kBundle, _r2 beside _Bool.
TEST(SymbolNames, AnIdentifierTheGeneratedFileCanDeclare) {
    // final and module have a special meaning only in certain places in C++ and are ordinary
    // identifiers elsewhere, so they pass.
    for (const char* good : {"QvProgramResources", "_r2", "a", "Class", "classes", "module",
                             "final", "kBundles", "r_2"}) {
        EXPECT_EQ(symbolFault(good), std::nullopt) << good;
    }
}

TEST(SymbolNames, EachRefusedWithItsReason) {
    const struct {
        const char* symbol;
        const char* reason;
    } cases[] = {
        {"", "is not a C++ identifier"},
        {"2r", "is not a C++ identifier"},
        {"a::b", "is not a C++ identifier"},
        {"f(); int x", "is not a C++ identifier"},
        {"na\xc3\xafve", "is not a C++ identifier"},
        {"class", "is a C++ keyword"},
        {"int", "is a C++ keyword"},
        {"co_await", "is a C++ keyword"},
        {"char8_t", "is a C++ keyword"},
        {"requires", "is a C++ keyword"},
        {"and", "is a C++ keyword"},
        {"xor_eq", "is a C++ keyword"},
        {"__LINE__",
         "is reserved to the compiler (no double underscore, no underscore and capital first)"},
        {"a__b",
         "is reserved to the compiler (no double underscore, no underscore and capital first)"},
        {"_Bool",
         "is reserved to the compiler (no double underscore, no underscore and capital first)"},
        {"qpm", "is a name the generated file uses itself"},
        {"kBundle", "is a name the generated file uses itself"},
        {"main", "is a name the generated file uses itself"},
    };
    for (const auto& c : cases) {
        // An empty optional compares unequal to the reason, so a name wrongly accepted fails here
        // without a dereference.
        EXPECT_EQ(symbolFault(c.symbol), c.reason) << c.symbol;
    }
}

} // namespace
} // namespace qvrc
