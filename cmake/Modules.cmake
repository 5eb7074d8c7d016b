# A module is one or more folders of .cpp files built into one static library, with the tests
# of the matching folders below tests/ built into one test executable of its own, so that one
# broken area does not hide the results of the others. Component types register themselves
# from static initialisers, so executables link modules whole (shiftbot_link).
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
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY SHIFTBOT_MODULES ${name})
  set_property(GLOBAL PROPERTY SHIFTBOT_DIRS_${name} ${M_DIRS})
endfunction()

# Links libraries whole, so their self-registering component types are kept. Interface
# libraries (modules without sources yet, header-only packages) are linked normally.
function(shiftbot_link target)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      get_target_property(kind ${lib} TYPE)
      if(kind STREQUAL "STATIC_LIBRARY")
        target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
        continue()
      endif()
    endif()
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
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
