"""What the game shows, checked on screenshots: the picture of each
stage pixel for pixel, every key's letter and the mask's strokes, the
status line, and the contrast of what is drawn."""

import os

from PIL import Image

import desktop
import screen
from desktop import check
from known import IMG_POS, STAGES


class Looks:
    """What the game shows on screen, checked on screenshots."""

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

    def expect_contrast(self, shot, at):
        ratio, ink, ground = screen.stroke_contrast(shot, self.view.icons[0].rect)
        check(ratio >= 3.0, "%s: picture strokes at %.2f:1 (ink %s on %s)"
              % (at, ratio, ink, ground))
        window = self.background(shot)
        print("%s: strokes %.1f:1 against the picture's ground %s; ground "
              "%.1f:1 against the window %s" % (at, ratio, ground,
                                              screen.contrast(ground, window), window))
        return ratio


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
