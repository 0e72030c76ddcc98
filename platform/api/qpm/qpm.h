// The one header the program includes to reach its platform.
//
// The program's `main` takes no command line; the launcher owns the process entry point, sets up
// the machine (port map, front end) and then calls the program's start-up as the program entry.
#pragma once

#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "qpm/pmtypes.h"
#include "qpm/pmwin.h"

// The program's entry point, called by the launcher once the platform is configured.
LONG QvProgramMain(VOID);
#define main QvProgramMain
