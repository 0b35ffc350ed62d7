# Run by the install (cmake_install.cmake): writes the man pages into the
# man folder of the install, each naming the documents where this install
# puts them. The translator's page is a template (V2TO3_MAN_PAGE_SOURCE,
# docs/v2to3.1.in) whose @V2TO3_FORMATS_DOC@ is filled in; stinfo's
# (STINFO_MAN_PAGE_SOURCE, docs/stinfo.1) is a page of its own that names
# the package's folder /usr/share/doc/v2to3, replaced by the install's.
# Given V2TO3_MAN_PAGE_DIR and V2TO3_DOC_DIR as the build configured them,
# relative to the install prefix unless absolute. DESTDIR moves where the
# pages are written, not the paths they name, as it does for every
# installed file.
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

set(page "$ENV{DESTDIR}${V2TO3_MAN_PAGE_DIR}/stinfo.1")
message(STATUS "Installing: ${page}")
file(READ "${STINFO_MAN_PAGE_SOURCE}" text)
string(REPLACE "/usr/share/doc/v2to3" "${V2TO3_DOC_DIR}" text "${text}")
file(WRITE "${page}" "${text}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${page}")
