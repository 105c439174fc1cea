"""The Windows build's start-up and clicks, under Wine: figures for Wine on
this machine, not for Windows, which starts programs without Wine's own
start.

    wine_bench.py BUILD_DIR WINDOWS_BUILD_DIR PICTURES_DIR [PAIRS]

Start-up: seconds from exec to the mapped window, the game, a minimal
frame of the same toolkit port, and the game's window written directly
against Win32 (bench/win32_window.cpp, which does the same work on a
click), all static with the same manifest, stripped as the packages strip
the game, run in turn on one Wine prefix whose server stays up, as
Windows' own does. Clicks: real clicks through the X server, timed from
the button's release to the first and the last change of the window's
pixels, for a hit, a counted miss, a round's last guess and Reset, the
game and the Win32 window in turn. The X programs that time them are the
Debian build's (BUILD_DIR/bench)."""

import os
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests"))
sys.path.insert(0, os.path.join(here, "..", "tests", "windows"))
import desktop  # noqa: E402
import wine_prefix  # noqa: E402
from run import percentile, spread  # noqa: E402


def output(argv, w, cwd):
    """What a program prints, read from a file: Wine's own processes,
    which the program starts and outlive it, would hold a pipe open."""
    with tempfile.TemporaryFile(mode="w+") as out:
        subprocess.run(argv, cwd=cwd, env=w.env, check=True, stdout=out,
                       stderr=subprocess.DEVNULL)
        out.seek(0)
        return out.read()


def started(w, build, title, exe, cwd):
    out = output([os.path.join(build, "bench", "mapwatch"), title, "wine",
                  exe], w, cwd)
    return float(out.split()[0])


def clicks(w, build, title, exe, cwd, rounds):
    out = output([os.path.join(build, "bench", "clickwatch"), title,
                  str(rounds), "wine", exe], w, cwd)
    found = {}
    for line in out.splitlines():
        kind, first, last = line.split()
        found.setdefault(kind, []).append((float(first), float(last)))
    return found


# The cross build's own (cmake/mingw-w64.cmake).
STRIP = "x86_64-w64-mingw32-strip"


def stripped(windows, names, folder):
    """Copies of the build's programs without their debugging sections, as
    a player gets the game. The build keeps them, and Wine reads every
    section of a program as it starts it, those too: the game is 14.5 MB
    with them, 5.2 MB without."""
    copies = []
    for name in names:
        copy = os.path.join(folder, name)
        subprocess.run([STRIP, "-o", copy, os.path.join(windows, name)],
                       check=True)
        copies.append(copy)
    return copies


def main():
    build, windows, pictures = (os.path.abspath(a) for a in sys.argv[1:4])
    pairs = int(sys.argv[4]) if len(sys.argv) > 4 else 25
    shipped = tempfile.TemporaryDirectory(prefix="hangman-bench-")
    programs = tuple(zip(
        ("Hangman", "Minimal", "Win32 window"),
        stripped(windows, ("hangman.exe", "minimal_frame.exe",
                           "win32_window.exe"), shipped.name)))
    prefix = os.path.join(windows, "wine-prefix")
    wine_prefix.make_prefix(prefix)
    with wine_prefix.Wine(prefix) as w:
        # Wine's server and the prefix's own programs stay up between
        # starts, as Windows' do.
        w.desk.procs.append(desktop.spawn(["wineserver", "-f", "-p"],
                                          env=w.env))
        for title, exe in programs:  # warm the caches
            started(w, build, title, exe, pictures)
        rows = [tuple(started(w, build, title, exe, pictures)
                      for title, exe in programs) for _ in range(pairs)]
        game, direct = programs[0], programs[2]
        played = [(clicks(w, build, *game, pictures, 2),
                   clicks(w, build, *direct, pictures, 2))
                  for _ in range(pairs)]

    def line(name, value, target="", ok=True):
        print("%-40s %-30s %-14s %s" % (name, value, target,
                                         "ok" if ok else "MISSED"))

    print("Under Wine %s on this machine: figures for Wine, not for Windows"
          % subprocess.run(["wine", "--version"], capture_output=True,
                           text=True).stdout.strip())
    print("%d starts of each, run in turn; %d starts of each played, in turn"
          % (pairs, pairs))
    print()
    for i, name in enumerate(("game", "minimal frame", "Win32 window")):
        line("start-up, %s (median)" % name,
             "%.3f s" % statistics.median(r[i] for r in rows))
    r, q1, q3 = spread([g / m for g, m, _ in rows])
    line("start-up ratio, game / frame", "%.3f (%.3f to %.3f)" % (r, q1, q3))
    d, d1, d3 = spread([(g - m) * 1000 for g, m, _ in rows])
    line("start-up, game - frame", "%+.1f ms (%+.1f to %+.1f)" % (d, d1, d3))
    r, q1, q3 = spread([g / x for g, _, x in rows])
    line("start-up ratio, game / Win32", "%.3f (%.3f to %.3f)" % (r, q1, q3))
    d, d1, d3 = spread([(g - x) * 1000 for g, _, x in rows])
    line("start-up, game - Win32", "%+.1f ms (%+.1f to %+.1f)" % (d, d1, d3),
         "within spread", d1 <= 0 <= d3)
    print()
    print("Click to pixels: ms from the button's release, the game / the"
          " Win32 window;\nmedians and p90 of every click, and the middle"
          " half of the pairs' ratios of\ntheir medians")
    for kind in ("hit", "miss", "end", "reset"):
        for at, name in ((0, "first"), (1, "last")):
            game_ms = [x[at] for g, _ in played for x in g.get(kind, [])]
            win32_ms = [x[at] for _, d in played for x in d.get(kind, [])]
            ratios = [statistics.median(x[at] for x in g[kind]) /
                      statistics.median(x[at] for x in d[kind])
                      for g, d in played if g.get(kind) and d.get(kind)]
            if len(ratios) < 2:
                line("%s, %s pixels" % (kind, name), "too few clicks")
                continue
            gm, dm = statistics.median(game_ms), statistics.median(win32_ms)
            gp, dp = percentile(game_ms, 0.9), percentile(win32_ms, 0.9)
            _, r1, r3 = spread(ratios)
            label = ("%s (%d / %d), first pixels"
                     % (kind, len(game_ms), len(win32_ms)) if at == 0
                     else "  last pixels")
            line(label, "%.1f / %.1f, p90 %.1f / %.1f" % (gm, dm, gp, dp),
                 "<= 1.2 x" if at == 0 else "",
                 at == 1 or (gm <= 1.2 * dm and gp <= 1.2 * dp))
            line("  ratio of medians; pairs",
                 "%.2f; %.2f to %.2f" % (gm / dm, r1, r3))


if __name__ == "__main__":
    main()
