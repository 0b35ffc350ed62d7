# stinfo, the inspector: a library of its rooms below the command and an
# object library of the command and the export's side in stinfo, built once
# and linked by the program, its export helper, its tests and its fuzzer
# (and the rooms by the GDAL driver), plus a thin main. Paths are relative
# to the project's folder.

find_package(CLI11 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# The rooms below the command, built once and position-independent, for
# the programs, the tests and the fuzzer, and for the GDAL driver's plugin
# alike (cmake/gdal_driver.cmake).
add_library(stinfo_rooms STATIC
  src/inspector/common/street_content.cpp
  src/inspector/common/display_text.cpp
  src/inspector/load/byte_source.cpp
  src/inspector/load/old_file_loader.cpp
  src/inspector/load/set_loader.cpp
  src/inspector/load/street_input.cpp
  src/inspector/load/set_reading.cpp
  src/inspector/load/names_apart_from_case.cpp
  src/inspector/report/summary_report.cpp
  src/inspector/report/record_listing.cpp
  src/inspector/report/json_document.cpp
  src/inspector/report/expected_translation.cpp
  src/inspector/report/set_comparison.cpp
  src/inspector/report/conversion_changes.cpp
  src/inspector/draw/map_kinds.cpp
  src/inspector/draw/svg_map.cpp
  src/inspector/publish/replace_rule.cpp
  src/inspector/publish/commit_journal.cpp
  src/inspector/publish/commit_steps.cpp
  src/inspector/publish/commit.cpp
  src/inspector/publish/commit_recovery.cpp
  src/inspector/publish/output_publication.cpp
  src/inspector/publish/publication_plan.cpp
  src/inspector/publish/single_output.cpp
  src/inspector/export/name_pieces.cpp
  src/inspector/export/export_names.cpp
  src/inspector/export/export_staged_check.cpp
)
target_link_libraries(stinfo_rooms PUBLIC street_format platform_process)
set_target_properties(stinfo_rooms PROPERTIES
                      POSITION_INDEPENDENT_CODE ON)
add_library(stinfo_core OBJECT
  src/inspector/draw/html_page.cpp
  src/inspector/command/stinfo_command.cpp
  src/inspector/command/usage_rules.cpp
  src/inspector/command/compare_command.cpp
  src/inspector/command/two_sets_compare.cpp
  src/inspector/command/folder_pairs.cpp
  src/inspector/command/inspect_command.cpp
  src/inspector/export/export_helper_environment.cpp
)
target_link_libraries(stinfo_core PUBLIC stinfo_rooms CLI11::CLI11 nlohmann_json::nlohmann_json)
target_compile_definitions(stinfo_core PUBLIC V2TO3_VERSION="${PROJECT_VERSION}")
include(${CMAKE_CURRENT_LIST_DIR}/viewer.cmake)

# The export into GIS formats needs GDAL, and runs in a helper program of
# its own, stinfo-gdal-export, so that GDAL and its hundred shared
# libraries stay out of stinfo's process (street_export_protocol.h).
# Without GDAL stinfo is built all the same and says that export needs
# GDAL.
option(V2TO3_WITH_GDAL "Build stinfo --export with GDAL when GDAL is found" ON)
if(V2TO3_WITH_GDAL)
  find_package(GDAL CONFIG QUIET)
endif()
# Where cmake --install puts the helper, and the same folder and stinfo's
# own relative to the install prefix, as the installed stinfo finds them;
# in the build tree the helper lies beside stinfo.
set(STINFO_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/v2to3)
file(RELATIVE_PATH STINFO_HELPER_DIR_FROM_PREFIX ${CMAKE_INSTALL_PREFIX}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/v2to3)
file(RELATIVE_PATH STINFO_BIN_DIR_FROM_PREFIX ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_BINDIR})
if(V2TO3_WITH_GDAL AND GDAL_FOUND)
  message(STATUS "stinfo --export: with GDAL ${GDAL_VERSION}, in a helper program")
  target_sources(stinfo_core PRIVATE
    src/inspector/export/street_export_client.cpp
    src/inspector/export/export_helper_location.cpp)
  target_compile_definitions(stinfo_core PRIVATE
    V2TO3_EXPORT_HELPER_DIR="${STINFO_HELPER_DIR_FROM_PREFIX}"
    V2TO3_INSTALL_BINDIR="${STINFO_BIN_DIR_FROM_PREFIX}")
  add_executable(stinfo_gdal_export src/stinfo_gdal_export_main.cpp
    src/inspector/export/gdal/street_export_helper.cpp
    src/inspector/export/gdal/street_export_gdal.cpp
    src/inspector/export/gdal/export_datasets.cpp
    src/inspector/export/gdal/export_driver_probe.cpp
    src/inspector/export/gdal/export_staged_files.cpp
    src/inspector/export/gdal/export_failure.cpp)
  set_target_properties(stinfo_gdal_export PROPERTIES OUTPUT_NAME stinfo-gdal-export)
  include(${CMAKE_CURRENT_LIST_DIR}/gdal_driver.cmake)
  target_link_libraries(stinfo_gdal_export PRIVATE stinfo_core street_gdal_driver GDAL::GDAL)
  install(TARGETS stinfo_gdal_export RUNTIME DESTINATION ${STINFO_HELPER_DIR} COMPONENT gdal)
else()
  message(STATUS "stinfo --export: without GDAL")
  target_sources(stinfo_core PRIVATE src/inspector/export/street_export_unavailable.cpp)
endif()

# Wholly static where the translator is (V2TO3_STATIC_PROGRAM): with GDAL
# in the helper nothing is loaded at run time, and a static program starts
# in a fraction of the time the dynamic loader takes.
add_street_program(stinfo src/stinfo_main.cpp stinfo_core)
if(TARGET stinfo_gdal_export)
  # Building stinfo builds the helper its --export runs, and the driver's
  # plugin, which is installed beside it.
  add_dependencies(stinfo stinfo_gdal_export ogr_StreetFile)
endif()
install(TARGETS stinfo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Its man page is installed with the translator's (cmake/packaging.cmake).
