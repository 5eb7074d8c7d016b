# The content generators' shared main: what a build relies on when it makes sprites and sounds.
# Arguments: -DSPRITES=<make_sprites> -DSOUNDS=<make_sounds> -DWORK=<scratch folder>
file(REMOVE_RECURSE ${WORK})

function(expect_run what rc_wanted out_pattern err_pattern)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL rc_wanted OR NOT out MATCHES "${out_pattern}" OR NOT err MATCHES "${err_pattern}")
    message(FATAL_ERROR "${what}: exit ${rc} (wanted ${rc_wanted})\nout: ${out}\nerr: ${err}")
  endif()
endfunction()

# An unknown name fails the run, but the names it knows are still written.
expect_run("sprites with an unknown name" 1 "" "make_sprites: no sprite called nosuch\n"
  ${SPRITES} ${WORK}/sprites white nosuch)
if(NOT EXISTS ${WORK}/sprites/white.png)
  message(FATAL_ERROR "make_sprites did not write white.png beside the unknown name")
endif()
expect_run("sounds" 0 "" "^$" ${SOUNDS} ${WORK}/sounds click)
if(NOT EXISTS ${WORK}/sounds/click.wav)
  message(FATAL_ERROR "make_sounds did not write click.wav")
endif()
expect_run("sound list" 0 "(^|\n)click\n" "^$" ${SOUNDS} --list)
expect_run("sprite list" 0 "(^|\n)white\n" "^$" ${SPRITES} --list)
expect_run("no output folder" 2 "" "usage: make_sounds <output folder> <name>... \\| --list" ${SOUNDS})
file(REMOVE_RECURSE ${WORK})
