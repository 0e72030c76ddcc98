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

// Line bits (dialog 250): one automatic radio group per field, the button of value v at the
// group's first id plus v minus the field's lowest value.
#define IDC_LB_DATABITS5 252 // 252-255: 5 to 8 data bits
#define IDC_LB_PARITY_NO 256 // 256-260: no, odd, even, mark, space parity
#define IDC_LB_STOPBITS1 261 // 261-263: 1, 1.5, 2 stop bits

// Modem control signals (dialog 350): six actions, one automatic radio group from 351, and the
// current state as non-automatic marks.
#define IDC_MCS_SET_DTR 351 // 351-356: the actions in the order of their masks
#define IDC_MCS_ACTIONS 6
#define IDC_MCS_RTS_SET 369
#define IDC_MCS_RTS_CLEAR 361
#define IDC_MCS_DTR_SET 362
#define IDC_MCS_DTR_CLEAR 363
#define IDC_MCS_DOIT 370

// Extended bit rate (dialog 300).
#define IDC_EBR_FRACTION 305
#define IDC_EBR_RATE 306
#define IDC_EBR_MINIMUM 317
#define IDC_EBR_FRACTMIN 309
#define IDC_EBR_MAXIMUM 310
#define IDC_EBR_FRACTMAX 311

// Transmit byte immediate (dialog 400).
#define IDC_XMT_BYTE 401

// Modem input signals (dialog 1300): an ON and an OFF mark per signal.
#define IDC_MIS_CTS_ON 1301
#define IDC_MIS_CTS_OFF 1302
#define IDC_MIS_DSR_ON 1303
#define IDC_MIS_DSR_OFF 1304
#define IDC_MIS_RI_ON 1305
#define IDC_MIS_RI_OFF 1306
#define IDC_MIS_DCD_ON 1307
#define IDC_MIS_DCD_OFF 1308

// Queue status (dialog 650): transmit column on the left, receive column on the right.
#define IDC_QUE_XMT_COUNT 653
#define IDC_QUE_XMT_SIZE 654
#define IDC_QUE_RCV_COUNT 655
#define IDC_QUE_RCV_SIZE 656
#define IDC_QUE_UPDATE 661

// COM status (dialog 750): per bit, the radio marked when it is 1 (TRUE) and when it is 0.
#define IDC_CST_B0_TRUE 755
#define IDC_CST_B0_FALSE 756
#define IDC_CST_B1_TRUE 757
#define IDC_CST_B1_FALSE 758
#define IDC_CST_B2_TRUE 759
#define IDC_CST_B2_FALSE 760
#define IDC_CST_B3_TRUE 761
#define IDC_CST_B3_FALSE 762
#define IDC_CST_B4_TRUE 763
#define IDC_CST_B4_FALSE 764
#define IDC_CST_B5_TRUE 765
#define IDC_CST_B5_FALSE 766
#define IDC_CST_B6_TRUE 767
#define IDC_CST_B6_FALSE 768
#define IDC_CST_B7_TRUE 769
#define IDC_CST_B7_FALSE 770

// Transmit data status (dialog 800).
#define IDC_XST_B0_TRUE 805
#define IDC_XST_B0_FALSE 806
#define IDC_XST_B1_TRUE 807
#define IDC_XST_B1_FALSE 808
#define IDC_XST_B2_TRUE 809
#define IDC_XST_B2_FALSE 810
#define IDC_XST_B3_TRUE 811
#define IDC_XST_B3_FALSE 812
#define IDC_XST_B4_TRUE 813
#define IDC_XST_B4_FALSE 814
#define IDC_XST_B5_TRUE 815
#define IDC_XST_B5_FALSE 816

// COM error (dialog 850).
#define IDC_CER_B0_TRUE 851
#define IDC_CER_B0_FALSE 852
#define IDC_CER_B1_TRUE 853
#define IDC_CER_B1_FALSE 854
#define IDC_CER_B2_TRUE 855
#define IDC_CER_B2_FALSE 856
#define IDC_CER_B3_TRUE 857
#define IDC_CER_B3_FALSE 858

// COM event (dialog 900): Set and Not Set. The rows of bits 2 and 3 break the numbering.
#define IDC_CEV_B0_SET 901
#define IDC_CEV_B0_NOTSET 902
#define IDC_CEV_B1_SET 903
#define IDC_CEV_B1_NOTSET 904
#define IDC_CEV_B2_SET 923
#define IDC_CEV_B2_NOTSET 906
#define IDC_CEV_B3_SET 905
#define IDC_CEV_B3_NOTSET 908
#define IDC_CEV_B4_SET 909
#define IDC_CEV_B4_NOTSET 910
#define IDC_CEV_B5_SET 911
#define IDC_CEV_B5_NOTSET 912
#define IDC_CEV_B6_SET 913
#define IDC_CEV_B6_NOTSET 914
#define IDC_CEV_B7_SET 915
#define IDC_CEV_B7_NOTSET 916
#define IDC_CEV_B8_SET 917
#define IDC_CEV_B8_NOTSET 918

