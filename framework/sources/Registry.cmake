# Sources of the framework's class registry, resources and profiles, rules.
# Library sources: target_sources(KORVO_Kel PRIVATE <files relative to framework/>)
# Test sources: list(APPEND KEL_AREA_TEST_SOURCES <files relative to framework/tests/>)
target_sources(KORVO_Kel PRIVATE
  core/CAppKelRegistrations.h
  core/CAppKelRegistrations.cpp
  core/CAppEmptyProfile.h
  core/CAppEmptyProfile.cpp
  core/CAppHostInterface.h
  core/CAppHostInterface.cpp
  core/CAppImageList.h
  core/CAppImageList.cpp
  core/CAppSheet.h
  core/CAppSheet.cpp
  core/CAppDlgProgress.h
  core/CAppDlgProgress.cpp
  core/CAppLnkWnd.h
  core/CAppLnkWnd.cpp
  core/CAppLnkSheet.h
  core/CAppLnkSheet.cpp
  core/CAppLnkDebug.h
  core/CAppLnkDebug.cpp
  core/CAppRuleParam.h
  core/CAppRuleParam.cpp
  core/CAppRuleFilter.h
  core/CAppRuleFilter.cpp
  core/CAppRuleStream.h
  core/CAppRuleStream.cpp
  core/CAppRuleOnPage.h
  core/CAppRuleCheckParam.h
  core/CAppRuleCheckParam.cpp
  core/CAppRuleInitParam.h
  core/CAppRuleInitParam.cpp
  core/CAppRuleMultiColumns.h
  core/CAppRuleMultiColumns.cpp
  core/CAppRuleMultiColumnsGroup.h
  core/CAppRuleMultiColumnsGroup.cpp
  core/CAppRuleArrayDumpExt.h
  core/CAppRuleArrayDumpExt.cpp
  core/CAppRuleFilterByKey.h
  core/CAppRuleFilterByKey.cpp
  core/CAppRuleFilterByAlias.h
  core/CAppRuleFilterByAlias.cpp
  core/CAppRuleFilterByKeyInParam.h
  core/CAppRuleFilterByKeyInParam.cpp
  core/CAppRuleFilterByValue.h
  core/CAppRuleFilterByValue.cpp)
list(APPEND KEL_AREA_TEST_SOURCES
  KelTestHost.h
  CAppDynamicTest.cpp
  CAppRuleTest.cpp
  CAppDlgProgressTest.cpp
  CAppLnkWndTest.cpp)

# A client library that registers a class when it is loaded and takes it
# back when it is unloaded, loaded by the registry tests.
add_library(KelTestRegistryModule MODULE tests/KelTestRegistryModule.cpp)
target_link_libraries(KelTestRegistryModule PRIVATE KORVO_Kel korvo_warnings)
cmake_language(DEFER CALL add_dependencies KORVO_Kel_tests KelTestRegistryModule)
