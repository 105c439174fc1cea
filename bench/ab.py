"""Compares the start-up of two builds of the game, run in turn.

    ab.py BUILD_DIR PICTURES_DIR PROGRAM_A PROGRAM_B [PAIRS] [--pin]

Starts A and B alternately, PAIRS times each (default 30), on a private X
server, and prints for the time to the mapped window and for the processor
time used by then the median of each and the median of B - A over the
pairs, with the middle half of those differences. A change made for speed
holds when that middle half lies wholly on the side of its gain.

With --pin the programs run on the second processor and the server and
this script on the first, which keeps them from disturbing each other and
narrows the spread, at the cost of any overlap of the program's own
threads."""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
import desktop  # noqa: E402
from run import measure, spread  # noqa: E402


def main():
    args = [a for a in sys.argv[1:] if a != "--pin"]
    pin = "--pin" in sys.argv[1:]
    build, pictures, a, b = (os.path.abspath(p) for p in args[:4])
    pairs = int(args[4]) if len(args) > 4 else 30
    prefix = ("taskset", "-c", "1") if pin else ()
    if pin:
        os.sched_setaffinity(0, {0})

    def start(program):
        run = measure(desk, build, "Hangman", program, pictures, prefix)
        return run.seconds * 1000, run.cpu * 1000

    runs = {a: [], b: []}
    with desktop.Desktop() as desk:
        start(a)  # the server's first client pays for more; warm it up
        start(b)
        for _ in range(pairs):
            for program in (a, b):
                runs[program].append(start(program))
    print("%d pairs%s" % (pairs, ", pinned" if pin else ""))
    for i, name in enumerate(("to the mapped window", "processor time")):
        median, q1, q3 = spread([y[i] - x[i] for x, y in zip(runs[a], runs[b])])
        print("%-21s A %.1f ms, B %.1f ms; B - A median %+.1f ms, "
              "middle half %+.1f to %+.1f ms"
              % (name, statistics.median(x[i] for x in runs[a]),
                 statistics.median(y[i] for y in runs[b]), median, q1, q3))


if __name__ == "__main__":
    main()
