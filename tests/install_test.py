"""Installs the game with `make install` to a prefix with a space in it,
checks that it holds the game alone and where, reads its desktop entry as
GLib does, and starts it as the entry says, from another folder and with
a PATH that would mislead the launcher: the command finds the pictures
itself.

    install_test.py SOURCE_DIR WORK_DIR PICTURES_DIR"""

import configparser
import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import desktop  # noqa: E402
from desktop import check  # noqa: E402

# The game's driver, from the end-to-end tests.
sys.path.insert(1, os.path.join(desktop.TESTS, "e2e"))
from game import Game  # noqa: E402


def hostile_path(folder):
    """A PATH whose readlink and dirname lie, as a stray tool early in PATH
    might: a launcher that used them would change into the wrong folder."""
    os.makedirs(folder)
    for tool in ("readlink", "dirname"):
        path = os.path.join(folder, tool)
        with open(path, "w") as f:
            f.write("#!/bin/sh\necho /nowhere\n")
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return folder + ":/usr/bin:/bin"


def exec_argv(value):
    """The command line of a desktop entry's Exec, read as the freedesktop.org
    desktop entry standard has it: the string's escapes first (\\s, \\\\ ...), then
    words split at blanks outside double quotes, inside which \\ escapes
    ", `, $ and itself, and %% is a %."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    text, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            text += escapes[value[i + 1]]
            i += 2
        else:
            text += value[i]
            i += 1
    argv, word, quoted, i = [], None, False, 0
    while i < len(text):
        c = text[i]
        if quoted and c == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
            word, i = (word or "") + text[i + 1], i + 2
            continue
        if c == '"':
            quoted, word = not quoted, word or ""
        elif c == " " and not quoted:
            if word is not None:
                argv.append(word)
            word = None
        elif c == "%":
            check(i + 1 < len(text) and text[i + 1] == "%",
                  "Exec has a field code or a lone %%: %r" % value)
            word, i = (word or "") + "%", i + 1
        else:
            word = (word or "") + c
        i += 1
    check(not quoted, "Exec has an open quote: %r" % value)
    if word is not None:
        argv.append(word)
    return argv


def entry_exec(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path)
    return entry["Desktop Entry"]["Exec"]


def main():
    source, work, pictures = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    prefix = os.path.join(work, "my games")
    # A make of its own, not a part of the one that runs the suite.
    env = {k: v for k, v in os.environ.items()
           if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "PREFIX")}
    subprocess.run(["make", "-C", source, "install", "PREFIX=" + prefix,
                    "INSTALL_BUILD=" + os.path.join(work, "build")],
                   check=True, stdout=subprocess.DEVNULL, env=env)
    entries = glob.glob(prefix + "/share/applications/*.desktop")
    infos = glob.glob(prefix + "/share/metainfo/*.metainfo.xml")
    check(len(entries) == 1 and len(infos) == 1, "one entry, one metainfo")
    subprocess.run(["desktop-file-validate", entries[0]], check=True)
    subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", infos[0]],
                   check=True)
    app_id = os.path.basename(entries[0])[:-len(".desktop")]
    check(os.path.basename(infos[0]) == app_id + ".metainfo.xml",
          "the metainfo is named for the desktop entry")
    # A software centre launches the game by the entry the metainfo names,
    # and shows its homepage.
    component = ET.parse(infos[0]).getroot()
    launchables = [(l.get("type"), l.text) for l in component.iter("launchable")]
    check(launchables == [("desktop-id", os.path.basename(entries[0]))],
          "the metainfo launches %s, not the installed %s"
          % (launchables, os.path.basename(entries[0])))
    homepages = [u.text for u in component.iter("url")
                 if u.get("type") == "homepage"]
    check(len(homepages) == 1 and homepages[0].startswith("https://"),
          "the metainfo's homepage: %s" % homepages)

    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(entries[0])
    d = entry["Desktop Entry"]
    check(d["Type"] == "Application" and d["Name"] == "Hangman", "entry")
    check(d["Categories"] == "Game;LogicGame;", "categories")
    check("Path" not in d, "the entry needs no Path")
    # GLib reads the entry as a menu does: one argument, the command
    # where it was installed.
    info = Gio.DesktopAppInfo.new_from_filename(entries[0])
    check(info is not None, "GLib refuses the desktop entry")
    argv = GLib.shell_parse_argv(info.get_commandline())[1]
    command = os.path.join(prefix, "games", "hangman")
    check(argv == [command], "Exec runs %s, not %s" % (argv, command))
    check(exec_argv(d["Exec"]) == [command], "Exec says %s, not %s"
          % (exec_argv(d["Exec"]), command))
    # A prefix with the characters that Exec reserves: read by the standard,
    # the entry still names the command, and no field code. (GLib will not
    # load such an entry unless a file stands at the escaped path, so it is
    # read by the standard's rules alone.)
    odd = os.path.join(work, 'p%cx "$HOME" `x` 100%')
    configured = os.path.join(work, "configured")
    subprocess.run(["cmake", "-S", source, "-B", configured,
                    "-DCMAKE_INSTALL_PREFIX=" + odd, "-DBUILD_TESTING=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    odd_entry = glob.glob(os.path.join(configured, "*.desktop"))[0]
    said = exec_argv(entry_exec(odd_entry))
    check(said == [os.path.join(odd, "games", "hangman")],
          "with the prefix %r Exec says %s" % (odd, said))
    icons = glob.glob(prefix + "/share/icons/hicolor/*/apps/%s.*" % d["Icon"])
    sizes = {p.split("/hicolor/")[1].split("/")[0] for p in icons}
    check({"16x16", "48x48", "64x64", "128x128", "scalable"} <= sizes,
          "icons: %s" % sorted(sizes))

    files = [os.path.relpath(os.path.join(d, f), prefix)
             for d, _, fs in os.walk(prefix) for f in fs]
    programs = sorted(f for f in files
                      if os.access(os.path.join(prefix, f), os.X_OK))
    check(programs == ["games/hangman", "lib/games/hangman/hangman"],
          "the launcher and the game alone, in their places: %s" % programs)
    check(not any("test" in f or "bench" in f for f in files),
          "tests or benchmarks installed: %s" % files)
    check(os.path.exists(os.path.join(prefix, "share/man/man6/hangman.6.gz")),
          "no manual page")

    with desktop.Desktop() as desk, tempfile.TemporaryDirectory() as home:
        # The installed icons, as the icon theme finds them.
        env = {"XDG_DATA_DIRS": prefix + "/share:/usr/share",
               "PATH": hostile_path(os.path.join(home, "bin"))}
        game = Game(desk, argv[0], home, pictures, env)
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
