# Installation and the Debian package.
#
#   cmake --install <build> --prefix P
#
# puts the game program in P/libexec/shardfall/ (off PATH: it expects to run
# inside a folder that holds `assets`), the pictures, music and ship outline
# in P/share/shardfall/assets/, and the launcher P/bin/shardfall, which finds
# both relative to its own location, prepares the player's data folder and
# runs the game there. Desktop entry, icons, AppStream metadata, manual page
# and licences go to their usual places under P/share.
#
# From a Release build directory, `cpack -G DEB` makes shardfall_<version>_<arch>.deb
# installing under /usr.

include(GNUInstallDirs)

set(SHARDFALL_APP_ID "io.github.shardfall.Shardfall")
set(SHARDFALL_HOMEPAGE "https://github.com/shardfall/shardfall")
set(SHARDFALL_MAINTAINER "Shardfall developers <shardfall@users.noreply.github.com>")
set(SHARDFALL_SUMMARY "Arcade shooter: steer your ship through fifteen levels of splitting rocks")
# The release of this version, for the AppStream metadata.
set(SHARDFALL_RELEASE_DATE "2026-12-16")

# The launcher reaches the program and the assets through paths relative to
# its own folder; absolute install directories would pin it to one prefix.
foreach(dir BINDIR LIBEXECDIR DATADIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    message(FATAL_ERROR "CMAKE_INSTALL_${dir} must be relative to the prefix "
                        "(the launcher is relocatable), not ${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(SHARDFALL_PROGRAM_DIR "${CMAKE_INSTALL_LIBEXECDIR}/shardfall")
set(SHARDFALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/shardfall")
file(RELATIVE_PATH SHARDFALL_BIN_TO_PROGRAM "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${SHARDFALL_PROGRAM_DIR}/shardfall")
file(RELATIVE_PATH SHARDFALL_BIN_TO_ASSETS "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${SHARDFALL_DATA_DIR}/assets")

set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(${packaging}/shardfall.in ${generated}/shardfall @ONLY)
configure_file(${packaging}/${SHARDFALL_APP_ID}.metainfo.xml.in
               ${generated}/${SHARDFALL_APP_ID}.metainfo.xml @ONLY)

# The manual page, compressed as man expects it; -n keeps the bytes the same
# on every build.
add_custom_command(OUTPUT ${generated}/shardfall.6.gz
  COMMAND gzip -9 -n -c ${packaging}/shardfall.6 > ${generated}/shardfall.6.gz
  DEPENDS ${packaging}/shardfall.6
  COMMENT "Compressing the manual page")
add_custom_target(shardfall_manpage ALL DEPENDS ${generated}/shardfall.6.gz)

install(TARGETS shardfall RUNTIME DESTINATION ${SHARDFALL_PROGRAM_DIR})
install(PROGRAMS ${generated}/shardfall DESTINATION ${CMAKE_INSTALL_BINDIR})
# The replay checker needs no window, sound or data folder: on PATH as it is.
install(TARGETS shardfall-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${SHARDFALL_DATA_DIR}/assets)
install(FILES ${packaging}/${SHARDFALL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${SHARDFALL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256 512)
  install(FILES ${packaging}/icons/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${SHARDFALL_APP_ID}.png)
endforeach()
install(FILES ${generated}/shardfall.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ------------------------------------------------------------- Debian package

set(CPACK_PACKAGE_NAME shardfall)
set(CPACK_PACKAGE_VENDOR "Shardfall developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${SHARDFALL_SUMMARY})
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Shardfall is a full-screen 2-D arcade shooter. Your ship sits at the centre\n"
  "of the screen; you turn it, thrust and fire while the world streams past.\n"
  "Rocks drift in and split in two when shot; pick-ups bring a shield, points,\n"
  "a zoomed-out view, an extra life and fast bullets. Fifteen scripted levels,\n"
  "music and sound effects, and a highscore table with arcade-style name entry.")
set(CPACK_PACKAGE_CONTACT ${SHARDFALL_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SHARDFALL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SHARDFALL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Checked when cpack runs: only an optimised build without sanitizers is
# fit to ship. (Tests may package any build with -D SHARDFALL_PACKAGE_ANY_BUILD=ON.)
set(SHARDFALL_PACKAGED_BUILD_TYPE "${CMAKE_BUILD_TYPE}")
set(SHARDFALL_PACKAGED_SANITIZED "${SHARDFALL_SANITIZE}")
configure_file(${packaging}/CPackChecks.cmake.in ${generated}/CPackChecks.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${generated}/CPackChecks.cmake)
include(CPack)

# ------------------------------------------------------------------- tests

if(SHARDFALL_TESTS)
  # The installed tree: the launcher under Xvfb after relocation, and the
  # desktop entry, metadata, icons, manual page and package contents.
  foreach(name launcher files)
    add_test(NAME install.${name}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/test_${name}.sh
              $<TARGET_FILE:shardfall> ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    set_tests_properties(install.${name} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS install)
  endforeach()
endif()
