"""The game started on a desktop of the test's own, and read over the
accessibility bus: its widgets, its keys clicked, its rounds' starts and
ends, its window closed as a player closes it."""

import os
import time

import desktop
from desktop import check
from known import (ALPHA, HEADING_POS, KEY, MASK_POS, RESET_POS, key_place,
                   word_of)
from looks import Looks
from places import Places, expect_window
from tree import Tree


class Game(Looks, Places):
    """The game started on a desktop. With `fixed`, its widgets stand at
    their places at the default text size; without, where larger text has
    moved them."""

    def __init__(self, desk, binary, cwd, pictures, env=None, shots=None,
                 fixed=True, stderr=None):
        self.desk = desk
        self.pictures = pictures
        self.shots = shots
        self.fixed = fixed
        self.proc = desk.start([binary], cwd, env, stderr)
        self.window = desk.window("Hangman", self.proc.pid)
        self.tree = Tree(self.proc.pid, desk.origin(self.window), desk.scale)
        # Whether the window may change its size or place under the test.
        self.follow = False
        self.view = self.tree.read()
        self.shot_count = 0

    def read(self):
        if self.follow and self.desk.kind == "wayland":
            # A window that the game resizes is read anew where weston
            # shows it.
            self.window = self.desk.window("Hangman", self.proc.pid)
            self.tree.origin = self.desk.origin(self.window)
        self.view = self.tree.read()
        return self.view

    def mask_label(self):
        if self.fixed:
            return self.view.label_at(MASK_POS)
        return min(self.view.labels, key=lambda w: w.rect[1])

    def heading_label(self):
        if self.fixed:
            return self.view.label_at(HEADING_POS)
        return max(self.view.labels, key=lambda w: w.rect[1])

    @property
    def mask(self):
        return self.mask_label().text

    @property
    def heading(self):
        return self.heading_label().text

    @property
    def word(self):
        return word_of(self.mask)

    def click_letter(self, letter):
        button = self.view.letter(letter)
        check(button.enabled and button.showing,
              "clicking %s, which is not enabled" % letter)
        self.desk.click(*button.centre())
        desktop.wait_for("%s to be disabled" % letter,
                         lambda: not self.read().letter(letter).enabled)
        b = self.view.letter(letter)
        check(b.pressed, "%s stays pressed after its click" % letter)

    def processor_seconds(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def expect_rest_while_held(self, letter):
        """The mouse button held down on a key: the key is drawn pressed,
        and then the window rests until the button is let go. (It is let go
        off the key, which guesses nothing.) A window that draws itself
        anew at every frame uses about half a core here."""
        x, y = self.view.letter(letter).centre()
        self.desk.run(["xdotool", "mousemove", "--sync", str(x), str(y),
                       "mousedown", "1"])
        try:
            time.sleep(0.3)
            before = self.processor_seconds()
            time.sleep(1)
            used = self.processor_seconds() - before
        finally:
            self.desk.run(["xdotool", "mousemove", "--sync",
                           *map(str, self.desk.park), "mouseup", "1"])
        check(used < 0.1, "%s held down: the game used %.2f s of processor"
              " time in 1 s" % (letter, used))
        check(self.read().letter(letter).enabled,
              "%s let go off the key was guessed" % letter)

    def click_reset(self):
        reset = self.view.reset()
        check(reset is not None and reset.enabled, "no Reset button to click")
        self.desk.click(*reset.centre())
        desktop.wait_for("the new round",
                         lambda: self.read().reset() is None)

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
        self.expect_whole(at)
        self.expect_stage(1, at)
        # Every round start, so that each word's mask is seen.
        self.expect_readable(at, "round-start")

    def expect_round_end(self, heading, at):
        """The round's end, once the bus has told all of it: it may tell
        of the keys going off before Reset shows."""
        def ended():
            v = self.read()
            check(self.heading == heading, "%s: status %r" % (at, self.heading))
            check(not any(b.enabled for b in v.letters),
                  "%s: letters disabled" % at)
            reset = v.reset()
            check(reset is not None and reset.enabled,
                  "%s: no Reset on show" % at)
            check(not self.fixed or v.at(reset) == RESET_POS,
                  "%s: Reset at %s, not %s" % (at, v.at(reset), RESET_POS))
        desktop.holds("the round's end", ended)

    def close(self):
        """Closes the window as a player does, and waits for the program to
        end: on X through the window manager's protocol, on Wayland with a
        click on the title bar's close button, which GTK draws itself."""
        if self.desk.kind == "wayland":
            self.desk.click(*self.tree.title_button("Close").centre())
        else:
            self.desk.close_window(self.window)
        try:
            return self.proc.wait(timeout=10)
        except Exception:
            raise desktop.Failure("the program did not end when its window closed")


def open_checked(desk, args, env=None):
    g = Game(desk, args.binary, args.pictures, args.pictures, env, args.shots)
    expect_window(g, "start")
    v = g.view
    check(len(v.letters) == 26, "%d letter buttons" % len(v.letters))
    for letter in ALPHA:
        b = v.letter(letter)
        side = KEY * desk.scale
        check(v.at(b) == key_place(letter) and b.rect[2:] == (side, side),
              "button %s at %s size %s" % (letter, v.at(b), b.rect[2:]))
    g.expect_round_start("start", heading="")
    return g
