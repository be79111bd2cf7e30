"""Batch factors of safety: plain and JSON output, and agreement with the calculation tables."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def run(prog, *args):
    return subprocess.run([getattr(ARGS, prog), "--batch", *args], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=120)


def tablas(texto):
    """Splits --table output into {surface: [[cells]]}."""
    out, actual = {}, None
    for linea in texto.split("\r\n"):
        if linea.startswith("# surface "):
            actual = linea[len("# surface "):]
            out[actual] = []
        elif actual is not None and linea != "":
            out[actual].append(linea.split("\t"))
    return out


class Ejemplo(unittest.TestCase):
    def setUp(self):
        self.ejemplo = os.path.join(ARGS.data, "examples", "ejemplo.KSL")

    def json_de(self, prog, *extra):
        r = run(prog, self.ejemplo, "--json", *extra)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        return json.loads(r.stdout.decode())

    def test_every_surface_has_a_converged_factor(self):
        for prog in ("bishop", "janbu"):
            d = self.json_de(prog)
            self.assertEqual(d["program"], prog)
            self.assertGreaterEqual(len(d["surfaces"]), 3, prog)
            self.assertEqual(d["surfaces"][0]["surface"], "current")
            for s in d["surfaces"]:
                self.assertEqual(s["status"], "converged", (prog, s))
                self.assertTrue(0.3 < s["fs"] < 10, (prog, s))
                self.assertGreaterEqual(s["iterations"], 1 if prog == "bishop" else 0)

    def test_plain_lines_match_json(self):
        for prog in ("bishop", "janbu"):
            d = self.json_de(prog)
            r = run(prog, self.ejemplo)
            self.assertEqual(r.returncode, 0)
            lineas = [l for l in r.stdout.decode().splitlines() if l.startswith("current:")]
            self.assertEqual(len(lineas), 1)
            fs = d["surfaces"][0]["fs"]
            it = d["surfaces"][0]["iterations"]
            self.assertEqual(lineas[0], "current: %.3f (%d it.)" % (abs(fs), it))

    def test_json_agrees_with_the_calculation_tables(self):
        d = self.json_de("bishop", "--slices")
        r = run("bishop", self.ejemplo, "--table")
        self.assertEqual(r.returncode, 0)
        t = tablas(r.stdout.decode())
        for s in d["surfaces"]:
            tabla = t[str(s["surface"])]
            cab = tabla[0]
            self.assertEqual(tabla[-1][0], "FS")
            self.assertEqual(tabla[-1][-1], "%.2f" % abs(s["fs"]))
            self.assertEqual(len(tabla), 1 + len(s["slices"]) + 2)
            self.assertEqual(len(s["passes"]), s["iterations"])
            for fila, sl in zip(tabla[1:], s["slices"]):
                self.assertEqual(fila[cab.index("Wi")], "%.2f" % sl["W"])
                self.assertEqual(fila[cab.index("Hm")], "%.2f" % sl["h"])
                self.assertEqual(fila[cab.index("Wi Sin(0)")], "%.2f" % sl["W_sin"])
                self.assertEqual(fila[-1], "%.2f" % s["passes"][-1]["resisting"][sl["number"] - 1])
            # The factor is the ratio of the sums of the last pass, as the table shows them.
            ult = s["passes"][-1]
            self.assertAlmostEqual(ult["sum_resisting"] / ult["sum_driving"], s["fs"], places=5)

        d = self.json_de("janbu", "--slices")
        r = run("janbu", self.ejemplo, "--table")
        t = tablas(r.stdout.decode())
        for s in d["surfaces"]:
            tabla = t[str(s["surface"])]
            fila_fs = [f for f in tabla if len(f) > 6 and f[4] == "FS = "]
            self.assertTrue(fila_fs)
            self.assertEqual(fila_fs[-1][6], "= %.2f " % abs(s["fs"]))
            ult = s["iterations"][-1]
            self.assertAlmostEqual(ult["sum_A"] / ult["sum_B"], s["fs"], places=5)

    def test_epsilon_option_and_usage_errors(self):
        fino = self.json_de("bishop", "--epsilon", "1e-6")["surfaces"][0]
        grueso = self.json_de("bishop", "--epsilon", "0.5")["surfaces"][0]
        self.assertGreaterEqual(fino["iterations"], grueso["iterations"])
        for malo in (["--epsilon", "0"], ["--epsilon", "x"], ["--bogus"], []):
            r = run("bishop", *( [self.ejemplo] if malo != [] else []), *malo)
            self.assertEqual(r.returncode, 2, malo)
            self.assertTrue(r.stderr)


class Degenerados(unittest.TestCase):
    def test_invalid_circle_reports_a_status(self):
        ruta = os.path.join(ARGS.fixtures, "bishop_circulo_invalido.KSL")
        if not os.path.exists(ruta):
            self.skipTest("fixture missing")
        d = json.loads(run("bishop", ruta, "--json").stdout.decode())
        s = d["surfaces"][0]
        self.assertEqual(s["status"], "invalid-surface")
        self.assertIsNone(s["fs"])
        self.assertIn("Superficie de Falla", s["message"])


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--bishop")
    p.add_argument("--janbu")
    p.add_argument("--fixtures")
    p.add_argument("--data")
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
