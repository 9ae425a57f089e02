# Sources of the driver's explicit messaging: link table, client blocks, scanner devices, connection
# manager (originator side, Connection Manager and Connection objects), application task, user
# connection layer.
# Library sources: target_sources(CipLinkCore PRIVATE <files relative to driver/>)
# Test sources: list(APPEND CIPLINK_AREA_TEST_SOURCES <files relative to driver/tests/>)

target_sources(CipLinkCore PRIVATE
  connections/CcoConnectionRecord.h
  connections/CipFrame.h
  connections/CipFrame.cpp
  connections/ConnectionManager.h
  connections/ConnectionManager.cpp
  connections/ConnectionManagerObject.h
  connections/ConnectionManagerObject.cpp
  connections/ConnectionObjects.h
  connections/ConnectionObjects.cpp
  connections/ExplicitFrames.h
  connections/ExplicitFrames.cpp
  connections/ForwardOpenCodec.h
  connections/ForwardOpenCodec.cpp
  connections/LinkRecord.h
  connections/LinkTable.h
  connections/ScnDeviceRecord.h
  connections/LinkTable.cpp
  connections/OriginatorSerial.h
  connections/OriginatorSerial.cpp
  connections/RequestContext.h
  connections/UserConnections.h
  connections/UserConnections.cpp
  stack/AppDeviceCache.h
  stack/AppDeviceCache.cpp
  stack/AppTask.h
  stack/AppTask.cpp
  stack/EmBlocks.h
  stack/EmBlocks.cpp
  stack/ScannerDevices.h
  stack/ScannerDevices.cpp
  stack/ScannerImage.h
  stack/ScannerImage.cpp)

list(APPEND CIPLINK_AREA_TEST_SOURCES
  stack/CipLinkAppDeviceCacheTest.cpp
  connections/CipLinkConnectionObjectsTest.cpp
  stack/CipLinkDefaultLayersTest.cpp
  connections/CipLinkExplicitCaptureTest.cpp
  stack/CipLinkExplicitMessagingTest.cpp
  connections/CipLinkExplicitRequestTest.cpp
  connections/CipLinkForwardOpenCodecTest.cpp
  connections/CipLinkLinkTableTest.cpp
  connections/CipLinkOriginatorSerialTest.cpp
  stack/CipLinkRequestRecordTest.cpp
  stack/CipLinkScannerDevicesTest.cpp
  stack/CipLinkScannerImageTest.cpp
  stack/MessagingTestSupport.h
  stack/MessagingTestSupport.cpp)
