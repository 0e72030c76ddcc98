// The process's main: the launcher configures the machine, then runs the program in it.
#include "frontend/script/descriptor_buffer.h"
#include "launcher/launch.h"
#include "launcher/standard_streams.h"

#include "qpm/qpm.h"

#include <iostream>

#include <unistd.h>

extern const qpm::res::Bundle& QvProgramResources();

// qpm.h renames the program's main; this file is the process's own.
#undef main

int main(int argc, char** argv) {
    qpm::launcher::holdClosedStandardStreams();
    // `--script -` reads standard input through a buffer that tells a failed read from its end.
    qpm::scriptfe::DescriptorBuffer stdinBuffer(STDIN_FILENO, false);
    std::istream in(&stdinBuffer);
    const qpm::launcher::Program program{&QvProgramMain, &QvProgramResources()};
    return qpm::launcher::launch(argc, argv, program, {in, std::cout, std::cerr});
}
