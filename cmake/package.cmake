# Debian binary packages, split as a distribution splits them: riddle-castle (the game, its
# runner and the data; section games) and libtessera-dev (the library's headers, archives,
# CMake package and pkg-config files, and what a maker uses with them: the tools in /usr/bin,
# the fonts, the reference, the manual pages and the examples). `cpack` in a tree configured with
# CMAKE_INSTALL_PREFIX=/usr and CMAKE_INSTALL_BINDIR=games makes them; scripts/make-package
# configures such a tree with the distribution's hardening flags (make package).
set(RC_DEBIAN ${PROJECT_SOURCE_DIR}/dist/debian)

# The release's notes beside the README.
install(FILES ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

# Archive times: the last commit's (scripts/source-date-epoch), unless the caller sets its own.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/source-date-epoch
  OUTPUT_VARIABLE CPACK_RC_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE epoch_status ERROR_QUIET)
if(NOT epoch_status EQUAL 0)
  set(CPACK_RC_SOURCE_DATE_EPOCH "")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME riddle-castle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Riddle Castle developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game tessera)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Riddle Castle developers <developers@riddlecastle.org>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries' packages, from the programs' own links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The Debian revision is the latest entry's of dist/debian/changelog; the upstream part must be
# the project's version (checked when packing).
file(STRINGS ${RC_DEBIAN}/changelog RC_CHANGELOG_TOP LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]*)\\)" _ "${RC_CHANGELOG_TOP}")
set(CPACK_RC_CHANGELOG_VERSION ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*-" "" CPACK_DEBIAN_PACKAGE_RELEASE "${CPACK_RC_CHANGELOG_VERSION}")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME riddle-castle)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION "Korean riddle adventure in the colours of a VGA PC
The hero walks across twelve screens towards a castle; 37 monsters and a
wizard stop him with riddles, each with four answers to choose from, and a
wrong answer turns him to stone. The game shows the 256 colours of VGA mode
0x13 and plays FM music, in a window or in full screen.

The package also holds a headless runner that plays the game from a script
(for screenshots, recordings and reproducible runs).")

set(CPACK_DEBIAN_TESSERA_PACKAGE_NAME libtessera-dev)
set(CPACK_DEBIAN_TESSERA_PACKAGE_SECTION libdevel)
# Static archives: what a program built on them links is what their pkg-config files and CMake
# package ask for.
set(CPACK_DEBIAN_TESSERA_PACKAGE_DEPENDS "libpng-dev, pkgconf | pkg-config")
if(TESSERA_WITH_SDL_HOST)
  string(APPEND CPACK_DEBIAN_TESSERA_PACKAGE_DEPENDS ", libsdl2-dev")
endif()
set(CPACK_COMPONENT_TESSERA_DESCRIPTION "VGA game library on an emulated PC (C++20)
Tessera is the library beneath the riddle adventure Riddle Castle: pictures,
images and icons, palettes and fades, Hangul text, FLI animations and FM
music, written as for a PC of the early 1990s and run on an emulated PC with
a window host (SDL2) or a virtual host for tests and headless runs.

This package holds the headers, the static archives, a CMake package
(find_package(Tessera)) and pkg-config files; the tools tessera (pictures,
sprites, fonts and FLI animations), tessera-music (scores and MIDI files to
music files), tessera-render-mdi (music to WAV) and tessera-fli (the FLI
viewer); the library's fonts, made from GNU Unifont; the reference pages,
manual pages and examples.")

# After the files are staged: what a distribution's tools do to them (see package_files.cmake).
set(CPACK_RC_DEBIAN_DIR ${RC_DEBIAN})
set(CPACK_RC_STRIP ${CMAKE_STRIP})
set(CPACK_RC_PROJECT_VERSION ${PROJECT_VERSION})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_files.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_config.cmake)
include(CPack)

if(BUILD_TESTING)
  add_test(NAME release_notes
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-release-notes ${PROJECT_SOURCE_DIR}
            ${PROJECT_VERSION})
endif()
