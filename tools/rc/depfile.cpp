/*
 * Joins an escaped target and its escaped dependencies into one Makefile rule, with each
 * dependency on a continuation line of its own.
 */
#include "rc/depfile.h"

namespace qvrc {

namespace {

std::string escapePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') {
            out += '\\';
        } else if (c == '$') {
            out += '$';
        }
        out += c;
    }
    return out;
}

} // namespace

std::string makeDepfile(const std::string& target, const std::vector<std::string>& dependencies) {
    std::string out = escapePath(target) + ":";
    for (const std::string& dependency : dependencies) {
        out += " \\\n  " + escapePath(dependency);
    }
    return out + "\n";
}

} // namespace qvrc
