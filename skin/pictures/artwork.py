"""The pictures of both programs: flat shapes on the dialogs' background colour.

Every function answers a raster.Canvas (or, for icons and cursors, the data those need). The
tables at the end list each program's skin slots with their sizes; the sizes are fixed by the
programs' skin tables, the looks are ours.
"""

from glyphs import draw_text, draw_text_centred, text_width
from raster import Canvas, arc, colorref, grey, mix, shade

BG = colorref(0xEAA438)            # the dialogs' background
DEEP = (24, 92, 166)               # title band of splash and about pictures
FACE = (248, 251, 255)             # button face
RIM = (30, 104, 178)
INK = (22, 46, 82)                 # symbols
RED = (222, 52, 52)
GREEN = (60, 190, 90)
AMBER = (245, 170, 40)
STATIC_PANEL = colorref(0xF5F5FF)  # the about box's statics
# The about picture's text panel (left, top, right, bottom), centred below the title band; the
# about box lays its text lines out on it (the generated headers name it for the programs).
ABOUT_PANEL = (90, 320, 410, 380)
TAB_TEXT_BG = colorref(0xEFB967)   # an image button's own background (the tab's bottom row)

NORMAL, PRESSED, DISABLED = "normal", "pressed", "disabled"


# -- symbols, drawn around a centre (cx, cy) with a scale s (the symbol's nominal size) --------

def sym_record(c, cx, cy, s, ink):
    c.circle(cx, cy, s * 0.42, ink)


def sym_stop(c, cx, cy, s, ink):
    h = s * 0.36
    c.rect(cx - h, cy - h, cx + h, cy + h, ink, radius=s * 0.08)


def sym_play(c, cx, cy, s, ink):
    h = s * 0.45
    c.polygon([(cx - h * 0.75, cy - h), (cx + h * 0.95, cy), (cx - h * 0.75, cy + h)], ink)


def sym_pause(c, cx, cy, s, ink):
    h, w = s * 0.4, s * 0.22
    c.rect(cx - w * 1.6, cy - h, cx - w * 0.6, cy + h, ink, radius=1.5)
    c.rect(cx + w * 0.6, cy - h, cx + w * 1.6, cy + h, ink, radius=1.5)


def sym_next(c, cx, cy, s, ink):
    h = s * 0.38
    c.polygon([(cx - h * 0.9, cy - h), (cx + h * 0.5, cy), (cx - h * 0.9, cy + h)], ink)
    c.rect(cx + h * 0.55, cy - h, cx + h * 0.95, cy + h, ink, radius=1)


def sym_prev(c, cx, cy, s, ink):
    h = s * 0.38
    c.polygon([(cx + h * 0.9, cy - h), (cx - h * 0.5, cy), (cx + h * 0.9, cy + h)], ink)
    c.rect(cx - h * 0.95, cy - h, cx - h * 0.55, cy + h, ink, radius=1)


def sym_mute(c, cx, cy, s, ink):
    h = s * 0.4
    x = cx - h * 0.55
    c.polygon([(x - h * 0.55, cy - h * 0.35), (x, cy - h * 0.35), (x + h * 0.5, cy - h * 0.85),
               (x + h * 0.5, cy + h * 0.85), (x, cy + h * 0.35), (x - h * 0.55, cy + h * 0.35)],
              ink)
    w = max(1.6, s * 0.09)
    c.line(cx + h * 0.3, cy - h * 0.35, cx + h * 1.0, cy + h * 0.35, w, ink)
    c.line(cx + h * 0.3, cy + h * 0.35, cx + h * 1.0, cy - h * 0.35, w, ink)


def sym_info(c, cx, cy, s, ink):
    w = max(2.0, s * 0.16)
    c.circle(cx, cy - s * 0.36, w * 0.62, ink)
    c.line(cx, cy - s * 0.12, cx, cy + s * 0.38, w, ink)


def sym_folder(c, cx, cy, s, ink):
    w, h = s * 0.5, s * 0.36
    c.rect(cx - w, cy - h - s * 0.1, cx - w * 0.15, cy - h + s * 0.1, ink, radius=2)
    c.rect(cx - w, cy - h, cx + w, cy + h, ink, radius=2)
    c.rect(cx - w + 2, cy - h * 0.35, cx + w - 2, cy + h - 2, shade(ink, 1.45), radius=1)


