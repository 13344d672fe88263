# The game's icon: make-icon draws the seal of the logo at the sizes of the desktop's icon theme
# (installed as share/icons/hicolor/NxN/apps/riddle-castle.png) and for the window, whose pixels
# the window game links as the library window_icon.
add_executable(make-icon make_icon.cpp art/icon.cpp art/paint.cpp art/landscape.cpp art/art.cpp)
target_link_libraries(make-icon PRIVATE tools_core Freetype::Freetype)

# The window's size is the one game/window_icon.h declares (the source made asserts it).
set(RC_WINDOW_ICON_SIZE 64)
set(RC_ICON_FILES)
foreach(size ${RC_ICON_SIZES})
  list(APPEND RC_ICON_FILES ${RC_ICON_DIR}/hicolor/${size}x${size}/apps/riddle-castle.png)
endforeach()
add_custom_command(OUTPUT ${RC_ICON_FILES} ${RC_ICON_DIR}/window_icon.cpp
  COMMAND make-icon ${RC_ICON_DIR} ${RC_WINDOW_ICON_SIZE} ${RC_ICON_SIZES}
  DEPENDS make-icon
  COMMENT "Drawing the icon")
add_custom_target(icons ALL DEPENDS ${RC_ICON_FILES})
add_library(window_icon STATIC ${RC_ICON_DIR}/window_icon.cpp)
