# Shared compile settings and the helpers every folder uses to declare its
# libraries and test executables.

add_library(korvo_warnings INTERFACE)
target_compile_options(korvo_warnings INTERFACE
  -Wall -Wextra -Wshadow -Woverloaded-virtual)
if(KORVO_WERROR)
  target_compile_options(korvo_warnings INTERFACE -Werror)
endif()

# Any sanitizer report stops the program with a failing exit code, so that
# a test under a sanitizer passes only when nothing was reported. CTest sets
# the runtime options (KorvoSanitizerEnvironment.cmake) for every test.
set(KORVO_SANITIZER_OPTIONS "")
if(KORVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  list(APPEND KORVO_SANITIZER_OPTIONS TSAN_OPTIONS)
endif()
if(KORVO_ASAN OR KORVO_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  list(APPEND KORVO_SANITIZER_OPTIONS ASAN_OPTIONS UBSAN_OPTIONS)
endif()
# The fuzz build: every library, program and test is built as the address
# and undefined-behaviour build, and every library's code also gives the
# fuzzer its coverage; only the fuzz programs link libFuzzer itself
# (korvo_add_fuzz_target). So the whole build links and its tests run under
# the sanitizers, while the fuzz targets see the coverage of every layer.
if(KORVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORVO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(KORVO_SANITIZER_OPTIONS)
  list(REMOVE_DUPLICATES KORVO_SANITIZER_OPTIONS)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/KorvoSanitizerEnvironment.cmake.in
                 ${CMAKE_BINARY_DIR}/KorvoSanitizerEnvironment.cmake @ONLY)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY
               TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/KorvoSanitizerEnvironment.cmake)
endif()

# Shared libraries must resolve every symbol at link time. Not in the fuzz
# build: clang links its sanitizer runtime into the programs only, and the
# libraries find its symbols there when they load.
if(KORVO_FUZZ)
  set(KORVO_NO_UNDEFINED_LINK_OPTION "")
else()
  set(KORVO_NO_UNDEFINED_LINK_OPTION "-Wl,--no-undefined")
endif()

# korvo_shared_library(<target> <sources...>): a shared library with hidden
# default visibility, no undefined symbols, and an export macro header
# <target>_export.h defining <TARGET>_EXPORT.
function(korvo_shared_library target)
  add_library(${target} SHARED ${ARGN})
  target_link_libraries(${target} PRIVATE korvo_warnings)
  target_link_options(${target} PRIVATE ${KORVO_NO_UNDEFINED_LINK_OPTION})
  korvo_export_macro(${target})
endfunction()

# korvo_export_macro(<target>): the export macro header <target>_export.h
# defining <TARGET>_EXPORT, visible to the target and to what links it.
function(korvo_export_macro target)
  string(TOUPPER ${target} upper)
  string(MAKE_C_IDENTIFIER ${upper} macro)
  set(export_dir ${CMAKE_CURRENT_BINARY_DIR}/export)
  file(CONFIGURE OUTPUT ${export_dir}/${target}_export.h CONTENT
"#pragma once
// Export macro of the ${target} library.
#if defined(${macro}_BUILDING)
#define ${macro}_EXPORT __attribute__((visibility(\"default\")))
#else
#define ${macro}_EXPORT
#endif
")
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${export_dir}>)
  target_compile_definitions(${target} PRIVATE ${macro}_BUILDING)
endfunction()

# korvo_add_test(<target> SOURCES <files...> [LIBRARIES <libs...>] [QT] [IN_ORDER])
# One GoogleTest executable, its cases registered with CTest one by one.
# QT: the executable starts an offscreen QApplication before the tests run.
# IN_ORDER: the cases share what earlier cases built and run in their order,
# in one process: the executable is one CTest test named after it.
# Test programs compile with -O1 -g1 in the default build: about 40 % less
# compile time than -O2 -g, line numbers still in every backtrace; the code
# under test keeps the build's own flags.
option(KORVO_LIGHT_TESTS "Compile test programs with -O1 -g1 in RelWithDebInfo builds" ON)
# Test programs also compile their sources in batches (one translation unit per
# batch): each test source parses much the same standard library, Qt and
# GoogleTest headers, so batching saves most of that work. Names local to one
# test source (anonymous namespaces, statics) must therefore be unique within
# its test program.
option(KORVO_UNITY_TESTS "Compile the sources of each test program in batches" ON)
option(KORVO_UNITY_LIBRARIES "Compile the sources of the libraries that ask for it in batches" ON)
set(KORVO_UNITY_BATCH 8 CACHE STRING "Sources per batch")

# korvo_batch_sources(<targets...>): the targets' sources compile in batches
# (KORVO_UNITY_LIBRARIES), like those of the test programs; names local to one
# of their sources must be unique within the target.
function(korvo_batch_sources)
  if(KORVO_UNITY_LIBRARIES)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVO_UNITY_BATCH})
  endif()
