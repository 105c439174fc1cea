#!/usr/bin/python3
"""The Windows build under Wine, each run on an X server and a Wine prefix
of its own, the prefix copied from one made once for the build.

    wine.py make-prefix PREFIX
    wine.py --prefix PREFIX run [--cwd DIR] [--dpi N] EXE [ARG...]
    wine.py --prefix PREFIX e2e SCENARIO GAME PICTURES SHOTS [--dpi N]
    wine.py --prefix PREFIX installer|zip BUILD SHOTS

Wine draws each window of the game as an X window; with no window manager
the X window is the client area, what Windows leaves inside the frame, so
clicks and screenshots land on the panel's own coordinates.

The prefix and its desktop are wine_prefix.py, the game's driver
wine_game.py; each scenario lives in the room of its concern: playing.py,
reading.py (the screen reader's view), layouts.py, appearance.py (high
contrast, text size) and installers.py."""

import argparse
import os
import signal
import sys

sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                ".."))
from appearance import e2e_contrast, e2e_text_size  # noqa: E402
from desktop import Failure  # noqa: E402
from installers import installer, packages, zip_run  # noqa: E402
from layouts import e2e_layouts  # noqa: E402
from playing import e2e, e2e_pictures  # noqa: E402
from wine_prefix import Wine, make_prefix, screen_for  # noqa: E402


def run(args):
    with Wine(args.prefix, dpi=args.dpi, size=screen_for(args.dpi)) as w:
        proc = w.start([args.exe] + args.args, cwd=args.cwd or os.getcwd())
        return proc.wait()


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    p = argparse.ArgumentParser()
    p.add_argument("--prefix", help="the build's Wine prefix, copied")
    sub = p.add_subparsers(dest="what", required=True)
    mp = sub.add_parser("make-prefix")
    mp.add_argument("path")
    r = sub.add_parser("run")
    r.add_argument("--cwd")
    r.add_argument("--dpi", type=int, default=96)
    r.add_argument("exe")
    r.add_argument("args", nargs=argparse.REMAINDER)
    e = sub.add_parser("e2e")
    e.add_argument("scenario",
                   choices=["play", "broken", "scale2", "scale3", "reader"])
    e.add_argument("game")
    e.add_argument("pictures")
    e.add_argument("shots")
    e.add_argument("--dpi", type=int, default=96)
    e.add_argument("--reader", help="the suite's reader.exe")
    hc = sub.add_parser("contrast")
    hc.add_argument("game")
    hc.add_argument("pictures")
    hc.add_argument("shots")
    pic = sub.add_parser("pictures")
    pic.add_argument("game")
    pic.add_argument("pictures")
    pic.add_argument("shots")
    ts = sub.add_parser("text-size")
    ts.add_argument("game")
    ts.add_argument("pictures")
    ts.add_argument("shots")
    ts.add_argument("--reader", required=True)
    ts.add_argument("--text-size", required=True,
                    help="the suite's text_size.exe")
    lay = sub.add_parser("layouts")
    lay.add_argument("game")
    lay.add_argument("pictures")
    lay.add_argument("shots")
    lay.add_argument("--reader", required=True)
    pk = sub.add_parser("packages")
    pk.add_argument("build")
    pk.add_argument("--reader", required=True)
    for kind in ("installer", "zip"):
        k = sub.add_parser(kind)
        k.add_argument("build")
        k.add_argument("shots")
    args = p.parse_args()
    try:
        if args.what == "make-prefix":
            return make_prefix(args.path)
        return {"run": run, "e2e": e2e, "layouts": e2e_layouts,
                "contrast": e2e_contrast, "text-size": e2e_text_size, "pictures": e2e_pictures,
                "installer": installer, "packages": packages,
                "zip": zip_run}[args.what](args)
    except Failure as f:
        print("FAIL:", f)
        return 1


if __name__ == "__main__":
    sys.exit(main())