def sym_film(c, cx, cy, s, ink):
    """Movie information: a film frame with perforations."""
    w, h = s * 0.48, s * 0.36
    c.rect(cx - w, cy - h, cx + w, cy + h, ink, radius=2)
    light = shade(ink, 1.8)
    c.rect(cx - w * 0.55, cy - h * 0.6, cx + w * 0.55, cy + h * 0.6, light, radius=1)
    for i in range(4):
        y = cy - h * 0.72 + i * h * 0.48
        c.rect(cx - w * 0.88, y, cx - w * 0.7, y + h * 0.22, light)
        c.rect(cx + w * 0.7, y, cx + w * 0.88, y + h * 0.22, light)


def sym_dots(c, cx, cy, s, ink):
    for dx in (-1, 0, 1):
        c.circle(cx + dx * s * 0.3, cy, s * 0.1, ink)


def sym_cross(c, cx, cy, s, ink):
    h = s * 0.3
    w = max(2.0, s * 0.13)
    c.line(cx - h, cy - h, cx + h, cy + h, w, ink)
    c.line(cx - h, cy + h, cx + h, cy - h, w, ink)


# -- buttons -----------------------------------------------------------------------------------

def round_button(size, state, symbol, ink=INK, background=BG):
    """A flat round button: white face, blue rim, symbol; pressed is tinted and sunk by a pixel,
    disabled is grey."""
    c = Canvas(size, size, background)
    cx = cy = size / 2
    r = size / 2 - 2.5
    shift = 1 if state == PRESSED else 0
    if state == NORMAL:
        c.circle(cx + 0.8, cy + 1.6, r, shade(background, 0.78))
        face, rim = FACE, RIM
    elif state == PRESSED:
        face, rim, ink = (196, 222, 246), shade(RIM, 0.75), shade(ink, 0.8)
    else:
        face, rim, ink = grey(FACE), grey(RIM), grey(ink)
    c.circle(cx + shift, cy + shift, r, rim)
    c.circle(cx + shift, cy + shift, r - max(1.5, size / 28), face)
    symbol(c, cx + shift, cy + shift, size * 0.42, ink)
    return c


def square_button(size, state, symbol, ink=INK, background=BG, height=None):
    """A small flat square button (browse, open, about, close)."""
    height = height or size
    c = Canvas(size, height, background)
    shift = 1 if state == PRESSED else 0
    if state == NORMAL:
        c.rect(2.5, 3, size - 1.5, height - 1, shade(background, 0.78), radius=size * 0.2)
        face, rim = FACE, RIM
    elif state == PRESSED:
        face, rim, ink = (196, 222, 246), shade(RIM, 0.75), shade(ink, 0.8)
    else:
        face, rim, ink = grey(FACE), grey(RIM), grey(ink)
    c.rect(1.5 + shift, 1.5 + shift, size - 2.5 + shift, height - 2.5 + shift, rim,
           radius=size * 0.2)
    c.rect(2.8 + shift, 2.8 + shift, size - 3.8 + shift, height - 3.8 + shift, face,
           radius=size * 0.16)
    symbol(c, size / 2 + shift, height / 2 + shift - 0.5, size * 0.5, ink)
    return c


def close_button(state):
    c = square_button(24, state, sym_cross, ink=INK, background=DEEP, height=25)
    return c


# -- small pieces ------------------------------------------------------------------------------

def tile(colour=BG):
    return Canvas(4, 4, colour)


def lamp(colour):
    """A 28 x 28 status lamp: a glowing dot in a ring; colour None is the lamp switched off."""
    c = Canvas(28, 28, BG)
    c.circle(14.5, 15.2, 11.5, shade(BG, 0.78))
    c.circle(14, 14, 11.5, RIM)
    off = (70, 96, 126)
    c.circle(14, 14, 9.8, colour if colour else off)
    if colour:
        c.circle(14, 14, 6.5, shade(colour, 1.25))
    c.circle(10.5, 10.5, 2.6, shade(colour or off, 1.6), opacity=0.8)
    return c


