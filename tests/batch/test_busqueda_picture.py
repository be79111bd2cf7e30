"""Batch critical-surface search with --picture: the map drawn over the picture of the study, as
the window shows it after a search (contour bands over the box of centres, legend, minimum marked;
for janbu the lowest polylines coloured by factor, the minimum boldest)."""
import argparse
import colorsys
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_picture import read_png  # noqa: E402

ARGS = None
W, H = 800, 500
GRID = (26.0, 42.0, 40.0, 62.0)  # a box where nearly every circle converges


def run(prog, *args):
    return subprocess.run([getattr(ARGS, prog), "--batch", *args], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=300)


def saturated(rgb):
    return max(rgb) - min(rgb) > 60


def hue_bin(rgb):
    """Which of the legend's ten hues (red 0 to blue 240 degrees) a full-colour pixel has."""
    h, s, v = colorsys.rgb_to_hsv(*(c / 255.0 for c in rgb))
    if s < 0.6 or v < 0.8:
        return None
    deg = h * 360.0
    return round(deg / (240.0 / 9)) if deg <= 250 else None


class Vista:
    """World to picture pixels: the axes' box fills the picture less 5 % of its width at each side
    and 10 % of its height above and below."""

    def __init__(self, summary):
        m = re.search(r"axes: XStart ([-\d.e]+), YStart ([-\d.e]+), XLength ([-\d.e]+), "
                      r"YLength ([-\d.e]+)", summary)
        self.x0, self.y0, self.lx, self.ly = (float(v) for v in m.groups())
        self.sx = W / (1.1 * self.lx)
        self.sy = H / (1.2 * self.ly)

    def px(self, x, y):
        return (0.05 * self.lx * self.sx + (x - self.x0) * self.sx,
                1.1 * self.ly * self.sy - (y - self.y0) * self.sy)


class BusquedaConImagen(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.estudio = os.path.join(ARGS.data, "verification", "acads1a.KSL")
        r = run("bishop", self.estudio, "--summary")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.vista = Vista(r.stdout.decode())

    def tearDown(self):
        self.tmp.cleanup()

    def picture(self, prog, name, *extra):
        out = os.path.join(self.tmp.name, name)
        r = run(prog, self.estudio, "--picture", out, "--size", f"{W}x{H}", *extra)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        w, h, rows = read_png(out)
        self.assertEqual((w, h), (W, H))
        return r.stdout.decode(), rows

    def legend_bins(self, rows):
        bins = set()
        for y in range(0, 260):
            for x in range(W - 220, W):
                b = hue_bin(rows[y][x])
                if b is not None:
                    bins.add(b)
        return bins

    def test_bishop_map_legend_and_minimum(self):
        _, plain = self.picture("bishop", "plain.png")
        grid = ",".join(str(v) for v in GRID) + ",20,20"
        out, mapped = self.picture("bishop", "map.png", "--search", "--grid", grid, "--json")
        s = json.loads(out)["search"]
        self.assertEqual(s["status"], "converged")
        # The box of centres: coloured bands over most of it, where the plain picture has none.
        (ax, ay), (bx, by) = self.vista.px(GRID[0], GRID[3]), self.vista.px(GRID[2], GRID[1])
        box = [(x, y) for y in range(int(ay) + 3, int(by) - 2, 2) for x in range(int(ax) + 3, int(bx) - 2, 2)]
        coloured = sum(1 for x, y in box if saturated(mapped[y][x]) and mapped[y][x] != plain[y][x])
        self.assertGreater(coloured, 0.8 * len(box), (coloured, len(box)))
        self.assertLess(sum(1 for x, y in box if saturated(plain[y][x])), 0.05 * len(box))
        # Away from the box (under the ground line, at the bottom left) nothing changed.
        below = [(x, y) for y in range(H - 40, H - 10) for x in range(10, 120)]
        self.assertTrue(all(mapped[y][x] == plain[y][x] for x, y in below))
        # The legend: the ten band colours at the top right.
        self.assertGreaterEqual(len(self.legend_bins(mapped)), 9, self.legend_bins(mapped))
        self.assertEqual(self.legend_bins(plain), set())
        # The minimum: a dark cross on the centre found, over the bands.
        cx, cy = self.vista.px(s["surface"]["xc"], s["surface"]["yc"])
        dark = sum(1 for y in range(int(cy) - 6, int(cy) + 7) for x in range(int(cx) - 6, int(cx) + 7)
                   if sum(mapped[y][x]) < 200)
        self.assertGreaterEqual(dark, 20, (cx, cy))

    def test_without_search_no_map(self):
        _, a = self.picture("bishop", "a.png")
        self.assertEqual(self.legend_bins(a), set())

    def test_janbu_lowest_polylines(self):
        _, plain = self.picture("janbu", "plain_j.png")
        out, mapped = self.picture("janbu", "map_j.png", "--search", "--json")
        s = json.loads(out)["search"]
        self.assertEqual(s["status"], "converged")
        self.assertGreaterEqual(len(self.legend_bins(mapped)), 9)
        self.assertEqual(self.legend_bins(plain), set())
        # The minimum, drawn boldest in the lowest band's colour (red), across the middle of its
        # flatter segments.
        pts = s["surface"]["points"]
        seen = 0
        for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
            (ax, ay), (bx, by) = self.vista.px(x1, y1), self.vista.px(x2, y2)
            if abs(bx - ax) < 12:
                continue
            mx, my = int((ax + bx) / 2), int((ay + by) / 2)
            red = [y for y in range(my - 6, my + 7) if hue_bin(mapped[y][mx]) == 0]
            self.assertGreaterEqual(len(red), 3, (x1, y1, x2, y2))
            seen += 1
        self.assertGreaterEqual(seen, 2)
        # (Without the search the study's own current polyline is drawn, in the colour of the
        # failure surface, near the minimum: that the plain picture has no map is told by its
        # legend, above.)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--bishop")
    ap.add_argument("--janbu")
    ap.add_argument("--fixtures")
    ap.add_argument("--data")
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[os.path.basename(__file__)] + rest)
