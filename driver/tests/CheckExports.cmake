# Fails unless the library's dynamic symbol table defines exactly the 17
# CipLink_ functions.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(expected
  CipLink_CreateConnection CipLink_DeleteConnection CipLink_Exit CipLink_GetDeviceDetected
  CipLink_GetInterfaces CipLink_Init CipLink_ReceiveEmRes CipLink_SendEmReq_Connected
  CipLink_SendEmReq_UnConnected CipLink_SendReceiveEm_Connected CipLink_SendReceiveEm_UnConnected
  CipLink_SetEmReq CipLink_SetIdentity CipLink_SetIpInTimeOut CipLink_SetLogicalSegmentPath
  CipLink_SetUnConnectedSendReq CipLink_StartDetection)
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND found ${name})
  list(FIND expected ${name} index)
  if(index EQUAL -1)
    message(FATAL_ERROR "unexpected export: ${line}")
  endif()
endforeach()
foreach(name IN LISTS expected)
  list(FIND found ${name} index)
  if(index EQUAL -1)
    message(FATAL_ERROR "missing export: ${name}")
  endif()
endforeach()
