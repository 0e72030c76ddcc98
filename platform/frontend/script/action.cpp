/*
 * Turns one script line into an action, a skip mark or an error message. The first word picks the
 * branch, and the helpers then cut further words off the front of one shared view, so they must
 * run in the order the words stand. Branches end by checking that nothing is left over, except for
 * type, whose remainder is its text. A bad line is reported in the result, not thrown.
 */
#include "frontend/script/action.h"

#include "frontend/script/key_names.h"

#include <charconv>

namespace qpm::scriptfe {
namespace {

using Kind = Action::Kind;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits off the next word of `rest`, skipping the blanks before it.
std::string_view nextWord(std::string_view& rest) {
    std::size_t start = 0;
    while (start < rest.size() && isBlank(rest[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < rest.size() && !isBlank(rest[end])) {
        ++end;
    }
    const std::string_view word = rest.substr(start, end - start);
    // The blank that ended the word stays at the front of `rest`; the type action relies on it to
    // find where its text begins.
    rest.remove_prefix(end);
    return word;
}

// The whole word must be digits: from_chars accepts no leading blank or plus sign, and for 12x it
// stops at the x, short of the end. 65535 passes; 65536 is refused here, before the cast could
// wrap it to 0.
std::optional<std::uint16_t> parseId(std::string_view word) {
    unsigned value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (word.empty() || ec != std::errc{} || ptr != end || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

ParsedLine failure(std::string why) {
    return {false, std::nullopt, std::move(why)};
}

ParsedLine success(Action action) {
    return {false, std::move(action), {}};
}

// Actions that take an id: menu, click, type and spin.
ParsedLine withId(std::string_view verb, Kind kind, std::string_view& rest, Action& action) {
    const std::string_view word = nextWord(rest);
    if (word.empty()) {
        return failure(std::string(verb) + " needs an id");
    }
    const auto id = parseId(word);
    if (!id) {
        return failure("bad id \"" + std::string(word) + "\" (a number 0 to 65535)");
    }
    action.kind = kind;
    action.id = *id;
    return success(action);
}

ParsedLine noMore(std::string_view verb, std::string_view rest, const Action& action) {
    const std::string_view extra = nextWord(rest);
    if (!extra.empty()) {
        return failure("unexpected \"" + std::string(extra) + "\" after " + std::string(verb));
    }
    return success(action);
}

} // namespace

ParsedLine parseLine(std::string_view line) {
    std::string_view rest = line;
    const std::string_view verb = nextWord(rest);
    // A # marks a comment only at the start of the first word. In `show # now` it is an extra word
    // and makes the line an error.
    if (verb.empty() || verb.starts_with('#')) {
        return {true, std::nullopt, {}};
    }
    Action action;
    if (verb == "show" || verb == "close") {
        action.kind = verb == "show" ? Kind::kShow : Kind::kClose;
        return noMore(verb, rest, action);
    }
    if (verb == "key") {
        const std::string_view name = nextWord(rest);
        if (name.empty()) {
            return failure("key needs a key name, e.g. key Esc");
        }
        const auto key = parseKeyName(name);
        if (!key) {
            return failure("unknown key \"" + std::string(name) + "\"");
        }
        action.kind = Kind::kKey;
        action.key = *key;
        return noMore(verb, rest, action);
    }
    if (verb == "menu" || verb == "click") {
        ParsedLine parsed = withId(verb, verb == "menu" ? Kind::kMenu : Kind::kClick, rest, action);
        return parsed.action ? noMore(verb, rest, *parsed.action) : parsed;
    }
    if (verb == "type") {
        ParsedLine parsed = withId(verb, Kind::kType, rest, action);
        // When `rest` is not empty it starts with the blank that ended the id. `type 5  ab`, with
        // two blanks, gives a text of one blank and ab; `type 5` leaves the text empty, which is
        // still a valid action.
        if (parsed.action && !rest.empty()) {
            // One blank separates the id from the text; the text keeps every other character.
            parsed.action->text = std::string(rest.substr(1));
        }
        return parsed;
    }
    if (verb == "spin") {
        ParsedLine parsed = withId(verb, Kind::kSpin, rest, action);
        if (!parsed.action) {
            return parsed;
        }
        const std::string_view direction = nextWord(rest);
        // A missing direction comes back as an empty word and fails this same test.
        if (direction != "up" && direction != "down") {
            return failure("spin needs up or down after its id");
        }
        parsed.action->direction =
            direction == "up" ? win::SpinDirection::kUp : win::SpinDirection::kDown;
        return noMore(verb, rest, *parsed.action);
    }
    return failure("unknown action \"" + std::string(verb) + "\"");
}

} // namespace qpm::scriptfe
