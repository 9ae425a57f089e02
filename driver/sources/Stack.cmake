# Sources of the driver's running stack: start-up and shutdown, timers, states, mails, network layer and socket task.
# Library sources: target_sources(CipLinkCore PRIVATE <files relative to driver/>)
# Test sources: list(APPEND CIPLINK_AREA_TEST_SOURCES <files relative to driver/tests/>)

target_sources(CipLinkCore PRIVATE
  network/Ntw.h
  network/Ntw.cpp
  network/SocketTask.h
  network/SocketTask.cpp
  os/OsSharedLock.h
  os/OsSocketCalls.h
  os/OsSocketCalls.cpp
  os/OsTimer.h
  os/OsTimer.cpp
  stack/AppMail.h
  stack/AppMail.cpp
  stack/EipStack.h
  stack/EipStack.cpp
  os/buffers/Mail.h
  os/buffers/Mail.cpp
  stack/NetworkSwitch.h
  stack/NetworkSwitch.cpp
  stack/StackCommands.cpp
  stack/StackDriver.h
  stack/StackDriver.cpp
  network/NetMail.h
  network/NetMail.cpp
  network/StackCodes.h
  network/StackLayers.h
  network/StackLayers.cpp
  network/UserUpcalls.h
  network/UserUpcalls.cpp
  stack/BuiltLayers.cpp
  stack/StackState.h
  stack/StackState.cpp
  stack/Timer.h
  stack/Timer.cpp)

list(APPEND CIPLINK_AREA_TEST_SOURCES
  network/CipLinkMailTest.cpp
  network/CipLinkNetworkTest.cpp
  network/CipLinkSocketTaskTest.cpp
  stack/CipLinkStackLifeTest.cpp
  stack/CipLinkStackStateTest.cpp
  stack/CipLinkTimerTest.cpp
  stack/StackTestSupport.h
  stack/StackTestSupport.cpp)
