/*
 * Reads an XPM picture from its C source text into ARGB pixels. collectLiterals first pulls the
 * quoted strings out with their line numbers; parseImage then takes them by position: the first
 * holds the dimensions, the next ones the colours, the rest the pixel rows. colourOfLine picks one
 * colour from each colour line for the palette, in which the rows are looked up. The helpers
 * return a Failure with a line, or nothing on success, and parseXpm adds the file name to make the
 * Diagnostic.
 */
#include "rc/xpm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <set>
#include <sstream>

namespace qvrc {

namespace {

// Full alpha, added to each real colour so that black (0xFF000000) stays distinct from transparent
// (0).
constexpr std::uint32_t kOpaque = 0xFF000000u;

// One quoted string with its escapes resolved, and the line its opening quote is on.
struct Literal {
    int line;
    std::string text;
};

struct Failure {
    int line;
    std::string message;
};

// The C string literals of the file in order; the C declaration around them is not read.
std::optional<Failure> collectLiterals(std::string_view text, std::vector<Literal>& out) {
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (text.substr(i, 2) == "/*") {
            std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                return Failure{line, "comment without its end"};
            }
            // Catches up on the newlines the jump passes over; without this, later errors would
            // name lines too far up.
            line +=
                static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                            text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            i = end + 2;
        } else if (c == '"') {
            Literal literal{line, {}};
            ++i;
            while (true) {
                // A string has to end on the line it starts on; the error names that line.
                if (i >= text.size() || text[i] == '\n') {
                    return Failure{literal.line, "string without its closing quote"};
                }
                char d = text[i++];
                if (d == '"') {
                    break;
                }
                if (d == '\\' && i < text.size() && text[i] != '\n') {
                    d = text[i++];
                }
                literal.text.push_back(d);
            }
            out.push_back(std::move(literal));
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string{text}};
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

std::optional<int> toInt(const std::string& word) {
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must fill the whole word: "16x" is refused, and so is a value too large for int.
    // "-1" converts, so callers check the range.
    if (ec != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Hex #RGB, #RRGGBB or #RRRRGGGGBBBB; of longer components only the top byte counts.
std::optional<std::uint32_t> hexColour(std::string_view digits) {
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 12) {
        return std::nullopt;
    }
    // Digits per component: 1, 2 or 4.
    std::size_t width = digits.size() / 3;
    std::uint32_t rgb = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        std::string_view component = digits.substr(part * width, width);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(component.data(), component.data() + width, value, 16);
        // A component has to be hex to its last digit; "1g" stops early and is refused.
        if (ec != std::errc{} || end != component.data() + width) {
            return std::nullopt;
        }
        if (width == 1) {
            // Doubles the digit, 0xF to 0xFF and 0x8 to 0x88, so #F80 becomes FF8800.
            value *= 0x11;
        } else if (width == 4) {
            // Keeps the top byte of four digits: 0xABCD becomes 0xAB.
            value >>= 8;
        }
        rgb = (rgb << 8) | value;
    }
    return kOpaque | rgb;
}

std::optional<std::uint32_t> colourValue(const std::string& value) {
    std::string name = lower(value);
    if (name == "none") {
        // Zero means transparent and is a valid result; an unknown colour gives nullopt instead.
        // No other path returns 0, which parseImage relies on when it counts colours.
        return 0u;
    }
    if (!name.empty() && name[0] == '#') {
        return hexColour(std::string_view{name}.substr(1));
    }
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 10> kNames = {{
        {"black", 0x000000},
        {"white", 0xFFFFFF},
        {"red", 0xFF0000},
        {"green", 0x00FF00},
        {"blue", 0x0000FF},
        {"yellow", 0xFFFF00},
        {"cyan", 0x00FFFF},
        {"magenta", 0xFF00FF},
        {"gray", 0xBEBEBE},
        {"grey", 0xBEBEBE},
    }};
    for (const auto& [known, rgb] : kNames) {
        if (known == name) {
            return kOpaque | rgb;
        }
    }
    return std::nullopt;
}

// These words separate the pairs of a colour line and are matched in lower case only. "s" is
// accepted as a key, but its value is not used as a colour.
bool isContextKey(const std::string& word) {
    return word == "c" || word == "m" || word == "g" || word == "g4" || word == "s";
}

// The colour of one colour line after its pixel key: pairs of context key and value, of which
// the colour (c) visual is preferred, then mono (m), then grey scales.
std::optional<Failure> colourOfLine(const Literal& literal, std::string_view rest,
                                    std::uint32_t& out) {
    std::vector<std::string> parts = words(rest);
    std::map<std::string, std::string> byKey;
    for (std::size_t i = 0; i < parts.size();) {
        if (!isContextKey(parts[i])) {
            return Failure{literal.line, "colour line names no visual before '" + parts[i] + "'"};
        }
        std::string key = parts[i++];
        std::string value;
        // A value runs up to the next context key, so it may have several words: "s my icon c red"
        // gives s = "my icon" and c = "red".
        while (i < parts.size() && !isContextKey(parts[i])) {
            value += (value.empty() ? "" : " ") + parts[i++];
        }
        if (value.empty()) {
            return Failure{literal.line, "visual '" + key + "' without a colour"};
        }
        // A key given twice on a line keeps its last value.
        byKey[key] = value;
    }
    // The first key present decides. If its colour is unknown the line fails, even where a later
    // key has a valid one.
    for (const char* key : {"c", "m", "g", "g4"}) {
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            continue;
        }
        std::optional<std::uint32_t> colour = colourValue(it->second);
        if (!colour) {
            return Failure{literal.line, "unknown colour '" + it->second + "'"};
        }
        out = *colour;
        return std::nullopt;
    }
    // Reached when the line has no pairs, or only an "s" pair.
    return Failure{literal.line, "colour line without a colour"};
}

std::optional<Failure> parseImage(const std::vector<Literal>& literals, XpmImage& image) {
    if (literals.empty()) {
        return Failure{1, "not an XPM image: no quoted values"};
    }
    const Literal& header = literals[0];
    std::vector<std::string> values = words(header.text);
    // Values after the fourth are ignored.
    if (values.size() < 4) {
        return Failure{header.line, "XPM values need width, height, colours and characters"};
    }
    std::array<int, 4> numbers{};
    for (std::size_t i = 0; i < 4; ++i) {
        std::optional<int> number = toInt(values[i]);
        // Zero and negative numbers are refused, so there is at least one pixel, one colour and
        // one character per pixel.
        if (!number || *number < 1) {
            return Failure{header.line, "bad XPM value '" + values[i] + "'"};
        }
        numbers[i] = *number;
    }
    auto [width, height, colourCount, perPixel] = numbers;
    // Checked before the sizes are multiplied or memory is reserved, so a header alone cannot ask
    // for a huge picture.
    if (width > kMaxXpmSide || height > kMaxXpmSide) {
        return Failure{header.line, "XPM image larger than " + std::to_string(kMaxXpmSide) +
                                        " pixels on a side"};
    }
    if (perPixel > 2) {
        return Failure{header.line, "XPM with more than 2 characters per pixel"};
    }
    auto pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Index of the first pixel row. For "16 16 2 1" it is 1 + 2 = 3, and the file must hold
    // exactly 3 + 16 = 19 literals. An inflated colour count fails the next test, before any
    // colour is read.
    std::size_t rowStart = 1 + static_cast<std::size_t>(colourCount);
    if (literals.size() < rowStart + static_cast<std::size_t>(height)) {
        return Failure{literals.back().line, "XPM ends before its " + std::to_string(colourCount) +
                                                 " colours and " + std::to_string(height) +
                                                 " rows"};
    }
    if (literals.size() > rowStart + static_cast<std::size_t>(height)) {
        return Failure{literals[rowStart + static_cast<std::size_t>(height)].line,
                       "more rows than the XPM's height of " + std::to_string(height)};
    }
    auto keyLength = static_cast<std::size_t>(perPixel);
    std::map<std::string, std::uint32_t> palette;
    std::set<std::uint32_t> opaque;
    for (std::size_t i = 1; i < rowStart; ++i) {
        const Literal& entry = literals[i];
        if (entry.text.size() < keyLength) {
            return Failure{entry.line, "colour line shorter than its pixel key"};
        }
        // The key is cut off by position before the rest is split into words, so a space can be a
        // pixel key.
        std::string key = entry.text.substr(0, keyLength);
        std::uint32_t colour = 0;
        if (auto failure =
                colourOfLine(entry, std::string_view{entry.text}.substr(keyLength), colour)) {
            return failure;
        }
        if (!palette.emplace(key, colour).second) {
            return Failure{entry.line, "pixel key '" + key + "' defined twice"};
        }
        // Only distinct colours that are not transparent count: two keys for the same red add one,
        // and "none" adds nothing.
        if (colour != 0) {
            opaque.insert(colour);
        }
    }
    image.width = width;
    image.height = height;
    image.colours = static_cast<int>(opaque.size());
    image.pixels.reserve(pixelCount);
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        const Literal& literal = literals[rowStart + row];
        // The exact length makes each step below take a full key. With width 3 and 2 characters
        // per pixel, a row has 6 characters and keys at 0, 2 and 4.
        if (literal.text.size() != static_cast<std::size_t>(width) * keyLength) {
            return Failure{literal.line, "row of " + std::to_string(literal.text.size()) +
                                             " characters, expected " +
                                             std::to_string(width * perPixel)};
        }
        for (std::size_t x = 0; x < literal.text.size(); x += keyLength) {
            auto it = palette.find(literal.text.substr(x, keyLength));
            if (it == palette.end()) {
                return Failure{literal.line,
                               "pixel '" + literal.text.substr(x, keyLength) + "' has no colour"};
            }
            image.pixels.push_back(it->second);
        }
    }
    return std::nullopt;
}

} // namespace

XpmResult parseXpm(std::string_view text, const std::string& file) {
    std::vector<Literal> literals;
    std::optional<Failure> failure = collectLiterals(text, literals);
    XpmImage image;
    if (!failure) {
        failure = parseImage(literals, image);
    }
    // The result holds either the image or the error. An image partly filled when a row fails is
    // dropped here.
    if (failure) {
        return {std::nullopt, Diagnostic{file, failure->line, failure->message}};
    }
    return {std::move(image), std::nullopt};
}

} // namespace qvrc
