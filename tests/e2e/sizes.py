"""Sizes and the window manager: larger text and HiDPI screens at start,
the desktop's text size, scale and theme changed while the game runs, a
window larger than the screen, maximized, shrunk and grown."""

import os
import tempfile
import time

import desktop
import screen
from desktop import check
from game import Game, open_checked
from known import ALPHA
from looks import expect_key_borders
from places import (declared_least, expect_centred_on_screen,
                    expect_least_holds_content, expect_places, expect_window,
                    expect_window_sizes)
from playing import win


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
