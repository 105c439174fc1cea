"""Themes: the dark style and the high-contrast themes, each checked for
readability and for used keys standing apart from open ones."""

import screen
from desktop import check
from game import Game, open_checked
from known import ALPHA


def scenario_dark(desk, args):
    g = open_checked(desk, args, {"GTK_THEME": "Adwaita:dark"})
    shot = g.screenshot("dark-first-round")
    bg = g.background(shot)
    check(screen.luminance(bg) < 0.1, "the dark theme is in force (bg %s)" % (bg,))
    g.expect_contrast(shot, "dark first round")
    for letter in [c for c in ALPHA if c not in g.word][:6]:
        g.click_letter(letter)
    g.expect_round_end("   Game Over!", "dark lost round")
    shot = g.expect_stage(7, "dark lost round")
    g.expect_contrast(shot, "dark lost round")


def expect_used_keys(g, used, at):
    """A used key stands apart from an open one, and its letter from its
    face, at 3:1 or more."""
    shot = g.screenshot("used-keys")
    v = g.read()
    open_faces = [screen.face_and_letter(shot, b.rect)[0] for b in v.letters
                  if b.name not in used]
    for b in v.letters:
        if b.name not in used:
            continue
        face, letter = screen.face_and_letter(shot, b.rect)
        worst = min(screen.contrast(face, o) for o in open_faces)
        check(worst >= 3.0, "%s: used key %s's face %s at %.2f:1 against an "
              "open key's" % (at, b.name, face, worst))
        ratio = screen.contrast(face, letter)
        check(ratio >= 3.0, "%s: used key %s's letter %s at %.2f:1 against its "
              "face %s" % (at, b.name, letter, ratio, face))
    print("%s: used keys at %.1f:1 against open ones, letters at %.1f:1" % (
        at, worst, ratio))


def scenario_themes(desk, args):
    """Used keys read as used, mid-round and at a round's end, in the
    default, dark and both high-contrast themes."""
    for theme in ("Adwaita", "Adwaita:dark", "HighContrast", "HighContrastInverse"):
        g = Game(desk, args.binary, args.pictures, args.pictures,
                 {"GTK_THEME": theme}, args.shots)
        misses = [c for c in ALPHA if c not in g.word]
        used = set()
        for letter in misses[:3] + [g.word[0]]:
            g.click_letter(letter)
            used.add(letter)
        expect_used_keys(g, used, "%s mid-round" % theme)
        for letter in misses[3:6]:
            g.click_letter(letter)
            used.add(letter)
        g.expect_round_end("   Game Over!", "%s lost round" % theme)
        expect_used_keys(g, used, "%s round end" % theme)
        g.proc.terminate()
        g.proc.wait(timeout=10)
