// A stand-in for a USB serial chip QEMU has no model of (CP210x, PL2303, CH341), for the qemu
// guest: a FunctionFS function on dummy_hcd that the real kernel driver binds, which answers the
// driver's control requests and logs every one of them and every byte the driver sends. The log
// is the witness of what the driver told the chip; what the stand-in answers (its part number,
// version, registers, line settings) is ours, kept as simple as the driver accepts.
//
//   usb_chip cp210x|pl2303|ch341 FFS_DIR LOG DATA
//
// FFS_DIR is where the function's FunctionFS is mounted. LOG gets a line for each control
// request (`SETUP TT RR VVVV IIII LLLL`, then `> HEX` for what we answered, or `< HEX` for what
// the driver sent), and `DATA HEX` for each read of the bulk OUT endpoint; DATA gets those bytes
// as they came. The endpoints appear once the descriptors are written, before the gadget is
// bound to its controller. Runs until killed.
#include <errno.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum chip { CP210X, PL2303, CH341 };

static enum chip chip;
static int log_fd = -1;

// One line into the log, written whole so that the two processes' lines never mix.
static void log_line(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    if (n > (int)sizeof line - 2) {
        n = (int)sizeof line - 2;
    }
    line[n++] = '\n';
    if (write(log_fd, line, (size_t)n) != n) {
        _exit(1);
    }
}

static void hex(char* out, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        sprintf(out + 2 * i, "%02x", bytes[i]);
    }
    out[2 * n] = '\0';
}

static int fail(const char* what) {
    fprintf(stderr, "usb_chip: %s: %s\n", what, strerror(errno));
    return 1;
}

struct __attribute__((packed)) function_descriptors {
    struct usb_interface_descriptor interface;
    struct usb_endpoint_descriptor_no_audio bulk_in;
    struct usb_endpoint_descriptor_no_audio bulk_out;
    struct usb_endpoint_descriptor_no_audio interrupt_in;
};

static struct function_descriptors descriptors_for(uint16_t bulk_size, int interrupt) {
    struct function_descriptors d = {
        .interface = {.bLength = USB_DT_INTERFACE_SIZE,
                      .bDescriptorType = USB_DT_INTERFACE,
                      .bNumEndpoints = (uint8_t)(interrupt ? 3 : 2),
                      .bInterfaceClass = USB_CLASS_VENDOR_SPEC,
                      .iInterface = 1},
        .bulk_in = {.bLength = USB_DT_ENDPOINT_SIZE,
                    .bDescriptorType = USB_DT_ENDPOINT,
                    .bEndpointAddress = 1 | USB_DIR_IN,
                    .bmAttributes = USB_ENDPOINT_XFER_BULK,
                    .wMaxPacketSize = bulk_size},
        .bulk_out = {.bLength = USB_DT_ENDPOINT_SIZE,
                     .bDescriptorType = USB_DT_ENDPOINT,
                     .bEndpointAddress = 2 | USB_DIR_OUT,
                     .bmAttributes = USB_ENDPOINT_XFER_BULK,
                     .wMaxPacketSize = bulk_size},
        .interrupt_in = {.bLength = USB_DT_ENDPOINT_SIZE,
                         .bDescriptorType = USB_DT_ENDPOINT,
                         .bEndpointAddress = 3 | USB_DIR_IN,
                         .bmAttributes = USB_ENDPOINT_XFER_INT,
                         .wMaxPacketSize = 16,
                         .bInterval = 4},
    };
    return d;
}

