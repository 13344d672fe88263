# riddle-castle-fli: the FLI viewer for library users, a program on the library alone. In a
# window where the real-time host is built, and on the virtual host's runner.
add_executable(riddle-castle-fli ${CMAKE_CURRENT_SOURCE_DIR}/fli_viewer.cpp)
target_link_libraries(riddle-castle-fli PRIVATE tessera host_virtual project_version)
if(RC_SDL_HOST)
  target_link_libraries(riddle-castle-fli PRIVATE host_sdl)
  target_compile_definitions(riddle-castle-fli PRIVATE RC_FLI_WINDOW=1)
endif()
set_target_properties(riddle-castle-fli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
