# The tests' fault plan and their reset of the system layer: test code,
# which the programs never link, but the unit tests, the end-to-end tests
# and the fuzzers do (fuzz/CMakeLists.txt includes this file too).
if(NOT TARGET fault_plan)
  add_library(fault_plan STATIC ${CMAKE_CURRENT_LIST_DIR}/fault_plan.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/platform_reset.cpp)
  target_include_directories(fault_plan PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(fault_plan PUBLIC platform_common)
endif()
