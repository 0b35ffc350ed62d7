# stinfo, the inspector: a library of everything it does (loading, the
# outputs, the comparison, the export), shared by the program, its tests
# and its fuzzer, plus a thin main.

find_package(CLI11 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

set(STINFO_SOURCES
  ${PROJECT_SOURCE_DIR}/src/inspector/street_content.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/display_text.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/old_file_loader.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/set_loader.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/street_input.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/summary_report.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/record_listing.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/json_document.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/expected_translation.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/set_comparison.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/svg_map.cpp
)
add_library(stinfo_core STATIC ${STINFO_SOURCES} src/inspector/stinfo_command.cpp)
target_link_libraries(stinfo_core PUBLIC street_format CLI11::CLI11 nlohmann_json::nlohmann_json)
target_compile_definitions(stinfo_core PRIVATE V2TO3_VERSION="${PROJECT_VERSION}")
# The export into GIS formats needs GDAL, linked dynamically into stinfo
# alone; without it stinfo is built all the same and says that export
# needs GDAL.
option(V2TO3_WITH_GDAL "Build stinfo --export with GDAL when GDAL is found" ON)
if(V2TO3_WITH_GDAL)
  find_package(GDAL CONFIG QUIET)
endif()
if(V2TO3_WITH_GDAL AND GDAL_FOUND)
  message(STATUS "stinfo --export: with GDAL ${GDAL_VERSION}")
  target_sources(stinfo_core PRIVATE src/inspector/street_export_gdal.cpp
                                     src/inspector/street_export_layers.cpp)
  target_link_libraries(stinfo_core PUBLIC GDAL::GDAL)
else()
  message(STATUS "stinfo --export: without GDAL")
  target_sources(stinfo_core PRIVATE src/inspector/street_export_unavailable.cpp)
endif()

add_executable(stinfo src/stinfo_main.cpp)
target_link_libraries(stinfo PRIVATE stinfo_core)
install(TARGETS stinfo RUNTIME DESTINATION bin)
install(FILES docs/stinfo.1 DESTINATION share/man/man1)
