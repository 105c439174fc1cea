"""Where the game's widgets stand: inside the window and the screen, none
over another, each at its place at the default text size, and the sizes
the window declares to the desktop."""

import re
import time

import desktop
from desktop import check
from known import ALPHA, HEADING_POS, IMG_POS, KEY, MASK_POS, key_place


class Places:
    """Where the game's widgets stand, checked against one another and
    the window."""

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


def contains(outer, inner):
    """Whether rectangle inner (x, y, width, height) lies inside outer."""
    ox, oy, ow, oh = outer
    x, y, w, h = inner
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def overlap(a, b):
    """Whether two rectangles share any pixel."""
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and
            a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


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


def expect_places(g, at):
    """Every widget where a start at the default text size puts it."""
    v = g.read()
    for letter in ALPHA:
        b = v.letter(letter)
        check(v.at(b) == key_place(letter) and b.rect[2:] == (KEY, KEY),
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