// The descriptors (full and high speed) and the strings, as FunctionFS takes them on ep0. Every
// control request reaches us, the ones addressed to the device too: PL2303 and CH341 drivers
// send their vendor requests there.
static int write_descriptors(int ep0) {
    // PL2303 and CH341 have an interrupt endpoint for the modem status; CP210x does not.
    const int interrupt = chip != CP210X;
    const size_t one = interrupt ? sizeof(struct function_descriptors)
                                 : sizeof(struct function_descriptors) -
                                       sizeof(struct usb_endpoint_descriptor_no_audio);
    struct __attribute__((packed)) {
        struct usb_functionfs_descs_head_v2 head;
        uint32_t fs_count;
        uint32_t hs_count;
        struct function_descriptors fs;
        struct function_descriptors hs;
    } all;
    memset(&all, 0, sizeof all);
    const uint32_t count = interrupt ? 4 : 3;
    all.head.magic = FUNCTIONFS_DESCRIPTORS_MAGIC_V2;
    all.head.flags = FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC | FUNCTIONFS_ALL_CTRL_RECIP;
    all.fs_count = count;
    all.hs_count = count;
    // The two sets one after the other, each as long as its endpoints make it.
    uint8_t packed[sizeof all];
    const size_t head = sizeof all.head + 2 * sizeof(uint32_t);
    const struct function_descriptors fs = descriptors_for(64, interrupt);
    const struct function_descriptors hs = descriptors_for(512, interrupt);
    const size_t length = head + 2 * one;
    all.head.length = (uint32_t)length;
    memcpy(packed, &all, head);
    memcpy(packed + head, &fs, one);
    memcpy(packed + head + one, &hs, one);
    if (write(ep0, packed, length) != (ssize_t)length) {
        return fail("writing the descriptors");
    }
    static const char name[] = "Quorvel stand-in";
    struct __attribute__((packed)) {
        struct usb_functionfs_strings_head head;
        uint16_t language;
        char text[sizeof name];
    } strings = {.head = {.magic = FUNCTIONFS_STRINGS_MAGIC,
                          .length = sizeof strings,
                          .str_count = 1,
                          .lang_count = 1},
                 .language = 0x0409};
    memcpy(strings.text, name, sizeof name);
    if (write(ep0, &strings, sizeof strings) != (ssize_t)sizeof strings) {
        return fail("writing the strings");
    }
    return 0;
}

// What the chip keeps between requests: CP210x's modem outputs (which its driver reads back for
// TIOCMGET), CH341's registers, PL2303's line settings (which its driver reads back before it
// writes them).
static uint8_t cp210x_modem;
static uint8_t ch341_register[256];
static uint8_t pl2303_line[7] = {0x80, 0x25, 0, 0, 0, 0, 8}; // 9600 8N1

// The answer to a request from the device (IN), at most `length` bytes into `out`; -1 stalls.
static int answer(const struct usb_ctrlrequest* setup, uint8_t* out, size_t length) {
    const uint16_t value = setup->wValue;
    memset(out, 0, length);
    switch (chip) {
    case CP210X:
        // The vendor request 0xFF with 0x370B asks the part number: a CP2104, which the driver
        // takes as it is. Every other read (modem and communication status, flow control) is
        // zeros.
        if (setup->bRequest == 0xFF && value == 0x370B && length >= 1) {
            out[0] = 0x04;
        }
        // GET_MDMSTS: DTR and RTS as last set, no input line active.
        if (setup->bRequest == 0x08 && length >= 1) {
            out[0] = cp210x_modem;
        }
        return (int)length;
    case PL2303:
        // GET_LINE_REQUEST reads the settings back; the vendor reads of the start-up are zeros.
        if (setup->bRequestType == 0xA1 && setup->bRequest == 0x21) {
            const size_t n = length < sizeof pl2303_line ? length : sizeof pl2303_line;
            memcpy(out, pl2303_line, n);
            return (int)n;
        }
        return (int)length;
    case CH341:
        // The version (0x31, one that takes its line settings in the line control register),
        // and the registers a read names, low byte first.
        if (setup->bRequest == 0x5F) {
            if (length >= 1) {
                out[0] = 0x31;
            }
            return (int)length;
        }
        if (setup->bRequest == 0x95) {
            if (length >= 1) {
                out[0] = ch341_register[value & 0xFF];
            }
            if (length >= 2) {
                out[1] = ch341_register[value >> 8];
            }
            return (int)length;
        }
        return (int)length;
    }
    return -1;
}

// What a request to the device (OUT) changes in the chip.
static void take(const struct usb_ctrlrequest* setup, const uint8_t* data, size_t length) {
    // SET_MHS: DTR (bit 0) and RTS (bit 1), each where its write bit (8, 9) says.
    if (chip == CP210X && setup->bRequest == 0x07) {
        for (unsigned line = 0; line < 2; ++line) {
            if (setup->wValue & (0x100u << line)) {
                cp210x_modem =
                    (uint8_t)((cp210x_modem & ~(1u << line)) | (setup->wValue & (1u << line)));
            }
        }
    }
    if (chip == PL2303 && setup->bRequestType == 0x21 && setup->bRequest == 0x20 &&
        length == sizeof pl2303_line) {
        memcpy(pl2303_line, data, length);
    }
    if (chip == CH341 && setup->bRequest == 0x9A) {
        ch341_register[setup->wValue & 0xFF] = (uint8_t)(setup->wIndex & 0xFF);
        ch341_register[setup->wValue >> 8] = (uint8_t)(setup->wIndex >> 8);
    }
}