def option_box(mark):
    """28 x 28 option/check picture; mark is None, "dot" or "tick"."""
    c = Canvas(28, 28, BG)
    c.rect(5, 5, 23, 23, RIM, radius=6)
    c.rect(6.5, 6.5, 21.5, 21.5, FACE, radius=5)
    if mark == "dot":
        c.circle(14, 14, 4.6, (28, 112, 204))
    elif mark == "tick":
        c.polyline([(9.2, 14.2), (12.6, 17.6), (19.2, 10.0)], 2.6, (28, 112, 204))
    return c


def tab_strip():
    c = Canvas(4, 30, BG)
    c.vgradient(0, 0, 4, 29, (30, 110, 188), (40, 130, 206))
    return c


STRIP_AT_TABS = (36, 122, 199)  # the strip's colour behind the tabs' rounded corners


def tab_piece(part, selected):
    """8 x 19 tab face piece: part is "left", "middle" or "right"."""
    face = BG if selected else (66, 136, 202)
    top = (170, 214, 246) if selected else (104, 166, 224)
    c = Canvas(8, 19, STRIP_AT_TABS)
    if part == "middle":
        c.rect(0, 0, 8, 19, face)
        c.rect(0, 0, 8, 1.4, top)
    else:
        x0, x1 = (0.5, 16) if part == "left" else (-8, 7.5)
        c.rect(x0, 0, x1, 26, top, radius=5)
        c.rect(x0 + 1.2, 1.3, x1 - 1.2, 26, face, radius=4)
    return c


def channel(part):
    """Slider channel pieces, 12 pixels high: a rounded groove."""
    width = 4 if part == "middle" else 8
    c = Canvas(width, 12, BG)
    groove, light = (22, 86, 150), (128, 194, 244)
    if part == "middle":
        c.rect(0, 3, width, 9, groove)
        c.rect(0, 8, width, 9, light)
    else:
        x0, x1 = (2, 16) if part == "left" else (-8, 6)
        c.rect(x0, 3, x1, 9.5, light, radius=3)
        c.rect(x0, 3, x1, 8.5, groove, radius=3)
    return c


def thumb(enabled, accent=RIM):
    """24 x 28 slider thumb; the channel's middle row lies at y = 13."""
    c = Canvas(24, 28, BG)
    rim = accent if enabled else grey(accent)
    face = FACE if enabled else grey(FACE)
    if enabled:
        c.rect(7, 3.5, 19, 26.5, shade(BG, 0.78), radius=5)
    c.rect(6, 2, 18, 25, rim, radius=5)
    c.rect(7.5, 3.5, 16.5, 23.5, face, radius=4)
    for y in (10, 13, 16):
        c.line(9.5, y, 14.5, y, 1.2, rim)
    return c


def strip(height, top, bottom, width=4):
    c = Canvas(width, height, BG)
    c.vgradient(0, 0, width, height, top, bottom)
    return c


# -- splash and about pictures -----------------------------------------------------------------

def emblem(c, cx, cy, r, kind):
    c.circle(cx + 2, cy + 4, r, shade(DEEP, 0.7))
    c.circle(cx, cy, r, FACE)
    c.ring(cx, cy, r - 7, 4, BG)
    if kind == "recorder":
        c.circle(cx, cy, r * 0.42, RED)
        c.circle(cx - r * 0.14, cy - r * 0.14, r * 0.12, shade(RED, 1.5), opacity=0.7)
    else:
        h = r * 0.42
        c.polygon([(cx - h * 0.7, cy - h), (cx + h * 1.05, cy), (cx - h * 0.7, cy + h)], BG)


