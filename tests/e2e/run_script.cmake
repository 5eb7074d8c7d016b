# Runs one automation script headless in a fresh save directory. Header lines of the script:
#   #! args: <extra options>     passed to the executable
#   #! exit: <code>              the exit code the run must end with (default 0)
#   #! output: <text>            text the combined output must contain (repeatable)
#   #! stdin                     the script is piped in as `--script -` instead of named
#   #! then: <file>              after the run, a second run of the executable with the same
#                                options and saved progress runs <file> (beside the script;
#                                not named .script, so it is no test of its own) and must exit 0
# In the arguments, @FIXTURES@ stands for the tests/fixtures folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(fixtures ${SCRIPT} DIRECTORY)
get_filename_component(fixtures ${fixtures}/../fixtures ABSOLUTE)
file(STRINGS ${SCRIPT} header REGEX "^#! ")
set(args)
set(want_exit 0)
set(want_output)
set(script_args --script ${SCRIPT})
set(input)
set(then_script)
foreach(line IN LISTS header)
  if(line MATCHES "^#! args: (.*)$")
    string(REPLACE "@FIXTURES@" "${fixtures}" expanded "${CMAKE_MATCH_1}")
    separate_arguments(extra UNIX_COMMAND "${expanded}")
    list(APPEND args ${extra})
  elseif(line MATCHES "^#! exit: ([0-9]+)$")
    set(want_exit ${CMAKE_MATCH_1})
  elseif(line MATCHES "^#! output: (.*)$")
    list(APPEND want_output "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^#! stdin$")
    set(script_args --script -)
    set(input INPUT_FILE ${SCRIPT})
  elseif(line MATCHES "^#! then: (.*)$")
    get_filename_component(script_dir ${SCRIPT} DIRECTORY)
    get_filename_component(then_script ${CMAKE_MATCH_1} ABSOLUTE BASE_DIR ${script_dir})
  endif()
endforeach()
execute_process(
  COMMAND ${SHIFTBOT} --headless --save-dir ${WORK}/save ${script_args} ${args}
  WORKING_DIRECTORY ${WORK} ${input}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
message("${out}${err}")
if(NOT code EQUAL want_exit)
  message(FATAL_ERROR "exit code ${code}, expected ${want_exit}")
endif()
foreach(text IN LISTS want_output)
  string(FIND "${out}${err}" "${text}" pos)
  if(pos EQUAL -1)
    message(FATAL_ERROR "output lacks: ${text}")
  endif()
endforeach()
if(then_script)
  execute_process(
    COMMAND ${SHIFTBOT} --headless --save-dir ${WORK}/save --script ${then_script} ${args}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
  message("${out}${err}")
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "second run (${then_script}): exit code ${code}, expected 0")
  endif()
endif()
