"""Windows' colours and text size: High Contrast Black and White, and
the message font at twice its size."""

import subprocess

import screen
from desktop import check, holds
from known import ALPHA, KEY, key_place, word_of
from reading import Reader, Round, UNAVAILABLE
from wine_game import Game, check_frame, misses, which_word
from wine_prefix import Wine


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
