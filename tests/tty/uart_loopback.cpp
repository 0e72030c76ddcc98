// uart_loopback DEVICE COMMAND...: runs COMMAND while DEVICE is held open with the UART's
// modem-control loopback on (MCR LOOP: DTR to DSR, RTS to CTS, transmitter to receiver).
// The emulator test uses it to give Quorvel's operator scripts a port that answers itself.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

// MCR LOOP, from the kernel's <asm-generic/termios.h>, which <termios.h> does not bring in.
#ifndef TIOCM_LOOP
#define TIOCM_LOOP 0x8000
#endif

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: uart_loopback DEVICE COMMAND...\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int loop = TIOCM_LOOP;
    if (fd < 0 || ::ioctl(fd, TIOCMBIS, &loop) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[2], argv + 2);
        std::perror(argv[2]);
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return 2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
