"""Batch picture export (--picture) of both programs and their start-up on the example study."""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

ARGS = None

# Colour slots of the shipped scheme SKIN01 (0x00BBGGRR), as drawn.
def bgr(v):
    return (v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF)


def read_png(path):
    """Decodes an 8-bit RGB/RGBA PNG into (width, height, rows of (r, g, b) tuples)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = {2: 3, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        ftype = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if ftype == 1:
                line[x] = (line[x] + a) & 0xFF
            elif ftype == 2:
                line[x] = (line[x] + b) & 0xFF
            elif ftype == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pr) & 0xFF
        rows.append([tuple(line[k:k + 3]) for k in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def settings(program, all_labels):
    switches = 8 if program == "janbu" else 7
    lines = ["JANBU4" if program == "janbu" else "KASTRIL4", "Márgenes", "0.5", "0.5", "0.5", "0.5",
             "Ajuste X = 0", "Ajuste Y = 0", "Epsilon = 0.01", "Fuente Nombre = Arial",
             "Fuente Tamaño = 8", "Impresión a Color = True", "Grosor Línea Superficie = 1",
             "Mostrar Pistas = 0", "Directorio Skin = SKIN01", "Switches Edición-Ver"]
    lines += ["#TRUE#" if all_labels or k == switches - 1 else "#FALSE#" for k in range(switches)]
    lines += ["Archivos Recientes"]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


class Picture(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="talud_pic_")
        self.study = os.path.join(ARGS.data, "examples", "ejemplo.KSL")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def env(self, program, all_labels):
        home = os.path.join(self.tmp, "all" if all_labels else "few")
        folder = os.path.join(home, "taludes", program)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, program.upper() + ".INI"), "wb") as f:
            f.write(settings(program, all_labels))
        with open(os.path.join(folder, "new.syz"), "w") as f:
            f.write("-1\n")
        with open(os.path.join(folder, "KASTRIL.ID"), "w") as f:
            f.write("Pruebas\n")
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = home
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)  # batch mode must choose the offscreen platform itself
        return env

    def export(self, program, all_labels, size="900x600"):
        out = os.path.join(self.tmp, "%s_%d.png" % (program, all_labels))
        binary = getattr(ARGS, program)
        r = subprocess.run([binary, "--batch", self.study, "--picture", out, "--size", size],
                           env=self.env(program, all_labels), capture_output=True, text=True,
                           timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        return read_png(out)

    def count(self, rows, colour):
        return sum(1 for row in rows for px in row if px == colour)

    def tinted(self, rows, colour):
        """Pixels of `colour` blended with the white paper (anti-aliased text included)."""
        k = max(range(3), key=lambda i: 255 - colour[i])
        span = 255 - colour[k]
        n = 0
        for row in rows:
            for px in row:
                t = (255 - px[k]) / span
                if t < 0.3:
                    continue
                if all(abs(px[i] - (colour[i] * t + 255 * (1 - t))) < 28 for i in range(3)):
                    n += 1
        return n

    def test_every_entity_in_its_colour_with_labels(self):
        ground, interface, water = bgr(32896), bgr(16512), bgr(16744448)
        point_load, strip_load, geotextile = bgr(192), bgr(12583104), bgr(32768)
        slices = (0, 0, 255)
        for program in ("bishop", "janbu"):
            with self.subTest(program=program):
                w, h, rows = self.export(program, True)
                self.assertEqual((w, h), (900, 600))
                colours = [ground, interface, water, point_load, strip_load, geotextile, slices]
                if program == "janbu":
                    colours.append(bgr(8421376))  # horizontal loads
                # (janbu's current polyline, drawn as bishop's circle is, covers part of the
                # point load's arrow)
                for c in colours:
                    self.assertGreater(self.count(rows, c), 15, "colour %s missing" % (c,))
                # The labels of the view switches add ink in the colour of each entity.
                _, _, few = self.export(program, False)
                for c in (ground, interface, water, point_load, strip_load):
                    self.assertGreater(self.tinted(rows, c), self.tinted(few, c) + 30,
                                       "no labels in colour %s" % (c,))

    def test_axes_box_fills_the_picture_less_its_margins(self):
        # The example's axes are 60 x 35 m from (0, 0): the vertical axis lies at 5 % / 110 %
        # of the width and the horizontal axis at 110 % / 120 % of the height.
        _, _, rows = self.export("bishop", False, "1100x1200")
        x_axis, y_axis = round(1100 * 0.05 / 1.1), round(1200 * 1.10 / 1.2)
        black = (0, 0, 0)
        column = [rows[y][x_axis] for y in range(150, 1050)]
        self.assertGreater(sum(1 for px in column if px == black) + sum(
            1 for y in range(150, 1050) if rows[y][x_axis - 1] == black), 800)
        line = [rows[y_axis][x] for x in range(60, 1040)] + [rows[y_axis - 1][x] for x in range(60, 1040)]
        self.assertGreater(sum(1 for px in line if px == black), 900)

    def test_bad_size_is_refused(self):
        r = subprocess.run([ARGS.bishop, "--batch", self.study, "--picture",
                            os.path.join(self.tmp, "x.png"), "--size", "0x0"],
                           env=self.env("bishop", False), capture_output=True, text=True, timeout=60)
        self.assertNotEqual(r.returncode, 0)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "x.png")))

    def start(self, program, wrapper, env):
        log_path = os.path.join(self.tmp, program + "_start.log")
        with open(log_path, "wb") as log:
            # Its own process group, so that the wrapper and the program both end with it.
            p = subprocess.Popen(wrapper + [getattr(ARGS, program), self.study], env=env,
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                 start_new_session=True)
            time.sleep(3)
            alive = p.poll() is None
            if alive:
                os.killpg(p.pid, signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        with open(log_path, "rb") as log:
            err = log.read().decode(errors="replace")
        self.assertTrue(alive, "%s ended at start-up: %s" % (program, err))

    def test_programs_start_on_the_example(self):
        for program in ("bishop", "janbu"):
            with self.subTest(program=program, platform="offscreen"):
                env = self.env(program, False)
                env["QT_QPA_PLATFORM"] = "offscreen"
                self.start(program, [], env)
            if shutil.which("xvfb-run"):
                with self.subTest(program=program, platform="xvfb"):
                    self.start(program, ["xvfb-run", "-a"], self.env(program, False))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for opt in ("--bishop", "--janbu", "--fixtures", "--data"):
        parser.add_argument(opt, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
