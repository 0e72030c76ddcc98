// Basic types and parameter-packing macros of the window and control-program services.
//
// The program is written in the procedural style of its original platform; this header gives it
// the fixed-width types, handles and message parameter helpers it expects. Everything here is
// plain C++ so that the program's modules stay free of any toolkit or driver.
#pragma once

#include <cstdint>

typedef std::uint32_t ULONG;
typedef std::int32_t LONG;
typedef std::uint16_t USHORT;
typedef std::int16_t SHORT;
typedef std::uint8_t UCHAR;
typedef std::uint8_t BYTE;
typedef char CHAR;
typedef ULONG BOOL;
typedef ULONG APIRET;
typedef void VOID;
typedef void* PVOID;
typedef char* PSZ;
typedef const char* PCSZ;
typedef unsigned char* PUCHAR;
typedef ULONG* PULONG;
typedef USHORT* PUSHORT;
typedef SHORT* PSHORT;
typedef LONG* PLONG;
typedef BYTE* PBYTE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE 0

// Handles are small numbers into the platform's handle tables, never pointers.
typedef ULONG LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HMODULE;
typedef LHANDLE HFILE;
typedef HWND* PHWND;
typedef HFILE* PHFILE;

// Message parameters and results are pointer sized: some messages pass addresses.
typedef void* MPARAM;
typedef void* MRESULT;

#define EXPENTRY
#define APIENTRY

typedef MRESULT(EXPENTRY* PFNWP)(HWND, ULONG, MPARAM, MPARAM);

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMLONG(l) ((MPARAM)(std::uintptr_t)(ULONG)(l))
#define MPFROMSHORT(s) ((MPARAM)(std::uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2)                                                                       \
    ((MPARAM)(std::uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define LONGFROMMP(mp) ((ULONG)(std::uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(std::uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)(((std::uintptr_t)(mp)) >> 16))

#define MRFROMLONG(l) ((MRESULT)(std::uintptr_t)(ULONG)(l))
#define MRFROMSHORT(s) ((MRESULT)(std::uintptr_t)(USHORT)(s))
#define LONGFROMMR(mr) ((ULONG)(std::uintptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(std::uintptr_t)(mr))

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL;

// Window coordinates: origin at the bottom left, right and top edges exclusive.
typedef struct _RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL;
typedef RECTL* PRECTL;

typedef struct _QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
} QMSG;
typedef QMSG* PQMSG;
