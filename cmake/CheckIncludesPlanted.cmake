# The include check's own test: a copy of the tree with one include planted across an edge the
# modules do not declare (the player reaching into combat) must fail, naming that file and line
# and the edge.
#
#   cmake -DMANIFEST=<build>/modules.cmake -DSOURCE_DIR=<repo> -DWORK=<scratch> -P ...
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SOURCE_DIR}/src" DESTINATION "${WORK}")
file(WRITE "${WORK}/src/player/PlantedInclude.cpp"
     "// planted by the include check's test\n"
     "#include \"state/GlobalScripts.h\"\n"
     "#include \"combat/WeaponController_QVD1.h\"\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${MANIFEST} -DSOURCE_DIR=${WORK}
          -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
file(REMOVE_RECURSE "${WORK}")

if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with a forbidden include:\n${all}")
endif()
set(expected "src/player/PlantedInclude.cpp:3: includes \"combat/WeaponController_QVD1.h\": sb_player may not reach sb_combat")
string(FIND "${all}" "${expected}" at)
if(at LESS 0)
  message(FATAL_ERROR "the check failed without naming the planted include:\n${all}")
endif()
message("planted include caught: ${expected}")
