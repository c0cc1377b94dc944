#!/usr/bin/env python3
"""Writes the five cursor pictures of the map window as Windows cursor files (32 x 32,
32 bits per pixel with an AND mask, hot spot in the entry) into the folder given, by
default config/. The files are kept in the repository; this script shows how they were made."""
import math
import struct
import sys

N = 32
SCHWARZ = (0, 0, 0, 255)
WEISS = (255, 255, 255, 255)


def leer():
    return [[None] * N for _ in range(N)]


def punkt(b, x, y, farbe):
    if 0 <= x < N and 0 <= y < N:
        b[y][x] = farbe


def linie(b, x0, y0, x1, y1, farbe, breite=1):
    schritte = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(schritte + 1):
        x = round(x0 + (x1 - x0) * i / schritte)
        y = round(y0 + (y1 - y0) * i / schritte)
        for dx in range(breite):
            for dy in range(breite):
                punkt(b, x + dx, y + dy, farbe)


def umrandet(b, zeichnen):
    """Draws the shape in black with a white border around it, so it shows on any map."""
    form = leer()
    zeichnen(form)
    for y in range(N):
        for x in range(N):
            if form[y][x]:
                for dx in (-1, 0, 1):
                    for dy in (-1, 0, 1):
                        if 0 <= x + dx < N and 0 <= y + dy < N and not form[y + dy][x + dx]:
                            b[y + dy][x + dx] = WEISS
    for y in range(N):
        for x in range(N):
            if form[y][x]:
                b[y][x] = form[y][x]


def pfeil(f):
    for i in range(12):
        linie(f, 1, 1 + i, 1 + i, 1 + i, SCHWARZ)
    linie(f, 5, 12, 8, 18, SCHWARZ, 2)


def fenster(f):
    linie(f, 15, 2, 15, 29, SCHWARZ)
    linie(f, 2, 15, 29, 15, SCHWARZ)
    for i in range(8, 24, 2):
        punkt(f, i, 8, SCHWARZ), punkt(f, i, 23, SCHWARZ), punkt(f, 8, i, SCHWARZ), punkt(f, 23, i, SCHWARZ)


def anfrage(f):
    pfeil(f)
    # a question mark right of the arrow
    for x, y in [(20, 14), (21, 13), (22, 13), (23, 13), (24, 14), (24, 15), (24, 16), (23, 17), (22, 18),
                 (22, 19), (22, 20), (22, 23)]:
        punkt(f, x, y, SCHWARZ), punkt(f, x + 1, y, SCHWARZ)


def finger(f):
    linie(f, 10, 2, 10, 14, SCHWARZ, 3)        # the pointing finger
    for x in (13, 16, 19):
        linie(f, x, 11, x, 16, SCHWARZ, 3)     # the other fingers
    for y in range(16, 28):
        linie(f, 7, y, 21, y, SCHWARZ)
    linie(f, 4, 14, 8, 19, SCHWARZ, 3)         # the thumb


def lupe_minus(f):
    for w in range(0, 360, 3):
        punkt(f, round(12 + 8 * math.cos(math.radians(w))), round(12 + 8 * math.sin(math.radians(w))), SCHWARZ)
        punkt(f, round(12 + 7 * math.cos(math.radians(w))), round(12 + 7 * math.sin(math.radians(w))), SCHWARZ)
    linie(f, 8, 12, 16, 12, SCHWARZ, 2)
    linie(f, 18, 18, 27, 27, SCHWARZ, 3)


def bewegen(f):
    linie(f, 15, 2, 15, 29, SCHWARZ, 2)
    linie(f, 2, 15, 29, 15, SCHWARZ, 2)
    for i in range(5):
        linie(f, 15 - i, 2 + i, 16 + i, 2 + i, SCHWARZ)
        linie(f, 15 - i, 29 - i, 16 + i, 29 - i, SCHWARZ)
        linie(f, 2 + i, 15 - i, 2 + i, 16 + i, SCHWARZ)
        linie(f, 29 - i, 15 - i, 29 - i, 16 + i, SCHWARZ)


def cur(bild, hx, hy):
    pixel = bytearray()
    for y in reversed(range(N)):
        for x in range(N):
            p = bild[y][x] or (0, 0, 0, 0)
            pixel += bytes((p[2], p[1], p[0], p[3]))
    maske = bytearray()
    for y in reversed(range(N)):
        zeile = 0
        for x in range(N):
            if bild[y][x] is None:
                zeile |= 1 << (31 - x)
        maske += struct.pack(">I", zeile)
    kopf = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 32, 0, len(pixel) + len(maske), 0, 0, 0, 0)
    daten = kopf + pixel + maske
    return struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", N, N, 0, 0, hx, hy, len(daten), 22) + daten


BILDER = {
    "cursor_fenster.cur": (fenster, 15, 15),
    "cursor_anfrage.cur": (anfrage, 1, 1),
    "cursor_finger.cur": (finger, 11, 2),
    "cursor_lupe-.cur": (lupe_minus, 12, 12),
    "cursor_move.cur": (bewegen, 15, 15),
}

if __name__ == "__main__":
    ordner = sys.argv[1] if len(sys.argv) > 1 else "config"
    for name, (zeichnen, hx, hy) in BILDER.items():
        b = leer()
        umrandet(b, zeichnen)
        with open(f"{ordner}/{name}", "wb") as d:
            d.write(cur(b, hx, hy))
