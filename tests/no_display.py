"""Starts the game where it can reach no display: it ends at once with
status 1 and says in one line on standard error which display it tried,
an X server's or, asked to, a Wayland compositor's.

    no_display.py BINARY"""

import os
import subprocess
import sys
import tempfile


def start(binary, home, extra):
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND",
                        "DBUS_SESSION_BUS_ADDRESS")}
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1", **extra)
    return subprocess.run([binary], cwd=home, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=20)


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = []
    # Each line names what was tried.
    cases = {"no display at all": ({}, "neither DISPLAY nor WAYLAND_DISPLAY"),
             "Wayland asked for, no compositor": (
                 {"GDK_BACKEND": "wayland"}, "Wayland display wayland-0"),
             "an X display that is not there": (
                 {"DISPLAY": ":999"}, "X display :999")}
    with tempfile.TemporaryDirectory() as home:
        for what, (extra, named) in cases.items():
            r = start(binary, home, extra)
            lines = r.stderr.splitlines()
            print("%s: status %d, %r" % (what, r.returncode, r.stderr))
            if r.returncode != 1:
                failures.append("%s: status %d, not 1" % (what, r.returncode))
            if len(lines) != 1 or named not in lines[0]:
                failures.append("%s: %d lines on standard error, not one "
                                "naming %s" % (what, len(lines), named))
    for f in failures:
        print("FAILED:", f, file=sys.stderr)
    print("no-display: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
