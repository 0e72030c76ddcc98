// The operator's journey as a script: open the first port in the port selection, then open
// every dialog of the program's menu and close it with Esc. Empty when the program has no menu.
#pragma once

#include <string>

namespace qvbench {

std::string journeyScript();
// Dialog commands in one journey, the port selection not counted.
int journeyDialogs();

} // namespace qvbench
