// Dialog and control ids, shared with the dialog templates of the resource script.
#pragma once

// Dialogs, by the menu command that opens them.
#define IDD_COMSEL 100
#define IDD_SETBITRATE 150
#define IDD_SETLINEBITS 250
#define IDD_SETEXTBITRATE 300
#define IDD_SETMODCTLSIGS 350
#define IDD_XMTBYTEIMMED 400
#define IDD_BEHAVEXOFF 450
#define IDD_BEHAVEXON 500
#define IDD_SETBRKOFF 550
#define IDD_SETBRKON 600
#define IDD_QRYIOMANAG 650
#define IDD_QRYCOMMSTS 750
#define IDD_QRYXMTDATASTS 800
#define IDD_QRYCOMMERR 850
#define IDD_QRYCOMMEVT 900
#define IDD_DCBRDWRTIMEOUT 950
#define IDD_ENHMODEPARAMS 1000
#define IDD_DCBFLAGS1 1050
#define IDD_DCBFLAGS2 1100
#define IDD_DCBFLAGS3 1150
#define IDD_DCBERRBRKREPLACE 1200
#define IDD_DCBXONXOFFCHAR 1250
#define IDD_QRYMODINPSIGS 1300

// Port selection (dialog 100): one automatic radio button per port, COM1 first.
#define IDC_COM1 101
#define IDC_COM2 102
#define IDC_COM3 103
#define IDC_COM4 104

// Bit rate (dialog 150).
#define IDC_BITRATE_SPIN 151
