#!/usr/bin/env python3
"""Draws the program icon (app/Dusklatch.ico) and the help-menu picture
(app/HelpMenu.ico) with the standard library only.

Shapes are signed distance functions in pixel units, so every edge is
anti-aliased at every size without supersampling. Small sizes drop the
details that would turn into noise.

    python3 scripts/make_icons.py            # writes the two .ico files
    python3 scripts/make_icons.py --preview DIR   # also PNGs to look at
"""
import math
import os
import struct
import sys
import zlib


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, size):
        self.size = size
        # premultiplied RGBA floats, 0..1
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def fill(self, sdf, color):
        """Composites color (callable (x, y) -> rgba or a tuple) over the
        canvas wherever sdf(x, y) < 0; x, y are pixel centres."""
        n = self.size
        for j in range(n):
            y = j + 0.5
            row = j * n
            for i in range(n):
                x = i + 0.5
                d = sdf(x, y)
                cov = 0.5 - d
                if cov <= 0.0:
                    continue
                if cov > 1.0:
                    cov = 1.0
                c = color(x, y) if callable(color) else color
                a = c[3] * cov
                p = self.px[row + i]
                k = 1.0 - a
                p[0] = c[0] * a + p[0] * k
                p[1] = c[1] * a + p[1] * k
                p[2] = c[2] * a + p[2] * k
                p[3] = a + p[3] * k

    def rgba_rows(self):
        """Straight (not premultiplied) 8-bit RGBA, top row first."""
        n = self.size
        rows = []
        for j in range(n):
            row = bytearray()
            for i in range(n):
                r, g, b, a = self.px[j * n + i]
                if a > 0.0:
                    r, g, b = r / a, g / a, b / a
                row += bytes(to8(v) for v in (r, g, b, a))
            rows.append(bytes(row))
        return rows


def to8(v):
    return max(0, min(255, int(round(v * 255.0))))


def hexcolor(h, alpha=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, alpha)


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


# ---------------------------------------------------------- distance fields

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def round_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        out = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return out + min(max(qx, qy), 0.0) - r
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(f, w):
    return lambda x, y: f(x, y) - w


def ring_top(cx, cy, r, w, cut):
    """Upper part of a ring (a padlock shackle) down to y = cut."""
    def f(x, y):
        d = abs(math.hypot(x - cx, y - cy) - r) - w
        if y > cut:
            # straight legs below the centre line
            d = min(abs(abs(x - cx) - r) - w, 1e9)
            d = max(d, y - cut)
        return d
    return f


def segment(ax, ay, bx, by, w):
    def f(x, y):
        px, py = x - ax, y - ay
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - dx * t, py - dy * t) - w
    return f


def arc(cx, cy, r, w, a0, a1):
    """Stroke of a circle arc from angle a0 to a1 (degrees, clockwise on
    screen, 0 = right, 90 = down), with round ends."""
    e0 = (cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))
    e1 = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))
    span = (a1 - a0) % 360.0

    def f(x, y):
        ang = math.degrees(math.atan2(y - cy, x - cx))
        if (ang - a0) % 360.0 <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - w
        return min(math.hypot(x - e0[0], y - e0[1]), math.hypot(x - e1[0], y - e1[1])) - w
    return f


# ------------------------------------------------------------- the images

NAVY = hexcolor("#16204a")
VIOLET = hexcolor("#573d86")
ROSE = hexcolor("#c8567a")
ORANGE = hexcolor("#ffa347")
MOON = hexcolor("#fff4c8")
GOLD_HI = hexcolor("#ffe08a")
GOLD_LO = hexcolor("#d99a2b")
INK = hexcolor("#1a1630")


def sky(n):
    def color(x, y):
        t = min(1.0, max(0.0, y / n))
        if t < 0.45:
            return mix(NAVY, VIOLET, t / 0.45)
        if t < 0.72:
            return mix(VIOLET, ROSE, (t - 0.45) / 0.27)
        return mix(ROSE, ORANGE, (t - 0.72) / 0.28)
    return color


