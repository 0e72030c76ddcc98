// Category 1 (asynchronous communication) device requests: the function codes.
//
// Packet layouts are little-endian byte sequences; each driver reads and writes them byte by
// byte. The program and every serial driver take the numbers from here.
#pragma once

#define IOCTL_ASYNC 0x0001

#define ASYNC_SETBAUDRATE 0x0041
#define ASYNC_SETLINECTRL 0x0042
#define ASYNC_EXTSETBAUDRATE 0x0043
#define ASYNC_TRANSMITIMM 0x0044
#define ASYNC_SETBREAKOFF 0x0045
#define ASYNC_SETMODEMCTRL 0x0046
#define ASYNC_STOPTRANSMIT 0x0047  // behave as if XOFF were received
#define ASYNC_STARTTRANSMIT 0x0048 // behave as if XON were received
#define ASYNC_SETBREAKON 0x004B
#define ASYNC_SETDCBINFO 0x0053
#define ASYNC_SETENHANCEDMODEPARMS 0x0054
#define ASYNC_GETBAUDRATE 0x0061
#define ASYNC_GETLINECTRL 0x0062
#define ASYNC_EXTGETBAUDRATE 0x0063
#define ASYNC_GETCOMMSTATUS 0x0064
#define ASYNC_GETLINESTATUS 0x0065 // transmit data status
#define ASYNC_GETMODEMOUTPUT 0x0066
#define ASYNC_GETMODEMINPUT 0x0067
#define ASYNC_GETINQUECOUNT 0x0068
#define ASYNC_GETOUTQUECOUNT 0x0069
#define ASYNC_GETCOMMERROR 0x006D
#define ASYNC_GETCOMMEVENT 0x0072
#define ASYNC_GETDCBINFO 0x0073
#define ASYNC_GETENHANCEDMODEPARMS 0x0074
