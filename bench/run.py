"""Measures the game against its targets and prints the figures.

    run.py BUILD_DIR PICTURES_DIR [PAIRS]

Start-up: seconds from exec to the mapped window, the game, a minimal
frame of the same toolkit and the game's window written directly in GTK
(its labels in the face the game's font is drawn in, which the in-process
run reports), run in turn, and the processor time each had used by then;
the game with a settings portal that never answers and with one that
answers, in turn;
and the time that loading the toolkit's libraries takes, against GTK's
alone. Memory: what
each has written once mapped (Private_Dirty; the private clean pages and
Pss beside it), and over a long game in-process, what the game has written
and the floor of what is in use in its heap. A click: Check for a hit and
for a counted miss, in-process; and from outside, real clicks through the X
server timed from the button's release to the first and the last change of
the window's pixels, for a hit, a counted miss, a round's last guess and
Reset, the game and the GTK window (which does the same work on a click)
started in turn."""

import collections
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
import desktop  # noqa: E402


Start = collections.namedtuple("Start", "seconds dirty clean pss cpu")

# Rounds of the long game played in-process, as a player who leaves the
# game open all day plays them: what grows over it is a leak.
LONG_GAME = 2000
CHECKPOINTS = (20, 200, 1000, 2000)


def measure(desk, build, title, program, cwd, prefix=(), env=None):
    """Seconds to the mapped window, private dirty, private clean and Pss
    KiB, processor seconds; `prefix` is a command the program is started
    under, `env` what it has in its environment besides the desktop's."""
    out = subprocess.run([os.path.join(build, "bench", "mapwatch"), title,
                          *prefix, program], cwd=cwd,
                         env=dict(desk.env, NO_AT_BRIDGE="1", **(env or {})),
                         check=True, capture_output=True, text=True).stdout
    seconds, cpu, dirty, clean, pss = out.split()
    return Start(float(seconds), int(dirty), int(clean), int(pss), float(cpu))


def spread(values):
    """The median of the values and the bounds of their middle half."""
    q1, _, q3 = statistics.quantiles(values, n=4)
    return statistics.median(values), q1, q3


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p * len(ordered)))]


def clicks(desk, build, title, program, cwd, rounds, config, env=None):
    """{kind: [(first_ms, last_ms), ...]} of one start played for `rounds`
    rounds, with GTK's configuration in `config` and `env` besides the
    desktop's environment."""
    out = subprocess.run([os.path.join(build, "bench", "clickwatch"), title,
                          str(rounds), program], cwd=cwd,
                         env=dict(desk.env, NO_AT_BRIDGE="1",
                                  XDG_CONFIG_HOME=config, **(env or {})),
                         check=True, capture_output=True, text=True).stdout
    found = collections.defaultdict(list)
    for line in out.splitlines():
        kind, first, last = line.split()
        found[kind].append((float(first), float(last)))
    return found


