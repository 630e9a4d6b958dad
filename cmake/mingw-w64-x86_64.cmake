# Toolchain file: cross-compiling the Windows program (demo-win32) on Linux
# with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DLINDORIA_MINGW_PREFIX=/path/to/msys64/mingw64 \
#         -DLINDORIA_TESTS=OFF -DLINDORIA_BENCH=OFF -DLINDORIA_DATA=OFF
#
# LINDORIA_MINGW_PREFIX is a tree of Windows libraries (include/, lib/,
# lib/pkgconfig/, bin/ for the DLLs): either the one scripts/windows.sh
# builds from Debian's source packages (root/mingw64 in its cache), or
# MSYS2's /mingw64 with the packages of SDL 1.2, SDL_mixer 1.2, libpng and
# GTK+ 2 unpacked into it. pkg-config then reads only that tree's .pc files.
# On Windows itself, in an MSYS2 MINGW64 shell, no toolchain file is needed
# (see docs/windows.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LINDORIA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LINDORIA_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LINDORIA_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${LINDORIA_MINGW_TRIPLET}-windres)

set(LINDORIA_MINGW_PREFIX "" CACHE PATH "Tree of Windows libraries (MSYS2 /mingw64 layout)")
# try_compile projects read this file again: hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LINDORIA_MINGW_PREFIX)

# Headers and libraries come from the compiler's own sysroot and the prefix;
# programs (pkg-config, the generators) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${LINDORIA_MINGW_TRIPLET})
if(LINDORIA_MINGW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${LINDORIA_MINGW_PREFIX})
  # The sources include <SDL/SDL.h>, <png.h>: the prefix's include directory
  # plays the part that /usr/include plays on Linux.
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${LINDORIA_MINGW_PREFIX}/include)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${LINDORIA_MINGW_PREFIX}/include)
  set(ENV{PKG_CONFIG_LIBDIR} ${LINDORIA_MINGW_PREFIX}/lib/pkgconfig:${LINDORIA_MINGW_PREFIX}/share/pkgconfig)
  # The .pc files of a tree built for this very folder name it. Those of
  # MSYS2 and of scripts/windows.sh name /mingw64: pkg-config then puts the
  # directory above the prefix in front of every path it hands out.
  file(GLOB _lindoria_pc ${LINDORIA_MINGW_PREFIX}/lib/pkgconfig/*.pc)
  set(_lindoria_pc_prefix "")
  if(_lindoria_pc)
    list(GET _lindoria_pc 0 _lindoria_pc)
    file(STRINGS ${_lindoria_pc} _lindoria_pc_prefix REGEX "^prefix=" LIMIT_COUNT 1)
    string(REGEX REPLACE "^prefix=" "" _lindoria_pc_prefix "${_lindoria_pc_prefix}")
  endif()
  if(_lindoria_pc_prefix STREQUAL LINDORIA_MINGW_PREFIX)
    unset(ENV{PKG_CONFIG_SYSROOT_DIR})
  else()
    get_filename_component(_lindoria_sysroot ${LINDORIA_MINGW_PREFIX} DIRECTORY)
    set(ENV{PKG_CONFIG_SYSROOT_DIR} ${_lindoria_sysroot})
  endif()
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
