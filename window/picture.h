// Reading a stage picture from a file that may be anything: only a regular
// file of bounded size holding a PNG of bounded dimensions is decoded, from
// the one read of it, so that no file can block the game or exhaust memory.
#pragma once

#include <wx/image.h>

#include <string>

// Far above any stage picture, far below what a load may cost.
inline constexpr long picture_max_bytes = 4L << 20;
inline constexpr int picture_max_side = 2048;

// The picture in the file, or an invalid image with, in `reason`, why it
// could not be read, in a player's words.
wxImage ReadPicture(const std::string& file, std::string& reason);
