# Run by the install (cmake_install.cmake): writes the translator's man page
# into the man folder of the install, with the path of the installed file
# formats document filled in. Given V2TO3_MAN_PAGE_SOURCE, and
# V2TO3_MAN_PAGE_DIR and V2TO3_DOC_DIR as the build configured them,
# relative to the install prefix unless absolute. DESTDIR moves where the
# page is written, not the path it names, as it does for every installed
# file.
foreach(dir IN ITEMS V2TO3_MAN_PAGE_DIR V2TO3_DOC_DIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(V2TO3_FORMATS_DOC "${V2TO3_DOC_DIR}/file-formats.md")
set(page "$ENV{DESTDIR}${V2TO3_MAN_PAGE_DIR}/v2to3.1")
message(STATUS "Installing: ${page}")
configure_file("${V2TO3_MAN_PAGE_SOURCE}" "${page}" @ONLY NO_SOURCE_PERMISSIONS)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${page}")
