# Fails when a module's file includes a header of a module it does not declare in its DEPS.
# The modules, their folders and their dependencies come from the build's own declarations
# (shiftbot_module in CMakeLists.txt), written by shiftbot_write_module_manifest; there is no
# second list to keep in step.
#
#   cmake -DMANIFEST=<build>/modules.cmake -DSOURCE_DIR=<tree> -P cmake/CheckIncludes.cmake
#
# A file may include its own module's headers and those of the modules it names in DEPS, not
# the modules those depend on in turn: what a module reaches is what it says it reaches.
# Includes that name no module's folder (standard and library headers, test helpers) are not
# judged. Every forbidden include is reported as file:line with the edge it would add.
cmake_minimum_required(VERSION 3.25)

if(NOT MANIFEST OR NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=FILE -DSOURCE_DIR=DIR -P CheckIncludes.cmake")
endif()
include(${MANIFEST})

# Include prefix ("platform/core/") -> module, longest prefix first so that a folder inside
# another module's folder belongs to the inner one.
set(prefixes)
foreach(m IN LISTS SHIFTBOT_MANIFEST_MODULES)
  foreach(dir IN LISTS SHIFTBOT_MANIFEST_DIRS_${m})
    string(REGEX REPLACE "^src/" "" rel "${dir}")
    string(LENGTH "${rel}" len)
    # Zero-padded length first, so that sorting puts the longest prefixes first.
    math(EXPR key "100000 - ${len}")
    list(APPEND prefixes "${key}|${rel}/|${m}")
  endforeach()
endforeach()
list(SORT prefixes)

function(module_of_include include out)
  foreach(entry IN LISTS prefixes)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 1 prefix)
    list(GET parts 2 module)
    string(FIND "${include}" "${prefix}" at)
    if(at EQUAL 0)
      set(${out} ${module} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(faults 0)
set(checked 0)
foreach(m IN LISTS SHIFTBOT_MANIFEST_MODULES)
  set(allowed ${m} ${SHIFTBOT_MANIFEST_DEPS_${m}})
  foreach(dir IN LISTS SHIFTBOT_MANIFEST_DIRS_${m})
    file(GLOB_RECURSE files "${SOURCE_DIR}/${dir}/*.cpp" "${SOURCE_DIR}/${dir}/*.h")
    list(SORT files)
    foreach(f IN LISTS files)
      math(EXPR checked "${checked} + 1")
      file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
        module_of_include("${inc}" target)
        if(NOT target OR target IN_LIST allowed)
          continue()
        endif()
        # The line number, counted only for a fault.
        file(READ "${f}" text)
        string(FIND "${text}" "${line}" at)
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX MATCHALL "\n" breaks "${before}")
        list(LENGTH breaks n)
        math(EXPR n "${n} + 1")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${f}")
        list(JOIN SHIFTBOT_MANIFEST_DEPS_${m} " " deps)
        message("${shown}:${n}: includes \"${inc}\": ${m} may not reach ${target} "
                "(${m} DEPS: ${deps})")
        math(EXPR faults "${faults} + 1")
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) across an edge the modules do not declare; declare "
                      "the dependency in CMakeLists.txt if it belongs there, else cut the include")
endif()
message("includes ok: ${checked} files")
