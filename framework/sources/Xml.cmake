# Sources of the framework's XML document tools and the XML description loader.
# Library sources: target_sources(KORVO_Kel PRIVATE <files relative to framework/>)
# Test sources: list(APPEND KEL_AREA_TEST_SOURCES <files relative to framework/tests/>)

# libxml2 stays behind the framework's XML classes: no other target sees it.
find_package(LibXml2 REQUIRED)
target_link_libraries(KORVO_Kel PRIVATE LibXml2::LibXml2)

target_sources(KORVO_Kel PRIVATE
  core/CAppComPtr.h
  core/CAppToolsXML.h
  core/CAppToolsXML.cpp
  core/CAppToolsXMLHandles.h
  core/CAppToolsXMLDocument.h
  core/CAppToolsXMLDocument.cpp
  core/CAppToolsXMLElement.h
  core/CAppToolsXMLElement.cpp
  core/CAppToolsXMLListElement.h
  core/CAppToolsXMLListElement.cpp
  core/CAppToolsXMLSchemaCollection.h
  core/CAppToolsXMLSchemaCollection.cpp
  core/CAppStreamXML.h
  core/CAppStreamXML.cpp
  core/CAppStreamXMLLoadStream.h
  core/CAppStreamXMLLoadStream.cpp
  core/CAppStreamXMLLoadRecord.h
  core/CAppStreamXMLLoadRecord.cpp
  core/CAppStreamXMLSaveStream.h
  core/CAppStreamXMLSaveStream.cpp
  core/CAppStreamXMLSaveRecord.h
  core/CAppStreamXMLSaveRecord.cpp)
list(APPEND KEL_AREA_TEST_SOURCES
  KelTestXml.h
  KelTestXmlClasses.h
  KelTestXmlClasses.cpp
  CAppToolsXMLTest.cpp
  CAppStreamXMLTest.cpp)
