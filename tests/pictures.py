"""Pictures that pass every bound a picture file is held to and would
still hold the game, made for the tests of both platforms; and the start
and the miss timed with them, against the shipped pictures in the same
run."""

import os
import shutil
import statistics
import struct
import zlib

import screen
from desktop import check

SIDE = 2048


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(
        ">I", zlib.crc32(body) & 0xffffffff)


def png(width, height, data, colour=6):
    """A PNG of 8-bit samples (RGBA by default) holding `data`, the
    deflated image data as its one IDAT chunk."""
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", data) + _chunk(b"IEND", b""))


def inflating(gib=1):
    """A PNG of SIDE x SIDE, about a megabyte, whose image data inflates to
    `gib` GiB of zeros: 64 times what its 16 MiB of pixels hold."""
    packer = zlib.compressobj(9)
    zeros = bytes(1 << 20)
    data = b"".join(packer.compress(zeros) for _ in range(gib << 10))
    return png(SIDE, SIDE, data + packer.flush())


def large():
    """A plain PNG of SIDE x SIDE, some 20 KB: grey, with a black frame."""
    row = b"\x00" + b"\x00" * 3 + b"\x80" * 3 * (SIDE - 2) + b"\x00" * 3
    edge = b"\x00" + b"\x00" * 3 * SIDE
    rows = edge + row * (SIDE - 2) + edge
    return png(SIDE, SIDE, zlib.compress(rows, 9), colour=2)


def folders(base, shipped, stages):
    """Three folders under `base`, each with every stage file: the shipped
    pictures, the inflating ones and the large ones."""
    made = {}
    odd = {"inflating": inflating(), "large": large()}
    for kind in ("shipped", "inflating", "large"):
        folder = os.path.join(base, kind)
        os.makedirs(folder)
        for name in stages:
            if kind == "shipped":
                shutil.copy(os.path.join(shipped, name), folder)
            else:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(odd[kind])
        made[kind] = folder
    return made


def timed(folders, start_and_miss, rounds=3):
    """Starts the game in each folder in turn, `rounds` times, through
    `start_and_miss(folder)`, which returns the seconds to its window and
    to a miss's pixels; checks that the inflating pictures take at most
    twice what the shipped ones take, by the medians. (The large ones cost
    what their size needs, 4 million pixels decoded and scaled down: a
    tenth of a second on this machine, against a twentieth for the whole
    start on Debian 13.)"""
    times = {kind: ([], []) for kind in folders}
    for _ in range(rounds):
        for kind, folder in folders.items():
            start, miss = start_and_miss(folder)
            times[kind][0].append(start)
            times[kind][1].append(miss)
    medians = {kind: tuple(statistics.median(t) for t in both)
               for kind, both in times.items()}
    for kind, (start, miss) in medians.items():
        print("%s: window in %.3f s, a miss in %.3f s" % (kind, start, miss))
    for kind, (start, miss) in medians.items():
        if kind != "inflating":
            continue
        base_start, base_miss = medians["shipped"]
        check(start <= 2 * base_start and miss <= 2 * base_miss,
              "with the %s pictures the window took %.2f s and a miss %.2f s,"
              " with the shipped ones %.2f s and %.2f s"
              % (kind, start, miss, base_start, base_miss))
    return medians


def expect_said(lines, folder, folders, stages):
    """What the game said on standard error, started in one of the
    folders and given one miss: each inflating picture it read refused in
    one line, and nothing of the others."""
    want = []
    if folder == folders["inflating"]:
        want = ["Error: Picture %s not shown: damaged: more image data than a"
                " 2048 x 2048 picture holds" % name for name in stages[:2]]
    check(lines == want, "standard error: %s" % lines)


def expect_in_place(window):
    """In a screenshot of the window's content area at the default size:
    the picture's pixels stand in the place of the shipped pictures (140 x
    134 at 220, 250), and fill it across or down."""
    around = (200, 240, 590, 388)
    ink = screen.ink_pixels(window.crop(around))
    check(ink, "large pictures: no picture shows")
    xs = [p[0] + around[0] for p in ink]
    ys = [p[1] + around[1] for p in ink]
    drawn = (min(xs), min(ys), max(xs) + 1, max(ys) + 1)
    place = (220, 250, 360, 384)
    check(place[0] <= drawn[0] and place[1] <= drawn[1]
          and drawn[2] <= place[2] and drawn[3] <= place[3]
          and (drawn[2] - drawn[0] == 140 or drawn[3] - drawn[1] == 134),
          "large pictures: drawn at %s, not filling the place %s"
          % (drawn, place))
