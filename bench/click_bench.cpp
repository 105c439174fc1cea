// In-process costs of the game window: the time of one letter click
// (Check) for a hit and for a counted miss, and the memory over many rounds:
// what the process has written (Private_Dirty) at rounds 1, 20, 200, 1,000
// and 2,000, and what is in use in its heap once each round has been reset.
//
//   click_bench ROUNDS
//
// Run with the pictures folder as the working directory, on a display.
// Prints lines of "name value".

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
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
    Memory first;
    // Rounds played so far -> written KiB, and in-use heap bytes once each
    // round has been reset (their room made before the first measure too).
    std::map<int, long> written;
    std::vector<std::size_t> in_use(rounds);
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
        if (round == 0) {
            Settle();
            first = MemoryKib();
        }
        const int played = round + 1;
        if (played == 20 || played == 200 || played == 1000 || played == 2000) {
            Settle();
            written[played] = MemoryKib().dirty_kib;
        }
        if (!ClickReset(ex)) return 1;
        Settle(1);
        in_use[round] = mallinfo2().uordblks;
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
    std::printf("dirty_last_round_kib %ld\n", last.dirty_kib);
    for (const auto& [played, kib] : written)
        std::printf("dirty_round_%d_kib %ld\n", played, kib);
    for (const int played : {20, 200, 1000, 2000})
        if (played <= rounds)
            std::printf("heap_in_use_round_%d_bytes %zu\n", played,
                        in_use[played - 1]);
    // The heap in use after a round swings by up to a megabyte as the
    // toolkit's and GTK's caches fill and empty; what a leak moves is its
    // floor: the least of 200 rounds, early (from round 20, once the caches
    // have filled) and last.
    if (rounds >= 420) {
        const auto floor = [&](int from) {
            return *std::min_element(in_use.begin() + from,
                                     in_use.begin() + from + 200);
        };
        std::printf("heap_floor_early_bytes %zu\n", floor(19));
        std::printf("heap_floor_late_bytes %zu\n", floor(rounds - 200));
    }
    std::printf("pss_first_round_kib %ld\n", first.pss_kib);
    std::printf("pss_last_round_kib %ld\n", last.pss_kib);
    ex->Destroy();
    Settle();
    return 0;
}