def program_picture(product, kind, about):
    """500 x 400 splash (about False) or about picture naming the program."""
    c = Canvas(500, 400, BG)
    c.rect(0, 0, 500, 300, DEEP)
    # A soft light band across the title area, flat in two tones.
    c.rect(0, 206, 500, 300, shade(DEEP, 1.12))
    emblem(c, 250, 112, 68, kind)
    draw_text_centred(c, product, 250, 220, 34, FACE, weight=0.14)
    draw_text_centred(c, "Version 1.2", 250, 268, 13, (186, 218, 246), weight=0.15)
    if about:
        left, top, right, bottom = ABOUT_PANEL
        c.rect(left, top, right, bottom, STATIC_PANEL, radius=6)
    else:
        for i, x in enumerate(range(150, 351, 50)):
            c.circle(x, 350, 5, FACE if i == 2 else shade(BG, 1.3))
    return c


def logo_picture():
    """232 x 216 emblem of the player (slot 5, which no control shows)."""
    c = Canvas(232, 216, BG)
    c.rect(8, 8, 224, 208, DEEP, radius=18)
    emblem(c, 116, 88, 52, "player")
    draw_text_centred(c, "Brivola", 116, 160, 26, FACE, weight=0.14)
    return c


# -- icons ------------------------------------------------------------------------------------

def icon_canvas(size, kind, background):
    c = Canvas(size, size, background)
    s = size / 32.0
    c.rect(1 * s, 1 * s, 31 * s, 31 * s, DEEP, radius=7 * s)
    c.rect(2.5 * s, 2.5 * s, 29.5 * s, 29.5 * s, BG, radius=6 * s)
    c.circle(16 * s, 16 * s, 10.5 * s, FACE)
    if kind == "recorder":
        c.circle(16 * s, 16 * s, 6.5 * s, RED)
    else:
        c.polygon([(12.5 * s, 10 * s), (22.5 * s, 16 * s), (12.5 * s, 22 * s)], DEEP)
    return c


def icon_rgba(size, kind):
    """Pixels (r, g, b, a) of an icon, top row first: alpha from drawing on black and on white."""
    on_black = icon_canvas(size, kind, (0, 0, 0))
    on_white = icon_canvas(size, kind, (255, 255, 255))
    out = []
    for y in range(size):
        for x in range(size):
            b, w = on_black.get(x, y), on_white.get(x, y)
            a = 1 - (w[1] - b[1]) / 255.0
            if a <= 0.004:
                out.append((0, 0, 0, 0))
            else:
                out.append(tuple(max(0, min(255, int(round(b[i] / a)))) for i in range(3)) +
                           (int(round(a * 255)),))
    return out


# -- cursors ----------------------------------------------------------------------------------
# Each cursor is a list of primitives; the mask is their union grown by the outline, the colour
# image their union shrunk by it (white), so the difference shows as a black outline.

def _arrow(tx, ty):
    return [("poly", [(tx, ty), (tx, ty + 17), (tx + 4, ty + 13), (tx + 7, ty + 19.5),
                      (tx + 9.6, ty + 18.4), (tx + 6.8, ty + 12.2), (tx + 12, ty + 12.2)])]


def _double_arrow(x0, y0, x1, y1):
    import math
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    px, py = -uy, ux
    head, half = 6.0, 5.5
    shapes = [("line", (x0 + ux * head, y0 + uy * head, x1 - ux * head, y1 - uy * head, 3.4))]
    for (ex, ey, sx) in ((x0, y0, 1), (x1, y1, -1)):
        bx, by = ex + sx * ux * head, ey + sx * uy * head
        shapes.append(("poly", [(ex, ey), (bx + px * half, by + py * half),
                                (bx - px * half, by - py * half)]))
    return shapes


def _hourglass(x0, y0, w, h):
    m = x0 + w / 2
    return [("rect", (x0, y0, x0 + w, y0 + 2.5, 1)),
            ("rect", (x0, y0 + h - 2.5, x0 + w, y0 + h, 1)),
            ("poly", [(x0 + 1, y0 + 2), (x0 + w - 1, y0 + 2), (m + 1, y0 + h / 2),
                      (x0 + w - 1, y0 + h - 2), (x0 + 1, y0 + h - 2), (m - 1, y0 + h / 2)])]


def _hand():
    return [("rect", (10.5, 5.5, 14.5, 20, 2)),      # index finger, tip at (12, 7)
            ("rect", (14.5, 11.5, 18, 20, 1.8)),
            ("rect", (18, 12.5, 21.5, 20, 1.8)),
            ("rect", (21.5, 14, 25, 21, 1.8)),
            ("rect", (10.5, 17, 25, 28, 4)),
            ("poly", [(11, 24), (5, 17.5), (7.5, 15.5), (11.5, 19)])]


