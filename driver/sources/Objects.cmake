# Sources of the driver's object manager, message router, explicit-message server, Identity, TCP/IP Interface and Ethernet Link objects.
# Library sources: target_sources(CipLinkCore PRIVATE <files relative to driver/>)
# Test sources: list(APPEND CIPLINK_AREA_TEST_SOURCES <files relative to driver/tests/>)

target_sources(CipLinkCore PRIVATE
  objects/AppTransactions.h
  objects/AppTransactions.cpp
  objects/EthernetLinkObject.h
  objects/EthernetLinkObject.cpp
  objects/ExpMsgServer.h
  objects/ExpMsgServer.cpp
  objects/IdentityObject.h
  objects/IdentityObject.cpp
  objects/MessageRouter.h
  objects/MessageRouter.cpp
  objects/MrRequest.h
  objects/ObjReplyWriter.h
  objects/ObjReplyWriter.cpp
  objects/ObjRequest.h
  objects/ObjectApi.h
  objects/ObjectApi.cpp
  objects/ObjectLayers.h
  objects/ObjectLayers.cpp
  objects/ObjectManager.h
  objects/ObjectManager.cpp
  objects/RequestFrame.h
  objects/RequestFrame.cpp
  objects/StandardClassLevel.h
  objects/StandardClassLevel.cpp
  objects/TcpIpObject.h
  objects/TcpIpObject.cpp)

list(APPEND CIPLINK_AREA_TEST_SOURCES
  objects/CipLinkEthernetLinkObjectTest.cpp
  objects/CipLinkExpMsgServerTest.cpp
  objects/CipLinkIdentityObjectTest.cpp
  objects/CipLinkMessageRouterTest.cpp
  objects/CipLinkObjectApiTest.cpp
  objects/CipLinkObjectManagerTest.cpp
  objects/CipLinkTargetIdentityTest.cpp
  objects/CipLinkTcpIpObjectTest.cpp
  objects/ObjectsTestSupport.h
  objects/ObjectsTestSupport.cpp)
