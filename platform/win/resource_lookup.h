// Finding a resource of a module by id. NULLHANDLE is the program's own module, the only one.
#pragma once

#include "qpm/pmtypes.h"
#include "win/resources.h"

namespace qpm::win::detail {

const res::DialogTemplate* findDialogTemplate(HMODULE module, ULONG id);
const res::Menu* findMenu(HMODULE module, ULONG id);
const res::AcceleratorTable* findAcceleratorTable(HMODULE module, ULONG id);
const res::Icon* findIcon(HMODULE module, ULONG id);

} // namespace qpm::win::detail
