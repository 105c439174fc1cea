"""The installer and the zip: made reproducibly, installed, run while
the game runs, uninstalled, and unpacked and played."""

import glob
import hashlib
import os
import re
import struct
import subprocess
import zipfile

from desktop import check, wait_for
from known import STAGES
from wine_game import Game, play_one_miss
from wine_prefix import Wine


def package(build, suffix):
    found = sorted(glob.glob(os.path.join(build, "hangman-*+win64" + suffix)))
    check(len(found) == 1, "packages: %s" % found)
    return found[0]


def read_shortcut(path):
    """The program a Windows shortcut (.lnk) starts and the folder it
    starts it in, as the Start menu reads them."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"\x4c\0\0\0", "not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4c
    if flags & 0x1:  # an item list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x2:  # where the target is
        size, _, info_flags, _, base = struct.unpack_from("<IIIII", data, at)
        if info_flags & 0x1:
            end = data.index(b"\0", at + base)
            target = data[at + base:end].decode("mbcs" if os.name == "nt"
                                                else "latin-1")
        at += size
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            if flags & 0x80:  # in UTF-16
                strings[name] = data[at:at + 2 * count].decode(
                    "utf-16-le").rstrip("\0")
                at += 2 * count
            else:
                strings[name] = data[at:at + count].decode("latin-1")
                at += count
    return target, strings.get("folder")


def packages(args):
    """Makes the installer and the zip, twice, in two time zones, each over
    a stale file left in the staging folder: the same bytes both times, and
    nothing stale in the zip (the installer test finds what the installer
    puts in place: the file would be there); and each program asks Windows for what it needs:
    the game follows the scale on every monitor, the installer runs as an
    administrator. (Wine has no UAC: how the installer runs is read from
    its manifest, not seen.)"""
    sums = []
    for zone in ("UTC", "Pacific/Kiritimati"):
        stage = os.path.join(args.build, "windows-stage", "Hangman")
        os.makedirs(stage, exist_ok=True)
        with open(os.path.join(stage, "stale.txt"), "w") as f:
            f.write("from an earlier build\n")
        subprocess.run(["cmake", "--build", args.build, "-t",
                        "windows-packages"], env=dict(os.environ, TZ=zone),
                       check=True, capture_output=True, timeout=540)
        made = [package(args.build, suffix)
                for suffix in (".zip", "-setup.exe")]
        with zipfile.ZipFile(made[0]) as z:
            names = z.namelist()
        check(not any("stale" in n for n in names),
              "an earlier build's file in the zip: %s" % names)
        sums.append([hashlib.sha256(open(p, "rb").read()).hexdigest()
                     for p in made])
    check(sums[0] == sums[1], "the packages differ between time zones: %s"
          % sums)
    with Wine(args.prefix) as w:
        def manifest(exe):
            return w.wine([args.reader, "manifest", exe]).stdout.decode()
        game = manifest(os.path.join(args.build, "hangman.exe"))
        check(re.search(r"<dpiAwareness[^>]*>PerMonitorV2", game),
              "the game's manifest asks for no scale per monitor: %s" % game)
        setup = manifest(package(args.build, "-setup.exe"))
        check('level="requireAdministrator"' in setup,
              "the installer's manifest: %s" % setup)
    return 0


def installer(args):
    setup = package(args.build, "-setup.exe")
    pictures = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "..", "..", "pictures")
    with Wine(args.prefix) as w:
        w.wine([setup, "/S"], timeout=120)
        subprocess.run(["wineserver", "-w"], env=w.env, timeout=60)
        folder = w.unix_path(r"C:\Program Files\Hangman")
        files = sorted(os.listdir(folder))
        want = sorted(["hangman.exe", "license.txt", "uninstall.exe"] +
                      list(STAGES) + [s[:-4] + "@2x.png" for s in STAGES])
        check(files == want, "installed: %s" % files)
        link = w.unix_path(r"C:\ProgramData\Microsoft\Windows\Start Menu"
                           r"\Programs\Hangman.lnk")
        check(os.path.exists(link), "no Start-menu entry")
        key = (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
               r"\org.hangman.hangman")
        listed = w.wine(["reg", "query", key], text=True).stdout
        check("UninstallString" in listed and "+win64" in listed,
              "the uninstaller is not listed: %r" % listed)
        # Started as its Start-menu entry starts it, it finds its pictures.
        target, start_in = read_shortcut(link)
        check(target == r"C:\Program Files\Hangman\hangman.exe",
              "the Start-menu entry starts %r" % target)
        check(start_in == r"C:\Program Files\Hangman",
              "the Start-menu entry starts it in %r" % start_in)
        game = Game(w, w.unix_path(target), w.unix_path(start_in), args.shots)
        play_one_miss(game, pictures)
        # While the game runs, neither an install over it nor the uninstaller
        # changes anything, and each says so by its exit code. (The
        # uninstaller hands over to a copy of itself and ends at once,
        # unless told where it is installed, as a script that waits for it
        # does.)
        before = {n: os.stat(os.path.join(folder, n)).st_mtime_ns for n in files}
        again = subprocess.run(["wine", setup, "/S"], env=w.env,
                               capture_output=True, timeout=120)
        check(again.returncode == 2, "an install over the running game "
              "ended with %d" % again.returncode)
        # The folder follows "_?=" unquoted, as the uninstaller reads it:
        # a line of a batch file of the test's own gives it so.
        batch = w.unix_path(r"C:\uninstall-in-place.bat")
        with open(batch, "w") as f:
            f.write('"C:\\Program Files\\Hangman\\uninstall.exe" /S '
                    '_?=C:\\Program Files\\Hangman\r\n'
                    'exit /b %errorlevel%\r\n')
        out = subprocess.run(["wine", "cmd", "/c", r"C:\uninstall-in-place.bat"],
                             env=w.env, capture_output=True, timeout=120)
        check(out.returncode == 2, "the uninstaller, with the game running, "
              "ended with %d" % out.returncode)
        after = {n: os.stat(os.path.join(folder, n)).st_mtime_ns
                 for n in sorted(os.listdir(folder))}
        check(after == before, "files changed under the running game: %s"
              % sorted(set(before.items()) ^ set(after.items())))
        check(os.path.exists(link), "the Start-menu entry went")
        listed = w.wine(["reg", "query", key], text=True).stdout
        check("UninstallString" in listed, "the uninstaller is no longer listed")
        game.close()
        w.wine([os.path.join(folder, "uninstall.exe"), "/S"], timeout=120)
        subprocess.run(["wineserver", "-w"], env=w.env, timeout=60)
        wait_for("the uninstaller done", lambda: not os.path.exists(folder),
                 timeout=30)
        check(not os.path.exists(link), "the Start-menu entry is left")
        r = subprocess.run(["wine", "reg", "query", key], env=w.env,
                           capture_output=True)
        check(r.returncode != 0, "the uninstaller is still listed")
    return 0


def zip_run(args):
    archive = package(args.build, ".zip")
    with zipfile.ZipFile(archive) as z:
        names = sorted(z.namelist())
    want = sorted("Hangman/" + n for n in
                  ["hangman.exe", "license.txt"] + list(STAGES) +
                  [s[:-4] + "@2x.png" for s in STAGES])
    check(names == want, "the zip holds %s" % names)
    with Wine(args.prefix) as w:
        # Any folder, one with a space in its name too.
        folder = os.path.join(w.desk.home, "My Games")
        os.mkdir(folder)
        with zipfile.ZipFile(archive) as z:
            z.extractall(folder)
        here = os.path.join(folder, "Hangman")
        game = Game(w, os.path.join(here, "hangman.exe"), here, args.shots)
        play_one_miss(game, here)
        game.close()
    return 0
