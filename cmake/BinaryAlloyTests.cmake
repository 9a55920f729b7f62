# Test programs, made the same way in every folder.
#
#   binary_alloy_add_tests(<target> FOLDERS <folder>... [LIBRARIES <library>...]
#                          [PREFIX <prefix>] [TIMEOUT <seconds>])
#
# Every file named *_test.cpp in the folders (relative to the calling
# CMakeLists.txt) is compiled into one GoogleTest program <target>, linked with
# the libraries, the test support library and gtest_main; each of its tests
# is registered with ctest, its name prefixed with <prefix>.  The test
# support library brings the precompiled header and the test code's options.
#
# With BINARY_ALLOY_TEST_SHARDS set to N > 0, ctest runs each test program in
# N processes instead (GoogleTest's sharding: every test case in exactly one
# shard), named <target>.shard<i>.  The sanitizer build does so: a sanitized
# process costs about 60 ms to start and to check for leaks at exit (7 ms
# unsanitized), which would be paid once for every test case.
find_package(GTest REQUIRED)
include(GoogleTest)
set(BINARY_ALLOY_TEST_SHARDS 0 CACHE STRING
    "0: ctest runs every test case on its own; N: each test program in N shards")

function(binary_alloy_add_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;TIMEOUT" "FOLDERS;LIBRARIES")
  set(patterns "")
  foreach(folder IN LISTS arg_FOLDERS)
    list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} binary_alloy_test_support GTest::gtest_main)
  target_precompile_headers(${target} REUSE_FROM binary_alloy_test_support)
  if(BINARY_ALLOY_TEST_SHARDS GREATER 0)
    math(EXPR last "${BINARY_ALLOY_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${arg_PREFIX}${target}.shard${shard} COMMAND ${target})
      set_tests_properties(${arg_PREFIX}${target}.shard${shard} PROPERTIES
        TIMEOUT 900
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${BINARY_ALLOY_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    return()
  endif()
  set(properties "")
  if(arg_TIMEOUT)
    set(properties PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" DISCOVERY_TIMEOUT 60 ${properties})
endfunction()
