# Checks every include of the program, the platform and the tools against the layers each folder
# may see, so that a wrong include fails the build instead of waiting for a reviewer.
#
#   cmake -DQV_ROOT=<source tree> [-DQV_STAMP=<file written on success>] -P check_layers.cmake
#
# Knowledge flows one way: front end -> window services -> program -> control-program services
# -> driver; only the launcher knows them all. Every include is spelled from platform/ (or
# platform/api/ for qpm/), so the first folders of an include name its layer. An include without
# a folder names a header beside the including file (or, for the program, in include/). Qt
# headers belong to the Qt front end alone.
#
# The table: a folder of the tree, the includes its files may name (regular expressions over the
# include as written, separated by blanks), and the words of the message. The longest folder that
# holds a file is its layer; a file of platform/, src/, include/ or tools/ in no folder of the
# table fails too, so a new folder gets a row before its first file builds. A folder ending in
# /* stands for each folder inside it (every folder of platform/serial/ is a driver), and <own>
# in its includes for the name of that folder.

cmake_minimum_required(VERSION 3.25)

set(qv_any_driver_header "^serial/[^/]+$")

set(qv_layers
    "src|^qpm/qpm\\.h$|the program may include only qpm/qpm.h and its own headers"
    "include|^qpm/qpm\\.h$|the program may include only qpm/qpm.h and its own headers"
    "platform/api|^qpm/[^/]+$|the platform's API may include only itself"
    "platform/win|^qpm/[^/]+$ ^win/[^/]+$|the window services may include only qpm/ and win/"
    "platform/dos|^qpm/[^/]+$ ^dos/[^/]+$ ${qv_any_driver_header}|the control-program services may include only qpm/, dos/ and the driver interface of serial/"
    "platform/serial|^qpm/[^/]+$ ${qv_any_driver_header}|the driver interface may include only qpm/ and serial/"
    "platform/serial/*|^qpm/[^/]+$ ${qv_any_driver_header} ^serial/<own>/[^/]+$|a driver may include only qpm/, the driver interface and its own folder"
    "platform/frontend/script|^qpm/[^/]+$ ^win/[^/]+$ ^frontend/script/[^/]+$|a front end may include only qpm/, win/ and its own folder"
    "platform/frontend/qt|^qpm/[^/]+$ ^win/[^/]+$ ^frontend/qt/[^/]+$|a front end may include only qpm/, win/ and its own folder"
    "platform/options|^qpm/[^/]+$ ^dos/com_name\\.h$ ${qv_any_driver_header} ^serial/[^/]+/registration\\.h$ ^options/[^/]+$|the options may include only qpm/, the COM names of dos/, the driver interface, the drivers' registration rows and their own folder"
    "platform/launcher|^qpm/[^/]+$ ^win/[^/]+$ ^dos/[^/]+$ ^serial/ ^frontend/ ^options/[^/]+$ ^launcher/[^/]+$ ^probe/[^/]+$ ^traffic/[^/]+$|the launcher may include the platform, nothing else"
    "platform/probe|^qpm/[^/]+$ ^dos/[^/]+$ ${qv_any_driver_header} ^options/[^/]+$ ^traffic/[^/]+$ ^probe/[^/]+$|the probe may include only qpm/, dos/, the driver interface, the options, the traffic run and its own folder"
    "platform/traffic|^qpm/[^/]+$ ^dos/[^/]+$ ${qv_any_driver_header} ^options/[^/]+$ ^traffic/[^/]+$|the traffic tool may include only qpm/, dos/, the driver interface, the options and its own folder"
    "tools|^qpm/[^/]+$ ^win/resources\\.h$ ^win/key_names\\.h$ ^rc/[^/]+$|the tools may include only qpm/, the resource headers of win/ and their own folder"
)
set(qv_qt_layers "platform/frontend/qt")
set(qv_program_headers "include")
set(qv_project_folders "qpm|win|dos|serial|frontend|options|launcher|probe|traffic")

if(NOT DEFINED QV_ROOT)
  message(FATAL_ERROR "check_layers: QV_ROOT is not set")
