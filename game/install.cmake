# cmake --install: the programs, the game's data and what a desktop and a distribution expect of
# a game: the icon, a desktop entry, AppStream metadata, manual pages and the licences. Without
# the window host all of it but the window game and its desktop files.
include(GNUInstallDirs)
set(RC_DIST ${PROJECT_SOURCE_DIR}/dist)
set(RC_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/riddle-castle)
set(RC_INSTALL_PROGRAM ${CMAKE_INSTALL_LIBEXECDIR}/riddle-castle)

install(TARGETS riddle-castle-headless tessera-tool render-mdi riddle-castle-fli
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${RC_DATA_DIR}/ DESTINATION ${RC_INSTALL_DATA})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/assets/LICENSE-unifont.txt
              ${PROJECT_SOURCE_DIR}/assets/LICENSE-emoji.txt
              ${PROJECT_SOURCE_DIR}/assets/music/LICENSE-music.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages name the version and the installed data's directory.
set(RC_MAN_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/riddle-castle)
set(RC_MAN_PAGES riddle-castle-headless.6 tessera.1 render-mdi.1 riddle-castle-fli.1)
if(TARGET riddle-castle)
  list(APPEND RC_MAN_PAGES riddle-castle.6)
endif()
foreach(page ${RC_MAN_PAGES})
  configure_file(${RC_DIST}/man/${page} ${PROJECT_BINARY_DIR}/dist/man/${page} @ONLY)
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${PROJECT_BINARY_DIR}/dist/man/${page}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

if(NOT TARGET riddle-castle)
  return()
endif()

install(TARGETS riddle-castle DESTINATION ${RC_INSTALL_PROGRAM})
# The launcher starts the program in the data's directory, where the game opens its files; it
# finds both from where it lies, so the tree can move.
file(RELATIVE_PATH RC_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${RC_INSTALL_DATA})
file(RELATIVE_PATH RC_BIN_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${RC_INSTALL_PROGRAM})
configure_file(${PROJECT_SOURCE_DIR}/game/riddle-castle.in
               ${PROJECT_BINARY_DIR}/dist/riddle-castle-launcher @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/dist/riddle-castle-launcher
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME riddle-castle)

foreach(size ${RC_ICON_SIZES})
  install(FILES ${RC_ICON_DIR}/hicolor/${size}x${size}/apps/riddle-castle.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The desktop entry names the launcher by its full path under the prefix given at install time:
# written into the build tree then, and installed from there like every other file (so DESTDIR
# and the install manifest treat it alike).
set(RC_DESKTOP ${PROJECT_BINARY_DIR}/dist/riddle-castle.desktop)
install(CODE "
  set(RC_EXEC \"${CMAKE_INSTALL_BINDIR}/riddle-castle\")
  if(NOT IS_ABSOLUTE \"\${RC_EXEC}\")
    set(RC_EXEC \"\${CMAKE_INSTALL_PREFIX}/\${RC_EXEC}\")
  endif()
  configure_file(\"${RC_DIST}/riddle-castle.desktop.in\" \"${RC_DESKTOP}\" @ONLY)
")
install(FILES ${RC_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# AppStream: software centres find the game by this id, named in reverse DNS order.
set(RC_APP_ID org.riddlecastle.RiddleCastle)
configure_file(${RC_DIST}/riddle-castle.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/dist/${RC_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dist/${RC_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
