# The map viewer of stinfo --html: its page, style and script are source
# files of their own (src/inspector/draw/viewer/). The style is two files
# (the page's and the map's), joined in order; the script is a few
# modules, each a CommonJS module that Node loads as it is for the tests;
# at build time this file, run as a script, joins them into one script
# that gives each module its `module` and `require`, puts the style and
# that script into the page, fills in the page's Content-Security-Policy
# with their SHA-256 hashes, and writes the page as two byte arrays, the
# part before the street data and the part after it, into a generated
# header that html_page.cpp includes.
#
# Included from src/inspector/draw/CMakeLists.txt after stinfo_draw is
# defined; run with
#   cmake -DVIEWER_DIR=... -DOUTPUT=... -P cmake/viewer.cmake
# to generate the header.

# The script's modules, each after those it requires, and the style's
# parts, joined in this order.
set(VIEWER_MODULES records search view map page)
set(VIEWER_STYLES viewer map)

# The base64 text of the bytes written as hexadecimal digits.
function(viewer_hex_to_base64 hex out_var)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" digits)
  set(text "")
  set(at 0)
  while(at LESS digits)
    math(EXPR left "${digits} - ${at}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${at} ${take} group)
    # A short last group is filled with zero bits to 24, and its missing
    # characters become "=".
    math(EXPR fill "6 - ${take}")
    string(REPEAT "0" ${fill} zeros)
    math(EXPR value "0x${group}${zeros}")
    math(EXPR shown "(${take} / 2) + 1")
    foreach(shift 18 12 6 0)
      if(shown GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 character)
        string(APPEND text "${character}")
        math(EXPR shown "${shown} - 1")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR at "${at} + ${take}")
  endwhile()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# 'sha256-...' of a text's exact bytes, as a Content-Security-Policy source.
function(viewer_hash_source text out_var)
  string(SHA256 digest "${text}")
  viewer_hex_to_base64("${digest}" encoded)
  set(${out_var} "'sha256-${encoded}'" PARENT_SCOPE)
endfunction()

