# Installs the build tree into a fresh prefix and, staged as a package
# build stages it, under DESTDIR with the prefix /usr, and checks where the
# GDAL driver's plugin goes: PREFIX/LIBDIR/gdalplugins (lib), and GDAL's own
# /usr/lib/MULTIARCH/gdalplugins.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DLIBDIR=... -DMULTIARCH=... -P check_plugin_install.cmake
function(check_plugin destdir prefix expected)
  file(REMOVE_RECURSE "${PREFIX}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${destdir}"
                          ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install (DESTDIR '${destdir}') failed: ${status}")
  endif()
  if(NOT EXISTS "${destdir}${expected}/ogr_StreetFile.so")
    message(FATAL_ERROR "no plugin at ${destdir}${expected}/ogr_StreetFile.so")
  endif()
  file(GLOB_RECURSE plugins "${PREFIX}/*ogr_StreetFile.so")
  list(LENGTH plugins count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the plugin was installed ${count} times: ${plugins}")
  endif()
  file(REMOVE_RECURSE "${PREFIX}")
endfunction()

check_plugin("" "${PREFIX}" "${PREFIX}/${LIBDIR}/gdalplugins")
check_plugin("${PREFIX}" "/usr" "/usr/lib/${MULTIARCH}/gdalplugins")
