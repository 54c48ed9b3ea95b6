#!/usr/bin/env python3
"""Draws the program's icon, logo and maker's picture as PNG files.

Run once by hand when the pictures change; the PNGs are kept in resources/.
Plain Python: a tiny rasteriser and a PNG writer, so nothing needs installing.
"""
import math
import struct
import sys
import zlib
from pathlib import Path


def png(path, width, height, pixel, alpha=False):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    colour_type = 6 if alpha else 2
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def dial(size, background):
    c = (size - 1) / 2
    def pixel(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy) / c
        angle = math.atan2(dx, -dy)  # clockwise from 12 o'clock
        if r > 0.98:
            return background
        if 0.80 <= r <= 0.92:
            if -2.36 <= angle <= 2.36:
                # green, yellow, red zones round the dial
                if angle < 0.3:
                    return (0, 200, 0)
                if angle < 1.3:
                    return (230, 210, 0)
                return (220, 0, 0)
            return (40, 40, 40)
        # needle towards the lean side
        nx, ny = math.sin(0.9), -math.cos(0.9)
        along = dx * nx + dy * ny
        across = abs(dx * ny - dy * nx)
        if 0 <= along <= 0.75 * c and across <= max(1.0, size / 40):
            return (255, 255, 255)
        if r < 0.12:
            return (200, 200, 200)
        return (10, 20, 60)
    return pixel


def smooth_dial(size):
    """The dial on a transparent ground, each pixel the mean of 4 x 4 samples,
    for the desktop's icon theme."""
    samples = 4
    big = size * samples
    clear = (0, 0, 0, 0)
    sharp = dial(big, clear)
    def pixel(x, y):
        r = g = b = a = 0
        for sy in range(samples):
            for sx in range(samples):
                colour = sharp(x * samples + sx, y * samples + sy)
                alpha = colour[3] if len(colour) == 4 else 255
                r += colour[0] * alpha
                g += colour[1] * alpha
                b += colour[2] * alpha
                a += alpha
        if a == 0:
            return clear
        return (r // a, g // a, b // a, a // (samples * samples))
    return pixel


def maker(width, height):
    def pixel(x, y):
        # an exhaust-gas sensor tip over a blue-grey workshop background
        cx = width / 2
        if abs(x - cx) < width * 0.12 and height * 0.15 < y < height * 0.75:
            shade = 150 + int(60 * math.cos((x - cx) / (width * 0.12) * 1.5))
            return (shade, shade, shade + 10)
        if abs(x - cx) < width * 0.22 and height * 0.75 <= y < height * 0.85:
            return (90, 90, 100)
        if height * 0.05 < y < height * 0.15 and abs(x - cx) < width * 0.06:
            return (200, 120, 40)
        t = y / height
        return (int(60 + 40 * t), int(80 + 40 * t), int(110 + 50 * t))
    return pixel


def main(folder):
    out = Path(folder)
    png(out / "icon.png", 32, 32, dial(32, (0, 0, 0)))
    png(out / "logo.png", 106, 106, dial(106, (236, 236, 236)))
    png(out / "maker.png", 105, 97, maker(105, 97))
    for size in (16, 24, 32, 48, 64, 128, 256):
        folder = out / "icons" / f"{size}x{size}"
        folder.mkdir(parents=True, exist_ok=True)
        png(folder / "AFDataLogger.png", size, size, smooth_dial(size), alpha=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources")
