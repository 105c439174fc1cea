"""What a screenshot of the game window says: readable letters, the mask's
full height and strokes, which picture is on show, and its contrast."""

from PIL import Image, ImageChops


def luminance(rgb):
    """Relative luminance of an sRGB colour, as contrast ratios use it."""
    def lin(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = rgb[:3]
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def gray(img):
    return img.convert("L")


def most_common(img):
    return max(img.getcolors(img.width * img.height))[1]


def ink_pixels(img, threshold=60):
    """Pixels that stand out from the region's own most common shade."""
    g = gray(img)
    bg = most_common(g)
    return [(x, y) for y in range(g.height) for x in range(g.width)
            if abs(g.getpixel((x, y)) - bg) > threshold]


def button_ink(shot, rect, inset=7):
    x, y, w, h = rect
    inner = shot.crop((x + inset, y + inset, x + w - inset, y + h - inset))
    return len(ink_pixels(inner))


def mask_strokes(shot, left, top, right, bottom):
    """Height of the ink in the mask's band, and the number of separate
    strokes in its lowest rows, where only the underscores reach."""
    band = shot.crop((left, top, right, bottom))
    ink = ink_pixels(band)
    if not ink:
        return 0, 0
    ys = [y for _, y in ink]
    low, high = min(ys), max(ys)
    rows = {}
    for x, y in ink:
        rows.setdefault(y, set()).add(x)
    strokes = 0
    for y in range(high - 2, high + 1):
        xs = sorted(rows.get(y, ()))
        runs = sum(1 for i, x in enumerate(xs) if i == 0 or x > xs[i - 1] + 1)
        strokes = max(strokes, runs)
    return high - low + 1, strokes


def composite(picture, background):
    """The picture file as the toolkit draws it over the window background."""
    card = Image.new("RGBA", picture.size, background + (255,))
    return Image.alpha_composite(card, picture.convert("RGBA")).convert("RGB")


def picture_difference(shot, rect, picture, background, slack=0):
    """Largest per-channel difference between the screen and the file, at
    the best of the places within `slack` pixels of the rectangle's."""
    x, y, w, h = rect
    if (w, h) != picture.size:
        return 255
    drawn = composite(picture, background)
    best = 255
    for dy in range(-slack, slack + 1):
        for dx in range(-slack, slack + 1):
            shown = shot.crop((x + dx, y + dy, x + dx + w, y + dy + h))
            diff = ImageChops.difference(shown, drawn)
            best = min(best, max(hi for _, hi in diff.getextrema()))
    return best


def stroke_contrast(shot, rect):
    """Contrast of the picture's strokes against what surrounds them on
    screen: the darkest ink against the picture area's most common colour."""
    x, y, w, h = rect
    area = shot.crop((x, y, x + w, y + h))
    ground = most_common(area)
    colours = sorted(area.getcolors(w * h), key=lambda c: luminance(c[1]))
    # The ink: the darkest colours covering at least 2% of the area.
    total, ink = 0, None
    for count, colour in colours:
        total += count
        ink = colour
        if total >= 0.02 * w * h:
            break
    return contrast(ink, ground), ink, ground


def face_and_letter(shot, rect):
    """A key's face, the colour most of it has, and its letter's, the
    colour inside it farthest from the face."""
    x, y, w, h = rect
    inner = shot.crop((x + 3, y + 3, x + w - 3, y + h - 3))
    face = most_common(inner)
    letter = max((c for _, c in inner.getcolors(inner.width * inner.height)),
                 key=lambda c: contrast(c, face))
    return face, letter
