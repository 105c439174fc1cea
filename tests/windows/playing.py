"""Playing under Wine: rounds won and lost by mouse and keyboard, a bad
picture, the @2x pictures at 200 % and the window at 300 %, outsized
pictures."""

import os
import shutil
import tempfile
import time

import desktop
import pictures
from desktop import check, wait_for
from known import ALPHA, IMG_POS, KEY, STAGES, WINDOW, key_place
from reading import Reader, Round, e2e_reader
from wine_game import Game, check_frame, misses, play_round_won, reset, which_word
from wine_prefix import Wine, screen_for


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
