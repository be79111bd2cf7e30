"""Batch critical-surface search: the published homogeneous slope, the report, --grid and --save."""
import argparse
import json
import math
import os
import subprocess
import tempfile
import unittest

ARGS = None

# ACADS 1(a): published minimum factor (simplified Bishop) and critical circle.
FS_PUBLICADO = 0.987
CENTRO_PUBLICADO = (29.07, 55.495)
RADIO_PUBLICADO = 30.496


def run(prog, *args):
    return subprocess.run([getattr(ARGS, prog), "--batch", *args], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=300)


class BusquedaBishop(unittest.TestCase):
    def setUp(self):
        self.estudio = os.path.join(ARGS.data, "verification", "acads1a.KSL")

    def buscar(self, *extra):
        r = run("bishop", self.estudio, "--search", "--json", *extra)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        return json.loads(r.stdout.decode())["search"]

    def test_finds_the_published_minimum(self):
        for extra in ([], ["--grid", "15,30,60,80,25,25"], ["--grid", "20,36,70,85,8,8"]):
            with self.subTest(grid=extra):
                s = self.buscar(*extra)
                self.assertEqual(s["status"], "converged")
                self.assertLessEqual(abs(s["fs"] - FS_PUBLICADO), 0.01 * FS_PUBLICADO, s)
                c = s["surface"]
                self.assertEqual(set(c), {"xc", "yc", "radius", "first_point"})
                self.assertEqual(c["first_point"], 2)  # through the toe
                self.assertLess(math.dist((c["xc"], c["yc"]), CENTRO_PUBLICADO), 3.0, c)
                self.assertLess(abs(c["radius"] - RADIO_PUBLICADO), 3.0, c)
                self.assertAlmostEqual(c["radius"], math.dist((c["xc"], c["yc"]), (30, 25)), places=3)
                for k in ("tried", "skipped", "not_convergent"):
                    self.assertIsInstance(s[k], int)
                self.assertGreater(s["tried"], s["skipped"] + s["not_convergent"])
                self.assertGreaterEqual(s["seconds"], 0)

    def test_grid_is_used_and_echoed(self):
        s = self.buscar("--grid", "25,40,35,60,5,4")
        self.assertEqual(s["grid"], {"x0": 25, "y0": 40, "x1": 35, "y1": 60, "nx": 5, "ny": 4})
        # 20 centres by the three ground points that can start an arc, then the refinement.
        self.assertGreater(s["tried"], 60)
        default = self.buscar()["grid"]
        self.assertEqual((default["nx"], default["ny"]), (20, 20))

    def test_plain_report(self):
        r = run("bishop", self.estudio, "--search")
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        texto = r.stdout.decode()
        self.assertIn("critical circle: centre (", texto)
        self.assertRegex(texto, r"factor of safety: 0\.9[89]\d\n")
        self.assertRegex(texto, r"circles tried: \d+, skipped: \d+, not convergent: \d+\n")

    def test_save_keeps_the_minimum_as_current_and_saved_circle(self):
        s = self.buscar()
        antes = json.loads(run("bishop", self.estudio, "--json").stdout.decode())["surfaces"]
        with tempfile.TemporaryDirectory() as d:
            salida = os.path.join(d, "critico.KSL")
            r = run("bishop", self.estudio, "--search", "--json", "--save", salida)
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            self.assertEqual(json.loads(r.stdout.decode())["search"]["fs"], s["fs"])
            r = run("bishop", salida, "--json")
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            despues = json.loads(r.stdout.decode())["surfaces"]
        self.assertEqual(len(despues), len(antes) + 1)
        # The saved copy carries the first point (the file keeps none for the current circle).
        self.assertEqual(despues[-1]["fs"], s["fs"])
        self.assertEqual(despues[-1]["status"], "converged")
        self.assertEqual(despues[1:-1], antes[1:])

    def test_usage_errors(self):
        for args in (["--grid", "1,2,3"], ["--search", "--grid", "5,0,1,10,4,4"],
                     ["--search", "--grid", "0,0,10,10,0,4"], ["--search", "--grid", "0,0,10,10,4,201"],
                     ["--grid", "0,0,10,10,4,4"], ["--search", "--table"]):
            with self.subTest(args=args):
                r = run("bishop", self.estudio, *args)
                self.assertEqual(r.returncode, 2, r.stdout.decode())
                self.assertIn(b"usage:", r.stderr)

    def test_study_that_cannot_be_analysed(self):
        with open(self.estudio, "rb") as f:
            datos = f.read()
        suelo = b" 2.0387359\r\n 0.3058104\r\n 19.6" if b"\r\n" in datos else b" 2.0387359\n 0.3058104\n 19.6"
        self.assertIn(suelo, datos)
        datos = datos.replace(suelo, suelo.replace(b"2.0387359", b"0"))
        with tempfile.TemporaryDirectory() as d:
            sin_peso = os.path.join(d, "sin_peso.KSL")
            with open(sin_peso, "wb") as f:
                f.write(datos)
            r = run("bishop", sin_peso, "--search", "--json")
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        s = json.loads(r.stdout.decode())["search"]
        self.assertIsNone(s["fs"])
        self.assertIsNone(s["surface"])
        self.assertEqual(s["status"], "missing-data")
        self.assertIn("message", s)
        self.assertEqual(s["tried"], 0)


class BusquedaJanbu(unittest.TestCase):
    def setUp(self):
        self.estudio = os.path.join(ARGS.data, "verification", "acads1a.KSL")

    def test_finds_an_admissible_polyline_near_the_published_minimum(self):
        r = run("janbu", self.estudio, "--search", "--json")
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        s = json.loads(r.stdout.decode())["search"]
        self.assertEqual(s["status"], "converged")
        # Non-circular surfaces on this slope come within a few per cent of the circle's minimum.
        self.assertLess(abs(s["fs"] - FS_PUBLICADO), 0.05 * FS_PUBLICADO, s)
        pts = s["surface"]["points"]
        self.assertGreaterEqual(len(pts), 3)
        xs = [p[0] for p in pts]
        self.assertEqual(xs, sorted(set(xs)))

        def suelo(x):  # ground of ACADS 1(a)
            return 25.0 if x <= 30 else (35.0 if x >= 50 else 25.0 + (x - 30) / 2)
        for x, y in pts[1:-1]:
            self.assertLess(y, suelo(x))
        for x, y in (pts[0], pts[-1]):
            self.assertAlmostEqual(y, suelo(x), places=3)
        for k in ("tried", "skipped", "not_convergent", "seconds"):
            self.assertIn(k, s)

        r = run("janbu", self.estudio, "--search")
        self.assertRegex(r.stdout.decode(), r"critical polyline: (\([\d.]+, [\d.]+\) ?)+\n")

    def test_save_keeps_the_minimum_as_current_surface(self):
        with tempfile.TemporaryDirectory() as d:
            salida = os.path.join(d, "critica.KSL")
            r = run("janbu", self.estudio, "--search", "--json", "--save", salida)
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            s = json.loads(r.stdout.decode())["search"]
            r = run("janbu", salida, "--json")
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            actual = json.loads(r.stdout.decode())["surfaces"][0]
        self.assertEqual(actual["fs"], s["fs"])

    def test_grid_is_refused(self):
        r = run("janbu", self.estudio, "--search", "--grid", "0,0,10,10,4,4")
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"usage:", r.stderr)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--bishop")
    ap.add_argument("--janbu")
    ap.add_argument("--fixtures")
    ap.add_argument("--data")
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[os.path.basename(__file__)] + rest)
