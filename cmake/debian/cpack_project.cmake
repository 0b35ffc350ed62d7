# Read by CPack before it makes the packages (CPACK_PROJECT_CONFIG_FILE).
#
# The dependencies of v2to3-gdal on the libraries its two programs link
# (libstdc++, GDAL's own) come from dpkg-shlibdeps, Debian's dpkg-dev. Without
# it CPack would make the package without them, saying so in a line that is
# easily missed: it stops here instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(V2TO3_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT V2TO3_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is needed to find the packages' dependencies "
                        "(Debian: dpkg-dev; tools/install-packages build installs it)")
  endif()
endif()

# The package v2to3 holds static programs and their pages: it depends on
# nothing, and CPack says so in a line naming no package ("the package will
# have no dependencies"), which a reader takes for v2to3-gdal's. That line,
# for that package only, is said in words naming it.
function(message)
  if(ARGC EQUAL 2 AND ARGV0 STREQUAL "STATUS" AND CPACK_DEB_PACKAGE_COMPONENT STREQUAL "v2to3"
     AND ARGV1 MATCHES "^CPACK_DEBIAN_PACKAGE_DEPENDS not set")
    _message(STATUS "CPackDeb: the package v2to3 depends on nothing: its programs are static")
    return()
  endif()
  # Every other message as it was: its mode, then its words joined as
  # message() joins them, semicolons kept.
  set(mode "")
  set(first 0)
  if(ARGV0 MATCHES "^(FATAL_ERROR|SEND_ERROR|WARNING|AUTHOR_WARNING|DEPRECATION|NOTICE|STATUS|VERBOSE|DEBUG|TRACE|CHECK_START|CHECK_PASS|CHECK_FAIL)$")
    set(mode ${ARGV0})
    set(first 1)
  endif()
  set(text "")
  if(ARGC GREATER first)
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${first} ${last})
      string(APPEND text "${ARGV${i}}")
    endforeach()
  endif()
  _message(${mode} "${text}")
endfunction()
