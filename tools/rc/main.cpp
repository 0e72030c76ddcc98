// qvrc --symbol NAME --depfile OUT.d -o OUT.cpp INPUT.rc
// qvrc --icon ID --from SIDE --size SIDE --depfile OUT.d -o OUT.png INPUT.rc
//
// Compiles a resource script into C++ tables, or writes one image of an icon as a PNG picture
// for the desktop's icon theme. A fault in the script is printed as "file:line: what is wrong"
// and ends the run with exit status 1; a bad command line with 2.
#include "rc/depfile.h"
#include "rc/emit_cpp.h"
#include "rc/icon_export.h"
#include "rc/parser.h"
#include "rc/pending_file.h"
#include "rc/png.h"
#include "rc/symbol_names.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Options {
    std::string symbol;
    std::string depfile;
    std::string output;
    std::string input;
    std::string icon; // set: write ICON `icon` as a PNG picture instead of C++
    std::string from;
    std::string size;
};

constexpr const char* kUsage =
    "usage: qvrc --symbol NAME [--depfile OUT.d] -o OUT.cpp INPUT.rc\n"
    "       qvrc --icon ID --from SIDE --size SIDE [--depfile OUT.d] -o OUT.png INPUT.rc";

// A whole decimal number from 1 to `max`, or nothing.
std::optional<int> parseCount(const std::string& text, int max) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    if (value < 1 || value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string* value = nullptr;
        if (arg == "--symbol") {
            value = &options.symbol;
        } else if (arg == "--depfile") {
            value = &options.depfile;
        } else if (arg == "-o") {
            value = &options.output;
        } else if (arg == "--icon") {
            value = &options.icon;
        } else if (arg == "--from") {
            value = &options.from;
        } else if (arg == "--size") {
            value = &options.size;
        } else if (options.input.empty() && !arg.starts_with('-')) {
            options.input = arg;
            continue;
        } else {
            return std::nullopt; // an unknown option, or a second input
        }
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        *value = argv[++i];
    }
    // Either C++ tables (--symbol) or a picture (--icon with both sides), never both.
    const bool picture = !options.icon.empty();
    const bool sides = !options.from.empty() && !options.size.empty();
    const bool someSide = !options.from.empty() || !options.size.empty();
    const bool wellFormed =
        picture ? sides && options.symbol.empty() : !someSide && !options.symbol.empty();
    if (!wellFormed || options.output.empty() || options.input.empty()) {
        return std::nullopt;
    }
    return options;
}

// The input among `inputs` that `path` names (the same file, by whatever path), if any.
std::optional<std::string> inputAt(const std::string& path,
                                   const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (std::filesystem::equivalent(path, input, ec)) {
            return input;
        }
    }
    return std::nullopt;
}

// An output that would overwrite an input, or the other output: refused before anything is
// written, so a slip of the command line never turns a script into C++.
std::optional<std::string> outputFault(const Options& options,
                                       const std::vector<std::string>& inputs) {
    const std::pair<const char*, const std::string*> outputs[] = {{"-o", &options.output},
                                                                  {"--depfile", &options.depfile}};
    for (const auto& [option, path] : outputs) {
        if (path->empty()) {
            continue;
        }
        if (std::optional<std::string> input = inputAt(*path, inputs)) {
            return std::string{option} + " " + *path + " is the input " + *input +
                   ", which it would overwrite";
        }
    }
    const auto same = [](const std::string& a, const std::string& b) {
        return std::filesystem::path{a}.lexically_normal() ==
                   std::filesystem::path{b}.lexically_normal() ||
               inputAt(a, {b});
    };
    if (!options.depfile.empty() && same(options.depfile, options.output)) {
        return "--depfile " + options.depfile + " is the output of -o as well";
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << kUsage << "\n";
        return 2;
    }
    std::optional<int> icon;
    std::optional<int> from;
    std::optional<int> size;
    if (!options->icon.empty()) {
        icon = parseCount(options->icon, 65535);
        from = parseCount(options->from, 1024);
        size = parseCount(options->size, 1024);
        if (!icon || !from || !size) {
            std::cerr << "qvrc: --icon, --from and --size take whole numbers (an id, sides)\n";
            return 2;
        }
    } else if (std::optional<std::string> fault = qvrc::symbolFault(options->symbol)) {
        std::cerr << "qvrc: --symbol " << options->symbol << " " << *fault << "\n";
        return 2;
    }
    qvrc::ParseResult result = qvrc::parseScript(options->input, qvrc::readFileFromDisk);
    if (result.error) {
        std::cerr << result.error->text() << "\n";
        return 1;
    }
    if (std::optional<std::string> fault = outputFault(*options, result.dependencies)) {
        std::cerr << "qvrc: " << *fault << "\n";
        return 2;
    }
    std::string contents;
    if (icon) {
        qvrc::IconPictureResult picture =
            qvrc::exportIcon(result.script, static_cast<std::uint16_t>(*icon), *from, *size);
        if (!picture.picture) {
            std::cerr << "qvrc: " << options->input << ": " << picture.error << "\n";
            return 1;
        }
        contents =
            qvrc::encodePng(picture.picture->side, picture.picture->side, picture.picture->pixels);
    } else {
        contents = qvrc::emitCpp(result.script, options->symbol);
    }
    // Both files are written in full before either takes its target's place: a depfile that
    // cannot be written leaves the output as it was.
    qvrc::PendingFile output{options->output, contents};
    std::optional<qvrc::PendingFile> depfile;
    if (!options->depfile.empty()) {
        depfile.emplace(options->depfile, qvrc::makeDepfile(options->output, result.dependencies));
    }
    auto failed = [](const qvrc::PendingFile& file) {
        std::cerr << "qvrc: " << *file.error() << "\n";
        return 1;
    };
    if (output.error()) {
        return failed(output);
    }
    if (depfile && (depfile->error() || !depfile->commit())) {
        return failed(*depfile);
    }
    if (!output.commit()) {
        return failed(output);
    }
    return 0;
}
