# Cross build of the translator for 64-bit Windows with Debian's mingw-w64
# (package g++-mingw-w64-x86-64-posix), named by the preset windows
# (CMakePresets.json): the POSIX-threads variant of the compiler, whose C++
# library has std::mutex and std::thread, which GoogleTest needs (its C
# sources take the C compiler of the same variant); the default
# win32-threads one has neither.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every program is one file: the C and C++ runtimes and winpthread linked in,
# so the .exe runs on any Windows without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# The tests run the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