CURSORS = {
    # shape: (colour id, mask id, hot spot, primitives)
    0: (117, 115, (12, 8), _arrow(12, 8)),
    1: (130, 131, (7, 4), _arrow(7, 4) + _hourglass(19, 17, 10, 13)),
    3: (121, 125, (12, 7), _hand()),
    5: (144, 145, (16, 16), [("line", (16, 8, 16, 24, 3.0)),
                             ("line", (12, 7, 20, 7, 3.0)),
                             ("line", (12, 25, 20, 25, 3.0))]),
    8: (119, 120, (16, 16), _double_arrow(16, 4, 16, 28) + _double_arrow(4, 16, 28, 16)),
    10: (141, 140, (16, 16), _double_arrow(24.5, 7.5, 7.5, 24.5)),
    11: (134, 135, (16, 16), _double_arrow(16, 4, 16, 28)),
    12: (142, 143, (16, 16), _double_arrow(7.5, 7.5, 24.5, 24.5)),
    13: (132, 133, (16, 16), _double_arrow(4, 16, 28, 16)),
    15: (127, 129, (16, 16), _hourglass(9, 5, 14, 22)),
}
# IDC_SIZEALL shares the pictures of IDC_SIZE (shape 9 uses the ids of shape 8).


def _draw_primitive(c, prim, grow, colour):
    kind, p = prim
    if kind == "rect":
        x0, y0, x1, y1, r = p
        c.rect(x0 - grow, y0 - grow, x1 + grow, y1 + grow, colour, radius=max(0, r + grow))
    elif kind == "line":
        x0, y0, x1, y1, w = p
        c.line(x0, y0, x1, y1, max(0.5, w + 2 * grow), colour)
    elif kind == "poly":
        if grow >= 0:
            c.polygon(p, colour)
            c.strokes([p + [p[0]]], 2 * grow, colour)
        else:
            c.polygon(p, colour)
            c.strokes([p + [p[0]]], -2 * grow, (0, 0, 0))


def cursor_pictures(prims):
    """(colour image, mask) as 32 x 32 rows of (r, g, b): white cursor with a black outline on
    black, and its AND mask (black where the cursor is) on white."""
    grown = Canvas(32, 32, (0, 0, 0))
    for prim in prims:
        _draw_primitive(grown, prim, 0.9, (255, 255, 255))
    fill = Canvas(32, 32, (0, 0, 0))
    for prim in prims:
        one = Canvas(32, 32, (0, 0, 0))
        _draw_primitive(one, prim, -0.9, (255, 255, 255))
        for i, p in enumerate(one.px):
            if p[0] > 127:
                fill.px[i] = [255, 255, 255]
    colour = Canvas(32, 32, (0, 0, 0))
    mask = Canvas(32, 32, (255, 255, 255))
    for i in range(32 * 32):
        inside = grown.px[i][0] > 127
        if inside:
            mask.px[i] = [0, 0, 0]
            if fill.px[i][0] > 127:
                colour.px[i] = [255, 255, 255]
    return colour, mask


# -- the programs' skin tables -----------------------------------------------------------------

