# Precompiled headers. Most files include the reflection and world headers, and through them
# nlohmann/json: parsing those once per target instead of once per file makes a cold build
# much faster. Each target compiles its own (a shared one would need identical flags). The
# asan preset turns them on. They stay off in optimised GCC builds: GCC 12 loses the
# system-header mark of what a precompiled header holds, so its false -Warray-bounds reports
# inside the standard library's string code (which it only makes when optimising) become
# errors under -Werror. Without them a file that leans on them instead of including what it
# uses shows up.
option(SHIFTBOT_PCH "Precompile the headers most files include, per target" OFF)
set(SHIFTBOT_PCH_HEADERS <algorithm> <functional> <memory> <optional> <string> <string_view>
    <vector> <nlohmann/json.hpp> <fmt/format.h>
    ${CMAKE_SOURCE_DIR}/src/platform/core/Reflection.h ${CMAKE_SOURCE_DIR}/src/platform/core/World.h)
# The tests' own: GoogleTest and the test world most of them build on.
set(SHIFTBOT_PCH_TEST_HEADERS <gtest/gtest.h> ${CMAKE_SOURCE_DIR}/tests/support/TestWorld.h)

#   shiftbot_precompile(target [TESTS])   (the target must see sb_core's headers)
function(shiftbot_precompile target)
  cmake_parse_arguments(P "TESTS" "" "" ${ARGN})
  if(NOT SHIFTBOT_PCH)
    return()
  endif()
  set(headers ${SHIFTBOT_PCH_HEADERS})
  if(P_TESTS)
    list(APPEND headers ${SHIFTBOT_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# A module is one or more folders of .cpp files built into one object library, with the tests
# of the matching folders below tests/ built into one test executable of its own, so that one
# broken area does not hide the results of the others. Component types register themselves
# from static initialisers, so every object file must reach the executable: object libraries
# guarantee that, and shiftbot_link adds the modules a module needs, transitively.
#
#   shiftbot_module(name DIRS src/dir... DEPS target...)
function(shiftbot_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS M_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${name} OBJECT ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  if(srcs AND NOT name STREQUAL "sb_math")
    shiftbot_precompile(${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY SHIFTBOT_MODULES ${name})
  set_property(GLOBAL PROPERTY SHIFTBOT_DEPS_${name} ${M_DEPS})
  set_property(GLOBAL PROPERTY SHIFTBOT_DIRS_${name} ${M_DIRS})
endfunction()

# Links the given modules and every module they depend on (object files are not passed on
# through dependencies, so each executable lists the whole closure itself).
function(shiftbot_module_closure out)
  get_property(all GLOBAL PROPERTY SHIFTBOT_MODULES)
  set(result)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo m)
    if(m IN_LIST result OR NOT m IN_LIST all)
      continue()
    endif()
    list(APPEND result ${m})
    get_property(deps GLOBAL PROPERTY SHIFTBOT_DEPS_${m})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# An executable that links the content module reads content, so it also waits for the content
# the build generates (tools/; the target may be defined after this call).
function(shiftbot_link target)
  shiftbot_module_closure(mods ${ARGN})
  target_link_libraries(${target} PRIVATE ${mods})
  if(sb_content IN_LIST mods)
    add_dependencies(${target} shiftbot_generated_content)
  endif()
endfunction()

# tests/<dir below src>/*.cpp of each of the module's folders -> test_<name>, linked with the
# module and the modules given after WITH; EXCLUDE drops files (rigs shared with other modules'
# tests), LINK adds targets (the library of those rigs).
#
#   shiftbot_module_tests(name [WITH module...] [EXCLUDE file...] [LINK target...])
function(shiftbot_module_tests name)
  cmake_parse_arguments(T "" "" "WITH;EXCLUDE;LINK" ${ARGN})
  get_property(dirs GLOBAL PROPERTY SHIFTBOT_DIRS_${name})
  set(srcs)
  foreach(dir IN LISTS dirs)
    string(REGEX REPLACE "^src/" "" sub ${dir})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(T_EXCLUDE AND srcs)
    list(REMOVE_ITEM srcs ${T_EXCLUDE})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  shiftbot_precompile(test_${name} TESTS)
  shiftbot_link(test_${name} ${name} ${T_WITH})
  target_link_libraries(test_${name} PRIVATE ${T_LINK} shiftbot_testkit GTest::gmock GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "SHIFTBOT_SOURCE_DIR=${CMAKE_SOURCE_DIR};SHIFTBOT_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# Writes the modules, their folders and the modules among their DEPS to a file that the include
# check reads (cmake/CheckIncludes.cmake), and adds the check and its own test to CTest. Call it
# once every module is declared.
function(shiftbot_module_include_check)
  get_property(all GLOBAL PROPERTY SHIFTBOT_MODULES)
  set(manifest ${CMAKE_BINARY_DIR}/modules.cmake)
  set(text "# Written by shiftbot_module_include_check from the shiftbot_module declarations.\n")
  string(APPEND text "set(SHIFTBOT_MANIFEST_MODULES ${all})\n")
  foreach(m IN LISTS all)
    get_property(dirs GLOBAL PROPERTY SHIFTBOT_DIRS_${m})
    get_property(deps GLOBAL PROPERTY SHIFTBOT_DEPS_${m})
    set(mods)
    foreach(d IN LISTS deps)
      if(d IN_LIST all)
        list(APPEND mods ${d})
      endif()
    endforeach()
    string(APPEND text "set(SHIFTBOT_MANIFEST_DIRS_${m} ${dirs})\n")
    string(APPEND text "set(SHIFTBOT_MANIFEST_DEPS_${m} ${mods})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${text}" @ONLY)
  add_test(NAME modules.includes
           COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  add_test(NAME modules.includes_planted
           COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -DWORK=${CMAKE_BINARY_DIR}/modules-planted
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludesPlanted.cmake)
endfunction()
