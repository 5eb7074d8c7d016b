# The soak test: random presses over the game's scenes for SECONDS of game time with a fixed
# seed, in a fresh save directory; fails on a crash or on any failed internal check.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${SHIFTBOT} --headless --monkey ${SECONDS} --seed ${SEED} --stats --save-dir ${WORK}/save
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT code EQUAL 0)
  # The game's own log is long; its last lines hold the crash report.
  string(LENGTH "${err}" n)
  if(n GREATER 20000)
    math(EXPR from "${n} - 20000")
    string(SUBSTRING "${err}" ${from} -1 err)
  endif()
  message("${err}")
  message(FATAL_ERROR "the soak run ended with ${code}")
endif()