def recorder_pictures():
    """(slot, name, canvas) for every slot of the recorder's skin table."""
    rb = round_button
    return [
        (0, "splash", program_picture("Brivola Recorder", "recorder", False)),
        (1, "about", program_picture("Brivola Recorder", "recorder", True)),
        (3, "close_pressed", close_button(PRESSED)),
        (4, "close", close_button(NORMAL)),
        (5, "main_tile", tile()),
        (6, "main_tile_alt", tile(shade(BG, 1.08))),
        (7, "panel_tile", tile()),
        (8, "tab_strip", tab_strip()),
        (9, "stop_pressed", rb(56, PRESSED, sym_stop)),
        (10, "stop", rb(56, NORMAL, sym_stop)),
        (11, "stop_disabled", rb(56, DISABLED, sym_stop)),
        (12, "record_pressed", rb(56, PRESSED, sym_record, ink=RED)),
        (13, "record", rb(56, NORMAL, sym_record, ink=RED)),
        (14, "record_disabled", rb(56, DISABLED, sym_record, ink=RED)),
        (15, "info_pressed", rb(28, PRESSED, sym_info)),
        (16, "info", rb(28, NORMAL, sym_info)),
        (17, "info_disabled", rb(28, DISABLED, sym_info)),
        (18, "lamp_idle", lamp(None)),
        (19, "lamp_recording", lamp(RED)),
        (23, "tab_left", tab_piece("left", False)),
        (24, "tab_middle", tab_piece("middle", False)),
        (25, "tab_right", tab_piece("right", False)),
        (26, "tab_selected_left", tab_piece("left", True)),
        (27, "tab_selected_middle", tab_piece("middle", True)),
        (28, "tab_selected_right", tab_piece("right", True)),
        (29, "browse_pressed", square_button(36, PRESSED, sym_folder)),
        (30, "browse", square_button(36, NORMAL, sym_folder)),
        (31, "browse_disabled", square_button(36, DISABLED, sym_folder)),
        (32, "option_set", option_box("dot")),
        (33, "option_clear", option_box(None)),
        (36, "check_set", option_box("tick")),
        (44, "channel_middle", channel("middle")),
        (45, "channel_left", channel("left")),
        (46, "channel_right", channel("right")),
        (47, "thumb_disabled", thumb(False)),
        (48, "thumb", thumb(True)),
    ]


def player_pictures():
    """(slot, name, canvas) for every slot of the player's skin table."""
    rb = round_button
    sq = square_button

    def three(base, name, symbol, order, size=56, maker=rb, ink=INK):
        looks = {NORMAL: "", PRESSED: "_pressed", DISABLED: "_disabled"}
        return [(base + i, name + looks[state], maker(size, state, symbol, ink=ink))
                for i, state in enumerate(order)]

    npd = (NORMAL, PRESSED, DISABLED)
    dnp = (DISABLED, NORMAL, PRESSED)
    pics = [
        (0, "splash", program_picture("Brivola Player", "player", False)),
        (1, "about", program_picture("Brivola Player", "player", True)),
        (2, "close_pressed", close_button(PRESSED)),
        (3, "close", close_button(NORMAL)),
        (4, "tile", tile()),
        (5, "logo", logo_picture()),
    ]
    pics += three(6, "play", sym_play, npd, ink=(24, 120, 60))
    pics += three(9, "next", sym_next, dnp)
    pics += three(12, "previous", sym_prev, dnp)
    pics += three(15, "pause", sym_pause, npd)
    pics += three(18, "mute", sym_mute, npd)
    pics += three(21, "stop", sym_stop, npd)
    pics += three(24, "about_button", sym_info, npd, size=36, maker=sq)
    pics += three(27, "open", sym_folder, npd, size=36, maker=sq)
    pics += [(32, "movie_info", sq(36, NORMAL, sym_film))]
    pics += three(33, "more", sym_dots, npd, size=36, maker=sq)
    pics += [
        (36, "position_thumb", thumb(True)),
        (37, "position_thumb_disabled", thumb(False)),
        (38, "channel_middle", channel("middle")),
        (39, "channel_left", channel("left")),
        (40, "channel_right", channel("right")),
        (41, "strip_light", strip(20, shade(BG, 1.2), BG)),
        (42, "strip", strip(20, BG, shade(BG, 0.85))),
        (43, "strip_dark", strip(20, shade(BG, 0.85), shade(BG, 0.7))),
        (44, "lamp_off", lamp(None)),
        (45, "lamp_playing", lamp(GREEN)),
        (46, "lamp_paused", lamp(AMBER)),
        (47, "speed_thumb", thumb(True, (200, 120, 20))),
        (48, "speed_thumb_disabled", thumb(False, (200, 120, 20))),
        (49, "volume_thumb", thumb(True, (40, 150, 80))),
        (50, "volume_thumb_disabled", thumb(False, (40, 150, 80))),
    ]
    return pics
