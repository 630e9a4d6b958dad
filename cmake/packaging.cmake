# Installation and the Debian package:
#
#   cmake --build build --target deb   ->  build/package/lindoria_<version>_<arch>.deb
#
# Layout under the prefix (/usr in the package):
#   lib/lindoria/bin/    demo, demo-direct, demo-capture
#   lib/lindoria/data    a link to ../../share/lindoria, so that ../data
#                        resolves from the program directory as in build/bin
#   share/lindoria/      the generated pictures and the music
#   bin/                 lindoria, lindoria-direct, lindoria-capture: scripts
#                        that find the programs relative to their own path
#   share/applications, share/icons/hicolor, share/man, share/doc/lindoria
# Nothing names the prefix, so an unpacked package (dpkg-deb -x) or
# `cmake --install build --prefix DIR` runs from wherever it lies.
#
# The normal build makes everything the package holds (the scripts, the
# icons, the manual pages, the changelog), so `cmake --install` works after
# it; only `deb` runs CPack. The rules belong to the install component
# "lindoria", the only one CPack packs.

# The package holds all three programs (the launcher's, the direct one and the
# capture tool), the generated data and the icon drawn by texgen-icon.
if(WIN32 OR NOT LINDORIA_LAUNCHER OR NOT LINDORIA_DATA OR NOT LINDORIA_CAPTURE)
  return()
endif()

find_program(HELP2MAN help2man)
find_program(GZIP gzip)
find_program(DPKG dpkg)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT HELP2MAN OR NOT GZIP OR NOT DPKG OR NOT DPKG_SHLIBDEPS)
  message(FATAL_ERROR "The package needs help2man, gzip and dpkg-dev: run scripts/install-deps.sh")
endif()

