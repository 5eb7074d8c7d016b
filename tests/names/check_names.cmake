# The glossary of registered names, run against the real executable:
#   MODE=described  every field and operation has a description (--describe-all fails if not)
#   MODE=doc        docs/names.md is what --describe-all --markdown writes now
#   MODE=unknown    --describe of an unknown type fails, naming the type it was near
# Arguments: -DSHIFTBOT=<exe> -DDOC=<docs/names.md> -DMODE=...
if(MODE STREQUAL "described" OR MODE STREQUAL "doc")
  execute_process(COMMAND ${SHIFTBOT} --describe-all --markdown
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "shiftbot --describe-all failed (${rc}); give each of these a "
      ".describe(\"...\") where it is registered:\n${err}")
  endif()
  if(MODE STREQUAL "doc")
    file(READ ${DOC} checked_in)
    if(NOT checked_in STREQUAL out)
      message(FATAL_ERROR "docs/names.md is out of date; write it again with `make names`, or\n"
        "  build/default/shiftbot --describe-all --markdown > docs/names.md")
    endif()
  endif()
elseif(MODE STREQUAL "unknown")
  execute_process(COMMAND ${SHIFTBOT} --describe RoboTransformControler
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc EQUAL 0 OR NOT err MATCHES "did you mean RoboTransformControler_QVD1")
    message(FATAL_ERROR "expected a failure naming RoboTransformControler_QVD1, got ${rc}:\n${out}${err}")
  endif()
  execute_process(COMMAND ${SHIFTBOT} --describe RoboTransformControler_QVD1
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "HourseCamPosition +Follow-camera target")
    message(FATAL_ERROR "--describe RoboTransformControler_QVD1 gave ${rc}:\n${out}${err}")
  endif()
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
