"""Plays the built game from outside, as a user does: its own process on a
private desktop, real mouse clicks and keys, its screen compared with the
picture files, and its widgets read over the accessibility bus.

    e2e BINARY PICTURES_DIR SCENARIO [SHOTS_DIR] [--desktop KIND]

Each scenario lives in the room of its concern, with its docstring there:
playing (play, starts, broken, pictures), themes (dark, themes), sizes
(sizes, live, huge, maximize, reachable, shrink), keys (keys, layouts),
input_methods, reader (reader, orca) and services (portal, services,
lost). The game's driver is game.py; its places and its looks on screen
are checked in places.py and looks.py. Desktops: x (a bare X server),
openbox, xfwm4 and kwin (X with a window manager), wayland (a weston
compositor). Every desktop brings its own session bus, runtime folder and
homes (../desktop.py)."""

import argparse
import os
import signal
import sys

sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import desktop  # noqa: E402
import input_methods  # noqa: E402
import keys  # noqa: E402
import playing  # noqa: E402
import reader  # noqa: E402
import services  # noqa: E402
import sizes  # noqa: E402
import themes  # noqa: E402

# Each room's scenario_NAME, by the name ctest gives it.
SCENARIOS = {name[len("scenario_"):].replace("_", "-"): run
             for room in (playing, themes, sizes, keys, input_methods, reader,
                          services)
             for name, run in vars(room).items()
             if name.startswith("scenario_")}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("pictures")
    p.add_argument("scenario", choices=sorted(SCENARIOS))
    p.add_argument("shots", nargs="?")
    p.add_argument("--desktop", choices=desktop.KINDS, default="x")
    p.add_argument("--yardstick",
                   help="the same window in plain GTK (bench/gtk_window)")
    p.add_argument("--starts", type=int, default=20)
    p.add_argument("--text", help="text scale (GDK_DPI_SCALE) for sizes")
    p.add_argument("--setting", action="append",
                   help="a GTK setting (name=value) for sizes")
    p.add_argument("--xsetting", action="append",
                   help="a desktop setting (name value) for sizes, on X")
    p.add_argument("--scale", type=int, default=1,
                   help="device pixels to each of the game's (HiDPI)")
    p.add_argument("--screen", default="%dx%d" % desktop.SCREEN,
                   help="the screen's size, WIDTHxHEIGHT")
    args = p.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.pictures = os.path.abspath(args.pictures)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    # A stop by ctest's timeout still cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        size = tuple(int(n) for n in args.screen.split("x"))
        with desktop.Desktop(args.desktop, args.scale, size) as desk:
            SCENARIOS[args.scenario](desk, args)
    except desktop.Failure as e:
        print("FAILED on %s:" % args.desktop, e, file=sys.stderr)
        return 1
    print("%s on %s: passed" % (args.scenario, args.desktop))
    return 0


if __name__ == "__main__":
    sys.exit(main())
