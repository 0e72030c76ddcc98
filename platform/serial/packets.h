// The category-1 packets as the program sends them and every driver reads them: the function
// codes and the one list of their packets (functions.h), the layouts and their codec
// (packet_layouts.h), and the named bits (packet_bits.h).
#pragma once

#include "serial/functions.h"
#include "serial/packet_bits.h"
#include "serial/packet_layouts.h"
