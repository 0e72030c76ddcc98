// String and message ids of the program's string and message tables.
#pragma once

// String table.
#define IDS_CLIENT_CLASS 1 // class name of the client window and title of the main window

// Message table.
#define IDMSG_INIT_FAILED 1
#define IDMSG_STARTUP_FAILED 2 // "Message Box Test Message"
#define IDMSG_NO_EXIT_LIST 3
#define IDMSG_NO_FLAGS1_DLG 4
#define IDMSG_NO_PORT 5
