# The unit tests of the Windows build, cross-built and run under Wine (the
# toolchain's CMAKE_CROSSCOMPILING_EMULATOR): GoogleTest from Debian's
# sources (package googletest), built with the cross compiler; the tests of
# the code shared by both platforms that need no Linux call of their own;
# and tests/platform/*_windows_test.cpp, of the Windows system layer.
set(V2TO3_GOOGLETEST_SOURCE /usr/src/googletest/googletest CACHE PATH
    "GoogleTest's sources, built with the cross compiler")
if(NOT EXISTS ${V2TO3_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${V2TO3_GOOGLETEST_SOURCE} (Debian: googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${V2TO3_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest is no code of ours: its own warnings settings, never errors.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "" COMPILE_WARNING_AS_ERROR OFF)

add_library(test_support STATIC support/scratch_dir.cpp)
target_include_directories(test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
include(support/fault_plan.cmake)
target_link_libraries(test_support PUBLIC street_file_builder fault_plan GTest::gtest)

add_executable(v2to3_tests
  text/text_utils_test.cpp
  format/conversion_rules_test.cpp
  format/street_format_test.cpp
  format/street_file_v2_checks_test.cpp
  platform/fault_plan_test.cpp
  run/fatal_io_error_test.cpp
  writers/new_file_test.cpp
  writers/segment_file_writer_test.cpp
  writers/name_file_writer_test.cpp
  platform/binary_file_windows_test.cpp
  platform/console_events_windows_test.cpp
  platform/console_windows_test.cpp
  platform/disk_space_windows_test.cpp
  platform/folder_lock_windows_test.cpp
  reader/street_file_reader_windows_test.cpp
  control/cut_before_extension_test.cpp
)
set_source_files_properties(control/cut_before_extension_test.cpp PROPERTIES
  COMPILE_DEFINITIONS V2TO3_WINDOWS_BUILD=1)
target_link_libraries(v2to3_tests PRIVATE v2to3_core test_support GTest::gtest_main)
# One test of the whole program: each start of Wine takes about a second,
# which a test per case would pay again and again.
add_test(NAME v2to3_tests COMMAND v2to3_tests)
set_tests_properties(v2to3_tests PROPERTIES TIMEOUT 600 ENVIRONMENT WINEDEBUG=-all)
# The program links none of the fault plan that only tests install.
add_test(NAME v2to3_links_no_fault_plan
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DPROGRAM=$<TARGET_FILE:v2to3>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_fault_plan.cmake)
