# Installs the build tree twice, into a fresh prefix and, staged as a
# package build stages it, under DESTDIR with the prefix /usr, and checks
# that both man pages name the file formats document where the install
# puts it, and no other folder of documents.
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
  foreach(name IN ITEMS v2to3.1 stinfo.1)
    file(READ "${destdir}${prefix}/share/man/man1/${name}" page)
    string(FIND "${page}" ".I ${document}\n" plain)
    string(FIND "${page}" ".IR ${document} ." marked)
    if(plain EQUAL -1 AND marked EQUAL -1)
      message(FATAL_ERROR "${name} installed under '${destdir}' does not name ${document}")
    endif()
    string(FIND "${page}" "@" left)
    if(NOT left EQUAL -1)
      message(FATAL_ERROR "the installed ${name} holds a placeholder")
    endif()
    if(NOT prefix STREQUAL "/usr")
      string(FIND "${page}" "/usr/share/doc" other)
      if(NOT other EQUAL -1)
        message(FATAL_ERROR "${name} installed under ${prefix} names /usr/share/doc")
      endif()
    endif()
  endforeach()
  file(REMOVE_RECURSE "${PREFIX}")
endfunction()

check_install("" "${PREFIX}")
check_install("${PREFIX}/staged" /usr)
