"""Measures the game against its targets and prints the figures.

    run.py BUILD_DIR PICTURES_DIR [PAIRS]

Start-up: seconds from exec to the mapped window, the game and a minimal
frame of the same toolkit run alternately. Memory: Pss of both once mapped,
and of the game after many rounds in-process. A click: Check for a hit and
for a counted miss."""

import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
import desktop  # noqa: E402


def measure(desk, build, title, program, cwd):
    out = subprocess.run([os.path.join(build, "bench", "mapwatch"), title,
                          program], cwd=cwd, env=dict(desk.env, NO_AT_BRIDGE="1"),
                         check=True, capture_output=True, text=True).stdout
    seconds, pss = out.split()
    return float(seconds), int(pss)


def main():
    build = os.path.abspath(sys.argv[1])
    pictures = os.path.abspath(sys.argv[2])
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    game = os.path.join(build, "hangman")
    minimal = os.path.join(build, "bench", "minimal_frame")
    rows = []
    with desktop.Desktop() as desk:
        measure(desk, build, "Hangman", game, pictures)  # warm the caches
        measure(desk, build, "Minimal", minimal, pictures)
        for _ in range(pairs):
            rows.append((measure(desk, build, "Hangman", game, pictures),
                         measure(desk, build, "Minimal", minimal, pictures)))
        clicks = subprocess.run(
            [os.path.join(build, "bench", "click_bench"), "200"], cwd=pictures,
            env=dict(desk.env, NO_AT_BRIDGE="1"), check=True,
            capture_output=True, text=True).stdout
    c = dict(line.split() for line in clicks.splitlines())

    game_s = statistics.median(g[0] for g, _ in rows)
    min_s = statistics.median(m[0] for _, m in rows)
    ratios = [g[0] / m[0] for g, m in rows]
    ratio = statistics.median(ratios)
    q1, _, q3 = statistics.quantiles(ratios, n=4)
    game_pss = statistics.median(g[1] for g, _ in rows)
    min_pss = statistics.median(m[1] for _, m in rows)
    growth = int(c["pss_last_round_kib"]) - int(c["pss_first_round_kib"])
    miss = float(c["miss_median_ms"])

    def line(name, value, target, ok):
        print("%-34s %-22s %-18s %s" % (name, value, target,
                                          "ok" if ok else "MISSED"))

    print("%d pairs of start-ups, run alternately; %s clicks in 200 rounds"
          % (pairs, c["clicks"]))
    print()
    line("start-up, game (median)", "%.3f s" % game_s, "", True)
    line("start-up, minimal frame (median)", "%.3f s" % min_s, "", True)
    line("start-up ratio (median of pairs)", "%.3f" % ratio, "<= 1.25", ratio <= 1.25)
    line("  middle half of the pairs", "%.3f to %.3f" % (q1, q3), "", True)
    line("Pss, game once mapped", "%.1f MiB" % (game_pss / 1024),
         "<= %.1f MiB" % ((min_pss + 6 * 1024) / 1024), game_pss <= min_pss + 6 * 1024)
    line("Pss, minimal frame once mapped", "%.1f MiB" % (min_pss / 1024), "", True)
    line("Pss growth over 200 rounds", "%+d KiB" % growth, "<= 256 KiB", abs(growth) <= 256)
    warm = int(c["pss_last_round_kib"]) - int(c["pss_round_20_kib"])
    line("  of which after round 20", "%+d KiB" % warm, "", True)
    line("Check, hit (median / p99)", "%s / %s ms" % (c["hit_median_ms"], c["hit_p99_ms"]), "", True)
    line("Check, counted miss (median / p99)", "%s / %s ms" % (c["miss_median_ms"], c["miss_p99_ms"]),
         "median < 1 ms", miss < 1.0)


if __name__ == "__main__":
    main()
