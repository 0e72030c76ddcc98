// qvrc --symbol NAME --depfile OUT.d -o OUT.cpp INPUT.rc
//
// Compiles a resource script into C++ tables. A fault in the script is printed as
// "file:line: what is wrong" and ends the run with exit status 1; a bad command line with 2.
#include "depfile.h"
#include "emit_cpp.h"
#include "parser.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Options {
    std::string symbol;
    std::string depfile;
    std::string output;
    std::string input;
};

constexpr const char* kUsage = "usage: qvrc --symbol NAME [--depfile OUT.d] -o OUT.cpp INPUT.rc";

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
        } else if (!arg.empty() && arg[0] == '-') {
            return std::nullopt;
        } else if (options.input.empty()) {
            options.input = arg;
            continue;
        } else {
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        *value = argv[++i];
    }
    if (options.symbol.empty() || options.output.empty() || options.input.empty()) {
        return std::nullopt;
    }
    return options;
}

// Written beside the target and renamed over it, so an interrupted run leaves no half file.
bool writeFile(const std::string& path, const std::string& contents) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << contents;
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << kUsage << "\n";
        return 2;
    }
    if (!qvrc::isValidSymbol(options->symbol)) {
        std::cerr << "qvrc: --symbol " << options->symbol << " is not a C++ identifier\n";
        return 2;
    }
    qvrc::ParseResult result = qvrc::parseScript(options->input, qvrc::readFileFromDisk);
    if (result.error) {
        std::cerr << result.error->text() << "\n";
        return 1;
    }
    if (!writeFile(options->output, qvrc::emitCpp(result.script, options->symbol))) {
        std::cerr << "qvrc: cannot write " << options->output << "\n";
        return 1;
    }
    if (!options->depfile.empty() &&
        !writeFile(options->depfile, qvrc::makeDepfile(options->output, result.dependencies))) {
        std::cerr << "qvrc: cannot write " << options->depfile << "\n";
        return 1;
    }
    return 0;
}
