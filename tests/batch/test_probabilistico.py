"""Batch probabilistic analysis: the JSON member and its figures, reproducibility by seed, zero
deviations, the companion file (read, replaced by --vary, damaged, carried by --save), the
histogram picture, a search per sample, and the usage errors that name what is wrong."""
import argparse
import json
import math
import os
import shutil
import subprocess
import tempfile
import unittest

ARGS = None


def run(prog, *args):
    return subprocess.run([getattr(ARGS, prog), "--batch", *args], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=300)


def prob(prog, *args):
    r = run(prog, *args, "--json")
    assert r.returncode == 0, r.stderr.decode()
    return json.loads(r.stdout.decode())["probabilistic"]


class Probabilistico(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        # ACADS 1(c): three soils (0 above, MEDIO, INFERIOR), its published circle saved as 1.
        self.estudio = os.path.join(self.dir, "acads1c.KSL")
        shutil.copy(os.path.join(ARGS.data, "verification", "acads1c.KSL"), self.estudio)
        self.vary = ["--vary", "MEDIO:c:normal:0.15", "--vary", "2:phi:lognormal:2",
                     "--vary", "0:gamma:normal:0.05:1.7:2.1"]

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_json_member_and_its_figures(self):
        p = prob("bishop", self.estudio, "--probabilistic", "--surface", "1", "--samples", "800",
                 "--seed", "3", *self.vary)
        for k in ("surface", "samples", "method", "seed", "deterministic", "mean", "sd", "pf",
                  "pf_error", "beta_normal", "beta_lognormal", "min", "max", "no_factor",
                  "histogram", "seconds"):
            self.assertIn(k, p)
        self.assertEqual(p["surface"], 1)
        self.assertEqual(p["samples"], 800)
        self.assertEqual(p["method"], "monte-carlo")
        self.assertEqual(p["seed"], 3)
        self.assertEqual(p["status"], "converged")
        # The deterministic factor is the saved circle's "Factor de Seguridad".
        det = run("bishop", self.estudio, "--json")
        fs = json.loads(det.stdout.decode())["surfaces"][1]["fs"]
        self.assertAlmostEqual(p["deterministic"], fs, places=6)
        h = p["histogram"]
        self.assertEqual(len(h["edges"]), len(h["counts"]) + 1)
        self.assertEqual(sum(h["counts"]) + p["no_factor"], 800)
        self.assertEqual(h["edges"][0], p["min"])
        self.assertEqual(h["edges"][-1], p["max"])
        self.assertLess(p["min"], p["mean"])
        self.assertLess(p["mean"], p["max"])
        self.assertGreater(p["sd"], 0)
        n = 800 - p["no_factor"]
        self.assertAlmostEqual(p["pf_error"], math.sqrt(p["pf"] * (1 - p["pf"]) / n), places=12)
        self.assertAlmostEqual(p["beta_normal"], (p["mean"] - 1) / p["sd"], places=9)
        v = p["sd"] / p["mean"]
        self.assertAlmostEqual(p["beta_lognormal"],
                               math.log(p["mean"] / math.sqrt(1 + v * v)) / math.sqrt(math.log(1 + v * v)),
                               places=9)
        names = [x["name"] for x in p["variables"]]
        self.assertEqual(names, ["c (MEDIO)", "phi (INFERIOR)", "gamma (Superficie)"])
        # The sensitivity: a stronger soil at its 95 % fractile gives the larger factor.
        c = p["variables"][0]
        # Its 5 % fractile: mean - 1.645 sd (the implicit bound c >= 0, 3.6 sd below the mean,
        # moves it by about 2e-4).
        self.assertAlmostEqual(c["p05"], c["mean"] - 1.6448536 * 0.15, places=3)
        self.assertGreater(c["fs_p95"], c["fs_p05"])

    def test_same_seed_same_results_other_seed_other_results(self):
        args = [self.estudio, "--probabilistic", "--samples", "300", *self.vary, "--surface", "1"]
        a = prob("bishop", *args, "--seed", "11")
        b = prob("bishop", *args, "--seed", "11")
        c = prob("bishop", *args, "--seed", "12")
        for x in (a, b, c):
            x.pop("seconds")
        self.assertEqual(a, b)
        self.assertNotEqual(a["mean"], c["mean"])
        lhs = prob("bishop", *args, "--seed", "11", "--lhs")
        self.assertEqual(lhs["method"], "latin-hypercube")
        self.assertNotEqual(lhs["mean"], a["mean"])

    def test_zero_deviations_give_the_deterministic_factor(self):
        p = prob("bishop", self.estudio, "--probabilistic", "--surface", "1", "--samples", "200",
                 "--vary", "MEDIO:c:normal:0", "--vary", "0:phi:lognormal:0")
        self.assertEqual(p["min"], p["max"])
        self.assertAlmostEqual(p["min"], p["deterministic"], places=6)
        self.assertEqual(p["sd"], 0)
        self.assertIn(p["pf"], (0, 1))
        self.assertEqual(p["histogram"]["counts"], [200])

    def test_plain_text(self):
        r = run("bishop", self.estudio, "--probabilistic", "--surface", "1", "--samples", "100", *self.vary)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        t = r.stdout.decode()
        for s in ("probabilistic analysis: surface 1, 100 samples (monte-carlo), seed 1",
                  "variable c (MEDIO): normal, mean", "deterministic factor: 1.4",
                  "probability of failure P(F < 1): ", "reliability index (lognormal): ",
                  "samples computed: 100, no factor: 0"):
            self.assertIn(s, t)

    def test_companion_file_is_read_replaced_and_carried(self):
        companion = os.path.join(self.dir, "acads1c.KSA")
        with open(companion, "w") as f:
            f.write("TALUD-COMPLEMENTO 1\nsampling latin-hypercube\nsamples 250\nseed 5\n"
                    "variable 1 c normal 0.2 - -\nvariable - seismic normal 1 - 3\ncorrelation 1 -0.5\n")
        # Random input of the file that does not fit the study: the file is refused (status 1).
        r = run("bishop", self.estudio, "--probabilistic", "--json")
        self.assertEqual(r.returncode, 1, r.stdout)  # the correlation needs phi of soil 1 too
        self.assertIn(b"needs c and phi random", r.stderr)
        with open(companion, "w") as f:
            f.write("TALUD-COMPLEMENTO 1\nsampling latin-hypercube\nsamples 250\nseed 5\n"
                    "variable 1 c normal 0.2 - -\nvariable 1 phi normal 2 - -\n"
                    "variable - seismic normal 1 - 3\ncorrelation 1 -0.5\n")
        p = prob("bishop", self.estudio, "--probabilistic")
        self.assertEqual((p["samples"], p["method"], p["seed"]), (250, "latin-hypercube", 5))
        self.assertEqual([v["name"] for v in p["variables"]], ["c (MEDIO)", "phi (MEDIO)", "seismic"])
        self.assertEqual(p["correlations"], [{"soil": 1, "rho": -0.5}])
        self.assertEqual(p["variables"][2]["max"], 3)
        # --vary replaces the variables (and their correlations) for this run only.
        q = prob("bishop", self.estudio, "--probabilistic", "--vary", "INFERIOR:c:normal:0.1")
        self.assertEqual([v["name"] for v in q["variables"]], ["c (INFERIOR)"])
        self.assertEqual(q["correlations"], [])
        self.assertEqual(q["samples"], 250)
        # --save carries the companion to the new study.
        otro = os.path.join(self.dir, "copia.ksl")
        r = run("bishop", self.estudio, "--save", otro)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        with open(os.path.join(self.dir, "copia.ksa")) as f:
            texto = f.read()
        self.assertTrue(texto.startswith("TALUD-COMPLEMENTO 1\n"))
        a = prob("bishop", otro, "--probabilistic")
        b = prob("bishop", self.estudio, "--probabilistic")
        a.pop("seconds")
        b.pop("seconds")
        self.assertEqual(a, b)
        # A damaged companion: the analysis says so (status 1), other commands warn and go on.
        with open(companion, "w") as f:
            f.write("TALUD-COMPLEMENTO 1\nvariable 1 c normal -0.2 - -\n")
        r = run("bishop", self.estudio, "--probabilistic", "--lang", "en")
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"acads1c.KSA, line 2: invalid standard deviation: -0.2", r.stderr)
        r = run("bishop", self.estudio, "--probabilistic")
        self.assertEqual(r.returncode, 1)
        self.assertIn("acads1c.KSA, línea 2: desviación estándar no válida: -0.2".encode(), r.stderr)
        r = run("bishop", self.estudio, "--json")
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"warning: ", r.stderr)
        self.assertEqual(len(json.loads(r.stdout.decode())["surfaces"]), 2)
        # --vary does without the damaged file (and its settings: the default 1000 samples).
        self.assertEqual(prob("bishop", self.estudio, "--probabilistic", "--vary", "1:c:normal:0.1")["samples"], 1000)

    def test_usage_errors_name_what_is_wrong(self):
        casos = [
            (["--vary", "ARENA:c:normal:1"], b"soil ARENA does not exist"),
            (["--vary", "7:c:normal:1"], b"soil 7 does not exist (the study has soils 0 to 2: MEDIO, INFERIOR)"),
            (["--vary", "0:c:normal:-1"], b"the standard deviation must be a number not below zero, not -1"),
            (["--vary", "0:c:weibull:1"], b"unknown distribution weibull"),
            (["--vary", "0:psi:normal:1"], b"unknown property psi"),
            (["--vary", "0:c:normal"], b"--vary expects SOIL:PROP:DIST:SD"),
            (["--vary", "0:c:normal:1:5:2"], b"MIN < MAX"),
            (["--vary", "0:c:normal:1", "--surface", "9"], b"Surface 9 does not exist"),
            (["--vary", "0:c:normal:1", "--samples", "0"], b"--samples expects"),
            (["--vary", "0:c:normal:1", "--surface", "1", "--search"], b"--surface cannot be combined with --search"),
            (["--vary", "0:c:normal:1", "--save", "x.KSL"], b"--probabilistic cannot be combined"),
            (["--vary", "0:c:lognormal:1", "--method", "spencer"], b"the program's own method"),
            ([], b"no random variables"),
        ]
        for extra, texto in casos:
            with self.subTest(extra=extra):
                r = run("bishop", self.estudio, "--probabilistic", *extra)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(texto, r.stderr)
                self.assertEqual(r.stdout, b"")
        r = run("bishop", self.estudio, "--vary", "0:c:normal:1")
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"need --probabilistic", r.stderr)

    def test_histogram_picture(self):
        png = os.path.join(self.dir, "hist.png")
        r = run("bishop", self.estudio, "--probabilistic", "--surface", "1", "--samples", "2000", *self.vary,
                "--picture", png, "--size", "900x600")
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        with open(png, "rb") as f:
            cabecera = f.read(24)
        self.assertEqual(cabecera[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(int.from_bytes(cabecera[16:20], "big"), 900)
        self.assertEqual(int.from_bytes(cabecera[20:24], "big"), 600)
        if os.environ.get("TALUD_GUARDAR_PNG"):
            shutil.copy(png, os.environ["TALUD_GUARDAR_PNG"])

    def test_janbu_current_polyline(self):
        p = prob("janbu", self.estudio, "--probabilistic", "--samples", "60", *self.vary)
        det = json.loads(run("janbu", self.estudio, "--json").stdout.decode())["surfaces"][0]["fs"]
        self.assertAlmostEqual(p["deterministic"], det, places=6)
        self.assertEqual(p["samples"], 60)
        self.assertGreater(p["sd"], 0)

    def test_search_for_every_sample(self):
        p = prob("bishop", self.estudio, "--probabilistic", "--search", "--grid", "28,35,42,52,5,5",
                 "--samples", "6", "--vary", "MEDIO:c:normal:0.2")
        self.assertEqual(p["surface"], "search")
        self.assertEqual(p["samples"], 6)
        s = json.loads(run("bishop", self.estudio, "--search", "--grid", "28,35,42,52,5,5", "--json")
                       .stdout.decode())["search"]
        self.assertAlmostEqual(p["deterministic"], s["fs"], places=6)

    def test_no_factor_at_all_is_no_result(self):
        # A deviation so wide that no sample of c gives a factor: nothing to report but that.
        args = [self.estudio, "--probabilistic", "--surface", "1", "--samples", "50", "--vary", "0:c:normal:1e300"]
        r = run("bishop", *args, "--json")
        self.assertEqual(r.returncode, 1, r.stderr.decode())
        p = json.loads(r.stdout.decode())["probabilistic"]
        self.assertEqual((p["no_factor"], p["status"]), (50, "no-factor"))
        self.assertIsNone(p["mean"])
        self.assertIn(b"no result: none of the 50 samples gave a factor of safety", r.stderr)
        r = run("bishop", *args)
        self.assertEqual(r.returncode, 1)
        t = r.stdout.decode()
        self.assertIn("status: no-factor\n", t)
        self.assertIn("result: none, no sample gave a factor of safety\n", t)
        self.assertNotIn("converged", t)
        self.assertNotIn("inf", t)

    def test_text_says_what_the_json_null_means(self):
        # Zero deviations: the factors do not vary and neither index is defined (null in JSON).
        args = [self.estudio, "--probabilistic", "--surface", "1", "--samples", "20", "--vary", "MEDIO:c:normal:0"]
        p = prob("bishop", *args)
        self.assertIsNone(p["beta_normal"])
        self.assertIsNone(p["beta_lognormal"])
        r = run("bishop", *args)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        t = r.stdout.decode()
        for indice in ("normal", "lognormal"):
            self.assertIn("reliability index (%s): - (not defined: the factors do not vary, standard deviation 0)\n"
                          % indice, t)
        self.assertNotIn("inf", t)

    def test_english_run_has_no_spanish_message(self):
        # Janbu does not converge on the surfaces of this study: its message in English, in the
        # text and the JSON of the factor and of the probabilistic analysis.
        estudio = os.path.join(ARGS.fixtures, "banda_debil.KSL")
        casos = [[], ["--json"], ["--probabilistic", "--samples", "5", "--vary", "0:c:normal:0.1"],
                 ["--probabilistic", "--samples", "5", "--vary", "0:c:normal:0.1", "--json"]]
        for extra in casos:
            with self.subTest(extra=extra):
                r = run("janbu", estudio, "--lang", "en", *extra)
                salida = (r.stdout + r.stderr).decode()
                if extra[:1] != ["--probabilistic"]:
                    self.assertIn("The JANBU method does not converge", salida)
                for espanol in ("no es convergente", "elija", "recalcule", "superficie de falla"):
                    self.assertNotIn(espanol, salida)
        r = run("janbu", estudio)
        self.assertIn("El método de JANBU no es convergente", (r.stdout + r.stderr).decode())


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--bishop")
    ap.add_argument("--janbu")
    ap.add_argument("--fixtures")
    ap.add_argument("--data")
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[os.path.basename(__file__)] + rest)
