# stinfo, the inspector: a library per room of src/inspector/ (each
# defined in the room's CMakeLists.txt, linking the rooms below it), built
# once and linked by the program, its export helper, its tests and its
# fuzzer (and the rooms below the command by the GDAL driver), plus a thin
# main. Paths are relative to the project's folder.

find_package(CLI11 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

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
  set(STINFO_EXPORT_WITH_HELPER ON)
else()
  message(STATUS "stinfo --export: without GDAL")
  set(STINFO_EXPORT_WITH_HELPER OFF)
endif()

# The rooms, each after those it uses. The rooms below the command are
# position-independent, for the GDAL driver's plugin; stinfo_rooms is them
# together.
foreach(room common load report draw publish export)
  add_subdirectory(src/inspector/${room})
  set_target_properties(stinfo_${room} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()
add_library(stinfo_rooms INTERFACE)
target_link_libraries(stinfo_rooms INTERFACE stinfo_export)
add_subdirectory(src/inspector/command)

if(STINFO_EXPORT_WITH_HELPER)
  add_subdirectory(src/inspector/driver)
  add_subdirectory(src/inspector/export/gdal)
  add_executable(stinfo_gdal_export src/stinfo_gdal_export_main.cpp)
  set_target_properties(stinfo_gdal_export PROPERTIES OUTPUT_NAME stinfo-gdal-export)
  include(${CMAKE_CURRENT_LIST_DIR}/gdal_driver.cmake)
  target_link_libraries(stinfo_gdal_export PRIVATE stinfo_export_gdal stinfo_core)
  install(TARGETS stinfo_gdal_export RUNTIME DESTINATION ${STINFO_HELPER_DIR} COMPONENT gdal)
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
