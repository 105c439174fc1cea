"""Keys: rounds played from the keyboard alone, the focus after each
guess, and keys read by their place whatever the layout."""

import desktop
from desktop import check
from game import Game, open_checked
from known import ALPHA


def next_enabled(v, letter):
    """The first key still enabled after this one, in alphabet order,
    wrapping round."""
    i = ALPHA.index(letter)
    for step in range(1, 27):
        candidate = ALPHA[(i + step) % 26]
        if v.letter(candidate).enabled:
            return candidate
    return None


class Keyboard:
    """The game played from the keyboard alone, each key checked for what
    it did and where it left the focus."""

    def __init__(self, g):
        self.g = g
        g.desk.give_focus(g.window)

    def focused(self):
        found = [w for w in self.g.read().all if w.focused]
        return found[0].name if found else None

    def expect_focus(self, name, at):
        desktop.wait_for("%s: the focus on %s (it is on %s)" % (at, name, self.focused()),
                         lambda: self.focused() == name, timeout=5)

    def guess(self, keys, letter, at, hold=None):
        """Types keys that should guess this letter, once: the letter's key
        goes down and off, no other key changes, and a miss costs one try."""
        g = self.g
        before = g.read()
        tries = tries_left(g.heading)
        mask = g.mask
        if letter in g.word:
            ends = all(c in mask or c == letter for c in g.word)
        else:
            ends = tries == 1
        if hold:
            g.desk.hold(keys, hold)
        else:
            g.desk.key(keys)
        desktop.wait_for("%s: %s guessed by %s" % (at, letter, keys),
                         lambda: not g.read().letter(letter).enabled)
        if ends:
            # Every key goes off and Reset shows within the one guess; the
            # bus may tell of them one at a time.
            desktop.wait_for(
                "%s: the round's end after %s" % (at, letter),
                lambda: g.read().reset() is not None
                and not any(w.enabled for w in g.view.letters))
        b = g.view.letter(letter)
        check(b.pressed, "%s: %s is not shown pressed" % (at, letter))
        if not ends:
            changed = [w.name for w, was in zip(g.view.letters, before.letters)
                       if w.enabled != was.enabled]
            check(changed == [letter] and g.view.reset() is None,
                  "%s: %s changed keys %s" % (at, keys, changed))
        if letter not in g.word:
            # The key goes off first and the status line follows within the
            # same guess; the bus may tell them apart.
            want = tries - 1
            def status():
                g.read()
                check(tries_left(g.heading) == want, "%s: %r after a miss "
                      "with %d tries" % (at, g.heading, tries))
            desktop.holds("%s: the status after a miss" % at, status)
        if not ends:
            self.expect_focus(next_enabled(g.view, letter), at)

    def reset(self, keys, at, hold=None):
        self.expect_focus("Reset", at)
        if hold:
            self.g.desk.hold(keys, hold)
        else:
            self.g.desk.key(keys)
        desktop.wait_for("%s: the new round" % at,
                         lambda: self.g.read().reset() is None)
        self.g.expect_round_start(at)
        self.expect_focus("A", at)


def tries_left(heading):
    """The tries a status line says are left: 6 before the first miss."""
    if heading == "   Game Over!":
        return 0
    words = heading.split()
    return int(words[2]) if len(words) == 5 else 6


