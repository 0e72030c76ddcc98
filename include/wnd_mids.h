// Menu command ids: the items of menu 1, as the resource script numbers them.
#pragma once

// Menu, icon and accelerator table of the main window.
#define ID_MAINWND 1

#define IDM_PORT_SELECTION 1000

#define IDM_LINE_CHARACTERISTICS 1010
#define IDM_SET_BIT_RATE 1011
#define IDM_SET_LINE_BITS 1012
#define IDM_SET_EXT_BIT_RATE 1013
#define IDM_SET_MODEM_CTL_SIGS 1014
#define IDM_QRY_MODEM_INP_SIGS 1015

#define IDM_MANUAL_FLOW_CONTROL 1020
#define IDM_XMT_BYTE_IMMEDIATE 1021
#define IDM_BEHAVE_XOFF_RECEIVED 1022
#define IDM_BEHAVE_XON_RECEIVED 1023

#define IDM_BREAK_PROCESSING 1030
#define IDM_SET_BREAK_OFF 1031
#define IDM_SET_BREAK_ON 1032

#define IDM_IO_QUEUE_MANAGEMENT 1040

#define IDM_POLLED_EVENTS 1050
#define IDM_QRY_COMM_STATUS 1051
#define IDM_QRY_XMT_DATA_STATUS 1052
#define IDM_QRY_COMM_ERROR 1053
#define IDM_QRY_COMM_EVENT 1054

#define IDM_ENHANCED_MODE_PARAMS 1060

// The "~Device Control Block" item itself, also sent by every accelerator: it opens nothing.
#define IDM_DEVICE_CONTROL_BLOCK 1070
#define IDM_DCB_RDWR_TIMEOUT 1071
#define IDM_DCB_FLAGS1 1072
#define IDM_DCB_FLAGS2 1073
#define IDM_DCB_FLAGS3 1074
#define IDM_DCB_ERRBRK_REPLACE 1075
#define IDM_DCB_XONXOFF_CHAR 1076
