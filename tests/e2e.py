"""Plays the built game from outside, as a user does: its own process on a
private X server, real mouse clicks, its screen compared with the picture
files, and its widgets read over the accessibility bus.

    e2e.py BINARY PICTURES_DIR SCENARIO [SHOTS_DIR] [--desktop KIND]

Scenarios: play (won and lost rounds, resets, the pool's rule), dark (the
same checks of readability under the dark theme, first and lost round),
broken (started from an empty folder and with a truncated picture), starts
(the window whole at each of many starts), keys (a lost and a won round
played from the keyboard alone), and more, each with its docstring below:
sizes, live, themes, reader, orca, layouts, lost, portal, services (desktop
services that never answer), huge (a window larger than the screen),
maximize. Desktops: x (a bare X server), openbox, xfwm4 and kwin (X with
a window manager), wayland (a weston compositor). Every desktop brings its
own session bus, runtime folder and homes."""

import argparse
import importlib.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time
import tempfile

from PIL import Image

import desktop
import pictures
import screen
from desktop import check, spelled

WORDS = {"G": "GAME", "S": "SOUND", "O": "OWL"}
ALPHA = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
STAGES = ["1hang_small.png", "2head_small.png", "3body_small.png",
          "4handleft_small.png", "5bothhands_small.png", "6legleft_small.png",
          "7hangman_small.png"]
MASK_POS, HEADING_POS, IMG_POS, RESET_POS = (220, 10), (200, 390), (220, 250), (250, 75)


def contains(outer, inner):
    """Whether rectangle inner (x, y, width, height) lies inside outer."""
    ox, oy, ow, oh = outer
    x, y, w, h = inner
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def overlap(a, b):
    """Whether two rectangles share any pixel."""
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and
            a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


def keyboard_position(i):
    row = 0 if i <= 10 else 1 if i <= 21 else 2
    k = i - (0, 11, 22)[row]
    return 80 + 40 * k, 120 + 35 * row


class Game:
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
        self.tree = desktop.Tree(self.proc.pid, desk.origin(self.window),
                                 desk.scale)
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

    def screenshot(self, name):
        self.shot_count += 1
        path = None
        if self.shots:
            path = os.path.join(self.shots, "%02d-%s.png" % (self.shot_count, name))
        return self.desk.screenshot(path)

    def background(self, shot):
        x, y, w, h = self.view.panel.rect
        return shot.getpixel((x + 5, y + h - 5))

    def expect_stage(self, stage, at):
        """The picture on screen is the stage's file, pixel for pixel."""
        return desktop.holds("stage %d on screen" % stage,
                             lambda: self._expect_stage(stage, at))

    def _expect_stage(self, stage, at):
        shot = self.screenshot("stage%d" % stage)
        icon = self.view.icons[0]
        if self.fixed:
            check(self.view.at(icon) == IMG_POS, "picture at %s" % (self.view.at(icon),))
        bg = self.background(shot)
        # The bus gives the game's own pixels: on a HiDPI screen the window
        # may stand a device pixel off them.
        slack = self.desk.scale - 1
        diffs = []
        for s in range(1, 8):
            with Image.open(self.stage_file(s)) as f:
                diffs.append(screen.picture_difference(shot, icon.rect, f, bg, slack))
        best = min(range(7), key=lambda i: diffs[i]) + 1
        # One level of difference is the rounding of the alpha blend.
        check(diffs[stage - 1] <= 1 and best == stage,
              "%s: stage %d should be on screen; differences %s" % (at, stage, diffs))
        if self.desk.scale != 1:
            # Drawn at the screen's scale, not the picture enlarged.
            with Image.open(os.path.join(self.pictures, STAGES[stage - 1])) as f:
                doubled = f.resize(icon.rect[2:], Image.NEAREST)
                check(screen.picture_difference(shot, icon.rect, doubled, bg,
                                                slack) > 16,
                      "%s: stage %d shows the picture enlarged" % (at, stage))
        return shot

    def stage_file(self, stage):
        """The file that the screen should show for the stage, at its scale."""
        name = STAGES[stage - 1]
        if self.desk.scale != 1:
            name = name[:-4] + "@%dx.png" % self.desk.scale
        return os.path.join(self.pictures, name)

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

    # Readability of what is on screen.

    def expect_whole(self, at):
        """Every widget on show lies inside the window's content area, and
        that inside the window as the player sees it, on the screen."""
        v = self.view
        outer = self.desk.outer(self.window)
        check(contains((0, 0) + self.desk.screen, outer),
              "%s: the window %s is not all on the screen" % (at, outer))
        check(contains(outer, v.panel.rect), "%s: the content area %s is not "
              "inside the window %s" % (at, v.panel.rect, outer))
        for w in v.all:
            if w.showing and w.rect[2] > 1:
                check(contains(v.panel.rect, w.rect),
                      "%s: %s %r at %s lies outside the content area %s"
                      % (at, w.role, w.name, w.rect, v.panel.rect))

    def expect_laid_out(self, at):
        """Whatever the size of the text: every widget on show lies whole
        inside the content area, no two overlap, every label's text lies
        whole inside the label, and every key shows its letter."""
        v = self.read()
        self.expect_whole(at)
        shown = [w for w in v.all if w.showing and w.rect[2] > 1]
        for i, a in enumerate(shown):
            for b in shown[i + 1:]:
                check(not overlap(a.rect, b.rect), "%s: %s %r at %s overlaps %s "
                      "%r at %s" % (at, a.role, a.name, a.rect, b.role, b.name,
                                    b.rect))
        for label in v.labels:
            if label.text_rect and (label.text or "").strip():
                check(contains(label.rect, label.text_rect),
                      "%s: the text %r at %s is cut by its label at %s"
                      % (at, label.text, label.text_rect, label.rect))
        self.expect_readable(at, "laid-out")

    def expect_readable(self, at, name="readable"):
        """Each key shows its letter, the mask its full height and one
        stroke for each hidden letter. Returns the screenshot."""
        return desktop.holds("a readable window",
                             lambda: self._expect_readable(at, name))

    def _expect_readable(self, at, name):
        shot = self.screenshot(name)
        v = self.view
        for b in v.letters:
            ink = screen.button_ink(shot, b.rect)
            check(ink >= 8, "%s: button %s shows no letter (%d ink pixels)"
                  % (at, b.name, ink))
        label = self.mask_label()
        x, y = label.rect[:2]
        right = v.panel.rect[0] + v.panel.rect[2]
        height, strokes = screen.mask_strokes(shot, x - 5, y - 5, right,
                                              y + label.rect[3] + 3)
        # The underscores reach below the letters' feet.
        least = 26 if "_" in self.mask else 20
        check(height >= least, "%s: mask ink only %d px high" % (at, height))
        check(label.rect[3] >= height, "%s: mask label %d px high, ink %d" %
              (at, label.rect[3], height))
        hidden = self.mask.count("_")
        # Only underscores reach the lowest rows; with none left, the
        # letters' feet do.
        check(strokes == hidden or not hidden, "%s: %d underscore strokes for %d hidden letters"
              % (at, strokes, hidden))
        return shot

    def expect_status_shown(self, at):
        """The status line stands whole on screen: its label fits its text
        at the font's full height, inside the content area."""
        def shown():
            self.expect_whole(at)
            label = self.heading_label()
            shot = self.screenshot("status")
            x, y, w, h = label.rect
            ink = screen.ink_pixels(shot.crop((x - 2, y - 2, x + w + 2, y + h + 12)))
            check(ink, "%s: no status line on screen" % at)
            ys = [p[1] for p in ink]
            height = max(ys) - min(ys) + 1
            check(height >= 20, "%s: status ink only %d px high" % (at, height))
            check(h >= height, "%s: status label %d px high, ink %d" % (at, h, height))
        desktop.holds("the status line on screen", shown)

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
    expect_window(g, "start")
    v = g.view
    check(len(v.letters) == 26, "%d letter buttons" % len(v.letters))
    for i, letter in enumerate(ALPHA):
        b = v.letter(letter)
        side = 30 * desk.scale
        check(v.at(b) == keyboard_position(i) and b.rect[2:] == (side, side),
              "button %s at %s size %s" % (letter, v.at(b), b.rect[2:]))
    g.expect_round_start("start", heading="")
    return g