endfunction()

function(korvo_add_test target)
  cmake_parse_arguments(ARG "QT;IN_ORDER" "" "SOURCES;LIBRARIES;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(KORVO_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVO_UNITY_BATCH})
  endif()
  if(KORVO_LIGHT_TESTS)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
  endif()
  target_link_libraries(${target} PRIVATE korvo_warnings ${ARG_LIBRARIES})
  if(ARG_QT)
    target_link_libraries(${target} PRIVATE KorvoTestSupportQt)
  else()
    target_link_libraries(${target} PRIVATE KorvoTestSupport)
  endif()
  target_compile_definitions(${target} PRIVATE
    KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVO_BIN_DIR="${KORVO_BIN_DIR}")
  if(ARG_IN_ORDER)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
  endif()
endfunction()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# korvo_string_table(<target> <table.tsv> <function>): compiles the string
# table into <target> as `const char* <function>(unsigned id)`, returning the
# UTF-8 text of an id or nullptr. Each library wraps it in its own lookup.
function(korvo_string_table target table function)
  get_filename_component(table_path ${table} ABSOLUTE)
  get_filename_component(table_name ${table} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${table_name}_strings.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/string_table.py
            ${table_path} ${output} ${function}
    DEPENDS ${table_path} ${PROJECT_SOURCE_DIR}/cmake/string_table.py
    COMMENT "String table ${table_name} of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# korvo_add_fuzz_target(<target> SOURCES <files...> [LIBRARIES <libs...>]
#                       [INCLUDES <folders...>] [DEFINITIONS <definitions...>]
#                       SEEDS <files or folders...>)
# A fuzz entry point (LLVMFuzzerTestOneInput) with its seed corpus. With
# -DKORVO_FUZZ=ON (clang) it is a libFuzzer program; in every other build the
# same sources run under a replay main. Either way CTest replays the seeds
# through it as <target>.SeedReplay (skipped when none of them exists), with
# a temporary folder of the replay's own that it must leave empty
# (tests/support/fuzz/ReplayLeavesNoInput.cmake). Every fuzz program keeps
# the user's state folder of its own run (tests/support/fuzz/FuzzRunState.cpp).
# Helpers: tests/support/fuzz/FuzzInput.h, FuzzFile.h.
function(korvo_add_fuzz_target target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;INCLUDES;DEFINITIONS;SEEDS" ${ARGN})
  set(support ${PROJECT_SOURCE_DIR}/tests/support/fuzz)
  set(seeds)
  foreach(seed IN LISTS ARG_SEEDS)
    if(EXISTS ${seed})
      list(APPEND seeds ${seed})
    endif()
  endforeach()
  if(KORVO_FUZZ)
    set(program ${target})
    add_executable(${program} ${ARG_SOURCES} ${support}/FuzzRunState.cpp)
    target_compile_options(${program} PRIVATE -fsanitize=fuzzer)
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
    set(replay_args -runs=0)
  else()
    set(program ${target}Replay)
    add_executable(${program} ${ARG_SOURCES} ${support}/FuzzRunState.cpp ${support}/FuzzReplay.cpp)
    set(replay_args)
  endif()
  if(seeds OR NOT KORVO_FUZZ)
    add_test(NAME ${target}.SeedReplay
      COMMAND ${CMAKE_COMMAND} -DREPLAY=$<TARGET_FILE:${program}> "-DARGS=${replay_args}" "-DSEEDS=${seeds}"
              -DWORK=${CMAKE_CURRENT_BINARY_DIR} -P ${support}/ReplayLeavesNoInput.cmake)
    set_tests_properties(${target}.SeedReplay PROPERTIES SKIP_REGULAR_EXPRESSION "no fuzz inputs found")
  endif()
  target_include_directories(${program} PRIVATE ${support} ${ARG_INCLUDES})
  target_compile_definitions(${program} PRIVATE KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ${ARG_DEFINITIONS})
  target_link_libraries(${program} PRIVATE korvo_warnings KorvoTestSupport ${ARG_LIBRARIES})
endfunction()
