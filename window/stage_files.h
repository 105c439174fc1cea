// The picture of each stage, 1 (no miss yet) to 7 (the round lost), by the
// bare file name the game opens in its working directory.
#pragma once

#include <iterator>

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