def expect_window(g, at="start"):
    """The window is 600 x 480 as the player sees it (with a window
    manager, its frame included; on Wayland, its title bar included and its
    shadow left out), centred where the program may place it, with the
    content area under the title bar and everything on show inside it."""
    x, y, w, h = g.desk.outer(g.window)
    n = g.desk.scale
    check(abs(w - 600 * n) <= 2 * n and abs(h - 480 * n) <= 2 * n,
          "%s: window is %dx%d" % (at, w, h))
    if g.desk.kind != "wayland":
        sw, sh = g.desk.screen
        check(abs(x - (sw - w) // 2) <= 2 and abs(y - (sh - h) // 2) <= 2,
              "%s: window at %d,%d, not centred" % (at, x, y))
    else:
        px, py, pw, ph = g.view.panel.rect
        check(pw == w and px == x and py + ph == y + h,
              "%s: content area %s is not the window %s under its title bar"
              % (at, g.view.panel.rect, (x, y, w, h)))
    g.expect_whole(at)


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
    # Opening it checked the round start, readability included.
    g = open_checked(desk, args)
    shot = g.screenshot("first-round")
    g.expect_contrast(shot, "first round")
    for letter in (ALPHA[0], ALPHA[-1]):
        g.expect_rest_while_held(letter)

    # A won round with a miss and an end letter first.
    won = set()
    word = g.word
    miss = next(c for c in ALPHA if c not in word)
    g.click_letter(miss)
    check(g.heading == "You have 5 tries left", "status %r" % g.heading)
    g.expect_stage(2, "first miss")
    g.expect_status_shown("first miss")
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
    g.expect_status_shown("lost round")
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
    code = g.close()
    check(code == 0, "the program ended with %d" % code)


def scenario_dark(desk, args):
    g = open_checked(desk, args, {"GTK_THEME": "Adwaita:dark"})
    shot = g.screenshot("dark-first-round")
    bg = g.background(shot)
    check(screen.luminance(bg) < 0.1, "the dark theme is in force (bg %s)" % (bg,))
    g.expect_contrast(shot, "dark first round")
    for letter in [c for c in ALPHA if c not in g.word][:6]:
        g.click_letter(letter)
    g.expect_round_end("   Game Over!", "dark lost round")
    shot = g.expect_stage(7, "dark lost round")
    g.expect_contrast(shot, "dark lost round")


def expect_key_borders(g, at):
    """Every key keeps a border of its face around its letter: between the
    frame the theme draws and the letter's ink, two lines of the face at
    least on every side. (A key sized to its letter alone leaves one below
    a J at text size 2.)"""
    shot = g.screenshot("key-borders")
    v = g.read()

    def face_of(rect):
        x, y, w, h = rect
        return screen.most_common(shot.crop((x + 2, y + h // 3, x + 3,
                                             y + 2 * h // 3)))

    # The frame's thickness on each side, counted inwards from the key's
    # edge at the side's middle, on a key whose letter keeps off every side.
    x, y, w, h = v.letter("H").rect
    face = face_of((x, y, w, h))
    inwards = {"left": lambda i: (x + i, y + h // 2),
               "right": lambda i: (x + w - 1 - i, y + h // 2),
               "top": lambda i: (x + w // 2, y + i),
               "bottom": lambda i: (x + w // 2, y + h - 1 - i)}
    frame = {}
    for side, at_depth in inwards.items():
        depth = 0
        while screen.contrast(shot.getpixel(at_depth(depth)), face) > 1.2:
            depth += 1
        frame[side] = depth
    for b in v.letters:
        x, y, w, h = b.rect
        face = face_of(b.rect)
        ink = [(i, j) for j in range(h) for i in range(w)
               if screen.contrast(shot.getpixel((x + i, y + j)), face) > 2.5]
        check(ink, "%s: key %s shows no letter" % (at, b.name))
        margins = {"left": min(i for i, _ in ink),
                   "right": w - 1 - max(i for i, _ in ink),
                   "top": min(j for _, j in ink),
                   "bottom": h - 1 - max(j for _, j in ink)}
        for side, margin in margins.items():
            check(margin - frame[side] >= 2, "%s: key %s (%dx%d) has its "
                  "letter %d px from its %s edge, where the frame is %d px"
                  % (at, b.name, w, h, margin, side, frame[side]))


def scenario_sizes(desk, args):
    """A lost round, a reset and a won round at a larger text size or on a
    HiDPI screen, the window laid out whole at every step."""
    env = {"GDK_DPI_SCALE": args.text} if args.text else {}
    if args.setting:
        # What a desktop's text-size setting or font choice gives GTK.
        folder = os.path.join(desk.env["XDG_CONFIG_HOME"], "gtk-3.0")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "settings.ini"), "w") as f:
            f.write("[Settings]\n" + "".join(v + "\n" for v in args.setting))
    if args.xsetting:
        desk.start_xsettings(args.xsetting)
    g = Game(desk, args.binary, args.pictures, args.pictures, env, args.shots,
             fixed=not (args.text or args.setting or args.xsetting))
    if g.fixed:
        expect_window(g)
    else:
        x, y, w, h = desk.outer(g.window)
        check(w >= 600 * desk.scale and h >= 480 * desk.scale,
              "the window is %dx%d, smaller than at the default size" % (w, h))
        # Centred as it first shows: the toolkit learns the window
        # manager's frame only once it has sized the window.
        expect_centred_on_screen(g, "start")
    g.expect_laid_out("start")
    expect_key_borders(g, "start")
    g.expect_stage(1, "start")
    word = g.word
    misses = [c for c in ALPHA if c not in word]
    for n, letter in enumerate(misses[:6], start=1):
        g.click_letter(letter)
        g.expect_stage(n + 1, "miss %d" % n)
        if n == 1:
            check(g.heading == "You have 5 tries left", "status %r" % g.heading)
            g.expect_laid_out("first miss")
            g.expect_status_shown("first miss")
    g.expect_round_end("   Game Over!", "lost round")
    g.expect_laid_out("lost round")
    g.expect_status_shown("lost round")
    g.click_reset()
    g.expect_laid_out("after reset")
    g.expect_stage(1, "after reset")
    win(g, set(), "won round")
    g.expect_laid_out("won round")
    g.expect_status_shown("won round")


class DesktopSettings:
    """The desktop's text size, screen scale and style, changed while the
    game runs: on X through the settings daemon, as GNOME's settings do on
    X; on Wayland through GSettings, which GTK reads there."""

    DPI = 96 * 1024

    def __init__(self, desk):
        self.desk = desk
        self.text = 1.0
        self.scale = 1
        if desk.kind != "wayland":
            desk.start_xsettings(self._lines())

    def _lines(self):
        return ["Xft/DPI %d" % (self.DPI * self.text * self.scale),
                "Gdk/UnscaledDPI %d" % (self.DPI * self.text),
                "Gdk/WindowScalingFactor %d" % self.scale]

    def set(self, text=None, scale=None):
        self.text = text or self.text
        self.scale = scale or self.scale
        if self.desk.kind != "wayland":
            self.desk.change_xsettings(self._lines())
        else:
            self.desk.gsettings("text-scaling-factor", str(self.text))


def scenario_live(desk, args):
    """The desktop changed while a round is played, mid-round and at its
    end: the text size, the screen's scale (on X), the dark style, and under
    a window manager the window's size. After each change, at once, every
    widget whole inside the window, none overlapping, no label cutting its
    text; back at the default, every widget and the window where a start
    puts them."""
    # The screen is large enough for the window at scale 2, which the game
    # takes from the desktop's settings, not from GDK_SCALE.
    desk.app_env.pop("GDK_SCALE", None)
    live = DesktopSettings(desk)
    desk.gsettings("color-scheme", "default")
    desk.scale = 1
    g = open_checked(desk, args)
    g.follow = True
    if desk.kind == "wayland":
        # Only the compositor places a window there, and one that grows
        # grows where it stands: the player drags it to the top left first,
        # by its title bar.
        x, y, w, h = desk.outer(g.window)
        start = (x + w // 3, y + 12)
        end = (desk.output[0] + w // 3 + 8, desk.output[1] + 40)
        desk.run(["xdotool", "mousemove", "--sync", str(start[0]),
                  str(start[1]), "mousedown", "1"])
        for step in range(1, 11):
            desk.run(["xdotool", "mousemove", "--sync",
                      str(start[0] + (end[0] - start[0]) * step // 10),
                      str(start[1] + (end[1] - start[1]) * step // 10)])
            time.sleep(0.02)
        desk.run(["xdotool", "mouseup", "1"])
        desktop.wait_for("the window dragged to the top left", lambda: g.read()
                         and desk.outer(g.window)[1] < desk.output[1] + 60)
        desk.run(["xdotool", "mousemove", "--sync"] + [str(c) for c in desk.park])

    def settled(at):
        """Once the theme's transitions have run: two readings of the
        widgets a moment apart agree."""
        last = []

        def same():
            rects = [(w.name, w.rect) for w in g.read().all]
            was, last[:] = list(last), rects
            return rects == was
        desktop.wait_for("%s: the layout to settle" % at, same)

    def mask_height():
        g.read()
        return g.mask_label().rect[3]

    def as_at_start(at):
        g.read()
        expect_window(g, at)

    def grown(text, at):
        g.fixed = False
        before, was = mask_height(), live.text
        live.set(text=text)
        if text != was:
            desktop.wait_for("%s: the mask's new size" % at,
                             lambda: mask_height() != before)
        settled(at)
        g.fixed = text == 1.0
        if g.fixed:
            desktop.holds("%s: the window as at start" % at,
                          lambda: as_at_start(at))
            expect_places(g, at)
        desktop.holds("%s: laid out" % at, lambda: g.expect_laid_out(at))
        if not g.fixed:
            x, y, w, h = desk.outer(g.window)
            check(w >= 600 and h >= 480, "%s: the window shrank to %dx%d"
                  % (at, w, h))
            desktop.holds("%s: centred" % at, lambda: expect_centred(at))
        if (g.heading or "").strip():
            g.expect_status_shown(at)

    def expect_centred(at):
        expect_centred_on_screen(g, at)

    word = g.word
    misses = [c for c in ALPHA if c not in word]
    g.click_letter(misses[0])
    for text in (1.25, 2.0):
        grown(text, "mid-round, text %s" % text)
    # A guess at the larger size fits its status line too.
    g.click_letter(misses[1])
    g.expect_stage(3, "a miss at text 2")
    grown(2.0, "a miss at text 2")
    # After the desktop's changes too, the window rests while the mouse
    # button is held down on a key.
    g.read()
    g.expect_rest_while_held(ALPHA[-1])
    grown(1.0, "mid-round, text back to 1")
    g.read()
    g.expect_rest_while_held(ALPHA[-1])

    if desk.kind != "wayland":
        # The screen's scale: the picture drawn for it, at once.
        live.set(scale=2)
        desk.scale = g.tree.scale = 2

        def doubled():
            g.read()
            x, y, w, h = desk.outer(g.window)
            check(w >= 2 * 600 - 4 and h >= 2 * 480 - 30,
                  "scale 2: the window is %dx%d" % (w, h))
            g.expect_whole("scale 2")
            expect_centred("scale 2")
        desktop.holds("at scale 2: the window doubled", doubled)
        g.read()
        g.expect_stage(3, "scale 2")
        g.expect_laid_out("scale 2")
        live.set(scale=1)
        desk.scale = g.tree.scale = 1
        desktop.holds("back at scale 1", lambda: as_at_start("scale 1"))
        g.read()
        g.expect_stage(3, "back at scale 1")
        expect_places(g, "back at scale 1")

    # The dark style, on and off.
    for style, dark in (("prefer-dark", True), ("default", False)):
        desk.gsettings("color-scheme", style)

        def styled():
            lum = screen.luminance(g.background(g.screenshot("style")))
            check((lum < 0.1) if dark else (lum > 0.5),
                  "%s: the window's luminance is %.2f" % (style, lum))
        desktop.holds("the %s style" % style, styled)
        g.expect_laid_out(style)

    # At the round's end.
    for letter in misses[2:6]:
        g.click_letter(letter)
    g.expect_round_end("   Game Over!", "lost round")
    grown(2.0, "lost round, text 2")
    # A new round and a won one at the larger size, the word drawn anew
    # each time: each state laid out whole.
    g.click_reset()
    settled("a new round at text 2")
    g.expect_laid_out("a new round at text 2")
    word = g.word
    for letter in sorted(set(word[1:-1])):
        g.click_letter(letter)
    g.expect_round_end("You have won!", "won round at text 2")
    settled("won round at text 2")
    g.expect_laid_out("won round at text 2")
    g.expect_status_shown("won round at text 2")
    grown(1.0, "won round, text back to 1")

    if desk.kind in desktop.MANAGERS:
        expect_window_sizes(g)


def expect_places(g, at):
    """Every widget where a start at the default text size puts it."""
    v = g.read()
    for i, letter in enumerate(ALPHA):
        b = v.letter(letter)
        check(v.at(b) == keyboard_position(i) and b.rect[2:] == (30, 30),
              "%s: button %s at %s size %s" % (at, letter, v.at(b), b.rect[2:]))
    check(v.at(g.mask_label()) == MASK_POS, "%s: mask at %s" % (at, v.at(g.mask_label())))
    check(v.at(v.icons[0]) == IMG_POS, "%s: picture at %s" % (at, v.at(v.icons[0])))
    check(v.at(g.heading_label()) == HEADING_POS,
          "%s: status at %s" % (at, v.at(g.heading_label())))


def expect_centred_on_screen(g, at):
    """On X the window stands where a start at its size puts it: in the
    middle of the screen, frame and title bar included. (On Wayland only
    the compositor places it.)"""
    if g.desk.kind == "wayland":
        return
    x, y, w, h = g.desk.outer(g.window)
    sw, sh = g.desk.screen
    check(abs(x - (sw - w) // 2) <= 2 and abs(y - (sh - h) // 2) <= 2,
          "%s: the %dx%d window at %d,%d is not centred" % (at, w, h, x, y))


def declared_least(g):
    """The least size the window declares to the window manager."""
    hints = g.desk.run(["xprop", "-id", str(g.window), "WM_NORMAL_HINTS"])
    found = re.search(r"minimum size: (\d+) by (\d+)", hints)
    check(found, "no least size declared: %s" % hints)
    return int(found.group(1)), int(found.group(2))


def expect_least_holds_content(g):
    """The declared least size holds what the window shows, in a window at
    its size; returns it."""
    least = declared_least(g)
    v = g.read()
    px, py = v.panel.rect[:2]
    right = max(w.rect[0] + w.rect[2] for w in v.all if w.showing) - px
    bottom = max(w.rect[1] + w.rect[3] for w in v.all if w.showing) - py
    check(least[0] >= right and least[1] >= bottom,
          "the least size %dx%d does not hold the content (%dx%d)"
          % (least + (right, bottom)))
    return least


def expect_window_sizes(g):
    """Under a window manager: the window declares the least size that
    holds its content, the manager keeps it there when the player shrinks
    it, and a maximized window has what it draws in its middle; then it
    is restored."""
    desk = g.desk
    g.fixed = False
    expect_least_holds_content(g)
    desk.run(["xdotool", "windowsize", str(g.window), "100", "100"])
    time.sleep(0.5)
    g.read()
    desktop.holds("shrunk as far as it goes",
                  lambda: g.expect_laid_out("shrunk"))
    desk.run(["wmctrl", "-i", "-r", str(g.window), "-b",
              "add,maximized_vert,maximized_horz"])

    def centred():
        # What is drawn stands in the middle: the keys from left to right
        # (the status line at its longest ends within a pixel of them), and
        # from the mask's top to the status line's bottom.
        v = g.read()
        x, y, w, h = v.panel.rect
        check(w > 900, "not maximized: the content area is %dx%d" % (w, h))
        left = min(b.rect[0] for b in v.letters) - x
        right = x + w - max(b.rect[0] + b.rect[2] for b in v.letters)
        top = g.mask_label().rect[1] - y
        status = g.heading_label().rect
        bottom = y + h - (status[1] + status[3])
        check(abs(left - right) <= 2 and abs(top - bottom) <= 1,
              "maximized: %d px left of the keys and %d right, %d above the "
              "mask and %d below the status line" % (left, right, top, bottom))
    desktop.holds("maximized, the layout centred", centred)
    g.expect_laid_out("maximized")
    desk.run(["wmctrl", "-i", "-r", str(g.window), "-b",
              "remove,maximized_vert,maximized_horz"])
    desk.run(["xdotool", "windowsize", str(g.window), "600", "480"])


def expect_used_keys(g, used, at):
    """A used key stands apart from an open one, and its letter from its
    face, at 3:1 or more."""
    shot = g.screenshot("used-keys")
    v = g.read()
    open_faces = [screen.face_and_letter(shot, b.rect)[0] for b in v.letters
                  if b.name not in used]
    for b in v.letters:
        if b.name not in used:
            continue
        face, letter = screen.face_and_letter(shot, b.rect)
        worst = min(screen.contrast(face, o) for o in open_faces)
        check(worst >= 3.0, "%s: used key %s's face %s at %.2f:1 against an "
              "open key's" % (at, b.name, face, worst))
        ratio = screen.contrast(face, letter)
        check(ratio >= 3.0, "%s: used key %s's letter %s at %.2f:1 against its "
              "face %s" % (at, b.name, letter, ratio, face))
    print("%s: used keys at %.1f:1 against open ones, letters at %.1f:1" % (
        at, worst, ratio))


def scenario_themes(desk, args):
    """Used keys read as used, mid-round and at a round's end, in the
    default, dark and both high-contrast themes."""
    for theme in ("Adwaita", "Adwaita:dark", "HighContrast", "HighContrastInverse"):
        g = Game(desk, args.binary, args.pictures, args.pictures,
                 {"GTK_THEME": theme}, args.shots)
        misses = [c for c in ALPHA if c not in g.word]
        used = set()
        for letter in misses[:3] + [g.word[0]]:
            g.click_letter(letter)
            used.add(letter)
        expect_used_keys(g, used, "%s mid-round" % theme)
        for letter in misses[3:6]:
            g.click_letter(letter)
            used.add(letter)
        g.expect_round_end("   Game Over!", "%s lost round" % theme)
        expect_used_keys(g, used, "%s round end" % theme)
        g.proc.terminate()
        g.proc.wait(timeout=10)


def next_enabled(v, letter):
    """The first key still enabled after this one, in alphabet order,
    wrapping round."""
    i = ALPHA.index(letter)
    for step in range(1, 27):
        candidate = ALPHA[(i + step) % 26]
        if v.letter(candidate).enabled:
            return candidate
    return None


class Keyboard:
    """The game played from the keyboard alone, each key checked for what
    it did and where it left the focus."""

    def __init__(self, g):
        self.g = g
        g.desk.give_focus(g.window)

    def focused(self):
        found = [w for w in self.g.read().all if w.focused]
        return found[0].name if found else None

    def expect_focus(self, name, at):
        desktop.wait_for("%s: the focus on %s (it is on %s)" % (at, name, self.focused()),
                         lambda: self.focused() == name, timeout=5)

    def guess(self, keys, letter, at, hold=None):
        """Types keys that should guess this letter, once: the letter's key
        goes down and off, no other key changes, and a miss costs one try."""
        g = self.g
        before = g.read()
        tries = tries_left(g.heading)
        mask = g.mask
        if letter in g.word:
            ends = all(c in mask or c == letter for c in g.word)
        else:
            ends = tries == 1
        if hold:
            g.desk.hold(keys, hold)
        else:
            g.desk.key(keys)
        desktop.wait_for("%s: %s guessed by %s" % (at, letter, keys),
                         lambda: not g.read().letter(letter).enabled)
        if ends:
            # Every key goes off and Reset shows within the one guess; the
            # bus may tell of them one at a time.
            desktop.wait_for(
                "%s: the round's end after %s" % (at, letter),
                lambda: g.read().reset() is not None
                and not any(w.enabled for w in g.view.letters))
        b = g.view.letter(letter)
        check(b.pressed, "%s: %s is not shown pressed" % (at, letter))
        if not ends:
            changed = [w.name for w, was in zip(g.view.letters, before.letters)
                       if w.enabled != was.enabled]
            check(changed == [letter] and g.view.reset() is None,
                  "%s: %s changed keys %s" % (at, keys, changed))
        if letter not in g.word:
            # The key goes off first and the status line follows within the
            # same guess; the bus may tell them apart.
            want = tries - 1
            def status():
                g.read()
                check(tries_left(g.heading) == want, "%s: %r after a miss "
                      "with %d tries" % (at, g.heading, tries))
            desktop.holds("%s: the status after a miss" % at, status)
        if not ends:
            self.expect_focus(next_enabled(g.view, letter), at)

    def reset(self, keys, at, hold=None):
        self.expect_focus("Reset", at)
        if hold:
            self.g.desk.hold(keys, hold)
        else:
            self.g.desk.key(keys)
        desktop.wait_for("%s: the new round" % at,
                         lambda: self.g.read().reset() is None)
        self.g.expect_round_start(at)
        self.expect_focus("A", at)


def tries_left(heading):
    """The tries a status line says are left: 6 before the first miss."""
    if heading == "   Game Over!":
        return 0
    words = heading.split()
    return int(words[2]) if len(words) == 5 else 6


def scenario_keys(desk, args):
    g = open_checked(desk, args)
    k = Keyboard(g)

    # A lost round, typed every way a letter can come.
    word = g.word
    misses = [c for c in ALPHA if c not in word]
    k.guess(misses[0].lower(), misses[0], "lower case")
    g.expect_stage(2, "typed miss")
    g.expect_status_shown("typed miss")
    # With Ctrl, Alt or Super a letter is the desktop's: the next guess
    # finds it untouched. (Weston takes some Super keys for itself.)
    shortcuts = ["ctrl+", "alt+"] + (["super+"] if desk.kind != "wayland" else [])
    desk.key(*[m + misses[1].lower() for m in shortcuts])
    k.guess(misses[2].lower(), misses[2], "after shortcuts")
    check(g.view.letter(misses[1]).enabled, "a shortcut with %s guessed it" % misses[1])
    k.guess("shift+" + misses[1].lower(), misses[1], "Shift")
    desk.key("Caps_Lock")
    k.guess(misses[3].lower(), misses[3], "Caps Lock")
    desk.key("Caps_Lock")
    k.guess(misses[4].lower(), misses[4], "held", hold=1.5)
    # A key that is already down changes nothing.
    desk.key(misses[4].lower())
    # Tab moves on to the next enabled key; space on it is one guess.
    start = k.focused()
    desk.key("Tab")
    target = next_enabled(g.read(), start)
    k.expect_focus(target, "Tab")
    g.screenshot("focus-ring")
    desk.key("shift+Tab")
    k.expect_focus(start, "Shift+Tab")
    desk.key("Tab")
    k.expect_focus(target, "Tab again")
    k.guess("space", target, "Tab and space")
    for letter in misses[5:]:
        if g.read().reset() is not None:
            break
        k.guess(letter.lower(), letter, "miss %s" % letter)
    g.expect_round_end("   Game Over!", "typed lost round")
    g.expect_stage(7, "typed lost round")
    k.reset("Return", "held Return on Reset", hold=1.5)

    # A won round, letters typed, then space on Reset. Held, space presses
    # the focused key once, not the keys the focus moves on to after it.
    k.guess("space", "A", "held space", hold=1.5)
    # Space on a key whose right-hand neighbour is used: the focus goes on
    # past the used key to the next open one. (C and B are in no word, so
    # with A, D and E this round loses at most five tries.)
    k.guess("c", "C", "C typed")
    desk.key("shift+Tab")
    k.expect_focus("B", "Shift+Tab before a used key")
    k.guess("space", "B", "space before a used key")
    if desk.kind == "x":
        # A key held while the focus leaves the window and released
        # elsewhere is not held once the focus comes back: its next press
        # is a press.
        held = k.focused()
        desk.run(["xdotool", "keydown", "space"])
        desktop.wait_for("space held to guess %s" % held,
                         lambda: not g.read().letter(held).enabled)
        desk.take_focus()
        desk.run(["xdotool", "keyup", "space"])
        desk.give_focus(g.window)
        k.guess("space", next_enabled(g.read(), held), "space after the focus came back")
    word = g.word
    for letter in sorted(set(word[1:-1])):
        if g.read().letter(letter).enabled:
            k.guess(letter.lower(), letter, "hit %s" % letter)
    g.expect_round_end("You have won!", "typed won round")
    k.reset("space", "space on Reset")

    # The other keys that press the focused key, held: one guess each (A,
    # then the key after it: at most two misses). xdotool types ISO_Enter
    # through a key it maps for the moment, which weston's own keymap does
    # not know.
    held = ["KP_Enter"] + (["ISO_Enter"] if desk.kind != "wayland" else [])
    for key in held:
        k.guess(key, k.focused(), "held %s" % key, hold=1.5)


class InputProbe:
    """The test's own text entry (tests/im_probe.py), to see that an input
    method composes on this desktop: what it shows as preedit."""

    def __init__(self, desk, env):
        probe = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             "im_probe.py")
        self.proc = desktop.spawn(["/usr/bin/python3", probe], env=env,
                                  stdout=subprocess.PIPE)
        desk.procs.append(self.proc)
        self.desk = desk
        self.data = b""
        check(self.line(10) == "ready", "the input probe did not start")
        self.window = desk.window("Input probe", self.proc.pid)

    def line(self, timeout):
        """Its next line, or None when it writes none in time."""
        end = time.monotonic() + timeout
        while b"\n" not in self.data:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [],
                                              left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            check(chunk, "the input probe ended")
            self.data += chunk
        line, self.data = self.data.split(b"\n", 1)
        return line.decode()

    def expect_preedit(self, keys, at):
        """Types keys into the entry: the input method shows a preedit, as
        it does in its native mode only (in Latin mode the letters are
        committed as they are typed). An input method's module reaches its
        daemon after the window shows (fcitx5's does), and GTK types the
        keys that come before as they are: they are typed again until
        they are composed."""
        self.desk.give_focus(self.window)
        seen = []
        for _ in range(10):
            self.desk.key(*keys)
            while True:
                line = self.line(2)
                if line is None:
                    break
                seen.append(line)
                if line.startswith("preedit ") and line[8:].strip():
                    return line[8:]
        raise desktop.Failure("%s: typed %s, the input method showed no "
                              "preedit (the entry said %s)"
                              % (at, " ".join(keys), seen))


def start_ibus(desk, engine, settings):
    """ibus on the test's own bus and socket, its engine chosen and set to
    its native mode by its settings; returns the environment a program
    uses it with, and the daemon."""
    for schema, key, value in settings:
        desk.run(["gsettings", "set", schema, key, value])
    address = "unix:path=" + os.path.join(desk.home, "ibus-" + engine)
    env = dict(desk.env, IBUS_ADDRESS=address, GTK_IM_MODULE="ibus",
               XMODIFIERS="@im=ibus", PATH=SYSTEM_PATH)
    daemon = desktop.spawn(
        ["ibus-daemon", "--panel=disable", "--emoji-extension=disable",
         "--address=" + address], env=env,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desk.procs.append(daemon)

    def taken():
        # The engine is asked for until it is the one in use: the daemon
        # refuses it while it starts, and says so while the engine starts.
        now = subprocess.run(["ibus", "engine"], env=env, capture_output=True,
                             text=True).stdout.strip()
        if now != engine:
            subprocess.run(["ibus", "engine", engine], env=env,
                           capture_output=True)
        return now == engine
    desktop.wait_for("ibus to take the %s engine" % engine, taken,
                     timeout=30, interval=0.5)
    return env, daemon


def start_fcitx5(desk, engine):
    """fcitx5 on the test's own bus, with one engine beside the plain
    keyboard, active in every window from the start (it starts each new
    window in English otherwise); returns the environment a program uses
    it with, and the daemon."""
    config = os.path.join(desk.env["XDG_CONFIG_HOME"], "fcitx5")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "profile"), "w") as f:
        f.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=%s\n"
                "\n[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n"
                "\n[Groups/0/Items/1]\nName=%s\nLayout=\n"
                "\n[GroupOrder]\n0=Default\n" % (engine, engine))
    with open(os.path.join(config, "config"), "w") as f:
        f.write("[Behavior]\nActiveByDefault=True\nShareInputState=All\n")
    # Nothing that reaches outside the test's desktop: cloud pinyin asks
    # a server on the network.
    env = dict(desk.env, GTK_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx",
               PATH=SYSTEM_PATH)
    log = os.path.join(desk.home, "fcitx5-%s.log" % engine)
    with open(log, "w") as f:
        daemon = desktop.spawn(
            ["fcitx5", "-D", "--disable=cloudpinyin,notificationitem,kimpanel"],
            env=env, stdout=f, stderr=f)
    desk.procs.append(daemon)

    def owned():
        # Its engine loads a moment after it owns its name on the bus: a
        # window that comes before it starts in English.
        with open(log) as f:
            return re.search(r"Loaded addon %s$" % engine, f.read(), re.M)
    desktop.wait_for("fcitx5 to load %s" % engine, owned, timeout=30,
                     interval=0.2)
    return env, daemon


# The engines are programs in the system's Python, run by the name python3:
# the system's programs come first on their path, as on a player's machine.
SYSTEM_PATH = "/usr/bin:/bin:" + os.environ.get("PATH", "")

# Each input method with a Chinese, a Japanese and a Korean engine, in its
# native mode, and keys that it composes there.
INPUT_METHODS = [
    ("ibus", "anthy", [("org.freedesktop.ibus.engine.anthy.common",
                        "input-mode", "0")], ["k", "a"]),
    ("ibus", "libpinyin", [], ["n", "i"]),
    ("ibus", "hangul", [("org.freedesktop.ibus.engine.hangul",
                         "initial-input-mode", "hangul")], ["g", "k", "s"]),
    ("fcitx5", "anthy", None, ["k", "a"]),
    ("fcitx5", "pinyin", None, ["n", "i"]),
    ("fcitx5", "hangul", None, ["g", "k", "s"]),
]


def scenario_input_methods(desk, args):
    """With an input method composing Chinese, Japanese or Korean on the
    desktop (ibus and fcitx5, each engine in its native mode, proven at
    work in an entry of the test's own first), every typed letter is a
    guess: a lost round, Return on Reset, and a won round."""
    for framework, engine, settings, keys in INPUT_METHODS:
        at = "%s %s" % (framework, engine)
        if framework == "ibus":
            env, daemon = start_ibus(desk, engine, settings)
        else:
            env, daemon = start_fcitx5(desk, engine)
        probe = InputProbe(desk, env)
        composed = probe.expect_preedit(keys, at)
        print("%s: %s composed as %r" % (at, "".join(keys), composed))
        g = Game(desk, args.binary, args.pictures, args.pictures,
                 {k: env[k] for k in ("GTK_IM_MODULE", "XMODIFIERS",
                                      "IBUS_ADDRESS") if k in env},
                 args.shots)
        k = Keyboard(g)
        for letter in [c for c in ALPHA if c not in g.word][:6]:
            k.guess(letter.lower(), letter, "%s: miss %s" % (at, letter))
        g.expect_round_end("   Game Over!", "%s: typed lost round" % at)
        k.reset("Return", "%s: Return on Reset" % at)
        for letter in sorted(set(g.word[1:-1])):
            k.guess(letter.lower(), letter, "%s: hit %s" % (at, letter))
        g.expect_round_end("You have won!", "%s: typed won round" % at)
        g.close()
        probe.proc.terminate()
        probe.proc.wait(timeout=10)
        # The next input method on its own.
        desktop._end(daemon.pid, lambda: daemon.wait(timeout=5))


class Heard:
    """What the game told a screen reader through the bus: announcements,
    and widgets added to the tree."""

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.said = []
        # Where each announcement came from, by its place in its parent.
        self.sources = []
        self.added = []
        self.listening = False
        pyatspi.Registry.registerEventListener(self._added,
                                               "object:children-changed:add")

    def listen_for_announcements(self):
        """From now on a screen reader on the bus hears announcements."""
        import pyatspi
        pyatspi.Registry.registerEventListener(self._said, "object:announcement")
        self.listening = True

    def _said(self, event):
        self.said.append(event.any_data)
        self.sources.append(event.source.getIndexInParent())

    def _added(self, event):
        self.added.append(event.any_data.name if event.any_data else None)

    def expect(self, what, seen, at):
        def arrived():
            while self.context.pending():
                self.context.iteration(False)
            return what in seen
        desktop.wait_for("%s: %r told over the bus (told: %s)"
                         % (at, what, seen[-3:]), arrived, timeout=5)


def scenario_reader(desk, args):
    """A lost and a won round played by keyboard, as a screen reader hears
    them: what lies on the focus path after each guess, the announcements,
    the picture's and the mask's names, the tree itself."""
    g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
    heard = Heard()
    k = Keyboard(g)

    def expect_told(state, at):
        """Where the screen reader hears announcements, the state is
        announced and the focused widget carries none, which it would say
        too; else the focused widget carries it."""
        want = "" if heard.listening else state
        def carried():
            focused = [w for w in g.read().all if w.focused]
            check(focused, "%s: nothing has the focus" % at)
            return (focused[0].description or "") == want
        desktop.wait_for("%s: the focused widget to say %r" % (at, want), carried)
        if heard.listening:
            heard.expect(state, heard.said, at)
            check(heard.said.count(state) == 1, "%s: %r announced %d times"
                  % (at, state, heard.said.count(state)))
            # From the status line, which says the state on screen.
            status = g.heading_label().index
            check(set(heard.sources) == {status}, "%s: announced from %s, "
                  "not the status line (%s)" % (at, heard.sources, status))

    def expect_names(stage, at):
        v = g.read()
        check(g.mask_label().name == spelled(g.mask),
              "%s: the mask is said %r" % (at, g.mask_label().name))
        used = stage - 1
        want = "Gallows, %d of 6 tries used" % used
        check(v.icons[0].name == want, "%s: picture named %r" % (at, v.icons[0].name))
        for label in v.labels:
            check(not label.relations, "%s: label %r has relations %s"
                  % (at, label.text, label.relations))

    word = g.word
    misses = [c for c in ALPHA if c not in word]
    expect_names(1, "start")
    k.expect_focus("A", "start")
    # The first round is told as every new one is.
    expect_told("New round, 6 tries: %s" % spelled(g.mask), "start")
    # Z has no next key but A, which has the focus: the focus stays.
    z_before = g.read().letter("Z").description
    desk.key("z")
    desktop.wait_for("Z guessed", lambda: not g.read().letter("Z").enabled)
    k.expect_focus("A", "Z typed")
    expect_told("Z is not in the word. You have 5 tries left", "a miss, focus kept")
    expect_names(2, "a miss")
    # A hit that reveals a letter, where one leaves the word unfinished;
    # in OWL only an end letter does.
    inner = word[1] if len(set(word[1:-1])) > 1 else word[0]
    k.guess(inner.lower(), inner, "a hit")
    mask = g.mask
    state = "%s is in the word: %s. You have 5 tries left" % (inner, spelled(mask))
    expect_told(state, "a hit")
    expect_names(2, "a hit")
    # The key that Tab reaches next carries the state as well.
    tabbed_to = next_enabled(g.read(), k.focused())
    desk.key("Tab")
    k.expect_focus(tabbed_to, "Tab after a hit")
    expect_told(state, "Tab after a hit")
    for n, letter in enumerate([m for m in misses if m != "Z"][:5], start=2):
        k.guess(letter.lower(), letter, "miss %d" % n)
    g.expect_round_end("   Game Over!", "lost round")
    k.expect_focus("Reset", "lost round")
    expect_told("Game Over!", "lost round")
    # A used key keeps what it had when it was used: the focus never comes
    # back to it, and telling it anew would only add to the bus.
    z = g.read().letter("Z").description
    check(z == z_before, "the used key Z told anew: %r, not %r" % (z, z_before))
    heard.expect("Reset", heard.added, "Reset added to the tree")
    expect_names(7, "lost round")
    # A screen reader that hears announcements starts mid-game.
    heard.listen_for_announcements()
    k.reset("Return", "Return on Reset")
    expect_told("New round, 6 tries: %s" % spelled(g.mask), "new round")
    expect_names(1, "new round")
    word = g.word
    hits = sorted(set(word[1:-1]))
    for letter in hits[:-1]:
        k.guess(letter.lower(), letter, "hit %s" % letter)
        expect_told("%s is in the word: %s" % (letter, spelled(g.mask)),
                    "hit %s, announced" % letter)
    desk.key("z")
    desktop.wait_for("Z guessed", lambda: not g.read().letter("Z").enabled)
    expect_told("Z is not in the word. You have 5 tries left",
                "a miss, announced")
    k.guess(hits[-1].lower(), hits[-1], "the last hit")
    g.expect_round_end("You have won!", "won round")
    expect_told("You have won! %s" % spelled(word), "won round")

    # A game started while such a screen reader listens: the first round
    # lies on the focus path, which it says with the key, and is not
    # announced as well. (The game's events come in order: an announcement
    # at start would have come before the first guess's.)
    g.close()
    g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
    k = Keyboard(g)
    k.expect_focus("A", "a new game")
    start = "New round, 6 tries: %s" % spelled(g.mask)
    desktop.wait_for("a new game: the focused key to say %r" % start,
                     lambda: g.read().letter("A").description == start)
    announced = len(heard.said)
    desk.key("z")
    heard.expect("Z is not in the word. You have 5 tries left", heard.said,
                 "a new game's first guess")
    check(start not in heard.said[announced:],
          "a new game: the first round announced too: %s" % heard.said[announced:])


class Spoken:
    """What Orca has said so far, from its own record."""

    def __init__(self, record):
        self.record = record
        self.seen = 0

    def lines(self):
        return re.findall(r"SPEECH OUTPUT: '(.*?)'", self.text())

    def text(self):
        try:
            with open(self.record, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_for_fresh_descriptions(self, at):
        """Waits until Orca has dropped the descriptions it keeps, where it
        keeps them. Orca 48 keeps what it said of an object's description
        and drops it all every two seconds ("GENERATOR: Clearing cache."):
        the focus back on a key within that time says the key's old state.
        A player who listens loses no round that fast; the test does."""
        orca = importlib.util.find_spec("orca").submodule_search_locations
        with open(os.path.join(orca[0], "generator.py")) as f:
            if "Clearing cache" not in f.read():
                return
        kept = len(self.text())
        desktop.wait_for("%s: Orca to drop the descriptions it keeps" % at,
                         lambda: "Clearing cache" in self.text()[kept:])

    def expect(self, phrase, at, timeout=20, *others):
        """Orca says the phrase (or one of the others) after what it said
        last time, in time."""
        def said():
            lines = self.lines()
            for i in range(self.seen, len(lines)):
                if any(p in lines[i] for p in (phrase,) + others):
                    self.seen = i + 1
                    return True
            return False
        desktop.wait_for("%s: Orca to say %r (it said %s)" % (
            at, phrase, self.lines()[self.seen:][-6:]), said, timeout=timeout)


def scenario_orca(desk, args):
    """A lost round and a won one played by keyboard while Debian's screen
    reader listens: what it really says after each guess, whether the focus
    moves or stays, at each round's end and after Reset."""
    spoken = Spoken(desk.start_orca())
    try:
        orca_round(desk, args, spoken)
    finally:
        if args.shots:
            shutil.copy(spoken.record, os.path.join(args.shots, "orca.log"))


def orca_round(desk, args, spoken):
    spoken.expect("Screen reader on", "start", timeout=30)
    g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
    k = Keyboard(g)
    # Orca presents the new window and the key in focus, with the round
    # told on it; each once, before the first key is typed.
    spoken.expect("Hangman frame", "start", 20, "A toggle button")
    start = "New round, 6 tries: %s" % spelled(g.mask)
    spoken.expect(start, "start")

    def guess(letter, at):
        """A guess typed, and heard before the next key, as a player waits
        to hear it: the state it leaves, and the word as it stands."""
        k.guess(letter.lower(), letter, at)
        if g.read().reset() is not None:
            return
        tries = tries_left(g.heading)
        if letter in g.word:
            said = "%s is in the word: %s" % (letter, spelled(g.mask))
        else:
            said = "%s is not in the word. You have %d tries left" % (letter,
                                                                     tries)
        spoken.expect(said, at)

    # The first guess of the run, with the focus kept: Z has no key after
    # it but A, which has the focus.
    guess("Z", "the first guess, focus kept")
    word = g.word
    misses = [c for c in ALPHA if c not in word and c != "Z"]
    # A miss on the focused key, which moves the focus on; then one typed
    # while another open key has the focus.
    guess(misses[0], "a miss")
    focused = k.focused()
    guess(next(m for m in misses[1:] if m != focused), "a miss, focus elsewhere")
    # A hit mid-round, where the word has one that does not end it.
    inner = sorted(set(word[1:-1]))
    if len(inner) > 1:
        guess(inner[0], "a hit after misses")
    for letter in misses[1:]:
        if g.read().reset() is not None:
            break
        if g.view.letter(letter).enabled:
            guess(letter, "miss %s" % letter)
    g.expect_round_end("   Game Over!", "lost round")
    spoken.expect("Game Over!", "lost round")
    # Reset gives the focus back to A, which said the first round.
    spoken.wait_for_fresh_descriptions("lost round")
    # Won rounds until every word has been won, each hit heard with the
    # word as it stands, and each round's end and Reset.
    won = set()
    while len(won) < len(WORDS):
        k.reset("Return", "Return on Reset")
        spoken.expect("New round, 6 tries: %s" % spelled(g.mask), "new round")
        word = g.word
        hits = sorted(set(word[1:-1]))
        for letter in hits[:-1]:
            guess(letter, "%s: hit %s" % (word, letter))
        k.guess(hits[-1].lower(), hits[-1], "%s: the last hit" % word)
        spoken.expect("You have won! %s" % spelled(word), "%s won" % word)
        won.add(word)
    # Each state of a round was a new one, and is said once. (The states
    # of the rounds repeat: the same word's new round, hits and win.)
    said = [line.rstrip(".") for line in spoken.lines()]
    states = [line for line in said if " in the word" in line
              or "Game Over" in line or "New round" in line
              or "You have won" in line]
    twice = [a for a, b in zip(states, states[1:]) if a == b]
    check(not twice, "Orca said %s twice in a row, in: %s" % (twice, said))
    # Up to the first key typed (which Orca echoes), the start: the window,
    # the key in focus and the round, each once.
    before = said[:[line.strip() for line in said].index("z")]
    for phrase in ("Hangman frame", "A toggle button", start):
        n = sum(phrase in line for line in before)
        check(n == 1, "start: Orca said %r %d times: %s" % (phrase, n, before))


def scenario_layouts(desk, args):
    """A key guesses the Latin letter at its place whatever the layout: with
    a Cyrillic group active, and the Turkish dotless and dotted i alike;
    with Ctrl it is still the desktop's."""
    cases = [("ru,us", 38, "A"), ("ru,us", 56, "B"), ("tr", 31, "I"),
             ("tr", 48, "I")]
    for layout, keycode, letter in cases:
        at = "%s, key %d" % (layout, keycode)
        desk.run(["setxkbmap", "-layout", layout])
        g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
        desk.give_focus(g.window)
        desk.press_keycode(keycode, ctrl=True)
        desk.press_keycode(keycode)
        desktop.wait_for("%s: %s guessed" % (at, letter),
                         lambda: not g.read().letter(letter).enabled)
        changed = [b.name for b in g.view.letters if not b.enabled]
        check(changed == [letter], "%s: keys used %s" % (at, changed))
        check(g.heading in ("", "You have 5 tries left"),
              "%s: the Ctrl press guessed too (%r)" % (at, g.heading))
        g.proc.terminate()
        g.proc.wait(timeout=10)


def scenario_lost(desk, args):
    """The display goes while the game runs: it ends at once, not with
    status 0, and says in one line which display it lost. Until then it
    has said nothing at all."""
    with tempfile.TemporaryFile("w+") as err:
        g = Game(desk, args.binary, args.pictures, args.pictures, None,
                 args.shots, stderr=err)
        g.click_letter(next(c for c in ALPHA if c not in g.word))
        err.seek(0)
        said = err.read()
        check(said == "", "a start and a guess printed %r" % said)
        if desk.kind == "wayland":
            gone, kind = desk.compositor, "Wayland display"
        else:
            gone, kind = desk.xvfb, "X display"
        gone.kill()
        try:
            code = g.proc.wait(timeout=10)
        except Exception:
            raise desktop.Failure("the game did not end when its display went")
        err.seek(0)
        lines = [line for line in err.read().splitlines() if "lost" in line]
    check(code == 1, "the game ended with status %s" % code)
    check(len(lines) == 1 and kind in lines[0],
          "one line should say the %s was lost: %s" % (kind, lines))
    print(lines[0])


class Portal:
    """The test's own settings portal on its session bus
    (tests/portal_stub.py), told what to send on its standard input."""

    def __init__(self, desk, scheme, wraps, hold=False):
        stub = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "portal_stub.py")
        self.proc = desktop.spawn(["/usr/bin/python3", stub, str(scheme),
                                   str(wraps)] + (["hold"] if hold else []),
                                  env=desk.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True)
        desk.procs.append(self.proc)
        check(self.proc.stdout.readline().strip() == "ready",
              "the portal did not start")

    def send(self, line, wait=True):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        if wait:
            self.done()

    def done(self):
        """Waits for the command to be done; returns when it was, on this
        machine's monotonic clock."""
        words = self.proc.stdout.readline().split()
        check(words[:1] == ["done"], "the portal did not finish")
        return float(words[1])

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def scenario_portal(desk, args):
    """The desktop's style as a settings portal of its own tells it: its
    answer at start, wrapped once or twice; each change; signals of other
    types, ignored without a word; a storm of changes, through which the
    game keeps answering and after which it shows the last style."""
    # At start: dark (1), light (2) and no preference (0), the answer in
    # one variant or more, as portals of different versions wrap it.
    for scheme, wraps, dark in ((1, 1, True), (1, 2, True), (1, 3, True),
                                (2, 2, False), (0, 1, False)):
        portal = Portal(desk, scheme, wraps)
        g = Game(desk, args.binary, args.pictures, args.pictures, None,
                 args.shots)
        at = "the portal's %d at start, in %d variants" % (scheme, wraps)
        expect_style(g, dark, at)
        g.proc.terminate()
        g.proc.wait(timeout=10)
        portal.stop()

    # GNOME's own setting dark: it stands from the first frame while the
    # portal is silent (a game that waited for the portal stayed light for
    # the bus's 25 s), and where the portal answers with a type no portal
    # gives; an answer the portal does give then takes over.
    desk.gsettings("color-scheme", "prefer-dark")
    for scheme in ("string", "uint64", 2):
        portal = Portal(desk, scheme, 1, hold=scheme == 2)
        g = Game(desk, args.binary, args.pictures, args.pictures, None,
                 args.shots)
        expect_style(g, True, "GNOME's dark, the portal's answer %s%s" % (
            scheme, " not yet given" if scheme == 2 else ""))
        if scheme == 2:
            portal.send("answer")
            expect_style(g, False, "the portal's light once it answers")
        g.proc.terminate()
        g.proc.wait(timeout=10)
        portal.stop()
    desk.gsettings("color-scheme", "default")

    portal = Portal(desk, 1, 2)
    with tempfile.TemporaryFile("w+") as err:
        g = Game(desk, args.binary, args.pictures, args.pictures, None,
                 args.shots, stderr=err)
        expect_style(g, True, "dark at start")
        for scheme, dark in ((2, False), (1, True), (0, False), (1, True)):
            portal.send("set %d" % scheme)
            expect_style(g, dark, "the portal's %d" % scheme)
        portal.send("bad 50")
        portal.send("set 1")
        expect_style(g, True, "after signals of other types")
        # The portal's other settings change nothing: the window stays
        # dark for five times what a change of the scheme takes to show.
        began = time.monotonic()
        portal.send("set 2")
        expect_style(g, False, "the portal's 2 again")
        took = time.monotonic() - began
        portal.send("set 1")
        expect_style(g, True, "the portal's 1 again")
        portal.send("other")
        until = time.monotonic() + max(1.0, 5 * took)
        while time.monotonic() < until:
            lum = screen.luminance(g.background(g.screenshot("other")))
            check(lum < 0.1, "after the portal's other settings changed: the "
                  "window's luminance is %.2f" % lum)
        # A thousand changes in two seconds, the last one light: a key typed
        # a quarter of a second in reaches the window before the storm
        # ends, or as soon after it as a key typed before it took, thrice.
        desk.give_focus(g.window)
        misses = [c for c in ALPHA if c not in g.word]
        base = time.monotonic()
        desk.key(misses[0].lower())
        desktop.wait_for("the typed %s" % misses[0],
                         lambda: not g.read().letter(misses[0]).enabled)
        base = time.monotonic() - base
        portal.send("storm 1000 2", wait=False)
        time.sleep(0.25)
        desk.key(misses[1].lower())
        desktop.wait_for("the typed %s during the storm" % misses[1],
                         lambda: not g.read().letter(misses[1]).enabled,
                         timeout=60)
        reached = time.monotonic()
        ended = portal.done()
        check(reached <= ended + 3 * base,
              "a key typed in the storm reached the window %.2f s after it "
              "ended; before it, one took %.2f s" % (reached - ended, base))
        expect_style(g, False, "after the storm")
        check(g.proc.poll() is None, "the game ended")
        err.seek(0)
        said = err.read()
    check("CRITICAL" not in said and "WARNING" not in said,
          "the game complained: %r" % said[:500])
    portal.stop()


def expect_style(g, dark, at):
    def styled():
        lum = screen.luminance(g.background(g.screenshot("style")))
        check((lum < 0.1) if dark else (lum > 0.5),
              "%s: the window's luminance is %.2f" % (at, lum))
    desktop.holds(at, styled)


def scenario_services(desk, args):
    """Desktop services that never answer, and a session without a bus:
    the window shows without waiting for them, a guess reaches the screen
    at once, and an answer that comes late is still followed."""
    # A settings portal that answers only once the window shows. (A game
    # that waited for it showed its window when its own wait ran out, and
    # never heard the answer.)
    portal = Portal(desk, 1, 2, hold=True)
    g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
    expect_style(g, False, "before the portal answers")
    portal.send("answer")
    expect_style(g, True, "once the portal has answered dark")
    g.proc.terminate()
    g.proc.wait(timeout=10)
    portal.stop()

    # No session bus: none is started for the game (GLib starts one on X
    # through dbus-launch, found on the PATH, where nothing names a bus).
    # GTK's own modules may start one for every program (ibus's input
    # method does, as it is on every GNOME desktop): the same window in
    # plain GTK, in the same session, is what the game is held to.
    tools = os.path.join(desk.home, "tools")
    os.mkdir(tools)
    launcher = os.path.join(tools, "dbus-launch")
    with open(launcher, "w") as f:
        f.write("#!/bin/sh\necho \"$@\" >> \"$LAUNCHED\"\nexit 1\n")
    os.chmod(launcher, 0o755)

    def launched_by(argv, title, name, runtime_kind):
        """What dbus-launch was asked by the program, in a session whose
        runtime folder holds no bus ("empty"), holds a stale file by the
        bus's name that is no socket ("stale"), or is not named at all
        ("none", as after su, sudo -u, ssh -X or env -i)."""
        name = "%s-%s" % (name.replace(" ", "-"), runtime_kind)
        launched = os.path.join(desk.home, "launched-by-" + name)
        runtime = os.path.join(desk.home, "runtime-without-bus-" + name)
        os.mkdir(runtime, 0o700)
        if runtime_kind == "stale":
            with open(os.path.join(runtime, "bus"), "w") as f:
                f.write("left by a session that has ended\n")
        env = dict(desk.app_env, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1",
                   LAUNCHED=launched,
                   PATH=tools + os.pathsep + os.environ["PATH"])
        env.pop("DBUS_SESSION_BUS_ADDRESS")
        if runtime_kind == "none":
            env.pop("XDG_RUNTIME_DIR")
        proc = desktop.spawn(argv, cwd=args.pictures, env=env,
                             stdin=subprocess.DEVNULL)
        desk.procs.append(proc)
        window = desk.window(title, proc.pid)
        # A key typed, which an input method's module would see.
        desk.give_focus(window)
        desk.key("b")
        time.sleep(0.5)
        check(proc.poll() is None, "%s ended without a session bus" % name)
        proc.terminate()
        proc.wait(timeout=10)
        if not os.path.exists(launched):
            return []
        with open(launched) as f:
            return f.read().splitlines()
    for kind in ("empty", "stale", "none"):
        plain = launched_by([args.yardstick], "GTK window", "plain GTK", kind)
        game = launched_by([args.binary], "Hangman", "the game", kind)
        check(len(game) <= len(plain), "runtime folder %s: the game started "
              "a session bus more often than plain GTK: dbus-launch %s (plain "
              "GTK: %s)" % (kind, game, plain))

    # An accessibility registry that never answers, on a bus of its own,
    # against the registry that answers on the desktop's own bus, in turn:
    # six misses typed at once reach the screen as soon with either. (A
    # guess that asked the registry waited a second for it, six seconds in
    # all.)
    folder = os.path.join(desk.home, "a11y")
    os.mkdir(folder, 0o700)
    bus, address = desktop._start_bus(desk.env, folder)
    desk.procs.append(bus)
    stub = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "registry_stub.py")
    registry = desktop.spawn(["/usr/bin/python3", stub, address], env=desk.env,
                             stdout=subprocess.PIPE, text=True)
    desk.procs.append(registry)
    check(registry.stdout.readline().strip() == "ready",
          "the registry did not start")
    with Image.open(os.path.join(args.pictures, STAGES[-1])) as last:
        last = last.convert("RGBA")

    def six_misses(env, at):
        proc = desk.start([args.binary], args.pictures, env)
        window = desk.window("Hangman", proc.pid)
        x, y = desk.geometry(window)[:2]
        rect = (x + IMG_POS[0], y + IMG_POS[1]) + last.size

        def shows_last():
            # The window's background as it is drawn now: under load the
            # window may not have been drawn at all when it first maps.
            shot = desk.screenshot()
            return screen.picture_difference(
                shot, rect, last, shot.getpixel((x + 5, y + 5))) <= 1
        check(not shows_last(), "%s: the last picture shows at start" % at)
        desk.give_focus(window)
        started = time.monotonic()
        desk.key(*"bcfhij")
        desktop.wait_for("six misses on screen " + at, shows_last,
                         timeout=60)
        took = time.monotonic() - started
        check(proc.poll() is None, "the game ended " + at)
        proc.terminate()
        proc.wait(timeout=10)
        return took
    stuck, answering = [], []
    for _ in range(3):
        stuck.append(six_misses({"AT_SPI_BUS_ADDRESS": address},
                                "with a stuck registry"))
        answering.append(six_misses({}, "with a registry that answers"))
    stuck, answering = sorted(stuck)[1], sorted(answering)[1]
    print("six misses on screen %.2f s after the first was typed with a stuck "
          "registry, %.2f s with one that answers (medians of 3)"
          % (stuck, answering))
    check(stuck <= 3 * answering,
          "six misses took %.2f s with a stuck registry, %.2f s with one that "
          "answers" % (stuck, answering))


def scenario_huge(desk, args):
    """A window larger than the screen, by text so large (GDK_DPI_SCALE 5,
    or --text), by the screen's scale, or on a screen smaller than the
    window at the default sizes: its top left corner, and with it the
    title bar, stands on the screen, and one line on standard error says
    so and names the cause."""
    text = float(args.text or 5)
    cause = ("At this text size" if text > 1 else
             "At this screen scale (%d %%)" % (desk.scale * 100)
             if desk.scale > 1 else "The screen is smaller than the window")
    with tempfile.TemporaryFile("w+") as err:
        proc = desk.start([args.binary], args.pictures,
                          {"GDK_DPI_SCALE": str(text)}, err)
        window = desk.window("Hangman", proc.pid)

        def placed():
            x, y, w, h = desk.outer(window)
            check(w > desk.screen[0] and h > desk.screen[1],
                  "the window is %dx%d, not larger than the screen" % (w, h))
            check(0 <= x < desk.screen[0] // 2 and 0 <= y < desk.screen[1] // 2,
                  "the window's top left corner is at %d,%d" % (x, y))
        desktop.holds("the window placed", placed)
        desk.screenshot(os.path.join(args.shots, "huge.png")
                        if args.shots else None)
        check(proc.poll() is None, "the game ended")
        proc.terminate()
        proc.wait(timeout=10)
        err.seek(0)
        lines = err.read().splitlines()
    check(len(lines) == 1 and lines[0].startswith("Warning: " + cause)
          and ("larger than the screen" in lines[0] or "smaller" in cause),
          "one line should say %r: %s" % (cause, lines))
    print(lines[0])


def scenario_maximize(desk, args):
    """Under a window manager, maximized and restored, by the manager's
    command and by a double click on the title bar: the window comes back
    to its size, laid out whole each time, and the least size it declares
    stays what it was at start, which holds the content; shrunk, the window
    stops there."""
    env = {"GDK_DPI_SCALE": args.text} if args.text else {}
    g = Game(desk, args.binary, args.pictures, args.pictures, env, args.shots,
             fixed=False)
    window = str(g.window)

    def size():
        return desk.geometry(window)[2:]

    g.expect_laid_out("start")
    declared = expect_least_holds_content(g)
    restored = size()

    def double_click_title():
        x, y, w, h = desk.outer(window)
        top = desk.geometry(window)[1] - y
        desk.run(["xdotool", "mousemove", "--sync", str(x + w // 2),
                  str(y + top // 2), "click", "--repeat", "2", "--delay",
                  "80", "1", "mousemove", *map(str, desk.park)])

    ways = (("by the manager's command",
             lambda: desk.run(["wmctrl", "-i", "-r", window, "-b",
                               "add,maximized_vert,maximized_horz"]),
             lambda: desk.run(["wmctrl", "-i", "-r", window, "-b",
                               "remove,maximized_vert,maximized_horz"])),
            ("by a double click on the title bar", double_click_title,
             double_click_title))
    for how, maximize, restore in ways:
        maximize()
        desktop.wait_for("maximized %s" % how,
                         lambda: size()[0] > desk.screen[0] - 50)
        g.read()
        least = declared_least(g)
        check(least == declared, "maximized %s: the least size is %s, not %s"
              % (how, least, declared))
        g.expect_laid_out("maximized %s" % how)
        restore()
        desktop.wait_for("restored %s to %s (now %s)" % (how, restored, size()),
                         lambda: size() == restored)
        g.read()
        least = declared_least(g)
        check(least == declared, "restored %s: the least size is %s, not %s"
              % (how, least, declared))
        g.expect_laid_out("restored %s" % how)
    desk.run(["xdotool", "windowsize", window, "100", "100"])
    desktop.wait_for("shrunk to %s (now %s)" % (declared, size()),
                     lambda: size() == declared)
    g.read()
    g.expect_laid_out("shrunk")


def scenario_reachable(desk, args):
    """On a screen (--screen) that the window outgrows along one axis alone
    at a larger text (--text, 2 by default), at start and live: the window
    is put on the screen along that axis, its top or its left edge at the
    screen's, and stays centred along the other; one line says so each
    time it outgrows the screen, once, until it fits again; fitting again,
    it is centred."""
    live = DesktopSettings(desk)
    large = float(args.text or 2)
    sw, sh = desk.screen

    def lines(err):
        err.seek(0)
        return err.read().splitlines()

    def placed(g, err, at, said):
        def probe():
            x, y, w, h = desk.outer(g.window)
            check((w > sw) != (h > sh), "%s: the window is %dx%d on a "
                  "%dx%d screen" % (at, w, h, sw, sh))
            if w > sw:
                check(x == 0 and abs(y - (sh - h) // 2) <= 2,
                      "%s: the window is at %d,%d" % (at, x, y))
            else:
                check(y == 0 and abs(x - (sw - w) // 2) <= 2,
                      "%s: the window is at %d,%d" % (at, x, y))
            check(len(lines(err)) == said and all(
                "larger than the screen" in line for line in lines(err)),
                "%s: standard error %s" % (at, lines(err)))
        desktop.holds(at, probe, timeout=20)

    def fits(g, err, at, said):
        def probe():
            expect_window(g, at)
            check(len(lines(err)) == said,
                  "%s: standard error %s" % (at, lines(err)))
        g.fixed = True
        desktop.holds(at, lambda: g.read() and probe(), timeout=20)
        g.fixed = False

    def started(err):
        g = Game(desk, args.binary, args.pictures, args.pictures, None,
                 args.shots, stderr=err, fixed=False)
        g.follow = True
        return g

    with tempfile.TemporaryFile("w+") as err:
        g = started(err)
        fits(g, err, "at start, text 1", 0)
        live.set(text=large)
        placed(g, err, "text %g" % large, 1)
        live.set(text=1)
        fits(g, err, "back at text 1", 1)
        live.set(text=large)
        placed(g, err, "text %g again" % large, 2)
        g.proc.terminate()
        g.proc.wait(timeout=10)
    # At start.
    with tempfile.TemporaryFile("w+") as err:
        g = started(err)
        placed(g, err, "at start, text %g" % large, 1)
        g.proc.terminate()
        g.proc.wait(timeout=10)


def scenario_shrink(desk, args):
    """The window dragged by its bottom right corner to half its size, as
    a player shrinks it where the window draws its own frame (Wayland): it
    shrinks no further than its content needs, every widget whole inside
    it, before and after a miss shows the status line."""
    g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
    g.follow = True
    x, y, w, h = desk.outer(g.window)
    # Just outside the corner: the frame's edge, where a drag resizes.
    start = (x + w + 3, y + h + 3)
    desk.run(["xdotool", "mousemove", "--sync", str(start[0]), str(start[1]),
              "mousedown", "1"])
    for step in range(1, 11):
        desk.run(["xdotool", "mousemove", "--sync",
                  str(start[0] - w // 2 * step // 10),
                  str(start[1] - h // 2 * step // 10)])
        time.sleep(0.03)
    desk.run(["xdotool", "mouseup", "1"])
    desk.run(["xdotool", "mousemove", "--sync"] + [str(c) for c in desk.park])

    def shrunk():
        g.read()
        sx, sy, sw, sh = desk.outer(g.window)
        check(sw < w or sh < h, "the window is still %dx%d" % (sw, sh))
        g.expect_laid_out("shrunk to %dx%d" % (sw, sh))
    desktop.holds("the window shrunk", shrunk, timeout=20)
    g.screenshot("shrunk")
    g.fixed = False
    g.click_letter(next(c for c in ALPHA if c not in g.word))
    desktop.holds("shrunk, after a miss",
                  lambda: g.read() and g.expect_laid_out("shrunk, after a miss"))
    g.screenshot("shrunk-miss")
    g.proc.terminate()
    g.proc.wait(timeout=10)


def survive(desk, args, folder, at):
    """Starts the game in the folder, loses a round and resets it."""
    g = Game(desk, args.binary, folder, args.pictures, None, args.shots)
    for letter in [c for c in ALPHA if c not in g.word][:6]:
        g.click_letter(letter)
    g.expect_round_end("   Game Over!", at)
    g.screenshot("lost")
    g.click_reset()
    g.screenshot("reset")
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


def scenario_pictures(desk, args):
    """Every stage file replaced by a PNG of 2048 x 2048 whose data
    inflates to a gigabyte, or by a plain picture of that size: with the
    first, the window maps and a miss shows its pixels in about the time
    that the shipped pictures take, timed in turn; each refused file is
    named in one line;
    and with the large pictures the window keeps its size, whole, the
    picture drawn into the place of the shipped ones."""
    with tempfile.TemporaryDirectory(prefix="hangman-odd-") as base:
        made = pictures.folders(base, args.pictures, STAGES)
        miss_key = keyboard_position(ALPHA.index("Z"))
        # Below the keys: the picture and the status line.
        below = (0, IMG_POS[1], 600, 480)

        def start_and_miss(folder):
            with tempfile.TemporaryFile("w+") as err:
                began = time.monotonic()
                proc = desk.start([args.binary], folder, None, err)
                window = desk.window("Hangman", proc.pid)
                started = time.monotonic() - began
                x, y, w, h = desk.geometry(window)
                area = (x + below[0], y + below[1], x + below[2], y + below[3])
                # Drawn and at rest first: two screenshots alike.
                desktop.wait_for("the window drawn",
                                 lambda: _still(desk, (x, y, x + w, y + h)), 60)
                last = desk.screenshot().crop(area).tobytes()
                clicked = time.monotonic()
                desk.click(x + miss_key[0] + 15, y + miss_key[1] + 15)
                desktop.wait_for(
                    "the miss shown",
                    lambda: desk.screenshot().crop(area).tobytes() != last, 60,
                    interval=0.01)
                missed = time.monotonic() - clicked
                proc.terminate()
                proc.wait(timeout=10)
                err.seek(0)
                lines = err.read().splitlines()
            pictures.expect_said(lines, folder, made, STAGES)
            return started, missed

        pictures.timed(made, start_and_miss)
        g = Game(desk, args.binary, made["large"], args.pictures, None,
                 args.shots)
        try:
            expect_window(g, "large pictures")
            g.click_letter(next(c for c in ALPHA if c not in g.word))
            expect_window(g, "large pictures, after a miss")
            x, y = g.desk.geometry(g.window)[:2]
            pictures.expect_in_place(
                g.desk.screenshot().crop((x, y, x + 600, y + 480)))
            g.screenshot("large")
        finally:
            g.proc.terminate()
            g.proc.wait(timeout=10)


def _still(desk, area):
    """Whether two screenshots in a row show the same in the area, drawn:
    more than two colours."""
    a = desk.screenshot().crop(area)
    b = desk.screenshot().crop(area)
    return a.tobytes() == b.tobytes() and len(a.getcolors(1 << 20)) > 2


def scenario_starts(desk, args):
    """The window comes up whole at every start, however late the desktop
    maps it: its size, place and labels are checked each time, and the
    status line after one miss."""
    for n in range(1, args.starts + 1):
        at = "start %d" % n
        g = Game(desk, args.binary, args.pictures, args.pictures)
        try:
            expect_window(g, at)
            g.expect_readable(at, "start")
            g.click_letter(next(c for c in ALPHA if c not in g.word))
            g.expect_status_shown(at)
        finally:
            g.proc.terminate()
            g.proc.wait(timeout=10)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("pictures")
    p.add_argument("scenario",
                   choices=["play", "dark", "broken", "starts", "keys",
                            "sizes", "themes", "reader", "layouts", "lost",
                            "orca", "live", "portal", "services",
                            "huge", "maximize", "input-methods",
                            "pictures", "reachable", "shrink"])
    p.add_argument("shots", nargs="?")
    p.add_argument("--desktop", choices=desktop.KINDS, default="x")
    p.add_argument("--yardstick",
                   help="the same window in plain GTK (bench/gtk_window)")
    p.add_argument("--starts", type=int, default=20)
    p.add_argument("--text", help="text scale (GDK_DPI_SCALE) for sizes")
    p.add_argument("--setting", action="append",
                   help="a GTK setting (name=value) for sizes")
    p.add_argument("--xsetting", action="append",
                   help="a desktop setting (name value) for sizes, on X")
    p.add_argument("--scale", type=int, default=1,
                   help="device pixels to each of the game's (HiDPI)")
    p.add_argument("--screen", default="%dx%d" % desktop.SCREEN,
                   help="the screen's size, WIDTHxHEIGHT")
    args = p.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.pictures = os.path.abspath(args.pictures)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    # A stop by ctest's timeout still cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        size = tuple(int(n) for n in args.screen.split("x"))
        with desktop.Desktop(args.desktop, args.scale, size) as desk:
            globals()["scenario_" + args.scenario.replace("-", "_")](desk,
                                                                     args)
    except desktop.Failure as e:
        print("FAILED on %s:" % args.desktop, e, file=sys.stderr)
        return 1
    print("%s on %s: passed" % (args.scenario, args.desktop))
    return 0


if __name__ == "__main__":
    sys.exit(main())
