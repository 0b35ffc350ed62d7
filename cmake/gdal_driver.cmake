# The GDAL driver's plugin: the driver's objects (street_gdal_driver,
# src/inspector/driver/CMakeLists.txt) with the rooms they use.
# Included from cmake/stinfo.cmake where GDAL is found.

# GDAL's plugin loader takes ogr_NAME.so and calls RegisterOGRNAME (or
# GDALRegisterMe). In the build tree it lies alone in gdalplugins/, which
# the tests name in GDAL_DRIVER_PATH.
add_library(ogr_StreetFile MODULE)
target_link_libraries(ogr_StreetFile PRIVATE street_gdal_driver)
set_target_properties(ogr_StreetFile PROPERTIES PREFIX "" OUTPUT_NAME ogr_StreetFile
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/gdalplugins)
# Only the two entry points are exported: the rest of the driver, and the
# rooms linked into it, stay the plugin's own (cmake/ogr_StreetFile.map).
target_link_options(ogr_StreetFile PRIVATE -Wl,--no-undefined
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/ogr_StreetFile.map)
set_target_properties(ogr_StreetFile PROPERTIES
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/ogr_StreetFile.map)
# Built with the export helper (and so with stinfo), so that building stinfo
# alone, as examples/run-sample.sh does, leaves nothing cmake --install
# cannot find.
add_dependencies(stinfo_gdal_export ogr_StreetFile)

# The plugin goes into gdalplugins under the library folder of the
# install's prefix, decided when installing: /usr gives GDAL's own
# folder, /usr/lib/<multiarch>/gdalplugins, another prefix (~/.local)
# its lib folder, where GDAL_DRIVER_PATH finds it.
set(STREET_PLUGIN_MULTIARCH_LIBDIR lib)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(STREET_PLUGIN_MULTIARCH_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES [[^/usr/?$]])
    set(street_plugin_dir \"\${CMAKE_INSTALL_PREFIX}/${STREET_PLUGIN_MULTIARCH_LIBDIR}/gdalplugins\")
  else()
    set(street_plugin_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/gdalplugins\")
  endif()
  file(INSTALL DESTINATION \"\${street_plugin_dir}\" TYPE MODULE
       FILES [[$<TARGET_FILE:ogr_StreetFile>]])
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND [[${CMAKE_STRIP}]] --strip-unneeded
                    \"\$ENV{DESTDIR}\${street_plugin_dir}/$<TARGET_FILE_NAME:ogr_StreetFile>\")
  endif()
" COMPONENT gdal)