def scenario_keys(desk, args):
    g = open_checked(desk, args)
    k = Keyboard(g)

    # A lost round, typed every way a letter can come.
    word = g.word
    misses = [c for c in ALPHA if c not in word]
    k.guess(misses[0].lower(), misses[0], "lower case")
    g.expect_stage(2, "typed miss")
    g.expect_status_shown("typed miss")
    # With Ctrl, Alt or Super a letter is the desktop's: the next guess
    # finds it untouched. (Weston takes some Super keys for itself.)
    shortcuts = ["ctrl+", "alt+"] + (["super+"] if desk.kind != "wayland" else [])
    desk.key(*[m + misses[1].lower() for m in shortcuts])
    k.guess(misses[2].lower(), misses[2], "after shortcuts")
    check(g.view.letter(misses[1]).enabled, "a shortcut with %s guessed it" % misses[1])
    k.guess("shift+" + misses[1].lower(), misses[1], "Shift")
    desk.key("Caps_Lock")
    k.guess(misses[3].lower(), misses[3], "Caps Lock")
    desk.key("Caps_Lock")
    k.guess(misses[4].lower(), misses[4], "held", hold=1.5)
    # A key that is already down changes nothing.
    desk.key(misses[4].lower())
    # Tab moves on to the next enabled key; space on it is one guess.
    start = k.focused()
    desk.key("Tab")
    target = next_enabled(g.read(), start)
    k.expect_focus(target, "Tab")
    g.screenshot("focus-ring")
    desk.key("shift+Tab")
    k.expect_focus(start, "Shift+Tab")
    desk.key("Tab")
    k.expect_focus(target, "Tab again")
    k.guess("space", target, "Tab and space")
    for letter in misses[5:]:
        if g.read().reset() is not None:
            break
        k.guess(letter.lower(), letter, "miss %s" % letter)
    g.expect_round_end("   Game Over!", "typed lost round")
    g.expect_stage(7, "typed lost round")
    k.reset("Return", "held Return on Reset", hold=1.5)

    # A won round, letters typed, then space on Reset. Held, space presses
    # the focused key once, not the keys the focus moves on to after it.
    k.guess("space", "A", "held space", hold=1.5)
    # Space on a key whose right-hand neighbour is used: the focus goes on
    # past the used key to the next open one. (C and B are in no word, so
    # with A, D and E this round loses at most five tries.)
    k.guess("c", "C", "C typed")
    desk.key("shift+Tab")
    k.expect_focus("B", "Shift+Tab before a used key")
    k.guess("space", "B", "space before a used key")
    if desk.kind == "x":
        # A key held while the focus leaves the window and released
        # elsewhere is not held once the focus comes back: its next press
        # is a press.
        held = k.focused()
        desk.run(["xdotool", "keydown", "space"])
        desktop.wait_for("space held to guess %s" % held,
                         lambda: not g.read().letter(held).enabled)
        desk.take_focus()
        desk.run(["xdotool", "keyup", "space"])
        desk.give_focus(g.window)
        k.guess("space", next_enabled(g.read(), held), "space after the focus came back")
    word = g.word
    for letter in sorted(set(word[1:-1])):
        if g.read().letter(letter).enabled:
            k.guess(letter.lower(), letter, "hit %s" % letter)
    g.expect_round_end("You have won!", "typed won round")
    k.reset("space", "space on Reset")

    # The other keys that press the focused key, held: one guess each (A,
    # then the key after it: at most two misses). xdotool types ISO_Enter
    # through a key it maps for the moment, which weston's own keymap does
    # not know.
    held = ["KP_Enter"] + (["ISO_Enter"] if desk.kind != "wayland" else [])
    for key in held:
        k.guess(key, k.focused(), "held %s" % key, hold=1.5)


def scenario_layouts(desk, args):
    """A key guesses the Latin letter at its place whatever the layout: with
    a Cyrillic group active, and the Turkish dotless and dotted i alike;
    with Ctrl it is still the desktop's."""
    cases = [("ru,us", 38, "A"), ("ru,us", 56, "B"), ("tr", 31, "I"),
             ("tr", 48, "I")]
    for layout, keycode, letter in cases:
        at = "%s, key %d" % (layout, keycode)
        desk.run(["setxkbmap", "-layout", layout])
        g = Game(desk, args.binary, args.pictures, args.pictures, None, args.shots)
        desk.give_focus(g.window)
        desk.press_keycode(keycode, ctrl=True)
        desk.press_keycode(keycode)
        desktop.wait_for("%s: %s guessed" % (at, letter),
                         lambda: not g.read().letter(letter).enabled)
        changed = [b.name for b in g.view.letters if not b.enabled]
        check(changed == [letter], "%s: keys used %s" % (at, changed))
        check(g.heading in ("", "You have 5 tries left"),
              "%s: the Ctrl press guessed too (%r)" % (at, g.heading))
        g.proc.terminate()
        g.proc.wait(timeout=10)
