# Two headless runs with the same seed and script on fresh profiles write the same analytics
# file, byte for byte; a second launch on one of the profiles appends lines that carry the
# next launch number and a run id of their own.
#   cmake -DPROGRAM=scopeline -DSCRIPT=FILE -DWORK=DIR -P SameRunTwice.cmake
file(REMOVE_RECURSE ${WORK})
foreach(p a b)
  execute_process(COMMAND ${PROGRAM} --headless --seed 7 --script ${SCRIPT} --profile ${WORK}/${p}
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${p} exited with ${rc}")
  endif()
endforeach()
file(READ ${WORK}/a/analytics.jsonl first)
file(READ ${WORK}/b/analytics.jsonl second)
if(first STREQUAL "")
  message(FATAL_ERROR "the run sent no analytics events")
endif()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two identical runs wrote different analytics files:\n${first}\n---\n${second}")
endif()

# The script expects a first launch and may fail its checks now; its events are what counts.
execute_process(COMMAND ${PROGRAM} --headless --seed 7 --script ${SCRIPT} --profile ${WORK}/a
                OUTPUT_QUIET ERROR_QUIET)
file(STRINGS ${WORK}/a/analytics.jsonl lines)
list(LENGTH lines count)
string(LENGTH "${first}" firstSize)
file(READ ${WORK}/a/analytics.jsonl both)
string(SUBSTRING "${both}" 0 ${firstSize} kept)
if(NOT kept STREQUAL first)
  message(FATAL_ERROR "the second launch changed the first launch's lines")
endif()
list(GET lines 0 firstLine)
math(EXPR lastIndex "${count} - 1")
list(GET lines ${lastIndex} lastLine)
string(JSON firstRun GET "${firstLine}" run)
string(JSON lastRun GET "${lastLine}" run)
string(JSON firstLaunch GET "${firstLine}" launch)
string(JSON lastLaunch GET "${lastLine}" launch)
if(NOT firstLaunch EQUAL 1 OR NOT lastLaunch EQUAL 2 OR firstRun STREQUAL lastRun)
  message(FATAL_ERROR "launches not told apart: ${firstLine}\n${lastLine}")
endif()
