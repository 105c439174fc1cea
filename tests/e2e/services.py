"""The desktop's services: the settings portal's colour scheme at start
and live, services that never answer or are not there, and the display
lost while the game runs."""

import os
import subprocess
import tempfile
import time

from PIL import Image

import desktop
import screen
from desktop import check
from game import Game
from known import ALPHA, IMG_POS, STAGES


class Portal:
    """The test's own settings portal on its session bus
    (tests/portal_stub.py), told what to send on its standard input."""

    def __init__(self, desk, scheme, wraps, hold=False):
        stub = os.path.join(desktop.TESTS, "portal_stub.py")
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


def expect_style(g, dark, at):
    def styled():
        lum = screen.luminance(g.background(g.screenshot("style")))
        check((lum < 0.1) if dark else (lum > 0.5),
              "%s: the window's luminance is %.2f" % (at, lum))
    desktop.holds(at, styled)


def scenario_portal(desk, args):
    """The desktop's style as a settings portal of its own tells it: its
    answer at start, wrapped once or twice; each change; signals of other
    types, ignored without a word; a storm of changes, through which the
    game keeps answering and after which it shows the last style.

    Two faults show nothing from outside on this machine, and have no case
    here. A theme the player names (GTK_THEME) given the portal's dark
    style anyway: GTK 3 ignores its dark preference under a named theme
    (HighContrast, Adwaita and Adwaita:light stay light under a dark portal
    on Debian 12 and 13 alike). And the portal's answer applied from the
    thread that asked it, not the loop: GTK 3 checks no threads, and
    G_DEBUG=fatal-criticals stays silent."""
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
    stub = os.path.join(desktop.TESTS, "registry_stub.py")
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
