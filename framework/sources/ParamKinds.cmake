# Sources of the framework's value, numeric, enumerated and byte-array parameters.
# Library sources: target_sources(KORVO_Kel PRIVATE <files relative to framework/>)
# Test sources: list(APPEND KEL_AREA_TEST_SOURCES <files relative to framework/tests/>)
target_sources(KORVO_Kel PRIVATE
  core/CAppKeyPattern.h
  core/CAppKeyPattern.cpp
  core/CAppStringList.h
  core/CAppParamProfiles.h
  core/CAppParamProfiles.cpp
  core/CAppParamValue.h
  core/CAppParamValue.cpp
  core/CAppParamNumeric.h
  core/CAppParamNumeric.cpp
  core/CAppParamListKey.h
  core/CAppParamListKey.cpp
  core/CAppParamEntryData.h
  core/CAppParamEnumSingle.h
  core/CAppParamEnumSingle.cpp
  core/CAppParamEnumMulti.h
  core/CAppParamEnumMulti.cpp
  core/CAppParamArray.h
  core/CAppParamArray.cpp
  core/CAppParamAddress.h
  core/CAppParamAddress.cpp
  core/CAppParamStruct.h
  core/CAppParamStruct.cpp
  core/CAppParamMail.h
  core/CAppParamMail.cpp
  core/CAppParamDefStruct.h
  core/CAppParamDefStruct.cpp)
list(APPEND KEL_AREA_TEST_SOURCES
  KelTestKinds.h
  CAppParamValueTest.cpp
  CAppParamNumericTest.cpp
  CAppParamEnumSingleTest.cpp
  CAppParamEnumMultiTest.cpp
  CAppParamListKeyTest.cpp
  CAppParamArrayTest.cpp
  CAppParamMailTest.cpp
  CAppParamProfilesTest.cpp)