set(LINDORIA_PACKAGE_MAINTAINER "Torvane <lindoria@torvane.invalid>")
# The release date of this version (seconds since 1970, UTC). The changelog
# entry and the manual pages carry it, so the same sources give the same files.
set(LINDORIA_RELEASE_EPOCH 1797292800)  # 2026-12-15
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${LINDORIA_RELEASE_EPOCH})
string(TIMESTAMP LINDORIA_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE LINDORIA_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(LINDORIA_DEB ${CMAKE_BINARY_DIR}/package/lindoria_${PROJECT_VERSION}_${LINDORIA_DEB_ARCH}.deb)

set(packaging_src ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(commands lindoria lindoria-direct lindoria-capture)

# The commands, twice from one template: as installed (programs in
# ../lib/lindoria/bin) and for this build tree (programs in build/bin), which
# help2man runs for the manual pages.
file(RELATIVE_PATH installed_programs /prefix/bin /prefix/${LINDORIA_INSTALL_PROGRAMS})
file(RELATIVE_PATH built_programs ${packaging_out}/build-tree ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
foreach(command ${commands})
  set(LINDORIA_WRAPPER_PROGRAMS ${installed_programs})
  configure_file(${packaging_src}/${command}.in ${packaging_out}/bin/${command} @ONLY)
  set(LINDORIA_WRAPPER_PROGRAMS ${built_programs})
  configure_file(${packaging_src}/${command}.in ${packaging_out}/build-tree/${command} @ONLY)
endforeach()

file(RELATIVE_PATH data_link /prefix/${LINDORIA_INSTALL_PROGRAMS}/.. /prefix/${LINDORIA_INSTALL_DATA})
file(REMOVE ${packaging_out}/${LINDORIA_DATA_NAME})
file(CREATE_LINK ${data_link} ${packaging_out}/${LINDORIA_DATA_NAME} SYMBOLIC)

# Manual pages from --help and --version, with the sections of packaging/*.h2m
# (demo.h2m names the data directory's files of cmake/data.cmake).
configure_file(${packaging_src}/demo.h2m.in ${packaging_out}/demo.h2m @ONLY)
set(man_lindoria 6 "play tr-003: Lindoria, a real-time demo, after a dialog of options")
set(man_lindoria-direct 6 "play tr-003: Lindoria, a real-time demo, full screen at once")
set(man_lindoria-capture 1 "render tr-003: Lindoria to a video, frames or a contact sheet")
set(h2m_lindoria ${packaging_out}/demo.h2m ${packaging_src}/lindoria.h2m)
set(h2m_lindoria-direct ${packaging_out}/demo.h2m ${packaging_src}/lindoria-direct.h2m)
set(h2m_lindoria-capture ${packaging_src}/lindoria-capture.h2m)
set(runs_lindoria-capture demo-capture)  # its --help is demo-capture's
set(manpages)
foreach(command ${commands})
  list(GET man_${command} 0 section)
  list(GET man_${command} 1 name)
  set(page ${packaging_out}/man/man${section}/${command}.${section})
  set(includes)
  foreach(h2m ${h2m_${command}})
    list(APPEND includes --include=${h2m})
  endforeach()
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}/man/man${section}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${LINDORIA_RELEASE_EPOCH}
            ${HELP2MAN} --no-info --section=${section} "--manual=tr-003: Lindoria" --name=${name}
            ${includes} --output=${page} ${packaging_out}/build-tree/${command}
    COMMAND ${GZIP} -9nf ${page}
    DEPENDS ${packaging_src}/${command}.in ${h2m_${command}} ${runs_${command}}
    COMMENT "Writing the manual page ${command}(${section})"
    VERBATIM)
  list(APPEND manpages ${page}.gz)
endforeach()

# The icon in the hicolor theme, drawn by texgen-icon.
set(icons)
foreach(size 48 128 256)
  set(dir ${packaging_out}/icons/hicolor/${size}x${size}/apps)
  add_custom_command(
    OUTPUT ${dir}/lindoria.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND texgen-icon ${size} ${dir}/lindoria.png
    DEPENDS texgen-icon
    COMMENT "Drawing the ${size} px icon"
    VERBATIM)
  list(APPEND icons ${dir}/lindoria.png)
endforeach()

configure_file(${packaging_src}/changelog.in ${packaging_out}/changelog.in @ONLY)
add_custom_command(
  OUTPUT ${packaging_out}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${packaging_out}/changelog.in ${packaging_out}/doc/changelog
  COMMAND ${GZIP} -9nf ${packaging_out}/doc/changelog
  DEPENDS ${packaging_out}/changelog.in
  VERBATIM)

# The programs as installed bind every symbol at start-up, so that their
# relocations can be made read-only (what lintian's hardening-no-bindnow asks).
set_property(TARGET demo demo-direct demo-capture APPEND PROPERTY LINK_OPTIONS -Wl,-z,relro,-z,now)

add_custom_target(packaging_files ALL DEPENDS ${manpages} ${icons} ${packaging_out}/doc/changelog.gz)

# What goes where. demo and demo-direct are installed beside their targets
# (src/main); demo-capture and the data are installed here, from the lists of
# cmake/data.cmake.
install(TARGETS demo-capture DESTINATION ${LINDORIA_INSTALL_PROGRAMS} COMPONENT lindoria)
install(FILES ${packaging_out}/${LINDORIA_DATA_NAME} DESTINATION ${LINDORIA_INSTALL_PROGRAMS}/.. COMPONENT lindoria)
foreach(picture ${LINDORIA_PICTURES})
  get_filename_component(dir ${LINDORIA_PICTURE_ROOT}/${picture} DIRECTORY)
  install(FILES ${LINDORIA_DATA_DIR}/${LINDORIA_PICTURE_ROOT}/${picture}.png DESTINATION ${LINDORIA_INSTALL_DATA}/${dir}
          COMPONENT lindoria)
endforeach()
install(FILES ${LINDORIA_DATA_DIR}/${LINDORIA_MUSIC} DESTINATION ${LINDORIA_INSTALL_DATA} COMPONENT lindoria)
install(PROGRAMS ${packaging_out}/bin/lindoria ${packaging_out}/bin/lindoria-direct
                 ${packaging_out}/bin/lindoria-capture DESTINATION bin COMPONENT lindoria)
install(FILES ${packaging_src}/lindoria.desktop DESTINATION share/applications COMPONENT lindoria)
install(DIRECTORY ${packaging_out}/icons/ DESTINATION share/icons COMPONENT lindoria)
install(DIRECTORY ${packaging_out}/man/ DESTINATION share/man COMPONENT lindoria)
install(FILES ${packaging_src}/copyright ${packaging_out}/doc/changelog.gz DESTINATION share/doc/lindoria
        COMPONENT lindoria)

# The package. Its library dependencies are read from the programs by
# dpkg-shlibdeps, with one named: the programs are built for SDL 1.2 as
# sdl12-compat gives it (scaled full screen, the SDL12COMPAT_* defaults), and
# apt would satisfy the computed libsdl1.2debian with classic SDL 1.2, so the
# package asks for sdl12-compat's libsdl1.2debian, libsdl1.2-compat-shim.
# ffmpeg is only started by lindoria-capture for videos, so it is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lindoria)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};lindoria;lindoria;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_CONTACT ${LINDORIA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo by Torvane: a midsummer street party")
set(CPACK_PACKAGE_DESCRIPTION
"tr-003: Lindoria is a party demo by Torvane: a midsummer street party in the
small town of Lindoria, in four scenes and about two minutes, with its own
tracker music. Every frame is drawn pixel by pixel in real time.

lindoria shows a small dialog (full screen or a window, music on or off,
sample rate) and then the demo; lindoria-direct plays it at once, full
screen. lindoria-capture renders it frame by frame into a video with its
music, into single frames or into a contact sheet.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libsdl1.2-compat-shim)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
# CPack builds nothing itself: `deb` below depends on what the package holds,
# so that making it does not wait for the tests and the benchmarks. (For the
# same reason `make install` installs what was built, without building.)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)

add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making ${LINDORIA_DEB}"
  VERBATIM)
add_dependencies(deb demo demo-direct demo-capture data packaging_files)
