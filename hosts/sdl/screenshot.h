#pragma once
// Screenshots of the window game: PNG files in the desktop's pictures directory.
#include <cstdint>
#include <string>

namespace pc {

// The desktop's pictures directory ($XDG_PICTURES_DIR, else XDG_PICTURES_DIR of user-dirs.dirs),
// else ~/Pictures, else `fallback` (the directory the player started the program in); only one
// that exists.
std::string pictures_directory(const std::string& fallback);

// Saves width x height RGB pixels as a new PNG in `directory`, named after the local time;
// returns its path, or empty with the system's reason in `error` when it cannot be written.
std::string save_screenshot(const std::string& directory, const std::uint8_t* rgb, int width,
                            int height, std::string& error);

}  // namespace pc
