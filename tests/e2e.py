"""Plays the built game from outside, as a user does: its own process on a
private X server, real mouse clicks, its screen compared with the picture
files, and its widgets read over the accessibility bus.

    e2e.py BINARY PICTURES_DIR SCENARIO [SHOTS_DIR]

Scenarios: play (won and lost rounds, resets, the pool's rule), dark (the
same checks of readability under the dark theme, first and lost round),
broken (started from an empty folder and with a truncated picture).
Run it inside a private session bus (dbus-run-session)."""

import argparse
import os
import shutil
import signal
import sys
import tempfile

from PIL import Image

import desktop
import screen
from desktop import check

WORDS = {"G": "GAME", "S": "SOUND", "O": "OWL"}
ALPHA = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
STAGES = ["1hang_small.png", "2head_small.png", "3body_small.png",
          "4handleft_small.png", "5bothhands_small.png", "6legleft_small.png",
          "7hangman_small.png"]
MASK_POS, HEADING_POS, IMG_POS, RESET_POS = (220, 10), (200, 390), (220, 250), (250, 75)


def keyboard_position(i):
    row = 0 if i <= 10 else 1 if i <= 21 else 2
    k = i - (0, 11, 22)[row]
    return 80 + 40 * k, 120 + 35 * row


class Game:
    def __init__(self, desk, binary, cwd, pictures, env=None, shots=None):
        self.desk = desk
        self.pictures = pictures
        self.shots = shots
        self.proc = desk.start([binary], cwd, env)
        self.xid = desk.window("Hangman")
        self.tree = desktop.Tree(self.proc.pid)
        self.view = self.tree.read()
        self.shot_count = 0

    def read(self):
        self.view = self.tree.read()
        return self.view

    @property
    def mask(self):
        return self.view.label_at(MASK_POS).name

    @property
    def heading(self):
        return self.view.label_at(HEADING_POS).name

    @property
    def word(self):
        return WORDS[self.mask[0]]

    def click_letter(self, letter):
        button = self.view.letter(letter)
        check(button.enabled and button.showing,
              "clicking %s, which is not enabled" % letter)
        self.desk.click(*button.centre())
        desktop.wait_for("%s to be disabled" % letter,
                         lambda: not self.read().letter(letter).enabled)
        b = self.view.letter(letter)
        check(b.pressed, "%s stays pressed after its click" % letter)

    def click_reset(self):
        reset = self.view.reset()
        check(reset is not None and reset.enabled, "no Reset button to click")
        self.desk.click(*reset.centre())
        desktop.wait_for("the new round",
                         lambda: self.read().reset() is None)

    def screenshot(self, name):
        self.shot_count += 1
        path = None
        if self.shots:
            path = os.path.join(self.shots, "%02d-%s.png" % (self.shot_count, name))
        return self.desk.screenshot(path)

    def background(self, shot):
        x, y = self.view.frame.rect[:2]
        return shot.getpixel((x + 5, y + 470))

    def expect_stage(self, stage, at):
        """The picture on screen is the stage's file, pixel for pixel."""
        shot = self.screenshot("stage%d" % stage)
        icon = self.view.icons[0]
        check(self.view.at(icon) == IMG_POS, "picture at %s" % (self.view.at(icon),))
        bg = self.background(shot)
        diffs = []
        for s in range(1, 8):
            with Image.open(os.path.join(self.pictures, STAGES[s - 1])) as f:
                diffs.append(screen.picture_difference(shot, icon.rect, f, bg))
        best = min(range(7), key=lambda i: diffs[i]) + 1
        # One level of difference is the rounding of the alpha blend.
        check(diffs[stage - 1] <= 1 and best == stage,
              "%s: stage %d should be on screen; differences %s" % (at, stage, diffs))
        return shot

    def expect_round_start(self, at, heading=" "):
        """A round's start: after a reset the status line holds one space."""
        v = self.read()
        check(self.heading == heading, "%s: status %r" % (at, self.heading))
        check(all(b.enabled and not b.pressed for b in v.letters),
              "%s: all letters enabled and released" % at)
        check(v.reset() is None, "%s: no Reset button on show" % at)
        word = self.word
        check(self.mask == word[0] + "_" * (len(word) - 2) + word[-1],
              "%s: mask %r" % (at, self.mask))
        self.expect_stage(1, at)

    def expect_round_end(self, heading, at):
        v = self.read()
        check(self.heading == heading, "%s: status %r" % (at, self.heading))
        check(not any(b.enabled for b in v.letters), "%s: letters disabled" % at)
        reset = v.reset()
        check(reset is not None and reset.enabled and v.at(reset) == RESET_POS,
              "%s: Reset at %s" % (at, RESET_POS))

    # Readability of what is on screen.

    def expect_readable(self, shot, at):
        v = self.view
        for b in v.letters:
            ink = screen.button_ink(shot, b.rect)
            check(ink >= 8, "%s: button %s shows no letter (%d ink pixels)"
                  % (at, b.name, ink))
        label = v.label_at(MASK_POS)
        x, y = label.rect[:2]
        fx = v.frame.rect[0]
        height, strokes = screen.mask_strokes(shot, x - 5, y - 5, fx + 600, y + 70)
        check(height >= 26, "%s: mask ink only %d px high" % (at, height))
        check(label.rect[3] >= height, "%s: mask label %d px high, ink %d" %
              (at, label.rect[3], height))
        hidden = self.mask.count("_")
        check(strokes == hidden, "%s: %d underscore strokes for %d hidden letters"
              % (at, strokes, hidden))

    def expect_contrast(self, shot, at):
        ratio, ink, ground = screen.stroke_contrast(shot, self.view.icons[0].rect)
        check(ratio >= 3.0, "%s: picture strokes at %.2f:1 (ink %s on %s)"
              % (at, ratio, ink, ground))
        window = self.background(shot)
        print("%s: strokes %.1f:1 against the picture's ground %s; ground "
              "%.1f:1 against the window %s" % (at, ratio, ground,
                                              screen.contrast(ground, window), window))
        return ratio


