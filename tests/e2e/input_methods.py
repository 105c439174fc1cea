"""Input methods: ibus and fcitx5 with a Chinese, a Japanese and a
Korean engine in their native modes; a letter key still guesses its
letter, at once."""

import os
import re
import select
import subprocess
import time

import desktop
from desktop import check
from game import Game
from keys import Keyboard
from known import ALPHA


class InputProbe:
    """The test's own text entry (tests/im_probe.py), to see that an input
    method composes on this desktop: what it shows as preedit."""

    def __init__(self, desk, env):
        probe = os.path.join(desktop.TESTS, "im_probe.py")
        self.proc = desktop.spawn(["/usr/bin/python3", probe], env=env,
                                  stdout=subprocess.PIPE)
        desk.procs.append(self.proc)
        self.desk = desk
        self.data = b""
        check(self.line(10) == "ready", "the input probe did not start")
        self.window = desk.window("Input probe", self.proc.pid)

    def line(self, timeout):
        """Its next line, or None when it writes none in time."""
        end = time.monotonic() + timeout
        while b"\n" not in self.data:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [],
                                              left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            check(chunk, "the input probe ended")
            self.data += chunk
        line, self.data = self.data.split(b"\n", 1)
        return line.decode()

    def expect_preedit(self, keys, at):
        """Types keys into the entry: the input method shows a preedit, as
        it does in its native mode only (in Latin mode the letters are
        committed as they are typed). An input method's module reaches its
        daemon after the window shows (fcitx5's does), and GTK types the
        keys that come before as they are: they are typed again until
        they are composed."""
        self.desk.give_focus(self.window)
        seen = []
        for _ in range(10):
            self.desk.key(*keys)
            while True:
                line = self.line(2)
                if line is None:
                    break
                seen.append(line)
                if line.startswith("preedit ") and line[8:].strip():
                    return line[8:]
        raise desktop.Failure("%s: typed %s, the input method showed no "
                              "preedit (the entry said %s)"
                              % (at, " ".join(keys), seen))


def start_ibus(desk, engine, settings):
    """ibus on the test's own bus and socket, its engine chosen and set to
    its native mode by its settings; returns the environment a program
    uses it with, and the daemon."""
    for schema, key, value in settings:
        desk.run(["gsettings", "set", schema, key, value])
    address = "unix:path=" + os.path.join(desk.home, "ibus-" + engine)
    env = dict(desk.env, IBUS_ADDRESS=address, GTK_IM_MODULE="ibus",
               XMODIFIERS="@im=ibus", PATH=SYSTEM_PATH)
    daemon = desktop.spawn(
        ["ibus-daemon", "--panel=disable", "--emoji-extension=disable",
         "--address=" + address], env=env,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desk.procs.append(daemon)

    def taken():
        # The engine is asked for until it is the one in use: the daemon
        # refuses it while it starts, and says so while the engine starts.
        now = subprocess.run(["ibus", "engine"], env=env, capture_output=True,
                             text=True).stdout.strip()
        if now != engine:
            subprocess.run(["ibus", "engine", engine], env=env,
                           capture_output=True)
        return now == engine
    desktop.wait_for("ibus to take the %s engine" % engine, taken,
                     timeout=30, interval=0.5)
    return env, daemon


def start_fcitx5(desk, engine):
    """fcitx5 on the test's own bus, with one engine beside the plain
    keyboard, active in every window from the start (it starts each new
    window in English otherwise); returns the environment a program uses
    it with, and the daemon."""
    config = os.path.join(desk.env["XDG_CONFIG_HOME"], "fcitx5")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "profile"), "w") as f:
        f.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=%s\n"
                "\n[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n"
                "\n[Groups/0/Items/1]\nName=%s\nLayout=\n"
                "\n[GroupOrder]\n0=Default\n" % (engine, engine))
    with open(os.path.join(config, "config"), "w") as f:
        f.write("[Behavior]\nActiveByDefault=True\nShareInputState=All\n")
    # Nothing that reaches outside the test's desktop: cloud pinyin asks
    # a server on the network.
    env = dict(desk.env, GTK_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx",
               PATH=SYSTEM_PATH)
    log = os.path.join(desk.home, "fcitx5-%s.log" % engine)
    with open(log, "w") as f:
        daemon = desktop.spawn(
            ["fcitx5", "-D", "--disable=cloudpinyin,notificationitem,kimpanel"],
            env=env, stdout=f, stderr=f)
    desk.procs.append(daemon)

    def owned():
        # Its engine loads a moment after it owns its name on the bus: a
        # window that comes before it starts in English.
        with open(log) as f:
            return re.search(r"Loaded addon %s$" % engine, f.read(), re.M)
    desktop.wait_for("fcitx5 to load %s" % engine, owned, timeout=30,
                     interval=0.2)
    return env, daemon


# The engines are programs in the system's Python, run by the name python3:
# the system's programs come first on their path, as on a player's machine.
SYSTEM_PATH = "/usr/bin:/bin:" + os.environ.get("PATH", "")


# Each input method with a Chinese, a Japanese and a Korean engine, in its
# native mode, and keys that it composes there.
INPUT_METHODS = [
    ("ibus", "anthy", [("org.freedesktop.ibus.engine.anthy.common",
                        "input-mode", "0")], ["k", "a"]),
    ("ibus", "libpinyin", [], ["n", "i"]),
    ("ibus", "hangul", [("org.freedesktop.ibus.engine.hangul",
                         "initial-input-mode", "hangul")], ["g", "k", "s"]),
    ("fcitx5", "anthy", None, ["k", "a"]),
    ("fcitx5", "pinyin", None, ["n", "i"]),
    ("fcitx5", "hangul", None, ["g", "k", "s"]),
]


def scenario_input_methods(desk, args):
    """With an input method composing Chinese, Japanese or Korean on the
    desktop (ibus and fcitx5, each engine in its native mode, proven at
    work in an entry of the test's own first), every typed letter is a
    guess: a lost round, Return on Reset, and a won round."""
    for framework, engine, settings, keys in INPUT_METHODS:
        at = "%s %s" % (framework, engine)
        if framework == "ibus":
            env, daemon = start_ibus(desk, engine, settings)
        else:
            env, daemon = start_fcitx5(desk, engine)
        probe = InputProbe(desk, env)
        composed = probe.expect_preedit(keys, at)
        print("%s: %s composed as %r" % (at, "".join(keys), composed))
        g = Game(desk, args.binary, args.pictures, args.pictures,
                 {k: env[k] for k in ("GTK_IM_MODULE", "XMODIFIERS",
                                      "IBUS_ADDRESS") if k in env},
                 args.shots)
        k = Keyboard(g)
        for letter in [c for c in ALPHA if c not in g.word][:6]:
            k.guess(letter.lower(), letter, "%s: miss %s" % (at, letter))
        g.expect_round_end("   Game Over!", "%s: typed lost round" % at)
        k.reset("Return", "%s: Return on Reset" % at)
        for letter in sorted(set(g.word[1:-1])):
            k.guess(letter.lower(), letter, "%s: hit %s" % (at, letter))
        g.expect_round_end("You have won!", "%s: typed won round" % at)
        g.close()
        probe.proc.terminate()
        probe.proc.wait(timeout=10)
        # The next input method on its own.
        desktop._end(daemon.pid, lambda: daemon.wait(timeout=5))
