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

# tests/<dir below src>/*.cpp of each of the module's folders -> test_<name>.
function(shiftbot_module_tests name)
  get_property(dirs GLOBAL PROPERTY SHIFTBOT_DIRS_${name})
  set(srcs)
  foreach(dir IN LISTS dirs)
    string(REGEX REPLACE "^src/" "" sub ${dir})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  shiftbot_link(test_${name} ${name} ${ARGN})
  target_link_libraries(test_${name} PRIVATE shiftbot_testkit GTest::gmock GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "SHIFTBOT_SOURCE_DIR=${CMAKE_SOURCE_DIR};SHIFTBOT_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
