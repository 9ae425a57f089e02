# Replays a fuzz target's seeds with a temporary folder of the replay's own
# (the target writes each input there) and fails when the replay fails or
# leaves a file behind in it.
# cmake -DREPLAY=<program> -DSEEDS=<folder>[;<folder>...] -DWORK=<folder> -P ReplayLeavesNoInput.cmake
string(RANDOM LENGTH 16 token)
set(folder "${WORK}/replay-tmp-${token}")
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${folder}" "${REPLAY}" ${SEEDS}
  RESULT_VARIABLE result)
file(GLOB left "${folder}/*")
file(REMOVE_RECURSE "${folder}")
if(result EQUAL 77)
  return()
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the replay failed: ${result}")
endif()
if(left)
  message(FATAL_ERROR "the replay left files behind: ${left}")
endif()
