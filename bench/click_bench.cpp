// In-process costs of the game window: the time of one letter click
// (Check) for a hit and for a counted miss, and the memory over many rounds.
//
//   click_bench ROUNDS
//
// Run with the pictures folder as the working directory, on a display.
// Prints lines of "name value".

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "memory.h"
#include "tests/window_support.h"

namespace {

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    Toolkit toolkit(argc, argv);
    if (!toolkit.ok) return 1;

    Example* ex = Open();
    std::mt19937 pick(1);
    // The timings are kept in room made (and touched) before the first
    // measure of memory, so that their growth is not taken for the game's.
    const std::size_t most = static_cast<std::size_t>(rounds) * alpha.size();
    std::vector<double> hits(most), misses(most);
    std::size_t n_hits = 0, n_misses = 0;
    Memory first, warm;
    for (int round = 0; round < rounds; ++round) {
        while (!ex->rbtn || !ex->rbtn->IsShown()) {
            const std::string enabled = Enabled(ex);
            const std::string letter(1, enabled[pick() % enabled.size()]);
            const int tries = ex->tries;
            const auto t0 = std::chrono::steady_clock::now();
            if (!Click(ex, letter)) return 1;
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - t0;
            if (ex->word.find(letter) != std::string::npos)
                hits[n_hits++] = took.count();
            else if (ex->tries < tries)
                misses[n_misses++] = took.count();
        }
        Settle(1);
        if (round == 0 || round == 19) {
            Settle();
            (round == 0 ? first : warm) = MemoryKib();
        }
        if (!ClickReset(ex)) return 1;
    }
    Settle();
    const Memory last = MemoryKib();
    hits.resize(n_hits);
    misses.resize(n_misses);
    std::printf("hit_median_ms %.4f\n", Percentile(hits, 0.5));
    std::printf("hit_p99_ms %.4f\n", Percentile(hits, 0.99));
    std::printf("miss_median_ms %.4f\n", Percentile(misses, 0.5));
    std::printf("miss_p99_ms %.4f\n", Percentile(misses, 0.99));
    std::printf("clicks %zu\n", n_hits + n_misses);
    // The face the labels are drawn in, for the GTK window to draw its own.
    std::printf(
        "label_font %s\n",
        static_cast<const char*>(ex->font.GetNativeFontInfoDesc().utf8_str()));
    std::printf("dirty_first_round_kib %ld\n", first.dirty_kib);
    std::printf("dirty_round_20_kib %ld\n", warm.dirty_kib);
    std::printf("dirty_last_round_kib %ld\n", last.dirty_kib);
    std::printf("pss_first_round_kib %ld\n", first.pss_kib);
    std::printf("pss_last_round_kib %ld\n", last.pss_kib);
    ex->Destroy();
    Settle();
    return 0;
}
