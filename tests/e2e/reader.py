"""The screen reader: what the game tells over the accessibility bus
(the focus path, announcements, names), and what Debian's screen reader
really says, from its own record."""

import importlib.util
import os
import re
import shutil

import desktop
from desktop import check
from game import Game
from keys import Keyboard, next_enabled, tries_left
from known import ALPHA, WORDS, spelled


class Heard:
    """What the game told a screen reader through the bus: announcements,
    and widgets added to the tree."""

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.said = []
        # Where each announcement came from, by its place in its parent.
        self.sources = []
        self.added = []
        self.listening = False
        pyatspi.Registry.registerEventListener(self._added,
                                               "object:children-changed:add")

    def listen_for_announcements(self):
        """From now on a screen reader on the bus hears announcements."""
        import pyatspi
        pyatspi.Registry.registerEventListener(self._said, "object:announcement")
        self.listening = True

    def _said(self, event):
        self.said.append(event.any_data)
        self.sources.append(event.source.getIndexInParent())

    def _added(self, event):
        self.added.append(event.any_data.name if event.any_data else None)

    def expect(self, what, seen, at):
        def arrived():
            while self.context.pending():
                self.context.iteration(False)
            return what in seen
        desktop.wait_for("%s: %r told over the bus (told: %s)"
                         % (at, what, seen[-3:]), arrived, timeout=5)


