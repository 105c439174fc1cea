"""Playing: won and lost rounds by mouse, the pool's rule, the pictures
on screen at each miss, the window at each of many starts, and a start
among broken or outsized pictures."""

import os
import shutil
import tempfile
import time

import desktop
import pictures
from desktop import check
from game import Game, open_checked
from known import ALPHA, IMG_POS, STAGES, key_place
from places import expect_window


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


def still(desk, area):
    """Whether two screenshots in a row show the same in the area, drawn:
    more than two colours."""
    a = desk.screenshot().crop(area)
    b = desk.screenshot().crop(area)
    return a.tobytes() == b.tobytes() and len(a.getcolors(1 << 20)) > 2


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
        miss_key = key_place("Z")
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
                                 lambda: still(desk, (x, y, x + w, y + h)), 60)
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
