# cmake --install: the program beside its headless twin, the game's data, a launcher that starts
# the program in the data's directory (the game opens its files in the current directory), and a
# desktop entry.
include(GNUInstallDirs)
set(RC_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/riddle-castle)
set(RC_INSTALL_PROGRAM ${CMAKE_INSTALL_LIBEXECDIR}/riddle-castle)

install(TARGETS riddle-castle DESTINATION ${RC_INSTALL_PROGRAM})
install(TARGETS riddle-castle-headless DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${RC_DATA_DIR}/ DESTINATION ${RC_INSTALL_DATA})

# The launcher finds the program and the data from where it lies, so the tree can move.
file(RELATIVE_PATH RC_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${RC_INSTALL_DATA})
file(RELATIVE_PATH RC_BIN_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${RC_INSTALL_PROGRAM})
configure_file(riddle-castle.in ${CMAKE_CURRENT_BINARY_DIR}/riddle-castle-launcher @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/riddle-castle-launcher
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME riddle-castle)

# The desktop entry names the launcher by its full path under the prefix given at install time.
set(RC_DESKTOP_IN ${CMAKE_CURRENT_SOURCE_DIR}/riddle-castle.desktop.in)
install(CODE "
  set(RC_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/riddle-castle\")
  set(RC_DESKTOP \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/riddle-castle.desktop\")
  message(STATUS \"Installing: \${RC_DESKTOP}\")
  configure_file(\"${RC_DESKTOP_IN}\" \"\${RC_DESKTOP}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${RC_DESKTOP}\")
")
