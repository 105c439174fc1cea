// The picture of each stage, 1 (no miss yet) to 7 (the round lost), by the
// bare file name the game opens in its working directory.
#pragma once

#include <iterator>
#include <string>

#include "rules/rules.h"

inline constexpr const char* stage_files[] = {
    "1hang_small.png",     "2head_small.png",      "3body_small.png",
    "4handleft_small.png", "5bothhands_small.png", "6legleft_small.png",
    "7hangman_small.png"};
// One stage for each count of tries left, from all of them down to none:
// the stage shown is stage_count - tries.
inline constexpr int stage_count = tries_per_round + 1;
static_assert(std::size(stage_files) == stage_count,
              "one picture for each stage");

// Each picture drawn again at twice its size, for a screen of two device
// pixels to each of the window's: the file's name with "@2x" before ".png".
inline constexpr int picture_scale = 2;
inline std::string ScaledFile(const std::string& file) {
    return file.substr(0, file.size() - 4) + "@" +
           std::to_string(picture_scale) + "x.png";
}