static int control(int ep0) {
    for (;;) {
        struct usb_functionfs_event event;
        const ssize_t n = read(ep0, &event, sizeof event);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n != (ssize_t)sizeof event) {
            return fail("reading ep0");
        }
        if (event.type != FUNCTIONFS_SETUP) {
            static const char* const names[] = {"BIND",  "UNBIND",  "ENABLE", "DISABLE",
                                                "SETUP", "SUSPEND", "RESUME"};
            log_line("EVENT %s", event.type < 7 ? names[event.type] : "?");
            continue;
        }
        const struct usb_ctrlrequest* setup = &event.u.setup;
        const size_t length = setup->wLength;
        uint8_t data[4096];
        char text[2 * sizeof data + 1];
        if (length > sizeof data) {
            errno = EMSGSIZE;
            return fail("a control request longer than 4096 bytes");
        }
        char head[64];
        snprintf(head, sizeof head, "SETUP %02x %02x %04x %04x %04zx", setup->bRequestType,
                 setup->bRequest, setup->wValue, setup->wIndex, length);
        if (setup->bRequestType & USB_DIR_IN) {
            const int given = answer(setup, data, length);
            if (given < 0) {
                // A read in the other direction stalls the request.
                if (read(ep0, data, 0) < 0 && errno != EL2HLT) {
                    return fail("stalling a request");
                }
                log_line("%s stalled", head);
                continue;
            }
            if (write(ep0, data, (size_t)given) != given) {
                log_line("%s not answered (%s)", head, strerror(errno));
                continue;
            }
            hex(text, data, (size_t)given);
            log_line("%s > %s", head, text);
        } else {
            const ssize_t got = read(ep0, data, length);
            if (got < 0) {
                log_line("%s not taken (%s)", head, strerror(errno));
                continue;
            }
            take(setup, data, (size_t)got);
            hex(text, data, (size_t)got);
            if (got) {
                log_line("%s < %s", head, text);
            } else {
                log_line("%s", head);
            }
        }
    }
}

// Every byte the driver sends on the bulk OUT endpoint, into the log and into the data file.
static int receive(const char* ffs, const char* data_path) {
    char path[512];
    snprintf(path, sizeof path, "%s/ep2", ffs);
    const int ep = open(path, O_RDONLY);
    const int out = open(data_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (ep < 0 || out < 0) {
        return fail("opening the bulk OUT endpoint or the data file");
    }
    for (;;) {
        uint8_t bytes[512];
        const ssize_t n = read(ep, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == ESHUTDOWN)) {
            // Not yet enabled, or the host went away for a moment: wait for it.
            usleep(100000);
            continue;
        }
        if (n < 0) {
            return fail("reading the bulk OUT endpoint");
        }
        char text[2 * sizeof bytes + 1];
        hex(text, bytes, (size_t)n);
        log_line("DATA %s", text);
        if (write(out, bytes, (size_t)n) != n) {
            return fail("writing the data file");
        }
    }
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: usb_chip cp210x|pl2303|ch341 FFS_DIR LOG DATA\n");
        return 2;
    }
    if (strcmp(argv[1], "cp210x") == 0) {
        chip = CP210X;
    } else if (strcmp(argv[1], "pl2303") == 0) {
        chip = PL2303;
    } else if (strcmp(argv[1], "ch341") == 0) {
        chip = CH341;
    } else {
        fprintf(stderr, "usb_chip: no such chip: %s\n", argv[1]);
        return 2;
    }
    // The modem status registers read as no line active.
    ch341_register[0x06] = 0xFF;
    ch341_register[0x07] = 0xFF;
    log_fd = open(argv[3], O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log_fd < 0) {
        return fail("opening the log");
    }
    char path[512];
    snprintf(path, sizeof path, "%s/ep0", argv[2]);
    const int ep0 = open(path, O_RDWR);
    if (ep0 < 0) {
        return fail("opening ep0");
    }
    if (write_descriptors(ep0) != 0) {
        return 1;
    }
    signal(SIGCHLD, SIG_IGN);
    const pid_t reader = fork();
    if (reader < 0) {
        return fail("fork");
    }
    if (reader == 0) {
        return receive(argv[2], argv[4]);
    }
    const int rc = control(ep0);
    kill(reader, SIGTERM);
    return rc;
}
