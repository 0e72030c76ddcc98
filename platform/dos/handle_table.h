// The open handles of the process, shared by the device services and the process end.
#pragma once

namespace qpm::dos {

// Ends every open session without a trace line, as the end of the process does.
void closeAllHandles();

} // namespace qpm::dos