def scenario_reader(desk, args):
    """A lost and a won round played by keyboard, as a screen reader hears
    them: what lies on the focus path after each guess, the announcements,
    the picture's and the mask's names, the tree itself."""
    g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
    heard = Heard()
    k = Keyboard(g)

    def expect_told(state, at):
        """Where the screen reader hears announcements, the state is
        announced and the focused widget carries none, which it would say
        too; else the focused widget carries it."""
        want = "" if heard.listening else state
        def carried():
            focused = [w for w in g.read().all if w.focused]
            check(focused, "%s: nothing has the focus" % at)
            return (focused[0].description or "") == want
        desktop.wait_for("%s: the focused widget to say %r" % (at, want), carried)
        if heard.listening:
            heard.expect(state, heard.said, at)
            check(heard.said.count(state) == 1, "%s: %r announced %d times"
                  % (at, state, heard.said.count(state)))
            # From the status line, which says the state on screen.
            status = g.heading_label().index
            check(set(heard.sources) == {status}, "%s: announced from %s, "
                  "not the status line (%s)" % (at, heard.sources, status))

    def expect_names(stage, at):
        v = g.read()
        check(g.mask_label().name == spelled(g.mask),
              "%s: the mask is said %r" % (at, g.mask_label().name))
        used = stage - 1
        want = "Gallows, %d of 6 tries used" % used
        check(v.icons[0].name == want, "%s: picture named %r" % (at, v.icons[0].name))
        for label in v.labels:
            check(not label.relations, "%s: label %r has relations %s"
                  % (at, label.text, label.relations))

    word = g.word
    misses = [c for c in ALPHA if c not in word]
    expect_names(1, "start")
    k.expect_focus("A", "start")
    # The first round is told as every new one is.
    expect_told("New round, 6 tries: %s" % spelled(g.mask), "start")
    # Z has no next key but A, which has the focus: the focus stays.
    z_before = g.read().letter("Z").description
    desk.key("z")
    desktop.wait_for("Z guessed", lambda: not g.read().letter("Z").enabled)
    k.expect_focus("A", "Z typed")
    expect_told("Z is not in the word. You have 5 tries left", "a miss, focus kept")
    expect_names(2, "a miss")
    # A hit that reveals a letter, where one leaves the word unfinished;
    # in OWL only an end letter does.
    inner = word[1] if len(set(word[1:-1])) > 1 else word[0]
    k.guess(inner.lower(), inner, "a hit")
    mask = g.mask
    state = "%s is in the word: %s. You have 5 tries left" % (inner, spelled(mask))
    expect_told(state, "a hit")
    expect_names(2, "a hit")
    # The key that Tab reaches next carries the state as well.
    tabbed_to = next_enabled(g.read(), k.focused())
    desk.key("Tab")
    k.expect_focus(tabbed_to, "Tab after a hit")
    expect_told(state, "Tab after a hit")
    for n, letter in enumerate([m for m in misses if m != "Z"][:5], start=2):
        k.guess(letter.lower(), letter, "miss %d" % n)
    g.expect_round_end("   Game Over!", "lost round")
    k.expect_focus("Reset", "lost round")
    expect_told("Game Over!", "lost round")
    # A used key keeps what it had when it was used: the focus never comes
    # back to it, and telling it anew would only add to the bus.
    z = g.read().letter("Z").description
    check(z == z_before, "the used key Z told anew: %r, not %r" % (z, z_before))
    heard.expect("Reset", heard.added, "Reset added to the tree")
    expect_names(7, "lost round")
    # A screen reader that hears announcements starts mid-game.
    heard.listen_for_announcements()
    k.reset("Return", "Return on Reset")
    expect_told("New round, 6 tries: %s" % spelled(g.mask), "new round")
    expect_names(1, "new round")
    word = g.word
    hits = sorted(set(word[1:-1]))
    for letter in hits[:-1]:
        k.guess(letter.lower(), letter, "hit %s" % letter)
        expect_told("%s is in the word: %s" % (letter, spelled(g.mask)),
                    "hit %s, announced" % letter)
    desk.key("z")
    desktop.wait_for("Z guessed", lambda: not g.read().letter("Z").enabled)
    expect_told("Z is not in the word. You have 5 tries left",
                "a miss, announced")
    k.guess(hits[-1].lower(), hits[-1], "the last hit")
    g.expect_round_end("You have won!", "won round")
    expect_told("You have won! %s" % spelled(word), "won round")

    # A game started while such a screen reader listens: the first round
    # lies on the focus path, which it says with the key, and is not
    # announced as well. (The game's events come in order: an announcement
    # at start would have come before the first guess's.)
    g.close()
    g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
    k = Keyboard(g)
    k.expect_focus("A", "a new game")
    start = "New round, 6 tries: %s" % spelled(g.mask)
    desktop.wait_for("a new game: the focused key to say %r" % start,
                     lambda: g.read().letter("A").description == start)
    announced = len(heard.said)
    desk.key("z")
    heard.expect("Z is not in the word. You have 5 tries left", heard.said,
                 "a new game's first guess")
    check(start not in heard.said[announced:],
          "a new game: the first round announced too: %s" % heard.said[announced:])


