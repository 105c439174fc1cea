"""What the tests know of the game before they start it, on every
platform: its words, its letters, its pictures' files, and where its
widgets stand at the default text size (in the game's own pixels, from the
panel's corner)."""

WORDS = ("GAME", "SOUND", "OWL")
ALPHA = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
STAGES = ("1hang_small.png", "2head_small.png", "3body_small.png",
          "4handleft_small.png", "5bothhands_small.png", "6legleft_small.png",
          "7hangman_small.png")
MASK_POS, HEADING_POS, IMG_POS, RESET_POS = (220, 10), (200, 390), (220, 250), (250, 75)
WINDOW = (600, 480)
KEY = 30


def word_of(mask):
    """The word a mask stands for: the words' first letters differ."""
    return next(w for w in WORDS if w[0] == mask[0])


def key_place(letter):
    """Where a letter key stands: rows of 11, 11 and 4."""
    i = ALPHA.index(letter)
    row, col = (0, i) if i < 11 else (1, i - 11) if i < 22 else (2, i - 22)
    return 80 + 40 * col, 120 + 35 * row


def spelled(mask):
    """A mask as the game spells it to a screen reader: "G, blank, E"."""
    return ", ".join("blank" if c == "_" else c for c in mask)
