"""Keys on other layouts: every letter key's place pressed on Russian,
German and French layouts."""

from desktop import check, wait_for
from reading import Reader, Round, UNAVAILABLE
from wine_game import Game
from wine_prefix import Wine


# The X key codes of the letter keys' places, by the US letter there.
US_PLACES = dict(zip("QWERTYUIOPASDFGHJKLZXCVBNM",
                     list(range(24, 34)) + list(range(38, 47)) +
                     list(range(52, 59))))


# What each place guesses, by layout: the letter printed on the key where
# the layout types a Latin letter there, else the US letter of the place.
# (None: the key types no letter.)
def _places(**moved):
    """Every place's US letter, but where a layout prints another there."""
    cases = {code: us for us, code in US_PLACES.items()}
    for us, letter in moved.items():
        cases[US_PLACES.get(us, us)] = letter
    return cases


LAYOUT_CASES = {
    "ru": _places(),
    "de": _places(Y="Z", Z="Y"),
    "fr": _places(Q="A", A="Q", W="Z", Z="W", M=None),
}


# AZERTY's M stands at the US semicolon's place.
LAYOUT_CASES["fr"][47] = "M"


def e2e_layouts(args):
    """On Russian, German and French (AZERTY) layouts, set before Wine
    starts, every letter key's place pressed: each guesses the letter the
    layout prints there where it is a Latin letter, else the Latin letter
    of its place on a US keyboard; and with Ctrl or Alt, none."""
    for layout, cases in LAYOUT_CASES.items():
        with Wine(args.prefix) as w:
            # Russian as a Russian player has it beside a Latin layout, the
            # Russian one active. (Under Wine, Russian alone comes with
            # OEM codes and scan codes that Wine makes up, 0x6C at the
            # place of A: read by its place, a key would then be read
            # wrong. Windows' scan codes are the keyboard's own.)
            if layout == "ru":
                w.desk.run(["setxkbmap", "-layout", "us,ru", "-option",
                            "grp:caps_toggle"])
            else:
                w.desk.run(["setxkbmap", "-layout", layout])
            game = Game(w, args.game, args.pictures, args.shots)
            reader = Reader(w, args.reader)
            if layout == "ru":
                w.desk.press_keycode(66)  # Caps Lock: to the Russian group

            def off():
                return {k for k, c in Round(reader.read()).keys.items()
                        if c["state"] & UNAVAILABLE}

            def press(code, chord=None):
                if chord:
                    w.desk.run(["xdotool", "keydown", chord])
                w.desk.press_keycode(code)
                if chord:
                    w.desk.run(["xdotool", "keyup", chord])

            # A key that types no letter guesses nothing: the next key's
            # guess comes alone.
            before = set()
            for dead in [c for c, l in cases.items() if l is None]:
                press(dead)
                press(US_PLACES["E"])
                before = wait_for("%s: a guess" % layout, lambda: off() or None)
                check(before == {"E"}, "%s: key %d and E guessed %s"
                      % (layout, dead, sorted(before)))
            for code, letter in sorted(cases.items()):
                at = "%s, key %d" % (layout, code)
                if letter is None or letter in before:
                    continue
                if len(before) == 26:
                    w.desk.key("Return")
                    wait_for("%s: a new round" % at, lambda: not off())
                    before = set()
                for chord in ("ctrl", "alt"):
                    press(code, chord)
                press(code)
                after = wait_for("%s: a guess" % at,
                                 lambda: off() if off() - before else None)
                now = after - before
                # At a round's end every key goes off.
                check(now == {letter} or (letter in now and len(after) == 26),
                      "%s guessed %s, not %s" % (at, sorted(now), letter))
                before = after
            game.close()
    return 0
