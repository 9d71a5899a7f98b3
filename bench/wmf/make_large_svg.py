#!/usr/bin/env python3
"""Writes a large drawing (some thousands of shapes) as SVG on stdout, the same every time.
Inkscape turns it into the benchmark's metafile."""
import random

rnd = random.Random(1234)
W, H = 800, 600
out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (W, H, W, H),
       '<rect x="0" y="0" width="%d" height="%d" fill="#ffffff"/>' % (W, H)]


def colour():
    return "#%02x%02x%02x" % (rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))


for i in range(3000):
    kind = i % 5
    x, y = rnd.uniform(0, W - 40), rnd.uniform(0, H - 40)
    if kind == 0:
        out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="%s" stroke-width="%.1f"/>'
                   % (x, y, rnd.uniform(5, 40), rnd.uniform(5, 40), colour(), colour(), rnd.uniform(0.5, 3)))
    elif kind == 1:
        out.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s"/>'
                   % (x + 20, y + 20, rnd.uniform(3, 20), rnd.uniform(3, 20), colour()))
    elif kind == 2:
        pts = " ".join("%.1f,%.1f" % (x + rnd.uniform(0, 40), y + rnd.uniform(0, 40)) for _ in range(6))
        out.append('<polygon points="%s" fill="%s" fill-rule="evenodd"/>' % (pts, colour()))
    elif kind == 3:
        pts = " ".join("%.1f,%.1f" % (x + k * 8, y + rnd.uniform(0, 40)) for k in range(6))
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="%.1f"/>'
                   % (pts, colour(), rnd.uniform(0.5, 4)))
    else:
        out.append('<path d="M %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f Z" fill="%s" stroke="#000000"/>'
                   % (x, y, x + 40, y - 10, x + 50, y + 50, x, y + 40, colour()))
out.append('</svg>')
print("\n".join(out))
