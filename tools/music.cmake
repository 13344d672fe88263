# The music compiler: text scores and Standard MIDI Files made into music files (.mdi). The
# game's songs are scores in assets/music, compiled into ma.mdi (the intro story) and ending.mdi
# (the credits).
add_library(tools_music STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/music/score.cpp ${CMAKE_CURRENT_SOURCE_DIR}/music/smf.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/music/gm_bank.cpp ${CMAKE_CURRENT_SOURCE_DIR}/music/midi_import.cpp)
add_executable(make-music music/make_music.cpp core/host_files.cpp)
target_link_libraries(make-music PRIVATE tools_music project_version)

# The tools' tests compile scores and play them on the library's own player.
target_link_libraries(tools_core PUBLIC tools_music lib_midi)

set(RC_MUSIC_FILES)
foreach(song ma ending)
  set(score ${PROJECT_SOURCE_DIR}/assets/music/${song}.score)
  add_custom_command(OUTPUT ${RC_DATA_DIR}/${song}.mdi
    COMMAND make-music ${score} ${RC_DATA_DIR}/${song}.mdi
    DEPENDS make-music ${score}
    COMMENT "Compiling the score ${song}.score")
  list(APPEND RC_MUSIC_FILES ${RC_DATA_DIR}/${song}.mdi)
endforeach()
add_custom_command(OUTPUT ${RC_DATA_DIR}/LICENSE-music.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/music/LICENSE-music.txt
          ${RC_DATA_DIR}/LICENSE-music.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/assets/music/LICENSE-music.txt)
add_custom_target(music_data DEPENDS ${RC_MUSIC_FILES} ${RC_DATA_DIR}/LICENSE-music.txt)
add_dependencies(game_data music_data)
