"""The game started under Wine and found by its title: its keys clicked
and typed, its screen read, and the steps every scenario plays."""

import os
import subprocess
import tempfile

from PIL import Image

import screen
from desktop import Failure, check, holds, wait_for
from known import ALPHA, IMG_POS, KEY, STAGES, WINDOW, WORDS, key_place


# The band of the mask, across the panel.
MASK_BAND = (0, 5, 600, 75)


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


def play_one_miss(game, pictures):
    word = which_word(game)
    game.picture_is(pictures, 1)
    game.click(misses(word)[0])
    game.picture_is(pictures, 2)
