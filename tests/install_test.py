"""Installs the game into a staging folder and starts it exactly as its
desktop entry says: the entry's Exec, in the entry's Path.

    install_test.py BUILD_DIR PICTURES_DIR

Run it inside a private session bus (dbus-run-session)."""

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
        subprocess.run(["appstreamcli", "validate", "--no-net", infos[0]],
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
        check(os.path.isabs(d["Exec"]) and os.path.isabs(d["Path"]),
              "Exec and Path are absolute")
        icons = glob.glob(stage + "/**/icons/hicolor/*/apps/%s.*" % d["Icon"],
                          recursive=True)
        sizes = {p.split("/hicolor/")[1].split("/")[0] for p in icons}
        check({"48x48", "scalable"} <= sizes, "icons: %s" % sorted(sizes))

        binary = installed(stage, d["Exec"].split()[0])
        folder = installed(stage, d["Path"])
        with desktop.Desktop() as desk:
            game = e2e.Game(desk, binary, folder, pictures)
            game.expect_stage(1, "installed game")
            check(game.proc.poll() is None, "the installed game is running")
    print("install: passed")


if __name__ == "__main__":
    try:
        main()
    except desktop.Failure as e:
        print("FAILED:", e, file=sys.stderr)
        sys.exit(1)
