# Runs one quick benchmark pair with --benchmark_format=json and checks that stdout is the
# library's JSON (it parses, and names the benchmarks run) and that the figure table went to
# stderr instead, with the pair's ratio in it.
execute_process(
  COMMAND ${BENCH} "--benchmark_filter=^BM_(VirtualCallLoop|BehaviourUpdate)$"
          --benchmark_format=json --benchmark_min_time=0.01
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the benchmark exited with ${rc}:\n${err}")
endif()
string(JSON count ERROR_VARIABLE json_error LENGTH "${out}" benchmarks)
if(json_error)
  message(FATAL_ERROR "stdout is not the JSON report (${json_error}):\n${out}")
endif()
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected two benchmarks in the JSON report, found ${count}")
endif()
set(names "")
foreach(i RANGE 1)
  string(JSON name GET "${out}" benchmarks ${i} name)
  list(APPEND names ${name})
endforeach()
list(SORT names)
if(NOT names STREQUAL "BM_BehaviourUpdate;BM_VirtualCallLoop")
  message(FATAL_ERROR "the JSON report names ${names}")
endif()
if(NOT err MATCHES "BM_BehaviourUpdate +[0-9.]+ [num]s +BM_VirtualCallLoop .*x")
  message(FATAL_ERROR "no figure table on stderr:\n${err}")
endif()
