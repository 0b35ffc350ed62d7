# Run by CPack inside the staged package tree: compresses the manual pages
# and the changelog as Debian keeps them (gzip -9n, no time stamp).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1"
                        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/v2to3/changelog")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()
