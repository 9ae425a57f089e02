# Sources of the driver's encapsulation protocol, common packet format, device detection, EPATH decoding.
# Library sources: target_sources(CipLinkCore PRIVATE <files relative to driver/>)
# Test sources: list(APPEND CIPLINK_AREA_TEST_SOURCES <files relative to driver/tests/>)

target_sources(CipLinkCore PRIVATE
  connections/TsPath.h
  connections/TsPath.cpp
  network/EpicHeader.h
  network/EpicHeader.cpp
  network/EpicLayer.h
  network/EpicLayer.cpp
  network/EpicLayerParts.h
  network/EpicOriginator.cpp
  network/EpicTarget.cpp
  network/EpicUdp.cpp
  network/EpicListIdentity.h
  network/EpicListIdentity.cpp
  network/EpicSession.h
  network/EpicTargetPool.h
  network/EpicTargetPool.cpp
  network/PfFrame.h
  network/PfFrame.cpp)

list(APPEND CIPLINK_AREA_TEST_SOURCES
  network/CipLinkDetectionTest.cpp
  connections/CipLinkEpathTest.cpp
  network/CipLinkEpicCaptureTest.cpp
  network/CipLinkEpicSessionTest.cpp
  network/CipLinkEpicTargetTest.cpp
  network/CipLinkEpicHeaderTest.cpp
  network/CipLinkListIdentityTest.cpp
  network/CipLinkNetnsDetectionTest.cpp
  network/CipLinkPfFrameTest.cpp
  network/CipLinkSessionRecoveryTest.cpp
  network/CipLinkTargetPoolTest.cpp
  network/EpicTestSupport.h
  network/EpicTestSupport.cpp)
