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
  stack/Mail.h
  stack/Mail.cpp
  stack/NetMail.h
  stack/NetMail.cpp
  stack/StackCommands.cpp
  stack/StackDriver.h
  stack/StackDriver.cpp
  stack/StackLayers.h
  stack/StackLayers.cpp
  stack/StackState.h
  stack/StackState.cpp
  stack/Timer.h
  stack/Timer.cpp)

list(APPEND CIPLINK_AREA_TEST_SOURCES
  CipLinkMailTest.cpp
  CipLinkNetworkTest.cpp
  CipLinkSocketTaskTest.cpp
  CipLinkStackLifeTest.cpp
  CipLinkStackStateTest.cpp
  CipLinkTimerTest.cpp
  StackTestSupport.h
  StackTestSupport.cpp)
