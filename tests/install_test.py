"""Installs the game into a staging folder, checks that it holds the game
alone, and starts it as its desktop entry says, from another folder: the
command on PATH finds the pictures itself.

    install_test.py BUILD_DIR PICTURES_DIR"""

import configparser
import glob
import os
import subprocess
import sys
import tempfile

import desktop
import e2e
from desktop import check


def installed(stage, path):
    """A path of the installed tree, found under the staging folder."""
    return os.path.join(stage, path.lstrip("/"))


def main():
    build, pictures = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as stage:
        subprocess.run(["cmake", "--install", build], check=True,
                       env=dict(os.environ, DESTDIR=stage),
                       stdout=subprocess.DEVNULL)
        entries = glob.glob(stage + "/**/share/applications/*.desktop",
                            recursive=True)
        infos = glob.glob(stage + "/**/share/metainfo/*.metainfo.xml",
                          recursive=True)
        check(len(entries) == 1 and len(infos) == 1, "one entry, one metainfo")
        subprocess.run(["desktop-file-validate", entries[0]], check=True)
        subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", infos[0]],
                       check=True)
        app_id = os.path.basename(entries[0])[:-len(".desktop")]
        check(os.path.basename(infos[0]) == app_id + ".metainfo.xml",
              "the metainfo is named for the desktop entry")

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(entries[0])
        d = entry["Desktop Entry"]
        check(d["Type"] == "Application" and d["Name"] == "Hangman", "entry")
        check(d["Categories"] == "Game;LogicGame;", "categories")
        check(os.path.isabs(d["Exec"]) and "Path" not in d,
              "Exec is absolute and needs no Path")
        icons = glob.glob(stage + "/**/icons/hicolor/*/apps/%s.*" % d["Icon"],
                          recursive=True)
        sizes = {p.split("/hicolor/")[1].split("/")[0] for p in icons}
        check({"48x48", "scalable"} <= sizes, "icons: %s" % sorted(sizes))

        files = [os.path.relpath(os.path.join(d, f), stage)
                 for d, _, fs in os.walk(stage) for f in fs]
        programs = [f for f in files if os.access(os.path.join(stage, f), os.X_OK)]
        check(len(programs) == 2, "the launcher and the game alone: %s" % programs)
        check(not any("test" in f or "bench" in f for f in files),
              "tests or benchmarks installed: %s" % files)

        command = installed(stage, d["Exec"].split()[0])
        with desktop.Desktop() as desk, tempfile.TemporaryDirectory() as home:
            # The staged icons, as if installed in the icon theme.
            share = os.path.dirname(os.path.dirname(entries[0]))
            env = {"XDG_DATA_DIRS": share + ":/usr/share"}
            game = e2e.Game(desk, command, home, pictures, env)
            game.expect_stage(1, "installed game started from another folder")
            check(game.proc.poll() is None, "the installed game is running")
            wm_class = desk.run(["xprop", "-id", str(game.window), "WM_CLASS"])
            check(wm_class.split(", ")[-1].strip() == '"%s"' % d["StartupWMClass"],
                  "the window's class is not the entry's: %s" % wm_class)
            # The icon comes once the window has been drawn.
            desktop.wait_for("the window's icon", lambda: desk.run(
                ["xprop", "-id", str(game.window), "_NET_WM_ICON"]).startswith(
                    "_NET_WM_ICON(CARDINAL)"))
    print("install: passed")


if __name__ == "__main__":
    try:
        main()
    except desktop.Failure as e:
        print("FAILED:", e, file=sys.stderr)
        sys.exit(1)