def open_checked(desk, args, env=None):
    g = Game(desk, args.binary, args.pictures, args.pictures, env, args.shots)
    x, y, w, h = desk.geometry(g.xid)
    check((w, h) == (600, 480), "window is %dx%d" % (w, h))
    sw, sh = desktop.SCREEN
    check((x, y) == ((sw - 600) // 2, (sh - 480) // 2),
          "window at %d,%d, not centred" % (x, y))
    v = g.view
    check(len(v.letters) == 26, "%d letter buttons" % len(v.letters))
    for i, letter in enumerate(ALPHA):
        b = v.letter(letter)
        check(v.at(b) == keyboard_position(i) and b.rect[2:] == (30, 30),
              "button %s at %s size %s" % (letter, v.at(b), b.rect[2:]))
    g.expect_round_start("start", heading="")
    return g


def win(g, won, at):
    word = g.word
    check(word not in won or len(won) == 3,
          "%s: %s drawn again before all three were won" % (at, word))
    for letter in sorted(set(word[1:-1])):
        before = g.mask
        g.click_letter(letter)
        want = "".join(c if c == letter else m for c, m in zip(word, before))
        check(g.mask == want, "%s: mask %r after %s" % (at, g.mask, letter))
    g.expect_round_end("You have won!", at)
    won.add(word)


def scenario_play(desk, args):
    g = open_checked(desk, args)
    shot = g.screenshot("first-round")
    g.expect_readable(shot, "first round")
    g.expect_contrast(shot, "first round")

    # A won round with a miss and an end letter first.
    won = set()
    word = g.word
    miss = next(c for c in ALPHA if c not in word)
    g.click_letter(miss)
    check(g.heading == "You have 5 tries left", "status %r" % g.heading)
    g.expect_stage(2, "first miss")
    g.click_letter(word[0])
    check(g.mask == word[0] + "_" * (len(word) - 2) + word[-1],
          "an end letter changes nothing")
    check(g.heading == "You have 5 tries left", "a hit keeps the status")
    win(g, won, "won round")
    g.expect_stage(2, "won round")
    g.click_reset()
    g.expect_round_start("after a win")
    check(g.word not in won, "the won word was drawn again")

    # A lost round, each counted miss checked on screen.
    lost = g.word
    misses = [c for c in ALPHA if c not in lost]
    for n, letter in enumerate(misses[:6], start=1):
        g.click_letter(letter)
        tries = 6 - n
        want = "You have %d tries left" % tries if tries else "   Game Over!"
        check(g.heading == want, "after miss %d: %r" % (n, g.heading))
        shot = g.expect_stage(n + 1, "miss %d" % n)
    g.expect_round_end("   Game Over!", "lost round")
    g.expect_contrast(shot, "lost round")
    g.click_reset()
    g.expect_round_start("after a loss")

    # Win the rest: no won word comes back until all three are won.
    rounds = 0
    while len(won) < 3:
        rounds += 1
        check(rounds < 10, "the pool never ran out")
        if g.word in won:
            raise desktop.Failure("%s drawn again while %s were won" % (g.word, won))
        win(g, won, "round %d" % rounds)
        g.click_reset()
        g.expect_round_start("after round %d" % rounds)
    check(g.proc.poll() is None, "the game is still running")

    # Closing the window ends the program.
    desk.close_window(g.xid)
    try:
        code = g.proc.wait(timeout=10)
    except Exception:
        raise desktop.Failure("the program did not end when its window closed")
    check(code == 0, "the program ended with %d" % code)


def scenario_dark(desk, args):
    g = open_checked(desk, args, {"GTK_THEME": "Adwaita:dark"})
    shot = g.screenshot("dark-first-round")
    bg = g.background(shot)
    check(screen.luminance(bg) < 0.1, "the dark theme is in force (bg %s)" % (bg,))
    g.expect_readable(shot, "dark first round")
    g.expect_contrast(shot, "dark first round")
    for letter in [c for c in ALPHA if c not in g.word][:6]:
        g.click_letter(letter)
    g.expect_round_end("   Game Over!", "dark lost round")
    shot = g.expect_stage(7, "dark lost round")
    g.expect_contrast(shot, "dark lost round")


def survive(desk, args, folder, at):
    """Starts the game in the folder, loses a round and resets it."""
    g = Game(desk, args.binary, folder, args.pictures, None, args.shots)
    for letter in [c for c in ALPHA if c not in g.word][:6]:
        g.click_letter(letter)
    g.expect_round_end("   Game Over!", at)
    g.click_reset()
    check(g.read().reset() is None, "%s: the round did not restart" % at)
    check(all(b.enabled for b in g.view.letters), "%s: letters back" % at)
    check(g.proc.poll() is None, "%s: the game died" % at)
    g.proc.terminate()
    g.proc.wait(timeout=10)


def scenario_broken(desk, args):
    with tempfile.TemporaryDirectory() as empty:
        survive(desk, args, empty, "empty folder")
    with tempfile.TemporaryDirectory() as folder:
        for name in STAGES:
            shutil.copy(os.path.join(args.pictures, name), folder)
        path = os.path.join(folder, STAGES[2])
        with open(path, "r+b") as f:
            f.truncate(os.path.getsize(path) // 2)
        survive(desk, args, folder, "truncated picture")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("pictures")
    p.add_argument("scenario", choices=["play", "dark", "broken"])
    p.add_argument("shots", nargs="?")
    args = p.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.pictures = os.path.abspath(args.pictures)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    # A stop by ctest's timeout still cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with desktop.Desktop() as desk:
        try:
            globals()["scenario_" + args.scenario](desk, args)
        except desktop.Failure as e:
            print("FAILED:", e, file=sys.stderr)
            return 1
    print("%s: passed" % args.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
