# Fails when docs/FIELDS.md differs from what the program prints now.
#   cmake -DPROGRAM=<scopeline> -DDOC=<repo>/docs/FIELDS.md -P CheckFieldReference.cmake
execute_process(COMMAND ${PROGRAM} --list-types OUTPUT_VARIABLE now RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --list-types failed (${rc})")
endif()
file(READ ${DOC} kept)
if(NOT now STREQUAL kept)
  message(FATAL_ERROR "docs/FIELDS.md is stale: a type, field, unit, range or default changed. "
                      "Refresh it from the repository root with:\n  build/scopeline --list-types > docs/FIELDS.md")
endif()
message(STATUS "docs/FIELDS.md matches the registered types")
