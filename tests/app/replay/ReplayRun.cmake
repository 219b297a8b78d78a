# Records a headless run of a scenario script and replays the recording, then checks what
# the replay must show.
#   cmake -DPROGRAM=scopeline -DSCRIPT=FILE -DWORK=DIR -DCASE=same|changed-data|failed|crash
#         [-DDATA=DIR -DEDIT_FILE=REL -DEDIT_FROM=TEXT -DEDIT_TO=TEXT] -P ReplayRun.cmake
#
# same          the replay ends as the same run: exit 0, the same analytics file and debug log
# changed-data  the replay on an edited copy of the data parts from the recording at a frame
# failed        a failed script leaves its recording next to the debug log; replaying that
#               copy fails the same way
# crash         a run killed by SIGABRT leaves its recording next to the debug log, and it
#               replays up to where the run stopped
# desktop       the script played in the desktop window (on the machine's clock) ends in a
#               screenshot; the replay in the window draws the same picture at that frame,
#               with the same analytics file and debug log
file(REMOVE_RECURSE ${WORK})
set(rec ${WORK}/recorded)
set(rep ${WORK}/replayed)

# The replay wrote the recorded run's analytics file and debug log, line for line.
function(same_files)
  foreach(f analytics.jsonl debug.log)
    file(READ ${rec}/${f} a)
    file(READ ${rep}/${f} b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "the replay's ${f} differs from the recorded run's")
    endif()
  endforeach()
endfunction()

if(CASE STREQUAL "desktop")
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{SDL_AUDIODRIVER} dummy)
  set(picture --size 640x360 --frames 2)
  execute_process(COMMAND ${PROGRAM} --script ${SCRIPT} --profile ${rec} --screenshot ${WORK}/recorded.png ${picture}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  file(GLOB file ${rec}/replays/*.replay)
  if(NOT rc EQUAL 0 OR NOT file)
    message(FATAL_ERROR "the desktop run failed (${rc}) or left no recording:\n${err}")
  endif()
  execute_process(COMMAND ${PROGRAM} --replay ${file} --profile ${rep} --screenshot ${WORK}/replayed.png ${picture}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "the same run to the end")
    message(FATAL_ERROR "the desktop replay exited with ${rc}:\n${out}${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/recorded.png ${WORK}/replayed.png RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "the replay's picture differs from the recorded run's: ${WORK}/recorded.png, ${WORK}/replayed.png")
  endif()
  same_files()
  return()
endif()

if(CASE STREQUAL "crash")
  execute_process(COMMAND timeout -s ABRT 3 ${PROGRAM} --headless --script ${SCRIPT} --profile ${rec}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT EXISTS ${rec}/debug.crash.replay)
    message(FATAL_ERROR "the killed run (exit ${rc}) left no recording next to its debug log")
  endif()
  execute_process(COMMAND ${PROGRAM} --replay ${rec}/debug.crash.replay --headless --profile ${rep}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "without its end line")
    message(FATAL_ERROR "replaying the crashed run: exit ${rc}\n${out}${err}")
  endif()
  return()
endif()

execute_process(COMMAND ${PROGRAM} --headless --script ${SCRIPT} --profile ${rec}
                RESULT_VARIABLE recorded_rc OUTPUT_QUIET ERROR_VARIABLE recorded_err)
file(GLOB recordings ${rec}/replays/*.replay)
list(LENGTH recordings n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one recording in the profile, found ${n}")
endif()
set(file ${recordings})

if(CASE STREQUAL "same")
  if(NOT recorded_rc EQUAL 0)
    message(FATAL_ERROR "the recorded run failed (${recorded_rc}):\n${recorded_err}")
  endif()
  execute_process(COMMAND ${PROGRAM} --replay ${file} --headless --profile ${rep}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "the same run to the end")
    message(FATAL_ERROR "the replay exited with ${rc}:\n${out}${err}")
  endif()
  same_files()
elseif(CASE STREQUAL "changed-data")
  file(COPY ${DATA}/ DESTINATION ${WORK}/data)
  file(READ ${WORK}/data/${EDIT_FILE} text)
  string(FIND "${text}" "${EDIT_FROM}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${EDIT_FILE} has no \"${EDIT_FROM}\" to edit")
  endif()
  string(REPLACE "${EDIT_FROM}" "${EDIT_TO}" text "${text}")
  file(WRITE ${WORK}/data/${EDIT_FILE} "${text}")
  execute_process(COMMAND ${PROGRAM} --replay ${file} --headless --data ${WORK}/data --profile ${rep}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 3 OR NOT err MATCHES "parts from the recording at frame [0-9]+: " OR NOT err MATCHES "data folder differs")
    message(FATAL_ERROR "expected the replay to report where it parts (exit 3), found exit ${rc}:\n${out}${err}")
  endif()
elseif(CASE STREQUAL "failed")
  if(NOT recorded_rc EQUAL 1)
    message(FATAL_ERROR "the script was meant to fail, exit ${recorded_rc}")
  endif()
  if(NOT EXISTS ${rec}/debug.failed.replay)
    message(FATAL_ERROR "the failed run left no recording next to its debug log")
  endif()
  execute_process(COMMAND ${PROGRAM} --replay ${rec}/debug.failed.replay --headless --profile ${rep}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${recorded_err}" want)
  string(FIND "${err}" "${want}" at)
  if(NOT rc EQUAL 1 OR at LESS 0)
    message(FATAL_ERROR "the replay did not fail as the run did (exit ${rc}):\n${err}\nthe run:\n${want}")
  endif()
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
