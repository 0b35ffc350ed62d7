# Under the sanitizers a plugin carries their runtime, which a Python (or a
# GDAL program) loads only when it is preloaded; its own allocations at exit
# are no leak of ours. SANITIZER_PRELOAD_ENV is the environment of a test
# that loads the plugin so, empty without the sanitizers.
set(SANITIZER_PRELOAD_ENV "")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE sanitizer_asan OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
                  OUTPUT_VARIABLE sanitizer_ubsan OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(SANITIZER_PRELOAD_ENV "LD_PRELOAD=${sanitizer_asan}:${sanitizer_ubsan}"
                            "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0")
endif()
