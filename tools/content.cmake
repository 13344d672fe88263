# The game's words: the font files from GNU Unifont, the riddle file from assets/riddles.txt,
# and the file tool `tessera`. tools_core holds what the tools share and the tests exercise.
file(GLOB TOOLS_CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp)
add_library(tools_core STATIC ${TOOLS_CORE_SOURCES})
target_link_libraries(tools_core PUBLIC PNG::PNG host_png host_virtual lib_graph lib_palette lib_hangul
                      PRIVATE project_version)

# The data builders compile their few sources themselves, so that the game's data never wait
# for the library.
add_executable(make-fonts make_fonts.cpp core/unifont.cpp core/han_font.cpp core/han_fit.cpp
                          core/faces.cpp core/host_files.cpp)
add_executable(make-pass make_pass.cpp core/riddles.cpp core/johab.cpp core/host_files.cpp)
add_executable(tessera-tool tessera.cpp)
target_link_libraries(tessera-tool PRIVATE tools_core)
set_target_properties(tessera-tool PROPERTIES OUTPUT_NAME tessera
                      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

set(RC_FONT_FILES)
foreach(f HAN_G16 HAN_M16 HAN_P16 ENG_G16 ENG_M16 ENG_I16 ENG_O16 SPECIAL)
  list(APPEND RC_FONT_FILES ${RC_DATA_DIR}/${f}.FNT)
endforeach()
add_custom_command(OUTPUT ${RC_FONT_FILES}
  COMMAND make-fonts ${RC_UNIFONT_HEX} ${RC_DATA_DIR}
  DEPENDS make-fonts ${RC_UNIFONT_HEX}
  COMMENT "Fitting the Hangul components to Unifont and writing the font files")
add_custom_command(OUTPUT ${RC_DATA_DIR}/pass.dat
  COMMAND make-pass ${PROJECT_SOURCE_DIR}/assets/riddles.txt ${RC_DATA_DIR}/pass.dat
  DEPENDS make-pass ${PROJECT_SOURCE_DIR}/assets/riddles.txt
  COMMENT "Checking the riddles and writing pass.dat")
add_custom_command(OUTPUT ${RC_DATA_DIR}/LICENSE-unifont.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/LICENSE-unifont.txt
          ${RC_DATA_DIR}/LICENSE-unifont.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/assets/LICENSE-unifont.txt)
add_custom_target(words_data DEPENDS ${RC_FONT_FILES} ${RC_DATA_DIR}/pass.dat
                                     ${RC_DATA_DIR}/LICENSE-unifont.txt)
add_dependencies(game_data words_data)