class Spoken:
    """What Orca has said so far, from its own record."""

    def __init__(self, record):
        self.record = record
        self.seen = 0

    def lines(self):
        return re.findall(r"SPEECH OUTPUT: '(.*?)'", self.text())

    def text(self):
        try:
            with open(self.record, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_for_fresh_descriptions(self, at):
        """Waits until Orca has dropped the descriptions it keeps, where it
        keeps them. Orca 48 keeps what it said of an object's description
        and drops it all every two seconds ("GENERATOR: Clearing cache."):
        the focus back on a key within that time says the key's old state.
        A player who listens loses no round that fast; the test does."""
        orca = importlib.util.find_spec("orca").submodule_search_locations
        with open(os.path.join(orca[0], "generator.py")) as f:
            if "Clearing cache" not in f.read():
                return
        kept = len(self.text())
        desktop.wait_for("%s: Orca to drop the descriptions it keeps" % at,
                         lambda: "Clearing cache" in self.text()[kept:])

    def expect(self, phrase, at, timeout=20, *others):
        """Orca says the phrase (or one of the others) after what it said
        last time, in time."""
        def said():
            lines = self.lines()
            for i in range(self.seen, len(lines)):
                if any(p in lines[i] for p in (phrase,) + others):
                    self.seen = i + 1
                    return True
            return False
        desktop.wait_for("%s: Orca to say %r (it said %s)" % (
            at, phrase, self.lines()[self.seen:][-6:]), said, timeout=timeout)


def scenario_orca(desk, args):
    """A lost round and a won one played by keyboard while Debian's screen
    reader listens: what it really says after each guess, whether the focus
    moves or stays, at each round's end and after Reset."""
    spoken = Spoken(desk.start_orca())
    try:
        orca_round(desk, args, spoken)
    finally:
        if args.shots:
            shutil.copy(spoken.record, os.path.join(args.shots, "orca.log"))


def orca_round(desk, args, spoken):
    spoken.expect("Screen reader on", "start", timeout=30)
    g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
    k = Keyboard(g)
    # Orca presents the new window and the key in focus, with the round
    # told on it; each once, before the first key is typed.
    spoken.expect("Hangman frame", "start", 20, "A toggle button")
    start = "New round, 6 tries: %s" % spelled(g.mask)
    spoken.expect(start, "start")

    def guess(letter, at):
        """A guess typed, and heard before the next key, as a player waits
        to hear it: the state it leaves, and the word as it stands."""
        k.guess(letter.lower(), letter, at)
        if g.read().reset() is not None:
            return
        tries = tries_left(g.heading)
        if letter in g.word:
            said = "%s is in the word: %s" % (letter, spelled(g.mask))
        else:
            said = "%s is not in the word. You have %d tries left" % (letter,
                                                                     tries)
        spoken.expect(said, at)

    # The first guess of the run, with the focus kept: Z has no key after
    # it but A, which has the focus.
    guess("Z", "the first guess, focus kept")
    word = g.word
    misses = [c for c in ALPHA if c not in word and c != "Z"]
    # A miss on the focused key, which moves the focus on; then one typed
    # while another open key has the focus.
    guess(misses[0], "a miss")
    focused = k.focused()
    guess(next(m for m in misses[1:] if m != focused), "a miss, focus elsewhere")
    # A hit mid-round, where the word has one that does not end it.
    inner = sorted(set(word[1:-1]))
    if len(inner) > 1:
        guess(inner[0], "a hit after misses")
    for letter in misses[1:]:
        if g.read().reset() is not None:
            break
        if g.view.letter(letter).enabled:
            guess(letter, "miss %s" % letter)
    g.expect_round_end("   Game Over!", "lost round")
    spoken.expect("Game Over!", "lost round")
    # Reset gives the focus back to A, which said the first round.
    spoken.wait_for_fresh_descriptions("lost round")
    # Won rounds until every word has been won, each hit heard with the
    # word as it stands, and each round's end and Reset.
    won = set()
    while len(won) < len(WORDS):
        k.reset("Return", "Return on Reset")
        spoken.expect("New round, 6 tries: %s" % spelled(g.mask), "new round")
        word = g.word
        hits = sorted(set(word[1:-1]))
        for letter in hits[:-1]:
            guess(letter, "%s: hit %s" % (word, letter))
        k.guess(hits[-1].lower(), hits[-1], "%s: the last hit" % word)
        spoken.expect("You have won! %s" % spelled(word), "%s won" % word)
        won.add(word)
    # Each state of a round was a new one, and is said once. (The states
    # of the rounds repeat: the same word's new round, hits and win.)
    said = [line.rstrip(".") for line in spoken.lines()]
    states = [line for line in said if " in the word" in line
              or "Game Over" in line or "New round" in line
              or "You have won" in line]
    twice = [a for a, b in zip(states, states[1:]) if a == b]
    check(not twice, "Orca said %s twice in a row, in: %s" % (twice, said))
    # Up to the first key typed (which Orca echoes), the start: the window,
    # the key in focus and the round, each once.
    before = said[:[line.strip() for line in said].index("z")]
    for phrase in ("Hangman frame", "A toggle button", start):
        n = sum(phrase in line for line in before)
        check(n == 1, "start: Orca said %r %d times: %s" % (phrase, n, before))
