// The picture of each stage, 1 (no miss yet) to 7 (the round lost), by the
// bare file name the game opens in its working directory.
#pragma once

inline constexpr const char* stage_files[] = {
    "1hang_small.png",     "2head_small.png",      "3body_small.png",
    "4handleft_small.png", "5bothhands_small.png", "6legleft_small.png",
    "7hangman_small.png"};
inline constexpr int stage_count = 7;
