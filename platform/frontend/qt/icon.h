// An icon resource as a Qt icon: every image of it, so the shell picks the size it shows.
#pragma once

#include "win/resources.h"

#include <QIcon>

namespace qpm::qtfe {

QIcon makeIcon(const res::Icon& icon);

} // namespace qpm::qtfe
