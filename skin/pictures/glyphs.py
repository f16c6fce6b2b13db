"""A stroke font for the few texts that the pictures carry (program names, version).

Each glyph is a list of polylines in font units: y grows downwards, the cap line is at 0, the
x-height at 4, the baseline at 10 and the descender reaches 13.5. Strokes are drawn with round
caps, so a one-point polyline is a dot.
"""

from raster import arc

GAP = 1.9  # space between glyphs, font units


def _bowl(x, top, bottom, width):
    """The closing part of B, P, R: from the stem at top round to the stem at bottom."""
    r = (bottom - top) / 2
    straight = x + width - r
    return [(x, top), (straight, top)] + arc(straight, top + r, r, r, -90, 90) + [(x, bottom)]


def _o(cx, cy, rx, ry):
    return arc(cx, cy, rx, ry, 0, 360, 36)


GLYPHS = {
    " ": (3.0, []),
    ".": (0.6, [[(0.3, 10)]]),
    "1": (4.0, [[(0.6, 2.2), (2.8, 0), (2.8, 10)]]),
    "2": (5.4, [arc(2.7, 2.7, 2.6, 2.6, 195, 375, 18) + [(0.2, 10), (5.4, 10)]]),
    "B": (6.2, [[(0, 0), (0, 10)], _bowl(0, 0, 4.8, 5.2), _bowl(0, 4.8, 10, 6.0)]),
    "P": (6.0, [[(0, 0), (0, 10)], _bowl(0, 0, 5.6, 6.0)]),
    "R": (6.2, [[(0, 0), (0, 10)], _bowl(0, 0, 5.6, 6.0), [(2.8, 5.6), (6.2, 10)]]),
    "V": (6.6, [[(0, 0), (3.3, 10), (6.6, 0)]]),
    "a": (5.4, [_o(2.6, 7.0, 2.6, 3.0), [(5.4, 4), (5.4, 10)]]),
    "c": (5.0, [arc(2.9, 7.0, 2.9, 3.0, -45, -315, 27)]),
    "d": (5.4, [_o(2.6, 7.0, 2.6, 3.0), [(5.4, 0), (5.4, 10)]]),
    "e": (5.6, [[(0.1, 7.0), (5.6, 7.0)] + arc(2.85, 7.0, 2.8, 3.0, 0, -310, 31)]),
    "i": (0.6, [[(0.3, 4), (0.3, 10)], [(0.3, 1.4)]]),
    "l": (0.6, [[(0.3, 0), (0.3, 10)]]),
    "n": (5.0, [[(0, 4), (0, 10)], [(0, 7)] + arc(2.5, 6.6, 2.5, 2.6, 180, 360, 18) + [(5, 10)]]),
    "o": (5.8, [_o(2.9, 7.0, 2.9, 3.0)]),
    "r": (3.4, [[(0, 4), (0, 10)], [(0, 7.4)] + arc(3.4, 7.2, 3.4, 3.2, 180, 270, 9)]),
    "s": (4.8, [arc(2.4, 5.5, 2.2, 1.5, -20, -270, 20) + arc(2.4, 8.5, 2.4, 1.5, -90, 160, 20)]),
    "v": (5.4, [[(0, 4), (2.7, 10), (5.4, 4)]]),
    "y": (5.4, [[(0, 4), (2.7, 10)], [(5.4, 4), (2.0, 13.5)]]),
}


def text_width(text, size):
    """Width in pixels of text drawn with cap height size (stroke excluded)."""
    unit = size / 10.0
    w = 0.0
    for i, ch in enumerate(text):
        w += GLYPHS[ch][0] * unit
        if i + 1 < len(text):
            w += GAP * unit
    return w


def draw_text(canvas, text, x, y, size, colour, weight=0.13):
    """Draws text with its cap line at y, starting at x; size is the cap height in pixels."""
    unit = size / 10.0
    stroke = max(1.0, size * weight)
    for ch in text:
        width, strokes = GLYPHS[ch]
        paths = [[(x + px * unit, y + py * unit) for px, py in s] for s in strokes]
        if paths:
            canvas.strokes(paths, stroke, colour)
        x += (width + GAP) * unit


def draw_text_centred(canvas, text, cx, y, size, colour, weight=0.13):
    draw_text(canvas, text, cx - text_width(text, size) / 2, y, size, colour, weight)
