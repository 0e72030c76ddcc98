# Runs the layer check on small trees of one file each and on the project's own tree.
#   cmake -DQV_CHECKER=... -DQV_SOURCE=... -DQV_WORK=... -P layers_test.cmake
cmake_minimum_required(VERSION 3.25)

# file | its include line | what the check answers: "ok", or a part of its message
set(cases
    "src/bitrate.cpp|#include \"serial/port.h\"|the program may include only qpm/qpm.h"
    "src/bitrate.cpp|#include \"qpm/pmwin.h\"|the program may include only qpm/qpm.h"
    "src/bitrate.cpp|#include <QWidget>|only the Qt front end may include Qt"
    "src/bitrate.cpp|#include \"qpm/qpm.h\"|ok"
    "platform/serial/sim/sim.cpp|#include \"win/frontend.h\"|a driver may include only"
    "platform/serial/tty/tty.cpp|  #  include <frontend/qt/qt_frontend.h>|a driver may include only"
    "platform/serial/rfc2217/port.cpp|#include \"launcher/options.h\"|a driver may include only"
    "platform/serial/rfc2217/port.cpp|#include \"serial/tty/termios.h\"|a driver may include only"
    "platform/serial/rfc2217/port.cpp|#include \"dos/devices.h\"|a driver may include only"
    "platform/serial/rfc2217/port.cpp|#include \"serial/port.h\"|ok"
    "platform/win/dialog.cpp|#include \"dos/devices.h\"|the window services may include only"
    "platform/win/dialog.cpp|#include \"serial/port.h\"|the window services may include only"
    "platform/dos/devices.cpp|#include \"serial/sim/sim.h\"|the control-program services may"
    "platform/dos/devices.cpp|#include \"win/services.h\"|the control-program services may"
    "platform/frontend/script/run.cpp|#include \"dos/devices.h\"|a front end may include only"
    "platform/frontend/qt/widget.cpp|#include \"frontend/script/action.h\"|a front end may"
    "platform/frontend/qt/widget.cpp|#include <QWidget>|ok"
    "platform/launcher/launch.cpp|#include \"serial/sim/sim.h\"|ok"
    "platform/win/dialog.cpp|#include \"nowhere.h\"|which is no header of its own folder"
    "platform/gadget/gadget.cpp|#include \"qpm/qpm.h\"|its folder has no layer"
    "platform/probe/probe.cpp|#include \"dos/devices.h\"|ok"
    "platform/probe/probe.cpp|#include \"launcher/port_map.h\"|the probe may include only"
    "platform/probe/probe.cpp|#include \"launcher/options.h\"|the probe may include only"
    "platform/probe/probe.cpp|#include \"options/port_uri.h\"|ok"
    "platform/options/options.cpp|#include \"probe/probe.h\"|the options may include only"
    "platform/options/options.cpp|#include \"launcher/launch.h\"|the options may include only"
    "platform/options/port_drivers.cpp|#include \"serial/tty/registration.h\"|ok"
    "platform/options/port_drivers.cpp|#include \"serial/tty/tty.h\"|the options may include only"
    "platform/options/port_uri.cpp|#include \"dos/devices.h\"|the options may include only"
    "platform/serial/usb/port.cpp|#include \"serial/usb/registration.h\"|ok"
    "platform/serial/usb/port.cpp|#include \"serial/sim/sim.h\"|a driver may include only"
    "platform/serial/usb/port.cpp|#include \"options/port_uri.h\"|a driver may include only"
    "platform/probe/probe.cpp|#include \"serial/tty/tty.h\"|the probe may include only"
    "platform/probe/probe.cpp|#include \"win/services.h\"|the probe may include only"
    "tools/rc/parser.cpp|#include \"win/services.h\"|the tools may include only"
)

set(failures "")
set(index 0)
foreach(row IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  set(tree ${QV_WORK}/${index})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "// case ${index}\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DQV_ROOT=${tree} -P ${QV_CHECKER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${file} with '${line}' was refused:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "${file} with '${line}' passed the check")
  else()
    string(FIND "${out}" "${expected}" at)
    string(FIND "${out}" "${file}" named)
    if(at EQUAL -1 OR named EQUAL -1)
      list(APPEND failures "${file} with '${line}': the message lacks '${expected}':\n${out}")
    endif()
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DQV_ROOT=${QV_SOURCE} -P ${QV_CHECKER}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  list(APPEND failures "the project's own tree fails the check:\n${out}")
endif()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
