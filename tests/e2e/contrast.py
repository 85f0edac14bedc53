#!/usr/bin/python3
"""Measures how well texts on a screenshot read, as WCAG counts it: the contrast ratio between a
text's background (the commonest colour of its box) and its ink (the pixel that stands out most
from that background, the core of a glyph).
  contrast.py box <image> <x> <y> <width> <height>   prints the ratio of that box
  contrast.py words <image> <minimum> <word>...     finds each word by OCR and prints its ratio;
                                                    exits 1 when one is missing or reads worse"""
import collections
import subprocess
import sys


def pixels(image, x=None, y=None, width=None, height=None):
    crop = ["-crop", f"{width}x{height}+{x}+{y}", "+repage"] if width else []
    size = subprocess.run(["convert", image, *crop, "-format", "%w %h", "info:"],
                          check=True, capture_output=True, text=True).stdout.split()
    raw = subprocess.run(["convert", image, *crop, "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)], int(size[0]), int(size[1])


def luminance(rgb):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def box_contrast(points):
    background = collections.Counter(points).most_common(1)[0][0]
    return max(ratio(background, p) for p in set(points)), background


def read(image, negate):
    # Small screen text reads far better to OCR three times larger, without smoothing; light
    # text on a dark button reads better turned dark on light.
    big = image + ".ocr.png"
    subprocess.run(["convert", image, *(["-negate"] if negate else []), "-filter", "point",
                    "-resize", "300%", big], check=True)
    tsv = subprocess.run(["tesseract", big, "-", "--psm", "11", "tsv"], check=True,
                         capture_output=True, text=True).stdout.splitlines()
    found = []
    for line in tsv[1:]:
        cells = line.split("\t")
        if len(cells) == 12 and cells[11].strip():
            left, top, width, height = (int(c) // 3 for c in cells[6:10])
            found.append((cells[11].strip(), left, top, max(width, 1), max(height, 1)))
    return found


def words(image, minimum, wanted):
    found = read(image, False)
    if any(not any(w.lower() in f[0].lower() for f in found) for w in wanted):
        found += read(image, True)
    failed = False
    for word in wanted:
        boxes = [f for f in found if word.lower() in f[0].lower()]
        if not boxes:
            print(f"{word}: not read back (read: {' '.join(f[0] for f in found)})")
            failed = True
            continue
        best = max(box_contrast(pixels(image, *b[1:])[0])[0] for b in boxes)
        print(f"{word}: {best:.2f}:1")
        failed |= best < minimum
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1] == "box":
        points, _, _ = pixels(sys.argv[2], *sys.argv[3:7])
        print(f"{box_contrast(points)[0]:.2f}")
        sys.exit(0)
    sys.exit(words(sys.argv[2], float(sys.argv[3]), sys.argv[4:]))
