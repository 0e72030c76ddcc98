// The RFC 2217 driver driven line by line, for the tests that put a network between it and its
// server (slow_link_test.py):
//
//     rfc2217_link_client HOST PORT
//
// reads commands on standard input and answers each with one line on standard output:
//
//     open                     -> "rc MS"
//     call FN PARMHEX DATALEN  -> "rc MS DATAHEX"   (FN in hex, PARMHEX "-" for none)
//     close                    -> "rc MS"
//
// MS is the time the driver took, in milliseconds with one decimal.
#include "serial/rfc2217/rfc2217.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qpm::serial::Port;
using Bytes = std::vector<std::uint8_t>;

Bytes fromHex(const std::string& text) {
    Bytes bytes;
    for (std::size_t i = 0; text != "-" && i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string toHex(const Bytes& bytes) {
    std::string text;
    char two[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text.empty() ? "-" : text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rfc2217_link_client HOST PORT\n");
        return 2;
    }
    const auto device =
        qpm::serial::rfc2217::makeDevice(argv[1], static_cast<std::uint16_t>(std::stoul(argv[2])));
    std::unique_ptr<Port> port;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t rc = 0;
        Bytes data;
        if (command == "open") {
            auto opened = device->open();
            rc = opened.rc;
            port = std::move(opened.port);
        } else if (command == "close") {
            rc = port ? port->close().code() : 0;
            port.reset();
        } else if (command == "call" && port) {
            std::string function;
            std::string parm;
            std::size_t length = 0;
            in >> function >> parm >> length;
            data.assign(length, 0);
            rc = port->ioctl(static_cast<std::uint8_t>(std::stoul(function, nullptr, 16)),
                             fromHex(parm), data);
        } else {
            std::printf("error %s\n", line.c_str());
            std::fflush(stdout);
            continue;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%u %.1f%s%s\n", rc, ms, command == "call" ? " " : "",
                    command == "call" ? toHex(data).c_str() : "");
        std::fflush(stdout);
    }
    return 0;
}
