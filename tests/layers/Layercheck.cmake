# Checks every project include of every folder against the allowed-dependency
# table in the "Layout" section of README.md.
#
#   cmake -DROOT=<source tree> -P Layercheck.cmake
#
# Each table row names a folder (first column, in backticks) and, in its last
# column, the folders its files may include (in backticks; `*` for any), all
# of them in rows below its own. A
# file belongs to the longest folder of the table that contains it; so does
# an included file. A folder may always include itself, and test programs
# (*_test.cpp) and the test kits beside them (*testkit.h) may include
# `tests/support`. Files in a folder without a row
# fail the check too, so a new folder starts by stating its place.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "Layercheck: pass -DROOT=<source tree>")
endif()

file(READ "${ROOT}/README.md" readme)
string(FIND "${readme}" "\n## Layout" start)
if(start EQUAL -1)
  message(FATAL_ERROR "Layercheck: README.md has no Layout section")
endif()
string(SUBSTRING "${readme}" ${start} -1 layout)
string(SUBSTRING "${layout}" 1 -1 layout)
string(FIND "${layout}" "\n## " stop)
if(NOT stop EQUAL -1)
  string(SUBSTRING "${layout}" 0 ${stop} layout)
endif()

# Folder rows: "| `folder` | what | `a`, `b` |".
set(folders "")
string(REPLACE ";" "," layout "${layout}")
string(REPLACE "\n" ";" lines "${layout}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^\\| `([^`]+)` \\|.*\\|([^|]*)\\|[ ]*$")
    continue()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "`[^`]+`" allowed "${CMAKE_MATCH_2}")
  string(REPLACE "`" "" allowed "${allowed}")
  list(APPEND folders "${folder}")
  set("allowed_${folder}" "${allowed}")
endforeach()
if(NOT folders)
  message(FATAL_ERROR "Layercheck: the Layout table of README.md has no folder rows with a may-include column")
endif()

set(faults 0)
# The table is the structure's picture, the program at the top: a row names
# only folders whose rows stand below it, so every arrow runs down.
set(above "")
foreach(folder IN LISTS folders)
  list(APPEND above "${folder}")
  foreach(allowed IN LISTS "allowed_${folder}")
    if(allowed IN_LIST above)
      message("README.md: the row of ${folder} names ${allowed}, which stands above it in the Layout table")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

# The longest folder of the table holding `dir` ("" when none).
function(owning_folder dir out)
  set(best "")
  string(LENGTH "" bestLength)
  foreach(folder IN LISTS folders)
    if(dir STREQUAL folder OR dir MATCHES "^${folder}/")
      string(LENGTH "${folder}" length)
      if(length GREATER bestLength)
        set(best "${folder}")
        set(bestLength ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The top folders of the tree: only includes that start with one are ours.
file(GLOB entries RELATIVE "${ROOT}" "${ROOT}/*")
set(tops "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry MATCHES "^(\\.|build)")
    list(APPEND tops "${entry}")
  endif()
endforeach()

set(sources "")
foreach(top IN LISTS tops)
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
  list(APPEND sources ${found})
endforeach()
list(SORT sources)

foreach(source IN LISTS sources)
  get_filename_component(dir "${source}" DIRECTORY)
  owning_folder("${dir}" from)
  if(from STREQUAL "")
    message("${source}: folder ${dir} has no row in the Layout table of README.md")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  set(may "${allowed_${from}}")
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" path "${include}")
    string(REGEX MATCH "^[^/]+" top "${path}")
    if(NOT top IN_LIST tops)
      continue()
    endif()
    get_filename_component(target "${path}" DIRECTORY)
    owning_folder("${target}" to)
    if(to STREQUAL from OR "*" IN_LIST may OR to IN_LIST may)
      continue()
    endif()
    if(to STREQUAL "tests/support" AND source MATCHES "(_test\\.cpp|testkit\\.h)$")
      continue()
    endif()
    if(to STREQUAL "")
      set(to "${target} (no row)")
    endif()
    message("${source}: includes ${path}: ${from} may not include ${to}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "Layercheck: ${faults} fault(s) break the layers of README.md")
endif()
list(LENGTH sources count)
message("Layercheck: ${count} files keep to their layers")