// DCB timeouts (dialog 950).
#define IDC_TMO_WRITE 951
#define IDC_TMO_READ 952

// Enhanced mode parameters (dialog 1000). Rows 1 to 3 only report; the operator sets row 4
// and the two DMA groups.
#define IDC_EMP_SUPPORTED_YES 1036
#define IDC_EMP_SUPPORTED_NO 1037
#define IDC_EMP_RXDMA_YES 1038
#define IDC_EMP_RXDMA_NO 1039
#define IDC_EMP_TXDMA_YES 1040
#define IDC_EMP_TXDMA_NO 1041
#define IDC_EMP_ENABLED_YES 1042
#define IDC_EMP_ENABLED_NO 1043
#define IDC_EMP_RX_DISABLE 1016
#define IDC_EMP_RX_ENABLE 1017
#define IDC_EMP_RX_DEDICATE 1018
#define IDC_EMP_TX_DISABLE 1035
#define IDC_EMP_TX_ENABLE 1026
#define IDC_EMP_TX_DEDICATE 1027

// DCB handshake (dialog 1050).
#define IDC_DCB1_DTR_DISABLE 1054
#define IDC_DCB1_DTR_ENABLE 1055
#define IDC_DCB1_DTR_INPUT 1056
#define IDC_DCB1_CTS_ENABLE 1061
#define IDC_DCB1_CTS_DISABLE 1062
#define IDC_DCB1_DSR_ENABLE 1063
#define IDC_DCB1_DSR_DISABLE 1064
#define IDC_DCB1_DCD_ENABLE 1065
#define IDC_DCB1_DCD_DISABLE 1066
#define IDC_DCB1_DSRSENS_ENABLE 1067
#define IDC_DCB1_DSRSENS_DISABLE 1068

// DCB flow control (dialog 1100). Rows 3 and 4 break the numbering.
#define IDC_DCB2_RTS_DISABLE 1104
#define IDC_DCB2_RTS_ENABLE 1105
#define IDC_DCB2_RTS_INPUT 1106
#define IDC_DCB2_RTS_TOGGLE 1107
#define IDC_DCB2_TXFLOW_ENABLE 1112
#define IDC_DCB2_TXFLOW_DISABLE 1113
#define IDC_DCB2_RXFLOW_ENABLE 1114
#define IDC_DCB2_RXFLOW_DISABLE 1115
#define IDC_DCB2_ERRCHAR_ENABLE 1130
#define IDC_DCB2_ERRCHAR_DISABLE 1117
#define IDC_DCB2_NULLSTRIP_ENABLE 1118
#define IDC_DCB2_NULLSTRIP_DISABLE 1131
#define IDC_DCB2_BRKCHAR_ENABLE 1120
#define IDC_DCB2_BRKCHAR_DISABLE 1121
#define IDC_DCB2_RXMODE_NORMAL 1128
#define IDC_DCB2_RXMODE_FULLDUPLEX 1129

// DCB timeout processing and buffering (dialog 1150).
#define IDC_DCB3_WRINF_ENABLE 1153
#define IDC_DCB3_WRINF_DISABLE 1154
#define IDC_DCB3_TRIGGER_1 1157
#define IDC_DCB3_TRIGGER_4 1158
#define IDC_DCB3_TRIGGER_8 1159
#define IDC_DCB3_TRIGGER_14 1160
#define IDC_DCB3_BUFFER_NONE 1163
#define IDC_DCB3_BUFFER_DISABLED 1164
#define IDC_DCB3_BUFFER_ENABLED 1165
#define IDC_DCB3_BUFFER_AUTO 1166
#define IDC_DCB3_READ_NORMAL 1169
#define IDC_DCB3_READ_WAIT 1170
#define IDC_DCB3_READ_NOWAIT 1171
#define IDC_DCB3_LOAD_1 1174
#define IDC_DCB3_LOAD_16 1175

// DCB replacement characters (dialog 1200): the error field comes first.
#define IDC_REPL_ERROR 1205
#define IDC_REPL_BREAK 1202

// DCB XON and XOFF characters (dialog 1250).
#define IDC_XONXOFF_XON 1251
#define IDC_XONXOFF_XOFF 1252
