"""What a screen reader reads of the game from another process
(reader.cpp in the prefix), and the window's own icons."""

import os
import subprocess
import threading

from PIL import Image

from desktop import check, holds, wait_for
from known import ALPHA, spelled, word_of
from wine_game import misses, reset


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
