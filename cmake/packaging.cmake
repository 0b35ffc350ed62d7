# Installation of the documents beside the programs, and the Debian
# package of it all (cpack --preset release, or the "package" workflow).

set(V2TO3_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/v2to3)
install(FILES LICENSE docs/file-formats.md DESTINATION ${V2TO3_DOC_DIR})
# Both man pages name where the documents are. That depends on the prefix
# of the install itself (cmake --install --prefix, or /usr when CPack
# stages the package), so the pages are filled in as they are installed,
# straight into their place.
install(CODE "
  set(V2TO3_MAN_PAGE_SOURCE [[${PROJECT_SOURCE_DIR}/docs/v2to3.1.in]])
  set(STINFO_MAN_PAGE_SOURCE [[${PROJECT_SOURCE_DIR}/docs/stinfo.1]])
  set(V2TO3_MAN_PAGE_DIR [[${CMAKE_INSTALL_MANDIR}/man1]])
  set(V2TO3_DOC_DIR [[${V2TO3_DOC_DIR}]])
  include([[${PROJECT_SOURCE_DIR}/cmake/install_man_page.cmake]])
")
install(FILES cmake/debian/copyright DESTINATION ${V2TO3_DOC_DIR})
install(FILES cmake/debian/changelog DESTINATION ${V2TO3_DOC_DIR} RENAME changelog)
# The translator and stinfo are linked statically on purpose (see
# V2TO3_STATIC_PROGRAM); the override tells lintian so.
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME v2to3)

# The package v2to3-gdal has documents of its own, as Debian wants of every
# package, and the driver's man page.
if(TARGET ogr_StreetFile)
  set(V2TO3_GDAL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/v2to3-gdal)
  install(FILES cmake/debian/copyright DESTINATION ${V2TO3_GDAL_DOC_DIR} COMPONENT gdal)
  install(FILES cmake/debian/changelog DESTINATION ${V2TO3_GDAL_DOC_DIR} RENAME changelog
          COMPONENT gdal)
  install(FILES docs/v2to3-gdal.7 DESTINATION ${CMAKE_INSTALL_MANDIR}/man7 COMPONENT gdal)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME v2to3)
# Two packages: v2to3, the two static programs and their pages, which
# pulls in no GDAL; and v2to3-gdal, stinfo's export helper and the GDAL
# driver's plugin, for the GDAL they were built against. A C++ plugin is
# not safe across GDAL's minor versions, so the dependency names that
# minor version, in the package of the library's soname (libgdal32 on
# Debian 12, libgdal36 on 13): so a package is built for each distribution.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_V2TO3_PACKAGE_NAME v2to3)
set(CPACK_COMPONENTS_ALL v2to3)
if(TARGET ogr_StreetFile)
  list(APPEND CPACK_COMPONENTS_ALL gdal)
  set(CPACK_DEBIAN_GDAL_PACKAGE_NAME v2to3-gdal)
  get_target_property(v2to3_gdal_library GDAL::GDAL LOCATION)
  file(REAL_PATH "${v2to3_gdal_library}" v2to3_gdal_library)
  string(REGEX MATCH "libgdal\\.so\\.([0-9]+)" v2to3_soname "${v2to3_gdal_library}")
  set(v2to3_gdal_package "libgdal${CMAKE_MATCH_1}")
  # The package is the one that holds the library, as dpkg knows it (Debian
  # names it after the soname, but a rename such as a t64 transition adds to
  # the name); the soname's name where dpkg does not know the file.
  execute_process(COMMAND dpkg-query -S "${v2to3_gdal_library}" OUTPUT_VARIABLE v2to3_owner
                  RESULT_VARIABLE v2to3_owner_status ERROR_QUIET)
  if(v2to3_owner_status EQUAL 0 AND v2to3_owner MATCHES "^([^:, ]+)(:[^:, ]+)?: ")
    set(v2to3_gdal_package ${CMAKE_MATCH_1})
  endif()
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" v2to3_gdal_minor "${GDAL_VERSION}")
  math(EXPR v2to3_gdal_next "${CMAKE_MATCH_2} + 1")
  set(v2to3_gdal_major ${CMAKE_MATCH_1})
  set(CPACK_DEBIAN_GDAL_PACKAGE_DEPENDS
      "v2to3 (= ${PROJECT_VERSION}), ${v2to3_gdal_package} (>= ${v2to3_gdal_minor}), ${v2to3_gdal_package} (<< ${v2to3_gdal_major}.${v2to3_gdal_next})")
  set(CPACK_DEBIAN_GDAL_DESCRIPTION
      "GDAL driver of the street files, and stinfo's export helper
The StreetFile driver lets every program built on GDAL (ogrinfo, ogr2ogr,
QGIS, Python's osgeo) read an old street file (version 1.0 or 2.0) and a
version 3.0 set, and write a set back from edited layers. stinfo --export
runs its helper from this package.")
endif()
set(CPACK_DEBIAN_V2TO3_DESCRIPTION
    "street file translator (version 2.0 to 3.0) and inspector
v2to3 converts an old single-file street database (version 1.0 or 2.0)
into the version 3.0 layout of three files: segments, addresses and
street names. stinfo shows what is inside either version, checks a
converted set against its source and draws the map as SVG; its export
into GIS formats comes with the package v2to3-gdal.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "v2to3 developers <v2to3@example.org>")
# Each package's description is its own, its first line the synopsis
# (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION above), so no summary is set.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Debian keeps manual pages and changelogs compressed; the installed tree
# of a plain cmake --install keeps them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/compress_docs.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/cpack_project.cmake)
include(CPack)
