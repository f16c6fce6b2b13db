"""A small anti-aliased rasteriser for the skin pictures: flat shapes on an RGB canvas.

Shapes are described by signed distance functions; a pixel's coverage is the distance from its
centre to the edge, clamped to [0, 1], which gives clean one-pixel anti-aliasing without
supersampling. Polygons use 4 x 4 supersampling instead. Colours are (red, green, blue) tuples.
"""

import math


def colorref(value):
    """A COLORREF 0xBBGGRR as an (r, g, b) tuple."""
    return (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


def mix(a, b, t):
    """The colour t of the way from a to b."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(c, factor):
    """Darker (factor < 1) or lighter (factor > 1, towards white) version of a colour."""
    if factor <= 1:
        return tuple(v * factor for v in c)
    return mix(c, (255, 255, 255), factor - 1)


def grey(c):
    """A desaturated, lighter version of a colour, for disabled looks."""
    y = 0.30 * c[0] + 0.59 * c[1] + 0.11 * c[2]
    return mix((y, y, y), (200, 200, 200), 0.45)


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.px = [list(background) for _ in range(width * height)]

    # -- pixel access -------------------------------------------------------------------------

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or x < 0 or y < 0 or x >= self.width or y >= self.height:
            return
        p = self.px[y * self.width + x]
        if alpha >= 1:
            p[0], p[1], p[2] = colour
            return
        for i in range(3):
            p[i] += (colour[i] - p[i]) * alpha

    def get(self, x, y):
        return tuple(self.px[y * self.width + x])

    def bgr_bytes(self):
        out = bytearray()
        for p in self.px:
            out += bytes((_byte(p[2]), _byte(p[1]), _byte(p[0])))
        return bytes(out)

    # -- shapes -------------------------------------------------------------------------------

    def _sdf_fill(self, box, sdf, colour, opacity=1.0):
        x0, y0, x1, y1 = box
        for y in range(max(0, int(y0) - 1), min(self.height, int(math.ceil(y1)) + 1)):
            cy = y + 0.5
            for x in range(max(0, int(x0) - 1), min(self.width, int(math.ceil(x1)) + 1)):
                d = sdf(x + 0.5, cy)
                a = 0.5 - d
                if a > 0:
                    self.blend(x, y, colour, min(1.0, a) * opacity)

    def fill(self, colour):
        for p in self.px:
            p[0], p[1], p[2] = colour

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        for y in range(max(0, y0), min(self.height, y1)):
            t = (y - y0) / max(1, (y1 - y0 - 1))
            c = mix(top, bottom, t)
            for x in range(max(0, x0), min(self.width, x1)):
                self.blend(x, y, c, 1)

    def rect(self, x0, y0, x1, y1, colour, radius=0.0, opacity=1.0):
        """Rectangle [x0, x1) x [y0, y1) with rounded corners."""
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2, (y1 - y0) / 2
        r = min(radius, hx, hy)

        def sdf(px, py):
            qx = abs(px - cx) - (hx - r)
            qy = abs(py - cy) - (hy - r)
            outside = math.hypot(max(qx, 0), max(qy, 0))
            return outside + min(max(qx, qy), 0) - r

        self._sdf_fill((x0, y0, x1, y1), sdf, colour, opacity)

    def rect_outline(self, x0, y0, x1, y1, colour, width=1.0, radius=0.0):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2, (y1 - y0) / 2
        r = min(radius, hx, hy)

        def sdf(px, py):
            qx = abs(px - cx) - (hx - r)
            qy = abs(py - cy) - (hy - r)
            d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
            return abs(d + width / 2) - width / 2

        self._sdf_fill((x0, y0, x1, y1), sdf, colour)

    def circle(self, cx, cy, r, colour, opacity=1.0):
        self._sdf_fill((cx - r, cy - r, cx + r, cy + r),
                       lambda px, py: math.hypot(px - cx, py - cy) - r, colour, opacity)

    def ring(self, cx, cy, r, width, colour):
        """A circle's outline whose outer edge is at radius r."""
        mid = r - width / 2
        self._sdf_fill((cx - r, cy - r, cx + r, cy + r),
                       lambda px, py: abs(math.hypot(px - cx, py - cy) - mid) - width / 2, colour)

    def line(self, x0, y0, x1, y1, width, colour, opacity=1.0):
        """A stroke with round caps."""
        h = width / 2
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy

        def sdf(px, py):
            if ll == 0:
                return math.hypot(px - x0, py - y0) - h
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
            return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - h

        box = (min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h)
        self._sdf_fill(box, sdf, colour, opacity)

    def polyline(self, points, width, colour):
        self.strokes([points], width, colour)

    def strokes(self, paths, width, colour, opacity=1.0):
        """Several polylines drawn as one shape, so that joints blend once."""
        h = width / 2
        segs = []
        for pts in paths:
            if len(pts) == 1:
                segs.append((pts[0], pts[0]))
            segs.extend(zip(pts, pts[1:]))
        xs = [p[0] for s in segs for p in s]
        ys = [p[1] for s in segs for p in s]
        pre = [(a[0], a[1], b[0] - a[0], b[1] - a[1]) for a, b in segs]

        def sdf(px, py):
            best = 1e9
            for x0, y0, dx, dy in pre:
                ll = dx * dx + dy * dy
                t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / ll))
                ex, ey = px - (x0 + t * dx), py - (y0 + t * dy)
                d = ex * ex + ey * ey
                if d < best:
                    best = d
            return math.sqrt(best) - h

        self._sdf_fill((min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h), sdf, colour, opacity)

    def polygon(self, points, colour, opacity=1.0):
        """A filled polygon (any simple shape), 4 x 4 supersampled."""
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        n = 4
        for y in range(max(0, int(min(ys))), min(self.height, int(math.ceil(max(ys))) + 1)):
            for x in range(max(0, int(min(xs))), min(self.width, int(math.ceil(max(xs))) + 1)):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if _inside(points, x + (sx + 0.5) / n, y + (sy + 0.5) / n):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, hits / (n * n) * opacity)

    def paste(self, other, x, y):
        for yy in range(other.height):
            for xx in range(other.width):
                if 0 <= x + xx < self.width and 0 <= y + yy < self.height:
                    self.px[(y + yy) * self.width + x + xx] = list(other.get(xx, yy))


def _inside(points, x, y):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def _byte(v):
    return max(0, min(255, int(round(v))))


def arc(cx, cy, rx, ry, a0, a1, steps=None):
    """Points along an ellipse from angle a0 to a1 (degrees; y points down, 90 is below)."""
    if steps is None:
        steps = max(4, int(abs(a1 - a0) / 10))
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts
