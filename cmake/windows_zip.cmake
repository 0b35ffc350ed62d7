# The Windows build's artifact, build/windows/v2to3-VERSION-windows.zip: one
# folder holding v2to3.exe, its man page as text (v2to3.txt, rendered by
# groff on the build machine, lines ended CR LF for Windows' editors), the
# sample street file, the formats document the page names and the licence.
set(V2TO3_ZIP_FOLDER v2to3-${PROJECT_VERSION}-windows)
set(V2TO3_ZIP ${PROJECT_BINARY_DIR}/${V2TO3_ZIP_FOLDER}.zip)
set(zip_stage ${PROJECT_BINARY_DIR}/zip_stage)

# The page names the formats document where the zip puts it, beside it.
set(V2TO3_FORMATS_DOC file-formats.md)
configure_file(docs/v2to3.1.in ${PROJECT_BINARY_DIR}/v2to3.1 @ONLY)

file(MAKE_DIRECTORY ${zip_stage})
add_custom_command(OUTPUT ${V2TO3_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_stage}/${V2TO3_ZIP_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_stage}/${V2TO3_ZIP_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:v2to3> ${zip_stage}/${V2TO3_ZIP_FOLDER}/v2to3.exe
  COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_BINARY_DIR}/v2to3.1
          -DTEXT=${zip_stage}/${V2TO3_ZIP_FOLDER}/v2to3.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/windows_man_text.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/examples/springfield.st
          ${PROJECT_SOURCE_DIR}/docs/file-formats.md ${zip_stage}/${V2TO3_ZIP_FOLDER}/
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE
          ${zip_stage}/${V2TO3_ZIP_FOLDER}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${V2TO3_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${V2TO3_ZIP} --format=zip ${V2TO3_ZIP_FOLDER}
  WORKING_DIRECTORY ${zip_stage}
  DEPENDS v2to3 ${PROJECT_BINARY_DIR}/v2to3.1 ${PROJECT_SOURCE_DIR}/cmake/windows_man_text.cmake
          ${PROJECT_SOURCE_DIR}/examples/springfield.st ${PROJECT_SOURCE_DIR}/docs/file-formats.md
          ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Zipping ${V2TO3_ZIP_FOLDER}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${V2TO3_ZIP})
