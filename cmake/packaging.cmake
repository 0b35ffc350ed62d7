# Installation of the documents beside the programs, and the Debian
# package of it all (cpack --preset release, or the "package" workflow).

set(V2TO3_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/v2to3)
install(FILES LICENSE docs/file-formats.md DESTINATION ${V2TO3_DOC_DIR})
# The translator's man page names where the file formats document is. That
# depends on the prefix of the install itself (cmake --install --prefix, or
# /usr when CPack stages the package), so the page is filled in as it is
# installed, straight into its place.
install(CODE "
  set(V2TO3_MAN_PAGE_SOURCE [[${PROJECT_SOURCE_DIR}/docs/v2to3.1]])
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME v2to3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "v2to3 developers <v2to3@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "street file translator (version 2.0 to 3.0) and inspector")
# CPack puts the summary on the first line and this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "v2to3 converts an old single-file street database (version 1.0 or 2.0)
into the version 3.0 layout of three files: segments, addresses and
street names. stinfo shows what is inside either version, checks a
converted set against its source, draws the map as SVG, and exports
the streets into GIS formats through GDAL, in a helper program.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Debian keeps manual pages and changelogs compressed; the installed tree
# of a plain cmake --install keeps them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/compress_docs.cmake)
include(CPack)
