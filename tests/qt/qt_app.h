// The one application object of a Qt test executable, on the offscreen platform.
#pragma once

#include <QApplication>

namespace qttest {

QApplication& application();

} // namespace qttest
