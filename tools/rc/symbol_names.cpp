/*
 * Decides whether a name can be given to the generated function, and says why when it cannot.
 * symbolFault applies its tests in turn, from the spelling to the fixed lists of keywords and
 * taken names, and the first that fails supplies the reason. The reasons are sentence ends such as
 * "is a C++ keyword", made to follow the symbol in a message.
 */
#include "rc/symbol_names.h"

#include <algorithm>
#include <array>

namespace qvrc {

namespace {

// The keywords of C++20, the alternative spellings of operators among them.
constexpr std::array<std::string_view, 92> kKeywords = {
    "alignas",       "alignof",     "and",
    "and_eq",        "asm",         "auto",
    "bitand",        "bitor",       "bool",
    "break",         "case",        "catch",
    "char",          "char8_t",     "char16_t",
    "char32_t",      "class",       "compl",
    "concept",       "const",       "consteval",
    "constexpr",     "constinit",   "const_cast",
    "continue",      "co_await",    "co_return",
    "co_yield",      "decltype",    "default",
    "delete",        "do",          "double",
    "dynamic_cast",  "else",        "enum",
    "explicit",      "export",      "extern",
    "false",         "float",       "for",
    "friend",        "goto",        "if",
    "inline",        "int",         "long",
    "mutable",       "namespace",   "new",
    "noexcept",      "not",         "not_eq",
    "nullptr",       "operator",    "or",
    "or_eq",         "private",     "protected",
    "public",        "register",    "reinterpret_cast",
    "requires",      "return",      "short",
    "signed",        "sizeof",      "static",
    "static_assert", "static_cast", "struct",
    "switch",        "template",    "this",
    "thread_local",  "throw",       "true",
    "try",           "typedef",     "typeid",
    "typename",      "union",       "unsigned",
    "using",         "virtual",     "void",
    "volatile",      "wchar_t",     "while",
    "xor",           "xor_eq",
};

// Global names of the generated file: the namespaces it opens, the table its function returns
// (a function of that name would make the return ambiguous), and the program's entry point.
constexpr std::array<std::string_view, 4> kTakenNames = {"qpm", "std", "kBundle", "main"};

// Accepts ASCII letters, digits and underscores only, by explicit ranges, so the locale has no say
// and bytes of UTF-8 letters are refused.
bool isIdentifier(std::string_view symbol) {
    if (symbol.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < symbol.size(); ++i) {
        const char c = symbol[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // A digit may stand anywhere but first: "a1" passes, "1a" does not.
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

// A linear search, so the lists need no order. It compares exact case: "Class" is not taken for
// the keyword "class".
bool contains(auto const& names, std::string_view symbol) {
    return std::find(names.begin(), names.end(), symbol) != names.end();
}

} // namespace

std::optional<std::string> symbolFault(std::string_view symbol) {
    // Comes first, so the later tests can count on a symbol that is not empty, as the look at
    // symbol[0] does.
    if (!isIdentifier(symbol)) {
        return "is not a C++ identifier";
    }
    if (contains(kKeywords, symbol)) {
        return "is a C++ keyword";
    }
    // A double underscore counts anywhere, as in "a__b"; an underscore with a capital only at the
    // start, as in "_Name". The size test keeps symbol[1] within bounds for "_" alone.
    const bool reserved =
        symbol.find("__") != std::string_view::npos ||
        (symbol.size() > 1 && symbol[0] == '_' && symbol[1] >= 'A' && symbol[1] <= 'Z');
    if (reserved) {
        return "is reserved to the compiler (no double underscore, no underscore and capital "
               "first)";
    }
    if (contains(kTakenNames, symbol)) {
        return "is a name the generated file uses itself";
    }
    return std::nullopt;
}

} // namespace qvrc
