// The process's main: the launcher configures the machine, then runs the program in it.
#include "launcher/launch.h"

#include "qpm/qpm.h"

#include <iostream>

extern const qpm::res::Bundle& QvProgramResources();

// qpm.h renames the program's main; this file is the process's own.
#undef main

int main(int argc, char** argv) {
    const qpm::launcher::Program program{&QvProgramMain, &QvProgramResources()};
    return qpm::launcher::launch(argc, argv, program, {std::cin, std::cout, std::cerr});
}