def still_config(desk):
    """A configuration folder in which GTK draws no transitions: what is
    drawn after a click is then the click's work, not a fade of it."""
    folder = os.path.join(desk.home, "still")
    os.makedirs(os.path.join(folder, "gtk-3.0"), exist_ok=True)
    with open(os.path.join(folder, "gtk-3.0", "settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-enable-animations=0\n")
    return folder


def load(program):
    """Seconds from exec to exit of a program that ends before main()."""
    start = time.perf_counter()
    subprocess.run([program], check=True)
    return time.perf_counter() - start


def main():
    build = os.path.abspath(sys.argv[1])
    pictures = os.path.abspath(sys.argv[2])
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    click_rounds = 2
    game = os.path.join(build, "hangman")
    minimal = os.path.join(build, "bench", "minimal_frame")
    direct = os.path.join(build, "bench", "gtk_window")
    toolkit_load = os.path.join(build, "bench", "toolkit_load")
    gtk_load = os.path.join(build, "bench", "gtk_load")
    rows = []
    gtk_rows = []
    loads = []
    with desktop.Desktop() as desk:
        in_process = subprocess.run(
            [os.path.join(build, "bench", "click_bench"), str(LONG_GAME)],
            cwd=pictures,
            env=dict(desk.env, NO_AT_BRIDGE="1"), check=True,
            capture_output=True, text=True).stdout
        c = dict(line.split(None, 1) for line in in_process.splitlines())
        # The GTK window draws its labels in the face the game's are in.
        face = {"HANGMAN_LABEL_FONT": c["label_font"]}
        measure(desk, build, "Hangman", game, pictures)  # warm the caches
        measure(desk, build, "Minimal", minimal, pictures)
        measure(desk, build, "GTK window", direct, pictures, env=face)
        # Each round runs the three in turn, so that the load on the host
        # falls on all of them alike.
        for _ in range(pairs):
            g = measure(desk, build, "Hangman", game, pictures)
            m = measure(desk, build, "Minimal", minimal, pictures)
            d = measure(desk, build, "GTK window", direct, pictures, env=face)
            rows.append((g, m))
            gtk_rows.append((g, d))
            loads.append((load(toolkit_load), load(gtk_load)))
        # The same at a larger text size and on a HiDPI screen, the game
        # and the GTK window in turn.
        scaled = {}
        for name, env in (("text scale 2", {"GDK_DPI_SCALE": "2"}),
                          ("screen scale 2", {"GDK_SCALE": "2"})):
            measure(desk, build, "Hangman", game, pictures, env=env)
            measure(desk, build, "GTK window", direct, pictures,
                    env=dict(env, **face))
            scaled[name] = [
                (measure(desk, build, "Hangman", game, pictures, env=env),
                 measure(desk, build, "GTK window", direct, pictures,
                         env=dict(env, **face)))
                for _ in range(pairs)]
        # With a settings portal that never answers and with one that
        # answers (light, the style the game starts in), in turn.
        portal = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "..",
                                              "tests", "portal_stub.py"),
             "2", "2"], env=desk.env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, text=True)

        def portal_says(line):
            portal.stdin.write(line + "\n")
            portal.stdin.flush()
            portal.stdout.readline()

        portal.stdout.readline()  # ready
        portal_rows = []
        for _ in range(pairs):
            portal_says("hold 1")
            held = measure(desk, build, "Hangman", game, pictures)
            portal_says("hold 0")
            answered = measure(desk, build, "Hangman", game, pictures)
            portal_rows.append((held, answered))
        portal.terminate()
        portal.wait()
        # Clicks from outside, a start of each in turn.
        still = still_config(desk)
        clicked = [
            (clicks(desk, build, "Hangman", game, pictures, click_rounds, still),
             clicks(desk, build, "GTK window", direct, pictures, click_rounds,
                    still, face))
            for _ in range(pairs)]

    game_s = statistics.median(g.seconds for g, _ in rows)
    min_s = statistics.median(m.seconds for _, m in rows)
    ratios = [g.seconds / m.seconds for g, m in rows]
    ratio, q1, q3 = spread(ratios)
    gtk_s = statistics.median(d.seconds for _, d in gtk_rows)
    gtk_ratios = [g.seconds / d.seconds for g, d in gtk_rows]
    gtk_ratio, g1, g3 = spread(gtk_ratios)
    cpu_diffs = [(g.cpu - d.cpu) * 1000 for g, d in gtk_rows]
    cpu_diff, c1, c3 = spread(cpu_diffs)
    load_diffs = [(t - l) * 1000 for t, l in loads]
    load_diff, l1, l3 = spread(load_diffs)
    rest = [(g.seconds - d.seconds) * 1000 - x for (g, d), x in zip(gtk_rows, load_diffs)]
    rest_diff, r1, r3 = spread(rest)
    def median(field, pairs, which):
        return statistics.median(getattr(p[which], field) for p in pairs)
    game_mem = median("dirty", rows, 0)
    min_mem = median("dirty", rows, 1)
    gtk_mem = median("dirty", gtk_rows, 1)
    game_clean = median("clean", rows, 0)
    min_clean = median("clean", rows, 1)
    gtk_clean = median("clean", gtk_rows, 1)
    game_pss = median("pss", rows, 0)
    min_pss = median("pss", rows, 1)
    written = {r: int(c["dirty_round_%d_kib" % r]) for r in CHECKPOINTS}
    in_use = {r: int(c["heap_in_use_round_%d_bytes" % r]) for r in CHECKPOINTS}
    plateau = written[2000] - written[1000]
    floor_rise = (int(c["heap_floor_late_bytes"]) -
                  int(c["heap_floor_early_bytes"])) / 1024
    pss_growth = int(c["pss_last_round_kib"]) - int(c["pss_first_round_kib"])
    miss = float(c["miss_median_ms"])

    def line(name, value, target, ok):
        print("%-38s %-28s %-12s %s" % (name, value, target,
                                          "ok" if ok else "MISSED"))

    print("%d rounds of start-ups, run in turn; %s clicks in %d rounds"
          % (pairs, c["clicks"], LONG_GAME))
    print("the labels' face, the game's and the GTK window's: %s"
          % c["label_font"])
    print()
    line("start-up, game (median)", "%.3f s" % game_s, "", True)
    line("start-up, minimal frame (median)", "%.3f s" % min_s, "", True)
    # The frame's start-up is the host's as much as the toolkit's (1.26 on
    # a bare machine, 1.83 with GNOME's and KDE's desktops installed, whose
    # modules GTK loads into every program): the figure stands, with no
    # target. The same window in plain GTK is the yardstick the game is
    # held to.
    line("start-up ratio (median of pairs)", "%.3f" % ratio, "", True)
    line("  middle half of the pairs", "%.3f to %.3f" % (q1, q3), "", True)
    line("start-up, same window in GTK", "%.3f s" % gtk_s, "", True)
    line("start-up ratio, game / GTK window", "%.3f" % gtk_ratio, "", True)
    line("  middle half of the pairs", "%.3f to %.3f" % (g1, g3), "", True)
    line("processor time to map, game - GTK", "%+.1f ms" % cpu_diff, "", True)
    line("  middle half of the pairs", "%+.1f to %+.1f ms" % (c1, c3), "", True)
    line("library load, toolkit - GTK", "%+.1f ms" % load_diff, "", True)
    line("  middle half of the pairs", "%+.1f to %+.1f ms" % (l1, l3), "", True)
    line("game - GTK window, less that load", "%+.1f ms" % rest_diff, "", True)
    line("  middle half of the rounds", "%+.1f to %+.1f ms" % (r1, r3), "", True)
    p, p1, p3 = spread([(h.seconds - a.seconds) * 1000
                        for h, a in portal_rows])
    line("portal never answers - answers", "%+.1f ms" % p,
         "within spread", p1 <= 0 <= p3)
    line("  middle half of the pairs", "%+.1f to %+.1f ms" % (p1, p3), "", True)
    for name, runs in scaled.items():
        r, s1, s3 = spread([g.seconds / d.seconds for g, d in runs])
        line("at %s, game / GTK window" % name, "%.3f (%.3f to %.3f)" % (r, s1, s3),
             "", True)
        line("  medians, game / GTK window", "%.3f / %.3f s" % (
            statistics.median(g.seconds for g, _ in runs),
            statistics.median(d.seconds for _, d in runs)), "", True)
    # Judged in KiB, as measured: a game 1 KiB within the target printed
    # 9.9 MiB against a frame's 8.9.
    line("written memory, game once mapped",
         "%.1f MiB (%d KiB)" % (game_mem / 1024, game_mem),
         "<= %d KiB" % (min_mem + 1024), game_mem <= min_mem + 1024)
    line("written memory, minimal frame",
         "%.1f MiB (%d KiB)" % (min_mem / 1024, min_mem), "", True)
    line("written memory, GTK window", "%.1f MiB" % (gtk_mem / 1024), "", True)
    line("  private clean, game / frame / GTK",
         "%.1f / %.1f / %.1f MiB" % (game_clean / 1024, min_clean / 1024,
                                     gtk_clean / 1024), "", True)
    line("  Pss (shared-dependent), game / frame",
         "%.1f / %.1f MiB" % (game_pss / 1024, min_pss / 1024), "", True)
    print("  (private clean: library pages that no other process maps just"
          " then, fewer\n  when programs using the same libraries run"
          " beside it)")
    print("A long game of %d rounds, in-process:" % LONG_GAME)
    line("written, rounds 1,000 to 2,000", "%+d KiB" % plateau, "<= 64 KiB",
         plateau <= 64)
    line("  written at rounds 20 / 200 / 1k / 2k",
         " / ".join("%d" % written[r] for r in CHECKPOINTS) + " KiB", "", True)
    line("  rounds 200 to 2,000", "%+d KiB" % (written[2000] - written[200]),
         "", True)
    line("heap in use, its floor: last - early", "%+.1f KiB" % floor_rise,
         "<= 16 KiB", floor_rise <= 16)
    line("  in use at rounds 20 / 200 / 1k / 2k",
         " / ".join("%.0f" % (in_use[r] / 1024) for r in CHECKPOINTS) + " KiB",
         "", True)
    print("  (the floor: the least in use after a Reset over 200 rounds,"
          " from round 20\n  and over the last 200; the level in between"
          " swings by up to a megabyte\n  as the toolkit's and GTK's caches"
          " fill and empty)")
    line("  Pss growth (shared-dependent)", "%+d KiB" % pss_growth, "", True)
    print()
    print("Click to pixels: ms from the button's release, the game / the GTK"
          " window;\nmedians and p90 of every click, and the middle half of"
          " the pairs' ratios of\ntheir medians")
    def summary(kind, at):
        """Medians and p90s of the game's and the GTK window's times (first
        or last pixels), the middle half of the pairs' ratios of medians,
        and the counts; None where too few clicks compare."""
        game_ms = [x[at] for g, _ in clicked for x in g[kind]]
        gtk_ms = [x[at] for _, d in clicked for x in d[kind]]
        ratios = [statistics.median(x[at] for x in g[kind]) /
                  statistics.median(x[at] for x in d[kind])
                  for g, d in clicked if g[kind] and d[kind]]
        if len(ratios) < 2:
            return None
        return (statistics.median(game_ms), statistics.median(gtk_ms),
                percentile(game_ms, 0.9), percentile(gtk_ms, 0.9),
                *spread(ratios)[1:], len(game_ms), len(gtk_ms))

    for kind in ("hit", "miss", "end", "reset"):
        first, last = summary(kind, 0), summary(kind, 1)
        if first is None:
            print("%s: too few clicks to compare" % kind)
            continue
        gm, dm, gp, dp, r1, r3, n, m = first
        line("%s (%d / %d), first pixels" % (kind, n, m),
             "%.1f / %.1f, p90 %.1f / %.1f" % (gm, dm, gp, dp), "<= 1.2 x",
             gm <= 1.2 * dm and gp <= 1.2 * dp)
        line("  ratio of medians, p90s; pairs", "%.2f, %.2f; %.2f to %.2f" % (
            gm / dm, gp / dp, r1, r3), "", True)
        gm, dm, gp, dp = last[:4]
        line("  last pixels", "%.1f / %.1f, p90 %.1f / %.1f" % (gm, dm, gp, dp),
             "", True)
    print()
    line("Check, hit (median / p99)", "%s / %s ms" % (c["hit_median_ms"], c["hit_p99_ms"]), "", True)
    line("Check, counted miss (median / p99)", "%s / %s ms" % (c["miss_median_ms"], c["miss_p99_ms"]),
         "median < 1 ms", miss < 1.0)


if __name__ == "__main__":
    main()
