# The game's pictures and sprites: make-art renders the sprites from Noto Color Emoji and paints
# the pictures by code, lettering them with the font files built from Unifont.
file(GLOB ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/*.cpp)
add_executable(make-art ${ART_SOURCES})
target_link_libraries(make-art PRIVATE tools_core host_virtual Freetype::Freetype)

# make-art alone knows the files it writes (the sprites and the pictures, in RC_DATA_DIR): a
# stamp stands for them all.
set(RC_ART_STAMP ${CMAKE_CURRENT_BINARY_DIR}/art.stamp)
set(RC_ART_PREVIEWS ${PROJECT_BINARY_DIR}/art-previews)
file(MAKE_DIRECTORY ${RC_ART_PREVIEWS})
add_custom_command(OUTPUT ${RC_ART_STAMP}
  COMMAND make-art ${RC_EMOJI_FONT} ${RC_DATA_DIR} ${RC_ART_PREVIEWS}
  COMMAND ${CMAKE_COMMAND} -E touch ${RC_ART_STAMP}
  DEPENDS make-art ${RC_EMOJI_FONT} words_data ${RC_DATA_DIR}/HAN_G16.FNT
          ${RC_DATA_DIR}/ENG_O16.FNT ${RC_DATA_DIR}/SPECIAL.FNT
  COMMENT "Rendering the sprites and painting the pictures")
add_custom_command(OUTPUT ${RC_DATA_DIR}/LICENSE-emoji.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/LICENSE-emoji.txt
          ${RC_DATA_DIR}/LICENSE-emoji.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/assets/LICENSE-emoji.txt)
add_custom_target(art_data DEPENDS ${RC_ART_STAMP} ${RC_DATA_DIR}/LICENSE-emoji.txt)
add_dependencies(game_data art_data)