# "0x3c,0x21,..." of a text's bytes, sixteen to a line.
function(viewer_byte_list text scratch out_var)
  file(WRITE "${scratch}" "${text}")
  file(READ "${scratch}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

# The one script of the page: the modules in order, each in a function
# of its own that is given its module object, with require answering the
# exports of a module joined before it.
function(viewer_join_script viewer_dir out_var)
  string(CONCAT script "// The map viewer, joined from src/inspector/draw/viewer/ by cmake/viewer.cmake.\n"
             "(function () {\n\"use strict\";\nvar loaded = {};\n"
             "function require(name) {\n  return loaded[name];\n}\n"
             "function define(name, body) {\n  var module = { exports: {} };\n"
             "  body(module);\n  loaded[name] = module.exports;\n}\n")
  foreach(module IN LISTS VIEWER_MODULES)
    file(READ "${viewer_dir}/${module}.js" text)
    string(APPEND script "define(\"./${module}.js\", function (module) {\n${text}});\n")
  endforeach()
  string(APPEND script "}());\n")
  set(${out_var} "${script}" PARENT_SCOPE)
endfunction()

function(viewer_generate viewer_dir output)
  file(READ "${viewer_dir}/viewer.html" page)
  set(style "")
  foreach(part IN LISTS VIEWER_STYLES)
    file(READ "${viewer_dir}/${part}.css" text)
    string(APPEND style "${text}")
  endforeach()
  viewer_join_script("${viewer_dir}" script)
  foreach(part style script)
    string(TOLOWER "${${part}}" lowered)
    string(FIND "${lowered}" "</${part}" closing)
    if(NOT closing EQUAL -1)
      message(FATAL_ERROR "the viewer's ${part}: holds </${part}, which would end it inside the page")
    endif()
  endforeach()
  viewer_hash_source("${style}" style_source)
  viewer_hash_source("${script}" script_source)
  set(policy "default-src 'none'; style-src ${style_source}; script-src ${script_source}")
  # The markers are replaced in this order so that no inserted text is
  # searched for a later marker.
  string(REPLACE "@VIEWER_POLICY@" "${policy}" page "${page}")
  string(FIND "${page}" "@VIEWER_STYLE@" at_style)
  string(FIND "${page}" "@VIEWER_DATA@" at_data)
  string(FIND "${page}" "@VIEWER_SCRIPT@" at_script)
  if(at_style EQUAL -1 OR at_data EQUAL -1 OR at_script EQUAL -1
     OR NOT at_style LESS at_data OR NOT at_data LESS at_script)
    message(FATAL_ERROR "viewer.html: needs @VIEWER_STYLE@, @VIEWER_DATA@ and @VIEWER_SCRIPT@ in "
                        "that order")
  endif()
  string(LENGTH "@VIEWER_STYLE@" style_marker)
  string(LENGTH "@VIEWER_DATA@" data_marker)
  string(LENGTH "@VIEWER_SCRIPT@" script_marker)
  math(EXPR after_style "${at_style} + ${style_marker}")
  math(EXPR between_style_data "${at_data} - ${after_style}")
  math(EXPR after_data "${at_data} + ${data_marker}")
  math(EXPR between_data_script "${at_script} - ${after_data}")
  math(EXPR after_script "${at_script} + ${script_marker}")
  string(SUBSTRING "${page}" 0 ${at_style} head)
  string(SUBSTRING "${page}" ${after_style} ${between_style_data} middle)
  string(SUBSTRING "${page}" ${after_data} ${between_data_script} tail_head)
  string(SUBSTRING "${page}" ${after_script} -1 tail)
  viewer_byte_list("${head}${style}${middle}" "${output}.before" before)
  viewer_byte_list("${tail_head}${script}${tail}" "${output}.after" after)
  file(REMOVE "${output}.before" "${output}.after")
  file(WRITE "${output}"
    "// Generated by cmake/viewer.cmake from src/inspector/draw/viewer/: do not edit.\n"
    "#pragma once\n\n"
    "// The viewer page before and after its street data.\n"
    "inline constexpr unsigned char kViewerPageBefore[] = {\n${before}};\n"
    "inline constexpr unsigned char kViewerPageAfter[] = {\n${after}};\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  viewer_generate("${VIEWER_DIR}" "${OUTPUT}")
  return()
endif()

set(VIEWER_DIR ${PROJECT_SOURCE_DIR}/src/inspector/draw/viewer)
list(TRANSFORM VIEWER_MODULES PREPEND ${VIEWER_DIR}/ OUTPUT_VARIABLE VIEWER_SCRIPTS)
list(TRANSFORM VIEWER_SCRIPTS APPEND .js)
list(TRANSFORM VIEWER_STYLES PREPEND ${VIEWER_DIR}/ OUTPUT_VARIABLE VIEWER_STYLE_FILES)
list(TRANSFORM VIEWER_STYLE_FILES APPEND .css)
set(VIEWER_HEADER ${PROJECT_BINARY_DIR}/generated/inspector/draw/viewer_page_data.h)
add_custom_command(
  OUTPUT ${VIEWER_HEADER}
  COMMAND ${CMAKE_COMMAND} -DVIEWER_DIR=${VIEWER_DIR} -DOUTPUT=${VIEWER_HEADER}
          -P ${PROJECT_SOURCE_DIR}/cmake/viewer.cmake
  DEPENDS ${VIEWER_DIR}/viewer.html ${VIEWER_STYLE_FILES} ${VIEWER_SCRIPTS}
          ${PROJECT_SOURCE_DIR}/cmake/viewer.cmake
  COMMENT "Embedding the map viewer page"
  VERBATIM)
# html_page.cpp, listed with stinfo_draw's sources, includes the header.
target_sources(stinfo_draw PRIVATE ${VIEWER_HEADER})
target_include_directories(stinfo_draw PRIVATE ${PROJECT_BINARY_DIR}/generated)
