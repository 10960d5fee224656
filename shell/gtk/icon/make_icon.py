#!/usr/bin/env python3
"""Draws kelva's application icon: a 1024 x 1024 RGBA PNG written next to this script.

Two stacked pages, the front one marked with an equals sign (identical content), on a rounded
square filled with the interface's bar gradient. Standard library only; every shape is a signed
distance field, so edges are antialiased without supersampling.

Run: python3 shell/gtk/icon/make_icon.py   (rewrites shell/gtk/icon/kelva.png, about 10 s)
"""

import math
import os
import struct
import zlib

SIZE = 1024

# The bar gradient of the interface, left to right: cyan, blue, violet, pink.
SPECTRUM = [
    (0.00, (0x22, 0xC7, 0xE0)),
    (0.40, (0x3B, 0x5B, 0xFF)),
    (0.70, (0x7A, 0x3F, 0xE0)),
    (1.00, (0xE0, 0x48, 0x9F)),
]
ACCENT = (0x4F, 0x38, 0xD4)
WHITE = (0xFF, 0xFF, 0xFF)

# The rounded square: 824 px wide with a 100 px margin, as on the usual desktop icon grid.
BODY_HALF = 412.0
BODY_RADIUS = 186.0
CENTRE = SIZE / 2.0


def rounded_box(px, py, half_w, half_h, radius):
    """Signed distance from (px, py) to a rounded box centred on the origin (negative inside)."""
    qx = abs(px) - half_w + radius
    qy = abs(py) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def rotate(px, py, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return c * px + s * py, -s * px + c * py


def coverage(distance):
    """Share of a pixel covered by a shape whose edge is `distance` away from its centre."""
    return min(max(0.5 - distance, 0.0), 1.0)


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def spectrum(t):
    for (t0, c0), (t1, c1) in zip(SPECTRUM, SPECTRUM[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return SPECTRUM[-1][1]


def over(dst, color, alpha):
    """Paints color with alpha over the premultiplied pixel dst = [r, g, b, a]."""
    if alpha <= 0.0:
        return
    keep = 1.0 - alpha
    dst[0] = color[0] * alpha + dst[0] * keep
    dst[1] = color[1] * alpha + dst[1] * keep
    dst[2] = color[2] * alpha + dst[2] * keep
    dst[3] = alpha + dst[3] * keep


# Pages: (centre x, centre y, half width, half height, corner radius, tilt in degrees, opacity).
BACK_PAGE = (-62.0, -54.0, 170.0, 222.0, 34.0, -9.0, 0.42)
FRONT_PAGE = (48.0, 40.0, 170.0, 222.0, 34.0, 0.0, 1.0)
# The equals sign on the front page: two bars, relative to the page centre.
BAR_HALF_W, BAR_HALF_H, BAR_GAP = 92.0, 24.0, 46.0


def page_distance(page, x, y):
    cx, cy, hw, hh, r, tilt, _ = page
    px, py = rotate(x - cx, y - cy, tilt)
    return rounded_box(px, py, hw, hh, r)


def shade(ix, iy):
    x = ix + 0.5 - CENTRE
    y = iy + 0.5 - CENTRE
    pixel = [0.0, 0.0, 0.0, 0.0]

    # A soft shadow under the body, a little lower than the body itself.
    body = rounded_box(x, y, BODY_HALF, BODY_HALF, BODY_RADIUS)
    shadow = rounded_box(x, y - 14.0, BODY_HALF - 6.0, BODY_HALF - 6.0, BODY_RADIUS)
    over(pixel, (40, 20, 120), 0.30 * (1.0 - smoothstep(-30.0, 34.0, shadow)))

    body_cover = coverage(body)
    if body_cover <= 0.0:
        return pixel

    # Diagonal gradient from the top-left to the bottom-right corner, light sheen from the top.
    t = min(max(((x + y) / (2.0 * BODY_HALF) + 1.0) / 2.0, 0.0), 1.0)
    fill = spectrum(t)
    sheen = 0.16 * (1.0 - smoothstep(-BODY_HALF, 0.0, y))
    fill = tuple(c + (255 - c) * sheen for c in fill)
    over(pixel, fill, body_cover)

    inside = 1.0 if body < -1.0 else body_cover
    for page in (BACK_PAGE, FRONT_PAGE):
        d = page_distance(page, x, y)
        # Each page casts a short, soft shadow on what lies beneath it.
        cast = page_distance(page, x, y - 10.0)
        over(pixel, (30, 14, 90), inside * 0.22 * (1.0 - smoothstep(-16.0, 20.0, cast)))
        over(pixel, WHITE, inside * page[6] * coverage(d))

    fx, fy = x - FRONT_PAGE[0], y - FRONT_PAGE[1]
    for offset in (-BAR_GAP, BAR_GAP):
        bar = rounded_box(fx, fy - offset, BAR_HALF_W, BAR_HALF_H, BAR_HALF_H)
        over(pixel, ACCENT, inside * coverage(bar))
    return pixel


def png_bytes(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    rows = []
    for iy in range(SIZE):
        row = bytearray()
        for ix in range(SIZE):
            r, g, b, a = shade(ix, iy)
            if a <= 0.0:
                row += b"\x00\x00\x00\x00"
                continue
            # The pixel is premultiplied; PNG stores straight alpha.
            row += bytes(
                (
                    min(255, round(r / a)),
                    min(255, round(g / a)),
                    min(255, round(b / a)),
                    min(255, round(a * 255)),
                )
            )
        rows.append(bytes(row))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kelva.png")
    with open(out, "wb") as f:
        f.write(png_bytes(rows))


if __name__ == "__main__":
    main()
