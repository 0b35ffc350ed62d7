# Installs the build tree into a fresh prefix and checks that the
# translator's man page names the file formats document where that install
# put it.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_installed_man_page.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(document "${PREFIX}/share/doc/v2to3/file-formats.md")
if(NOT EXISTS "${document}")
  message(FATAL_ERROR "${document} was not installed")
endif()
file(READ "${PREFIX}/share/man/man1/v2to3.1" page)
string(FIND "${page}" ".IR ${document} ." at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed man page does not name ${document}")
endif()
string(FIND "${page}" "@" left)
if(NOT left EQUAL -1)
  message(FATAL_ERROR "the installed man page holds a placeholder")
endif()
file(REMOVE_RECURSE "${PREFIX}")