endif()

# The row of the longest folder of the table that holds `relative` (a path from QV_ROOT).
function(qv_layer_of relative out_folder out_allowed out_why)
  set(best_folder "")
  set(best_allowed "")
  set(best_why "")
  foreach(row IN LISTS qv_layers)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 folder)
    set(own "")
    if(folder MATCHES "^(.*)/\\*$")
      set(parent "${CMAKE_MATCH_1}")
      if(NOT relative MATCHES "^${parent}/([^/]+)/")
        continue()
      endif()
      set(own "${CMAKE_MATCH_1}")
      set(folder "${parent}/${own}")
    endif()
    string(LENGTH "${folder}" folder_length)
    string(LENGTH "${best_folder}" best_length)
    if(relative MATCHES "^${folder}/" AND folder_length GREATER best_length)
      string(REGEX REPLACE "^[^|]*\\|([^|]*)\\|.*$" "\\1" allowed "${row}")
      string(REPLACE "<own>" "${own}" allowed "${allowed}")
      string(REPLACE " " ";" allowed "${allowed}")
      string(REGEX REPLACE "^.*\\|([^|]*)$" "\\1" why "${row}")
      set(best_folder "${folder}")
      set(best_allowed "${allowed}")
      set(best_why "${why}")
    endif()
  endforeach()
  set(${out_folder} "${best_folder}" PARENT_SCOPE)
  set(${out_allowed} "${best_allowed}" PARENT_SCOPE)
  set(${out_why} "${best_why}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${QV_ROOT} LIST_DIRECTORIES false
     ${QV_ROOT}/src/* ${QV_ROOT}/include/* ${QV_ROOT}/platform/* ${QV_ROOT}/tools/*)
list(FILTER files INCLUDE REGEX "\\.(cpp|cc|h|hpp|inc)$")
list(SORT files)

set(faults "")
foreach(relative IN LISTS files)
  qv_layer_of("${relative}" folder allowed why)
  if(folder STREQUAL "")
    list(APPEND faults "${relative}: its folder has no layer; give it a row in cmake/check_layers.cmake")
    continue()
  endif()
  get_filename_component(own_dir "${relative}" DIRECTORY)
  file(STRINGS ${QV_ROOT}/${relative} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*$" "\\1\\2" spelled
                         "${line}")
    string(SUBSTRING "${spelled}" 0 1 bracket)
    string(SUBSTRING "${spelled}" 1 -1 name)
    set(fault "")
    if(bracket STREQUAL "<")
      if(name MATCHES "^Q[A-Za-z]*(/|$)" AND NOT folder IN_LIST qv_qt_layers)
        set(fault "includes <${name}>: only the Qt front end may include Qt")
      elseif(NOT name MATCHES "^(${qv_project_folders})/")
        continue() # a header of the system or of a library
      endif()
    endif()
    if(fault STREQUAL "" AND NOT name MATCHES "/")
      # Beside the including file, or among the program's headers.
      set(found FALSE)
      if(EXISTS ${QV_ROOT}/${own_dir}/${name})
        set(found TRUE)
      elseif(folder STREQUAL "src" OR folder STREQUAL "include")
        foreach(dir IN LISTS qv_program_headers)
          if(EXISTS ${QV_ROOT}/${dir}/${name})
            set(found TRUE)
          endif()
        endforeach()
      endif()
      if(NOT found)
        set(fault "includes \"${name}\", which is no header of its own folder")
      endif()
    elseif(fault STREQUAL "")
      set(permitted FALSE)
      foreach(pattern IN LISTS allowed)
        if(name MATCHES "${pattern}")
          set(permitted TRUE)
        endif()
      endforeach()
      if(NOT permitted)
        set(fault "includes \"${name}\": ${why}")
      endif()
    endif()
    if(NOT fault STREQUAL "")
      list(APPEND faults "${relative}: ${fault}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that cross the layers:\n  ${text}")
endif()
if(DEFINED QV_STAMP)
  file(WRITE ${QV_STAMP} "")
endif()
