# stinfo, the inspector: a library of everything it does (loading, the
# outputs, the comparison, the export), shared by the program, its tests
# and its fuzzer, plus a thin main.

find_package(CLI11 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

set(STINFO_SOURCES
  ${PROJECT_SOURCE_DIR}/src/inspector/street_content.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/byte_source.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/input_file.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/display_text.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/old_file_loader.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/set_loader.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/street_input.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/summary_report.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/record_listing.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/json_document.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/expected_translation.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/set_comparison.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/map_kinds.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/svg_map.cpp
  ${PROJECT_SOURCE_DIR}/src/inspector/output_publication.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/output_files.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/private_folder.cpp
)
add_library(stinfo_core STATIC ${STINFO_SOURCES} src/inspector/stinfo_command.cpp)
target_link_libraries(stinfo_core PUBLIC street_format CLI11::CLI11 nlohmann_json::nlohmann_json)
target_compile_definitions(stinfo_core PRIVATE V2TO3_VERSION="${PROJECT_VERSION}")
include(${CMAKE_CURRENT_LIST_DIR}/viewer.cmake)
# The export into GIS formats needs GDAL. GDAL is linked into a module of
# its own, stinfo-gdal-export.so, which stinfo loads only for --export: its
# hundred shared libraries would otherwise cost every run many times the
# work. Without GDAL stinfo is built all the same and says that export
# needs GDAL.
option(V2TO3_WITH_GDAL "Build stinfo --export with GDAL when GDAL is found" ON)
if(V2TO3_WITH_GDAL)
  find_package(GDAL CONFIG QUIET)
endif()
# Where cmake --install puts the module, and the same folder as seen from
# the installed stinfo.
set(STINFO_MODULE_DIR lib/v2to3)
file(RELATIVE_PATH STINFO_MODULE_DIR_FROM_BIN /prefix/bin /prefix/${STINFO_MODULE_DIR})
if(V2TO3_WITH_GDAL AND GDAL_FOUND)
  message(STATUS "stinfo --export: with GDAL ${GDAL_VERSION}, in a module")
  target_sources(stinfo_core PRIVATE src/inspector/street_export_module.cpp
                                     src/platform/plugin_library.cpp)
  target_compile_definitions(stinfo_core PRIVATE
    V2TO3_EXPORT_MODULE_DIR="${STINFO_MODULE_DIR_FROM_BIN}")
  # The module carries its own copy of the little of the inspector it
  # reads, and makes visible only its two entry points.
  set_property(TARGET street_format PROPERTY POSITION_INDEPENDENT_CODE ON)
  add_library(stinfo_gdal_export MODULE
    src/inspector/street_export_gdal.cpp
    src/inspector/street_export_layers.cpp
    src/inspector/street_content.cpp
    src/inspector/display_text.cpp)
  set_target_properties(stinfo_gdal_export PROPERTIES
    PREFIX "" OUTPUT_NAME stinfo-gdal-export
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(stinfo_gdal_export PRIVATE V2TO3_VERSION="${PROJECT_VERSION}")
  target_link_libraries(stinfo_gdal_export PRIVATE street_format GDAL::GDAL)
  target_link_options(stinfo_gdal_export PRIVATE -Wl,--exclude-libs,ALL)
  install(TARGETS stinfo_gdal_export LIBRARY DESTINATION ${STINFO_MODULE_DIR})
else()
  message(STATUS "stinfo --export: without GDAL")
  target_sources(stinfo_core PRIVATE src/inspector/street_export_unavailable.cpp)
endif()

add_executable(stinfo src/stinfo_main.cpp)
target_link_libraries(stinfo PRIVATE stinfo_core)
if(V2TO3_STATIC_PROGRAM)
  # The C++ runtime inside the program: loading and binding libstdc++ at
  # every start costs a sixth of a whole --json run of the largest file.
  # The C library stays shared, since the export module is loaded with
  # dlopen, which a static C library does not do reliably; the module has
  # its own shared libstdc++ (export_module.h says what may cross).
  target_link_options(stinfo PRIVATE -static-libstdc++ -static-libgcc)
endif()
if(TARGET stinfo_gdal_export)
  # Building stinfo builds what its --export loads.
  add_dependencies(stinfo stinfo_gdal_export)
endif()
install(TARGETS stinfo RUNTIME DESTINATION bin)
install(FILES docs/stinfo.1 DESTINATION share/man/man1)
