#!/usr/bin/python3
"""The Windows build under Wine, each run on an X server and a Wine prefix
of its own, the prefix copied from one made once for the build.

    wine.py make-prefix PREFIX
    wine.py --prefix PREFIX run [--cwd DIR] [--dpi N] EXE [ARG...]
    wine.py --prefix PREFIX e2e SCENARIO GAME PICTURES SHOTS [--dpi N]
    wine.py --prefix PREFIX installer|zip BUILD SHOTS

Wine draws each window of the game as an X window; with no window manager
the X window is the client area, what Windows leaves inside the frame, so
clicks and screenshots land on the panel's own coordinates."""

import argparse
import glob
import hashlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                ".."))
import desktop  # noqa: E402
import pictures  # noqa: E402
import screen  # noqa: E402
from desktop import Failure, check, holds, spelled, wait_for  # noqa: E402

from known import (ALPHA, IMG_POS, KEY, STAGES, WINDOW, WORDS,  # noqa: E402
                   key_place, word_of)

# The band of the mask, across the panel.
MASK_BAND = (0, 5, 600, 75)

# Wine without its own output, and without the .NET and HTML engines it
# would offer to download into a new prefix.
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


class Wine:
    """A Wine prefix of its own on a desktop of its own."""

    def __init__(self, template, dpi=96, size=desktop.SCREEN):
        self.desk = desktop.Desktop("x", size=size)
        try:
            self.prefix = os.path.join(self.desk.home, "wine")
            copy_prefix(template, self.prefix)
            self.env = dict(self.desk.env, WINEPREFIX=self.prefix, **WINE_ENV)
            if dpi != 96:
                self.wine(["reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                           "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
                           "/f"])
        except BaseException:
            self.desk.close()
            raise

    def wine(self, argv, **kw):
        return subprocess.run(["wine"] + argv, env=self.env, check=True,
                              capture_output=True, **kw)

    def start(self, argv, cwd, stderr=None):
        return self.desk.start(["wine"] + argv, cwd=cwd, env=self.env,
                               stderr=stderr)

    def unix_path(self, windows_path):
        return os.path.join(self.prefix, "drive_c",
                            windows_path[3:].replace("\\", "/"))

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env,
                       stderr=subprocess.DEVNULL)
        self.desk.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def make_prefix(prefix):
    """Makes the build's prefix once; made beside its place and moved there
    whole, so that one cut off half way is never taken for a made one."""
    if os.path.exists(os.path.join(prefix, ".made")):
        return 0
    made = prefix + ".new"
    shutil.rmtree(made, ignore_errors=True)
    with desktop.Desktop("x") as desk:
        env = dict(desk.env, WINEPREFIX=made, **WINE_ENV)
        boot = subprocess.run(["wineboot", "--init"], env=env,
                              capture_output=True, text=True, timeout=240)
        check(boot.returncode == 0, "wineboot ended with %d: %s"
              % (boot.returncode, boot.stderr[-2000:]))
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    open(os.path.join(made, ".made"), "w").close()
    shutil.rmtree(prefix, ignore_errors=True)
    os.rename(made, prefix)
    return 0


def copy_prefix(template, prefix):
    """A prefix of its own: the template's files linked, for speed, but
    its registry, which Wine writes, copied."""
    check(os.path.exists(os.path.join(template, ".made")),
          "no Wine prefix at " + template)
    subprocess.run(["cp", "-al", template, prefix], check=True)
    for reg in glob.glob(os.path.join(prefix, "*.reg")):
        os.unlink(reg)
        shutil.copy2(os.path.join(template, os.path.basename(reg)), reg)


def run(args):
    with Wine(args.prefix, dpi=args.dpi, size=screen_for(args.dpi)) as w:
        proc = w.start([args.exe] + args.args, cwd=args.cwd or os.getcwd())
        return proc.wait()


