# Replays a fuzz target's seeds with a temporary folder of the replay's own
# (a target that writes its input to a file writes it there) and fails when
# the replay fails or leaves a file behind in it; exit code 77 of the replay
# main (no seed found) is passed on, for CTest to skip the test.
# cmake -DREPLAY=<program> [-DARGS=<option>[;...]] -DSEEDS=<seed>[;<seed>...] -DWORK=<folder> -P ReplayLeavesNoInput.cmake
string(RANDOM LENGTH 16 token)
set(folder "${WORK}/replay-tmp-${token}")
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${folder}" "${REPLAY}" ${ARGS} ${SEEDS}
  RESULT_VARIABLE result)
file(GLOB left "${folder}/*")
file(REMOVE_RECURSE "${folder}")
if(result EQUAL 77)
  message("no fuzz inputs found; skipping")
  return()
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the replay failed: ${result}")
endif()
if(left)
  message(FATAL_ERROR "the replay left files behind: ${left}")
endif()