def draw_dusklatch(n):
    s = n / 256.0  # design grid is 256 units
    cv = Canvas(n)
    # dusk disc with a thin dark rim
    disc = circle(128 * s, 128 * s, 121 * s)
    cv.fill(grow(disc, max(0.6, 3 * s)), INK[:3] + (0.55,))
    cv.fill(disc, sky(n))
    if n >= 32:
        for (x, y, r) in ((188, 62, 5.5), (206, 104, 3.8), (156, 38, 3.2), (60, 178, 3.0)):
            cv.fill(circle(x * s, y * s, max(r * s, 0.55)), hexcolor("#fff8e0", 0.9))
    # crescent moon
    moon = subtract(circle(104 * s, 104 * s, 66 * s), circle(138 * s, 82 * s, 56 * s))
    cv.fill(moon, MOON)
    # padlock, lower right, with a dark outline so it reads on the orange
    body = round_rect(134 * s, 146 * s, 222 * s, 222 * s, 12 * s)
    if n >= 24:
        shackle = ring_top(178 * s, 142 * s, 28 * s, 8.5 * s, 150 * s)
        cv.fill(grow(union(body, shackle), max(1.0, 7 * s)), INK)
    else:
        # a thick outline would fill the shackle's opening at this size
        shackle = ring_top(178 * s, 140 * s, 30 * s, 10 * s, 150 * s)
        cv.fill(grow(shackle, 0.45), INK[:3] + (0.8,))
        cv.fill(grow(body, 0.8), INK)

    def gold(x, y):
        t = min(1.0, max(0.0, (y - 146 * s) / (76 * s)))
        return mix(GOLD_HI, GOLD_LO, t)
    cv.fill(shackle, hexcolor("#e9edf5"))
    cv.fill(body, gold)
    if n >= 24:
        hole = union(circle(178 * s, 176 * s, 10 * s),
                     round_rect(173 * s, 176 * s, 183 * s, 204 * s, 3 * s))
        cv.fill(hole, INK)
    return cv


def draw_help(n):
    s = n / 16.0
    cv = Canvas(n)
    disc = circle(8 * s, 8 * s, 7.4 * s)
    top, bottom = hexcolor("#4f95e8"), hexcolor("#1d4f9c")
    cv.fill(grow(disc, 0.5), hexcolor("#123266", 0.8))
    cv.fill(disc, lambda x, y: mix(top, bottom, min(1.0, max(0.0, y / n))))
    white = hexcolor("#ffffff")
    w = 0.95 * s
    hook = arc(8 * s, 6.1 * s, 2.45 * s, w, 180.0, 90.0)
    stem = segment(8 * s, 8.55 * s, 8 * s, 9.4 * s, w)
    cv.fill(union(hook, stem), white)
    cv.fill(circle(8 * s, 12.0 * s, 1.05 * s), white)
    return cv


# --------------------------------------------------------------- encoders

def png_bytes(cv):
    raw = b"".join(b"\x00" + row for row in cv.rgba_rows())

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    n = cv.size
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib_bytes(cv):
    """32-bit BGRA DIB with the 1-bit AND mask, as an icon entry wants it."""
    n = cv.size
    rows = cv.rgba_rows()
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask = bytearray()
    stride = ((n + 31) // 32) * 4
    for row in reversed(rows):  # bottom-up
        bits = bytearray(stride)
        for i in range(n):
            r, g, b, a = row[4 * i:4 * i + 4]
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def ico_bytes(canvases):
    images = [png_bytes(c) if c.size >= 256 else dib_bytes(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        dim = 0 if c.size >= 256 else c.size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    app = os.path.join(root, "app")
    preview = None
    if len(argv) >= 2 and argv[0] == "--preview":
        preview = argv[1]
        os.makedirs(preview, exist_ok=True)

    program = [draw_dusklatch(n) for n in (16, 24, 32, 48, 256)]
    helpimg = [draw_help(n) for n in (16, 20, 24, 32)]
    with open(os.path.join(app, "Dusklatch.ico"), "wb") as f:
        f.write(ico_bytes(program))
    with open(os.path.join(app, "HelpMenu.ico"), "wb") as f:
        f.write(ico_bytes(helpimg))
    if preview:
        for c in program:
            with open(os.path.join(preview, "dusklatch-%d.png" % c.size), "wb") as f:
                f.write(png_bytes(c))
        for c in helpimg:
            with open(os.path.join(preview, "help-%d.png" % c.size), "wb") as f:
                f.write(png_bytes(c))


if __name__ == "__main__":
    main(sys.argv[1:])
