# Installs the build tree twice, into a fresh prefix and, staged as a
# package build stages it, under DESTDIR with the prefix /usr, and checks
# that the translator's man page names the file formats document where the
# install puts it.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_installed_man_page.cmake
function(check_install destdir prefix)
  file(REMOVE_RECURSE "${PREFIX}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${destdir}"
                          ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install (DESTDIR '${destdir}') failed: ${status}")
  endif()
  set(document "${prefix}/share/doc/v2to3/file-formats.md")
  if(NOT EXISTS "${destdir}${document}")
    message(FATAL_ERROR "${destdir}${document} was not installed")
  endif()
  file(READ "${destdir}${prefix}/share/man/man1/v2to3.1" page)
  string(FIND "${page}" ".IR ${document} ." at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the man page installed under '${destdir}' does not name ${document}")
  endif()
  string(FIND "${page}" "@" left)
  if(NOT left EQUAL -1)
    message(FATAL_ERROR "the installed man page holds a placeholder")
  endif()
  file(REMOVE_RECURSE "${PREFIX}")
endfunction()

check_install("" "${PREFIX}")
check_install("${PREFIX}/staged" /usr)
