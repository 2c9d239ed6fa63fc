# Build helpers shared by every folder. A folder's sources are all the .cpp files below it except
# programs (files named *_main.cpp), so adding a file never means touching a list.

function(xandrel_collect_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER found EXCLUDE REGEX "_main\\.cpp$")
  if(NOT found)
    set(stub "${CMAKE_BINARY_DIR}/stubs/${ARGV2}_empty.cpp")
    if(NOT EXISTS "${stub}")
      file(WRITE "${stub}" "// no sources yet\n")
    endif()
    set(found "${stub}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# xandrel_library(<target> STATIC|SHARED [OUTPUT_NAME n]) builds every source of this folder.
function(xandrel_library target kind)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "" ${ARGN})
  xandrel_collect_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}" ${target})
  add_library(${target} ${kind} ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
endfunction()

# xandrel_test(<target> [SHARDS n] [ALONE case...] LIBS ...) builds every .cpp of the calling tests
# folder into one GoogleTest program, which starts with the interrupts at their default
# (tests/interrupts_at_default.cpp), and registers its cases with CTest (in a quick test build,
# its n shards, 4 unless given: a program whose cases start many processes takes more, so that no
# shard runs near the per-test time limit on a machine of two cores). Each ALONE case (a
# GoogleTest filter, "Suite.Case" or a pattern) is a CTest test of its own, named after it, and
# left out of the shards: a case that takes a large share of a shard's time does not share one.
function(xandrel_test target)
  cmake_parse_arguments(ARG "" "SHARDS" "ALONE;LIBS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 4)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources} ${CMAKE_SOURCE_DIR}/tests/interrupts_at_default.cpp)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  if(XANDREL_QUICK_TEST_BUILD)
    # A test file is mostly GoogleTest's headers and long test bodies, whose optimisation costs
    # more build time than it saves in a single run; the libraries under test keep the build's
    # optimisation.
    target_precompile_headers(${target} PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    XANDREL_SAMPLES_DIR="${XANDREL_SAMPLES_DIR}"
    XANDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    XANDREL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  if(XANDREL_QUICK_TEST_BUILD)
    # One run of every test: each program runs its cases in a few processes (GoogleTest's
    # shards) instead of one process per case, whose start under the sanitizers costs more than
    # most cases; a failing case is named at the end of its shard's output.
    set(environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}")
    if(ARG_ALONE)
      list(JOIN ARG_ALONE ":" alone)
      list(APPEND environment "GTEST_FILTER=-${alone}")
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}/${shard} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
      set_tests_properties(${target}/${shard} PROPERTIES
        ENVIRONMENT "${environment};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    # A case of its own that matches no case of the program (renamed or removed) fails: it would
    # pass, testing nothing.
    foreach(case IN LISTS ARG_ALONE)
      add_test(NAME ${target}/${case} COMMAND ${target} --gtest_filter=${case}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
      set_tests_properties(${target}/${case} PROPERTIES
        FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from 0 test suites ran")
    endforeach()
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
endfunction()

# xandrel_bench(<target> LIBS ...) builds every .cpp of the calling bench folder into one program.
function(xandrel_bench target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE XANDREL_SAMPLES_DIR="${XANDREL_SAMPLES_DIR}")
endfunction()
