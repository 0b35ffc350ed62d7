# Run by CPack inside the staged package tree (one folder per package):
# compresses the manual pages and the changelogs as Debian keeps them
# (gzip -9n, no time stamp).
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/share/man/man[0-9]/[^/]+\\.[0-9]$|/share/doc/[^/]+/changelog$")
foreach(page IN LISTS staged)
  execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()