class Game:
    """The game started under Wine and found by its title."""

    def __init__(self, wine, exe, cwd, shots, argv=None):
        self.wine = wine
        self.desk = wine.desk
        self.shots = shots
        self.step = 0
        os.makedirs(shots, exist_ok=True)
        self.log = tempfile.TemporaryFile()
        self.proc = wine.start(argv or [exe], cwd=cwd, stderr=self.log)
        self.window = self.desk.window("Hangman", self.proc.pid)
        self.desk.give_focus(self.window)
        # Device pixels to each of the window's own.
        self.scale = wine_scale(wine)
        self.rect = self.desk.geometry(self.window)
        # Drawn, and at rest: two screenshots alike.
        last = [None]

        def still():
            img = self.shot()
            same = last[0] is not None and img.tobytes() == last[0]
            last[0] = img.tobytes()
            return same and len(img.getcolors(1 << 20)) > 2
        wait_for("the window drawn", still, timeout=20, interval=0.3)

    def stderr(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def at(self, x, y):
        """A point of the panel on the screen."""
        return (self.rect[0] + x * self.scale, self.rect[1] + y * self.scale)

    def shot(self, name=None):
        self.step += 1
        path = None
        if name:
            path = os.path.join(self.shots, "%02d-%s.png" % (self.step, name))
        img = self.desk.screenshot(path)
        x, y, w, h = self.rect
        return img.crop((x, y, x + w, y + h))

    def background(self, img):
        return screen.most_common(img)

    def click(self, letter):
        x, y = key_place(letter)
        self.desk.click(*self.at(x + KEY // 2, y + KEY // 2))

    def type(self, letter):
        self.desk.key(letter.lower())

    def key_look(self, img, letter):
        x, y = (v * self.scale for v in key_place(letter))
        s = KEY * self.scale
        return img.crop((x, y, x + s, y + s))

    def picture_is(self, pictures, stage):
        """The stage's file on screen at its place, at the screen's scale."""
        def probe():
            img = self.shot()
            name = STAGES[stage - 1]
            if self.scale != 1:
                name = name[:-4] + "@%dx.png" % self.scale
            picture = Image.open(os.path.join(pictures, name))
            x, y = (v * self.scale for v in IMG_POS)
            rect = (x, y) + picture.size
            diff = screen.picture_difference(img, rect, picture,
                                             self.background(img))
            check(diff <= 8, "stage %d not on screen (%d)" % (stage, diff))
        try:
            holds("stage %d" % stage, probe)
        except Failure:
            self.shot("not-stage-%d" % stage)
            raise

    def picture_area_empty(self, pictures):
        def probe():
            img = self.shot()
            picture = Image.open(os.path.join(pictures, STAGES[0]))
            x, y = (v * self.scale for v in IMG_POS)
            w, h = (v * self.scale for v in picture.size)
            area = img.crop((x, y, x + w, y + h))
            check(len(screen.ink_pixels(area)) == 0, "the picture area shows ink")
        holds("an empty picture area", probe)

    def hidden_letters(self):
        """The underscores of the mask: the flat strokes of their own in its
        band (its letters have no part that low and that flat)."""
        img = self.shot()
        band = img.crop(tuple(v * self.scale for v in MASK_BAND))
        ink = set(screen.ink_pixels(band))
        flat = 0
        while ink:
            todo = [ink.pop()]
            xs, ys = [], []
            while todo:
                x, y = todo.pop()
                xs.append(x)
                ys.append(y)
                for dx in (-1, 0, 1):
                    for dy in (-1, 0, 1):
                        if (x + dx, y + dy) in ink:
                            ink.remove((x + dx, y + dy))
                            todo.append((x + dx, y + dy))
            width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
            if height <= 4 * self.scale and width >= 3 * height:
                flat += 1
        return flat

    def close(self):
        self.desk.close_window(self.window)
        status = self.proc.wait(timeout=20)
        check(status == 0, "the game ended with status %s" % status)


def wine_scale(wine):
    out = subprocess.run(["wine", "reg", "query", r"HKCU\Control Panel\Desktop",
                          "/v", "LogPixels"], env=wine.env,
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "LogPixels" in line:
            return int(line.split()[-1], 16) // 96
    return 1


def which_word(game):
    hidden = wait_for("the mask", game.hidden_letters)
    words = [w for w in WORDS if len(w) - 2 == hidden]
    check(len(words) == 1, "a mask of %d hidden letters" % hidden)
    return words[0]


def misses(word):
    return [c for c in ALPHA if c not in word]


def play_round_won(game, pictures, word, by_key):
    """Wins a round with one miss first; checks the picture and the mask at
    each step, and that a used key looks used."""
    open_look = game.key_look(game.shot(), word[1])
    miss = misses(word)[0]
    (game.type if by_key else game.click)(miss)
    game.picture_is(pictures, 2)
    inner = sorted(set(word[1:-1]))
    for n, letter in enumerate(inner, 1):
        (game.type if by_key else game.click)(letter)
        left = sum(1 for c in word[1:-1] if c not in inner[:n])
        holds("%s revealed" % letter,
              lambda: check(game.hidden_letters() == left,
                            "%d letters hidden" % game.hidden_letters()))
    img = game.shot("won-" + word)
    check(game.key_look(img, word[1]) != open_look,
          "a used key looks as it did")
    game.picture_is(pictures, 2)


def reset(game, pictures):
    # Reset shows at (250, 75) at a round's end.
    game.desk.click(*game.at(250 + 20, 75 + 10))
    game.picture_is(pictures, 1)
    check(wait_for("a new mask", game.hidden_letters) > 0, "no letter hidden")


def check_frame(game):
    """The window is centred, and its client area is what a frame of
    600 x 480 (at the screen's scale) leaves inside it."""
    x, y, w, h = game.rect
    sw, sh = game.desk.screen
    W, H = (v * game.scale for v in WINDOW)
    border = (W - w) // 2
    check(0 <= border <= 16 * game.scale and 0 < H - h < 80 * game.scale,
          "client area %d x %d in a %d x %d frame" % (w, h, W, H))
    check(abs(x - ((sw - W) // 2 + border)) <= 1, "not centred across: x %d" % x)
    check(abs(y - ((sh - H) // 2 + H - h - border)) <= 1,
          "not centred down: y %d" % y)


def e2e_play(game, pictures):
    check_frame(game)
    game.picture_is(pictures, 1)
    game.shot("start")
    # Three rounds won, so that every word is drawn once, by mouse and by
    # keyboard in turn.
    seen = []
    for n in range(3):
        word = which_word(game)
        check(word not in seen, "%s drawn again after it was won" % word)
        seen.append(word)
        play_round_won(game, pictures, word, by_key=n % 2 == 1)
        reset(game, pictures)
    # Then one lost: each miss moves the picture on; a key typed again, or
    # held, is no guess.
    word = which_word(game)
    wrong = misses(word)
    for stage, letter in enumerate(wrong[:4], 2):
        game.click(letter)
        game.picture_is(pictures, stage)
    game.type(wrong[0])
    game.desk.hold(wrong[4].lower(), 1.0)
    game.picture_is(pictures, 6)
    game.type(wrong[5])
    game.picture_is(pictures, 7)
    game.shot("lost")
    # At a round's end no key takes a guess.
    before = game.hidden_letters()
    game.click(word[1])
    check(game.hidden_letters() == before, "a key took a guess after the end")
    reset(game, pictures)
    game.shot("after-reset")
    game.close()


def e2e_broken(game, pictures):
    word = which_word(game)
    game.click(misses(word)[0])
    game.picture_area_empty(pictures)
    game.click(misses(word)[1])
    game.picture_is(pictures, 3)
    game.shot("broken")
    game.close()
    line = "Error: Picture 2head_small.png not shown: not a PNG"
    # Written in text mode, each line ends as Windows ends lines.
    log = game.stderr().replace("\r\n", "\n")
    check(log.count(line + "\n") == 1 and log.count("\n") == 1,
          "standard error: %r" % log)


# The states a control gives a screen reader (MSAA's STATE_SYSTEM_*).
UNAVAILABLE = 0x1
FOCUSED = 0x4


class Reader:
    """The game as a screen reader reads it from another process: every
    control's name, description and state, read through its accessible
    object (the suite's own reader.exe, run in the prefix), and the events
    that a reader follows, heard as they come. Where a control has no
    object of the game's own, Wine's proxy answers for it, and leaves much
    unimplemented (a plain static control's name, every role): that is
    Wine's, and not asserted."""

    def __init__(self, wine, exe):
        self.wine = wine
        self.exe = exe
        self.events = []
        self.listener = subprocess.Popen(
            ["wine", exe, "listen", "Hangman"], env=wine.env,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        wine.desk.procs.append(self.listener)
        self.listening = False
        threading.Thread(target=self._hear, daemon=True).start()
        wait_for("the reader to listen", lambda: self.listening)

    def _hear(self):
        for line in self.listener.stdout:
            fields = line.rstrip("\n").split("\t")
            if fields == ["listening"]:
                self.listening = True
            elif len(fields) == 3:
                self.events.append(tuple(fields))

    def read(self):
        """Every control, as a dict: cls, text, name, description, state
        (a number), focused, and its place in the client area (x, y, width,
        height)."""
        out = self.wine.wine([self.exe, "dump", "Hangman"]).stdout.decode()
        controls = []
        for line in out.splitlines():
            cls, text, name, description, state, focused, place = \
                line.split("\t")
            controls.append(dict(cls=cls, text=text, name=name,
                                 description=description,
                                 state=int(state, 16) if state != "-" else 0,
                                 focused=focused == "1",
                                 place=tuple(int(v) for v in place.split(","))))
        return controls


class Round:
    """What the reader reads of the round: the keys by their letters, the
    picture, the mask, the status line, the panel and the focus."""

    def __init__(self, controls):
        self.controls = controls
        self.keys = {c["text"]: c for c in controls
                     if c["cls"] == "Button" and len(c["text"]) == 1}
        statics = [c for c in controls if c["cls"] == "Static"]
        pictures = [c for c in statics
                    if c["name"].startswith(("Gallows", "No picture"))]
        check(pictures, "no picture among %s" % controls)
        self.picture = pictures[0]
        self.mask = next(c for c in statics if c["text"]
                         and set(c["text"]) <= set(ALPHA + "_"))
        self.status = next(c for c in statics
                           if c is not self.picture and c is not self.mask)
        self.panel = next(c for c in controls if c["text"] == "panel")
        focused = [c for c in controls if c["focused"]]
        self.focus = focused[0] if focused else None


def expect_read(reader, at, focus, told, used=(), tries=6):
    """The reader reads the round as it stands: the focus on `focus`, which
    carries `told`; no used key carries a state; the picture and the mask
    named; the panel saying nothing of its own."""
    def as_it_stands():
        r = Round(reader.read())
        check(r.focus is not None and r.focus["text"] == focus,
              "%s: the focus is on %s, not %s"
              % (at, r.focus and r.focus["text"], focus))
        check(r.focus["description"] == told, "%s: %s says %r, not %r"
              % (at, focus, r.focus["description"], told))
        return r
    r = holds("%s: the focus on %s saying %r" % (at, focus, told), as_it_stands)
    for letter in used:
        key = r.keys[letter]
        check(key["state"] & UNAVAILABLE, "%s: used key %s is not off" % (at, letter))
        check(key["description"] == "", "%s: used key %s says %r"
              % (at, letter, key["description"]))
    want = "Gallows, %d of 6 tries used" % (6 - tries)
    check(r.picture["name"] == want, "%s: the picture says %r" % (at, r.picture["name"]))
    check(r.mask["name"] == spelled(r.mask["text"]),
          "%s: the mask %r says %r" % (at, r.mask["text"], r.mask["name"]))
    check(r.panel["name"] in ("", "-"),
          "%s: the panel says %r" % (at, r.panel["name"]))
    return r


def expect_own_icon(game):
    """The window's icons, as Wine gives them to the X window: the game's
    own at the title bar's and the taskbar's sizes (Wine's default shows
    where a program sets none), their pixels those of its icon files.
    (Wine answers no other process's WM_GETICON.)"""
    out = game.desk.run(["xprop", "-id", str(game.window), "-notype", "-f",
                         "_NET_WM_ICON", "32c", "$0+", "_NET_WM_ICON"])
    values = [int(v) for v in out.split("_NET_WM_ICON", 1)[1].split(",")
              if v.strip()]
    icons = {}
    while len(values) >= 2:
        w, h = values[:2]
        icons[(w, h)] = values[2:2 + w * h]
        values = values[2 + w * h:]
    check({(16, 16), (32, 32)} <= set(icons), "the window's icons: %s"
          % sorted(icons))
    icons_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                             "..", "data", "icons")
    for side in (16, 32):
        with Image.open(os.path.join(icons_dir, "hangman-%d.png" % side)) as f:
            want = list(f.convert("RGBA").getdata())
        got = [((v >> 16) & 255, (v >> 8) & 255, v & 255, (v >> 24) & 255)
               for v in icons[(side, side)]]
        # Weighed by alpha, as the title bar draws it.
        diff = sum(abs(a[c] * a[3] - b[c] * b[3]) / 255
                   for a, b in zip(got, want) for c in range(3))
        diff /= 3 * side * side
        check(diff < 8, "the window's %d px icon is not the game's (%.1f)"
              % (side, diff))


def e2e_reader(game, pictures, reader_exe):
    """A lost and a won round, by click and by key, read from outside after
    each step, and the events a reader follows heard at each: the used key
    goes off, the status line's new text is told, and one description
    change at most (the focused key's, where the focus stays)."""
    reader = Reader(game.wine, reader_exe)
    expect_own_icon(game)
    r = Round(reader.read())
    mask = r.mask["text"]
    word = word_of(mask)
    expect_read(reader, "start", "A", "New round, 6 tries: %s" % spelled(mask))

    used = []
    tries = [6]

    def guess(letter, by_key):
        at = "%s %s" % ("typed" if by_key else "clicked", letter)
        before = len(reader.events)
        status_before = Round(reader.read()).status["text"]
        (game.type if by_key else game.click)(letter)
        used.append(letter)
        hit = letter in word
        if not hit:
            tries[0] -= 1
        shown = "".join(c if i in (0, len(word) - 1) or c in used else "_"
                        for i, c in enumerate(word))
        status = ("   Game Over!" if tries[0] == 0 else
                  "You have won!" if "_" not in shown else
                  "You have %d tries left" % tries[0] if tries[0] < 6 else
                  status_before)
        if tries[0] == 0:
            focus, told = "Reset", "Game Over!"
        elif "_" not in shown:
            focus, told = "Reset", "You have won! %s" % spelled(word)
        else:
            following = [c for c in ALPHA[ALPHA.index(letter) + 1:] + ALPHA
                         if c not in used]
            focus = following[0]
            if hit:
                told = "%s is in the word: %s" % (letter, spelled(shown))
                if status.strip():
                    told += ". " + status.strip()
            else:
                told = "%s is not in the word. You have %d tries left" % (
                    letter, tries[0])
        r = expect_read(reader, at, focus, told, used, max(tries[0], 0))
        check(r.mask["text"] == shown, "%s: the mask is %r" % (at, r.mask["text"]))
        wait_for("%s: the key told off" % at,
                 lambda: ("state", "Button", letter) in reader.events[before:])
        if status != status_before:
            wait_for("%s: the status line told %r" % (at, status),
                     lambda: ("name", "Static", status) in reader.events[before:])
        told_again = [e for e in reader.events[before:] if e[0] == "description"]
        check(len(told_again) <= 1, "%s: %d description changes: %s"
              % (at, len(told_again), told_again))

    # A lost round, the misses clicked and typed in turn.
    for n, letter in enumerate(misses(word)[:6]):
        guess(letter, by_key=n % 2 == 1)
    reset(game, pictures)
    r = Round(reader.read())
    mask = r.mask["text"]
    word = word_of(mask)
    used.clear()
    tries[0] = 6
    expect_read(reader, "after Reset", "A", "New round, 6 tries: %s" % spelled(mask))
    # A won round, after a miss, the same way.
    guess(misses(word)[0], by_key=True)
    for n, letter in enumerate(sorted(set(word[1:-1]))):
        guess(letter, by_key=n % 2 == 0)
    game.desk.key("Return")
    r = Round(reader.read())
    word = word_of(r.mask["text"])
    expect_read(reader, "Return on Reset", "A",
                "New round, 6 tries: %s" % spelled(r.mask["text"]))
    game.close()


# The X key codes of the letter keys' places, by the US letter there.
US_PLACES = dict(zip("QWERTYUIOPASDFGHJKLZXCVBNM",
                     list(range(24, 34)) + list(range(38, 47)) +
                     list(range(52, 59))))
# What each place guesses, by layout: the letter printed on the key where
# the layout types a Latin letter there, else the US letter of the place.
# (None: the key types no letter.)
def _places(**moved):
    """Every place's US letter, but where a layout prints another there."""
    cases = {code: us for us, code in US_PLACES.items()}
    for us, letter in moved.items():
        cases[US_PLACES.get(us, us)] = letter
    return cases


LAYOUT_CASES = {
    "ru": _places(),
    "de": _places(Y="Z", Z="Y"),
    "fr": _places(Q="A", A="Q", W="Z", Z="W", M=None),
}
# AZERTY's M stands at the US semicolon's place.
LAYOUT_CASES["fr"][47] = "M"


def e2e_layouts(args):
    """On Russian, German and French (AZERTY) layouts, set before Wine
    starts, every letter key's place pressed: each guesses the letter the
    layout prints there where it is a Latin letter, else the Latin letter
    of its place on a US keyboard; and with Ctrl or Alt, none."""
    for layout, cases in LAYOUT_CASES.items():
        with Wine(args.prefix) as w:
            # Russian as a Russian player has it beside a Latin layout, the
            # Russian one active. (Under Wine, Russian alone comes with
            # OEM codes and scan codes that Wine makes up, 0x6C at the
            # place of A: read by its place, a key would then be read
            # wrong. Windows' scan codes are the keyboard's own.)
            if layout == "ru":
                w.desk.run(["setxkbmap", "-layout", "us,ru", "-option",
                            "grp:caps_toggle"])
            else:
                w.desk.run(["setxkbmap", "-layout", layout])
            game = Game(w, args.game, args.pictures, args.shots)
            reader = Reader(w, args.reader)
            if layout == "ru":
                w.desk.press_keycode(66)  # Caps Lock: to the Russian group

            def off():
                return {k for k, c in Round(reader.read()).keys.items()
                        if c["state"] & UNAVAILABLE}

            def press(code, chord=None):
                if chord:
                    w.desk.run(["xdotool", "keydown", chord])
                w.desk.press_keycode(code)
                if chord:
                    w.desk.run(["xdotool", "keyup", chord])

            # A key that types no letter guesses nothing: the next key's
            # guess comes alone.
            before = set()
            for dead in [c for c, l in cases.items() if l is None]:
                press(dead)
                press(US_PLACES["E"])
                before = wait_for("%s: a guess" % layout, lambda: off() or None)
                check(before == {"E"}, "%s: key %d and E guessed %s"
                      % (layout, dead, sorted(before)))
            for code, letter in sorted(cases.items()):
                at = "%s, key %d" % (layout, code)
                if letter is None or letter in before:
                    continue
                if len(before) == 26:
                    w.desk.key("Return")
                    wait_for("%s: a new round" % at, lambda: not off())
                    before = set()
                for chord in ("ctrl", "alt"):
                    press(code, chord)
                press(code)
                after = wait_for("%s: a guess" % at,
                                 lambda: off() if off() - before else None)
                now = after - before
                # At a round's end every key goes off.
                check(now == {letter} or (letter in now and len(after) == 26),
                      "%s guessed %s, not %s" % (at, sorted(now), letter))
                before = after
            game.close()
    return 0


# Windows' high-contrast schemes, as the colours that draw its controls
# (HKCU\Control Panel\Colors, which Wine reads as it starts).
HIGH_CONTRAST = {
    "High Contrast Black": {
        "Window": "0 0 0", "WindowText": "255 255 255", "ButtonFace": "0 0 0",
        "ButtonText": "255 255 255", "GrayText": "63 242 63",
        "Hilight": "26 235 255", "HilightText": "0 0 0",
        "Background": "0 0 0", "HotTrackingColor": "255 255 0"},
    "High Contrast White": {
        "Window": "255 255 255", "WindowText": "0 0 0",
        "ButtonFace": "255 255 255", "ButtonText": "0 0 0",
        "GrayText": "96 0 0", "Hilight": "55 0 110",
        "HilightText": "255 255 255", "Background": "255 255 255",
        "HotTrackingColor": "0 0 159"},
}


def e2e_contrast(args):
    """Under each high-contrast scheme, with two keys used: every key's
    letter stands at 3:1 against its face, and a used key's face at 3:1
    against every open one's."""
    for scheme, colours in HIGH_CONTRAST.items():
        with Wine(args.prefix) as w:
            for name, value in colours.items():
                w.wine(["reg", "add", r"HKCU\Control Panel\Colors", "/v", name,
                        "/t", "REG_SZ", "/d", value, "/f"])
            subprocess.run(["wineserver", "-w"], env=w.env, timeout=60)
            game = Game(w, args.game, args.pictures, args.shots)
            word = which_word(game)
            used = misses(word)[:2]
            for letter in used:
                game.click(letter)
            game.picture_is(args.pictures, 3)
            shot = game.shot(scheme.replace(" ", "-"))
            looks = {c: screen.face_and_letter(shot, key_place(c) + (KEY, KEY))
                     for c in ALPHA}
            for c, (face, letter) in looks.items():
                ratio = screen.contrast(face, letter)
                check(ratio >= 3.0, "%s: key %s's letter %s at %.2f:1 against "
                      "its face %s" % (scheme, c, letter, ratio, face))
            for c in used:
                worst = min(screen.contrast(looks[c][0], looks[o][0])
                            for o in ALPHA if o not in used)
                check(worst >= 3.0, "%s: used key %s's face %s at %.2f:1 "
                      "against an open key's" % (scheme, c, looks[c][0], worst))
            game.close()
    return 0


# Windows' text size: the message font's height in pixels at 96 dpi, Wine's
# default and twice Windows' own (9 pt, 12 px).
DEFAULT_TEXT = 11
LARGE_TEXT = 24


def layout_read(game, reader):
    """Where every widget stands in the client area, the keys by their
    letters, and the mask, the status line and the picture; and where the
    client area stands on the screen."""
    r = Round(reader.read())
    places = {c: key["place"] for c, key in r.keys.items()}
    places.update(mask=r.mask["place"], status=r.status["place"],
                  picture=r.picture["place"])
    game.rect = game.desk.geometry(game.window)
    return places, tuple(game.rect)


def expect_whole(game, reader, at):
    """Every widget inside the client area and none on another; every key
    shows its letter, and the labels their text clear of their edges."""
    places, rect = layout_read(game, reader)
    focus = Round(reader.read()).focus["text"]
    for name, (x, y, w, h) in places.items():
        check(x >= 0 and y >= 0 and x + w <= rect[2] and y + h <= rect[3],
              "%s: %s at %s is outside the %d x %d window"
              % (at, name, (x, y, w, h), rect[2], rect[3]))
    names = sorted(places)
    for i, a in enumerate(names):
        ax, ay, aw, ah = places[a]
        for b in names[i + 1:]:
            bx, by, bw, bh = places[b]
            check(ax + aw <= bx or bx + bw <= ax or ay + ah <= by
                  or by + bh <= ay, "%s: %s %s and %s %s overlap"
                  % (at, a, places[a], b, places[b]))
    img = game.shot("whole-" + at.replace(" ", "-"))
    for name in [c for c in places if len(c) == 1 and c != focus]:
        # Inside the key's border: its letter (which may come as near to
        # the border as its text's cell, as the Q's tail does).
        x, y, w, h = places[name]
        check(screen.ink_pixels(img.crop((x + 2, y + 2, x + w - 2, y + h - 2))),
              "%s: key %s shows no letter" % (at, name))
    for name in ("mask", "status"):
        x, y, w, h = places[name]
        inner = img.crop((x, y, x + w, y + h))
        ink = screen.ink_pixels(inner)
        check(ink, "%s: the %s shows nothing" % (at, name))
        xs = [p[0] for p in ink]
        ys = [p[1] for p in ink]
        check(min(xs) > 0 and min(ys) > 0 and max(xs) < inner.width - 1
              and max(ys) < inner.height - 1,
              "%s: the %s's text reaches its edge (%d..%d, %d..%d in %d x %d)"
              % (at, name, min(xs), max(xs), min(ys), max(ys), inner.width,
                 inner.height))


def miss_read(game, reader):
    """A miss, the word read off the mask that the reader reads (the mask
    stands lower at larger text than the screenshot's band)."""
    r = Round(reader.read())
    word = word_of(r.mask["text"])
    miss = misses(word)[0]
    x, y, w, h = r.keys[miss]["place"]
    game.desk.click(*game.at(x + w // 2, y + h // 2))
    holds("the miss taken", lambda: check(
        Round(reader.read()).keys[miss]["state"] & UNAVAILABLE,
        "the key is not off"))


def e2e_text_size(args):
    """Windows' text size at start, set as its Settings app sets it, with a
    miss on show: at twice Windows' default the window is whole and larger,
    and at Wine's default it is as it always starts. (Wine keeps the
    metrics per process, so a change made while the game runs reaches it
    only as a message: the live change is the window test's.)"""
    started = {}
    for size in (LARGE_TEXT, DEFAULT_TEXT):
        with Wine(args.prefix) as w:
            w.wine([args.text_size, str(size)])
            subprocess.run(["wineserver", "-w"], env=w.env, timeout=60)
            game = Game(w, args.game, args.pictures, args.shots)
            reader = Reader(w, args.reader)
            miss_read(game, reader)
            started[size] = layout_read(game, reader)
            expect_whole(game, reader, "start at text %d" % size)
            if size == DEFAULT_TEXT:
                check_frame(game)
            game.close()
    large, small = started[LARGE_TEXT][0], started[DEFAULT_TEXT][0]
    check(large["A"][2] > KEY and large["mask"][3] > 1.8 * small["mask"][3],
          "at text %d the keys are %d wide and the mask %d high (%d)"
          % (LARGE_TEXT, large["A"][2], large["mask"][3], small["mask"][3]))
    return 0


def e2e_pictures(args):
    """Every stage file replaced by a PNG of 2048 x 2048 whose data
    inflates to a gigabyte, or by a plain picture of that size: with the
    first, the window maps and a miss shows its pixels in about the time
    that the shipped pictures take, timed in turn; each refused file is
    named in one line;
    and with the large pictures the window keeps its size, the picture
    drawn into the place of the shipped ones."""
    with Wine(args.prefix) as w, \
            tempfile.TemporaryDirectory(prefix="hangman-odd-") as base:
        made = pictures.folders(base, args.pictures, STAGES)
        # Wine's server stays up between starts, as Windows' does.
        w.desk.procs.append(desktop.spawn(["wineserver", "-f", "-p"],
                                          env=w.env))
        below = (0, IMG_POS[1], WINDOW[0], WINDOW[1])
        x, y = key_place("Z")

        def start_and_miss(folder):
            with tempfile.TemporaryFile() as err:
                began = time.monotonic()
                proc = w.start([args.game], cwd=folder, stderr=err)
                window = w.desk.window("Hangman", proc.pid)
                started = time.monotonic() - began
                left, top, width, height = w.desk.geometry(window)
                area = (left + below[0], top + below[1],
                        left + min(below[2], width), top + min(below[3], height))

                whole = (left, top, left + width, top + height)

                def still():
                    a = w.desk.screenshot().crop(whole)
                    b = w.desk.screenshot().crop(whole)
                    return (a.tobytes() == b.tobytes() and
                            len(a.getcolors(1 << 20)) > 2)
                wait_for("the window drawn", still, 60)
                last = w.desk.screenshot().crop(area).tobytes()
                clicked = time.monotonic()
                w.desk.click(left + x + KEY // 2, top + y + KEY // 2)
                wait_for("the miss shown",
                         lambda: w.desk.screenshot().crop(area).tobytes() != last,
                         60, interval=0.01)
                missed = time.monotonic() - clicked
                w.desk.close_window(window)
                check(proc.wait(timeout=20) == 0, "the game ended badly")
                err.seek(0)
                lines = err.read().decode(errors="replace").splitlines()
            pictures.expect_said(lines, folder, made, STAGES)
            return started, missed

        pictures.timed(made, start_and_miss)
        game = Game(w, args.game, made["large"], args.shots)
        check_frame(game)
        game.click("Z")
        pictures.expect_in_place(game.shot("large"))
        check_frame(game)
        game.close()
    return 0


def screen_for(dpi):
    """A screen as large at the scale as the desktop's at 96 dpi, which the
    window fits on."""
    return desktop.SCREEN if dpi == 96 else (2048, 1536)


def e2e(args):
    with Wine(args.prefix, dpi=args.dpi, size=screen_for(args.dpi)) as w:
        with tempfile.TemporaryDirectory(prefix="hangman-pictures-") as folder:
            for name in os.listdir(args.pictures):
                if name.endswith(".png"):
                    shutil.copy(os.path.join(args.pictures, name), folder)
            if args.scenario == "broken":
                with open(os.path.join(folder, STAGES[1]), "wb") as f:
                    f.write(b"\xff\xd8\xff\xe0\x00\x10JFIF\x00")
            game = Game(w, args.game, folder, args.shots)
            if args.scenario == "reader":
                e2e_reader(game, folder, args.reader)
            elif args.scenario == "scale3":
                # At 300 %, which no picture is drawn for: the window and
                # every key at three times their size, read from outside.
                check(game.scale == 3, "not at 300 %")
                check_frame(game)
                keys = Round(Reader(w, args.reader).read()).keys
                for letter in ALPHA:
                    x, y = key_place(letter)
                    want = (3 * x, 3 * y, 3 * KEY, 3 * KEY)
                    check(keys[letter]["place"] == want, "key %s at %s, not %s"
                          % (letter, keys[letter]["place"], want))
                game.shot("scale3")
                game.close()
            elif args.scenario == "scale2":
                check(game.scale == 2, "not at 200 %")
                check_frame(game)
                word = which_word(game)
                game.picture_is(folder, 1)
                game.click(misses(word)[0])
                game.picture_is(folder, 2)
                game.shot("scale2")
                game.close()
            else:
                {"play": e2e_play, "broken": e2e_broken}[args.scenario](
                    game, folder)
    return 0


def package(build, suffix):
    found = sorted(glob.glob(os.path.join(build, "hangman-*+win64" + suffix)))
    check(len(found) == 1, "packages: %s" % found)
    return found[0]


def play_one_miss(game, pictures):
    word = which_word(game)
    game.picture_is(pictures, 1)
    game.click(misses(word)[0])
    game.picture_is(pictures, 2)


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
