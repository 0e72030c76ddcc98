// Sizes and fixed values the program's modules share.
#pragma once

// Shared storage.
#define PRINTBUF_SIZE 80   // one error report
#define DATAPACKET_SIZE 12 // the largest packet a setting dialog keeps between query and set
#define CLASSNAME_SIZE 60  // string 1: class name and title
#define MSGTEXT_SIZE 50    // one message of the message table
#define MSGBOX_WINDOW_ID 10

// Bit routines.
#define BIT_TABLE_SIZE 16 // SetBitMaskTbl, ClrBitMaskTbl
#define ULONG_BITS 32

// Start-up failures before any window can show a box.
#define STARTUP_BEEP_HZ 60
#define STARTUP_BEEP_MS 100
#define STARTUP_FAILED 1

// Ports.
#define COMM_PORTS 4
#define COMM_NAME_SIZE 10

// Bit rate dialog.
#define BITRATE_ENTRIES 11
#define BITRATE_TEXT_SIZE 35
#define BITRATE_PACKET_SIZE 2

// The error report names the failing source file as a path in the drive-letter and backslash
// form; the report box then shows only the bare file name.
#define REPORT_SOURCE_DIR "C:\\QUORVEL\\SRC\\"
#define REPORT_TITLE "Debug Message"
