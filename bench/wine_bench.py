"""The Windows build's start-up and clicks, under Wine: figures for Wine on
this machine, not for Windows, which starts programs without Wine's own
start.

    wine_bench.py BUILD_DIR WINDOWS_BUILD_DIR PICTURES_DIR [PAIRS]

Start-up: seconds from exec to the mapped window, the game and a minimal
frame of the same toolkit port (both static, with the same manifest), run
in turn on one Wine prefix whose server stays up, as Windows' own does.
Clicks: real clicks through the X server, timed from the button's release
to the first and the last change of the window's pixels, for a hit, a
counted miss, a round's last guess and Reset. The X programs that time
them are the Debian build's (BUILD_DIR/bench)."""

import os
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests"))
sys.path.insert(0, os.path.join(here, "..", "tests", "windows"))
import desktop  # noqa: E402
import wine  # noqa: E402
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


def clicks(w, build, exe, cwd, rounds):
    out = output([os.path.join(build, "bench", "clickwatch"), "Hangman",
                  str(rounds), "wine", exe], w, cwd)
    found = {}
    for line in out.splitlines():
        kind, first, last = line.split()
        found.setdefault(kind, []).append((float(first), float(last)))
    return found


def main():
    build, windows, pictures = (os.path.abspath(a) for a in sys.argv[1:4])
    pairs = int(sys.argv[4]) if len(sys.argv) > 4 else 25
    game = os.path.join(windows, "hangman.exe")
    minimal = os.path.join(windows, "minimal_frame.exe")
    prefix = os.path.join(windows, "wine-prefix")
    wine.make_prefix(prefix)
    with wine.Wine(prefix) as w:
        # Wine's server and the prefix's own programs stay up between
        # starts, as Windows' do.
        w.desk.procs.append(desktop.spawn(["wineserver", "-f", "-p"],
                                          env=w.env))
        started(w, build, "Hangman", game, pictures)  # warm the caches
        started(w, build, "Minimal", minimal, pictures)
        rows = [(started(w, build, "Hangman", game, pictures),
                 started(w, build, "Minimal", minimal, pictures))
                for _ in range(pairs)]
        played = [clicks(w, build, game, pictures, 2) for _ in range(pairs)]

    def line(name, value):
        print("%-40s %s" % (name, value))

    print("Under Wine %s on this machine: figures for Wine, not for Windows"
          % subprocess.run(["wine", "--version"], capture_output=True,
                           text=True).stdout.strip())
    print("%d starts of each, run in turn" % pairs)
    print()
    g = statistics.median(a for a, _ in rows)
    m = statistics.median(b for _, b in rows)
    r, q1, q3 = spread([a / b for a, b in rows])
    d, d1, d3 = spread([(a - b) * 1000 for a, b in rows])
    line("start-up, game (median)", "%.3f s" % g)
    line("start-up, minimal frame (median)", "%.3f s" % m)
    line("start-up ratio (median of pairs)", "%.3f (%.3f to %.3f)" % (r, q1, q3))
    line("start-up, game - frame", "%+.1f ms (%+.1f to %+.1f)" % (d, d1, d3))
    print()
    print("Click to pixels, ms from the button's release: median, p90,"
          " and the middle half")
    for kind in ("hit", "miss", "end", "reset"):
        first = [x[0] for p in played for x in p.get(kind, [])]
        last = [x[1] for p in played for x in p.get(kind, [])]
        if len(first) < 4:
            line(kind, "too few clicks")
            continue
        f, f1, f3 = spread(first)
        line("%s (%d), first pixels" % (kind, len(first)),
             "%.1f, p90 %.1f (%.1f to %.1f)" % (f, percentile(first, 0.9), f1, f3))
        line("  last pixels", "%.1f, p90 %.1f" % (statistics.median(last),
                                                  percentile(last, 0.9)))


if __name__ == "__main__":
    main()
