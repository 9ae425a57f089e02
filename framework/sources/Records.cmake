# Sources of the framework's serialisation records, the binary parameter stream.
# Library sources: target_sources(KORVO_Kel PRIVATE <files relative to framework/>)
# Test sources: list(APPEND KEL_AREA_TEST_SOURCES <files relative to framework/tests/>)
target_sources(KORVO_Kel PRIVATE
  core/CAppStreamBinStream.h
  core/CAppStreamBinStream.cpp
  core/CAppStreamBinSave.h
  core/CAppStreamBinSave.cpp
  core/CAppStreamBinLoad.h
  core/CAppStreamBinLoad.cpp
  core/CAppStreamBinClone.h
  core/CAppStreamBinClone.cpp)
list(APPEND KEL_AREA_TEST_SOURCES
  KelTestStreamBin.h
  CAppRecordTest.cpp
  CAppDataRecordTest.cpp
  CAppStreamBinTest.cpp
  CAppStreamBinDamageTest.cpp)

option(KORVO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
# The reader of outside files is fuzzed in a build of its own: the library
# is instrumented, and its sanitizer symbols come from the fuzzer program.
if(KORVO_FUZZ)
  target_compile_options(KORVO_Kel PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(KORVO_Kel PRIVATE -Wl,-z,undefs)
  add_subdirectory(fuzz)
endif()

# The benchmark that bench/streambin/run drives (not a test).
add_executable(KelStreamBinBench bench/StreamBinBench.cpp)
target_link_libraries(KelStreamBinBench PRIVATE KORVO_Kel Qt6::Core korvo_warnings)
