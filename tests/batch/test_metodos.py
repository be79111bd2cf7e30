"""Batch --method and --methods: the other methods on every surface, beside the program's own."""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def run(prog, *args):
    return subprocess.run([getattr(ARGS, prog), "--batch", *args], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=120)


def json_de(test, prog, *args):
    r = run(prog, *args, "--json")
    test.assertEqual(r.returncode, 0, r.stderr.decode())
    return json.loads(r.stdout.decode())


class Acads(unittest.TestCase):
    """ACADS 1(a): saved circle 1 and saved polyline 1 follow the published critical circle,
    whose simplified Bishop factor is 0.987."""

    def setUp(self):
        self.acads = os.path.join(ARGS.data, "verification", "acads1a.KSL")

    def test_every_method_side_by_side(self):
        for prog, propio in (("bishop", "bishop"), ("janbu", "janbu")):
            d = json_de(self, prog, self.acads, "--methods", "all", "--epsilon", "0.0001")
            s = d["surfaces"][1]
            m = s["methods"]
            self.assertEqual(list(m), [propio, "ordinary", "spencer", "mp"], prog)
            for clave, r in m.items():
                self.assertEqual(r["status"], "converged", (prog, clave))
                self.assertEqual("lambda" in r, clave in ("spencer", "mp"), (prog, clave))
            # The program's own entry is today's factor of the surface.
            self.assertEqual(m[propio]["fs"], s["fs"])
            for clave in ("spencer", "mp"):
                self.assertLess(abs(m[clave]["fs"] - 0.987), 0.015 * 0.987, (prog, clave))
                self.assertTrue(0.0 < m[clave]["lambda"] < 1.0, (prog, clave))
            if prog == "bishop":
                self.assertLess(m["ordinary"]["fs"], m["bishop"]["fs"])

    def test_one_method_adds_method_and_lambda(self):
        todos = json_de(self, "janbu", self.acads, "--methods", "all")
        for clave in ("ordinary", "spencer", "mp"):
            d = json_de(self, "janbu", self.acads, "--method", clave)
            self.assertEqual(d["method"], clave)
            self.assertEqual(len(d["surfaces"]), len(todos["surfaces"]))
            for s, t in zip(d["surfaces"], todos["surfaces"]):
                self.assertEqual(s["method"], clave)
                self.assertEqual(s["status"], "converged")
                self.assertEqual(s["fs"], t["methods"][clave]["fs"])
                if clave == "ordinary":
                    self.assertNotIn("lambda", s)
                else:
                    self.assertEqual(s["lambda"], t["methods"][clave]["lambda"])

    def test_own_method_by_name_is_todays_output_with_its_name(self):
        for prog in ("bishop", "janbu"):
            hoy = json_de(self, prog, self.acads)
            d = json_de(self, prog, self.acads, "--method", prog)
            self.assertEqual(d.pop("method"), prog)
            for s in d["surfaces"]:
                self.assertEqual(s.pop("method"), prog)
            self.assertEqual(d, hoy)
            # Without the options the output is today's: no trace of the methods.
            self.assertNotIn("method", json.dumps(hoy))
            texto = run(prog, self.acads).stdout.decode()
            self.assertNotIn("method", texto)

    def test_text_columns_match_json(self):
        d = json_de(self, "bishop", self.acads, "--methods", "all")
        r = run("bishop", self.acads, "--methods", "all")
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        lineas = r.stdout.decode().splitlines()
        i = next(k for k, l in enumerate(lineas) if l.startswith("surface"))
        self.assertEqual(lineas[i].split(), ["surface", "bishop", "ordinary", "spencer", "mp"])
        filas = lineas[i + 1:]
        self.assertEqual(len(filas), len(d["surfaces"]))
        for fila, s in zip(filas, d["surfaces"]):
            celdas = fila.split()
            self.assertEqual(celdas[0], str(s["surface"]))
            for celda, clave in zip(celdas[1:], ("bishop", "ordinary", "spencer", "mp")):
                self.assertEqual(celda, "%.3f" % s["methods"][clave]["fs"])

    def test_plain_line_and_table_of_a_method(self):
        d = json_de(self, "bishop", self.acads, "--method", "spencer")
        r = run("bishop", self.acads, "--method", "spencer")
        texto = r.stdout.decode()
        self.assertIn("method: Spencer\n", texto)
        s = d["surfaces"][1]
        m = re.search(r"^1: (\d+\.\d{3}) \(lambda (-?\d+\.\d{3}), (\d+) it\.\)$", texto, re.M)
        self.assertIsNotNone(m, texto)
        self.assertEqual(m.group(1), "%.3f" % s["fs"])
        self.assertEqual(m.group(2), "%.3f" % s["lambda"])
        self.assertEqual(int(m.group(3)), s["iterations"])
        r = run("bishop", self.acads, "--method", "spencer", "--table", "--lang", "en")
        self.assertEqual(r.returncode, 0)
        bloques = r.stdout.decode().split("# surface ")
        filas = [l.split("\t") for l in bloques[2].split("\r\n") if l]
        self.assertEqual(filas[1][:3], ["Slice", "xl", "xr"])
        etiquetas = [f[0] for f in filas[-5:]]
        self.assertEqual(etiquetas, ["Method", "FS", "Lambda", "Fm", "Ff"])
        self.assertEqual(filas[-5][1], "Spencer")
        self.assertEqual(filas[-4][1].strip(), "%.2f" % s["fs"])


class Salidas(unittest.TestCase):
    """The report, the printed tables and the picture by the chosen method, read back."""

    def setUp(self):
        self.acads = os.path.join(ARGS.data, "verification", "acads1a.KSL")
        self.tmp = tempfile.mkdtemp()

    def pdf_texto(self, ruta):
        r = subprocess.run(["pdftotext", "-layout", ruta, "-"], capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

    def test_report_and_tables_name_the_method(self):
        d = json_de(self, "bishop", self.acads, "--method", "spencer")
        fs = [s["fs"] for s in d["surfaces"]]
        informe = os.path.join(self.tmp, "informe.pdf")
        tablas = os.path.join(self.tmp, "tablas.pdf")
        r = run("bishop", self.acads, "--method", "spencer", "--report", informe,
                "--print-table", tablas)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        texto = self.pdf_texto(informe)
        # The report's factor of saved circle 1 is Spencer's, named beside it.
        self.assertIn("FACTOR DE SEGURIDAD (SPENCER) = %.2f" % fs[1], texto)
        self.assertNotIn("FACTOR DE SEGURIDAD =", texto)
        t = self.pdf_texto(tablas)
        self.assertIn("Spencer", t)
        self.assertIn("Lambda", t)
        # Without --method the report is the program's own, as before.
        r = run("bishop", self.acads, "--report", informe)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        self.assertIn("FACTOR DE SEGURIDAD = ", self.pdf_texto(informe))

    def test_picture_of_another_method_is_not_the_own_one(self):
        propia = os.path.join(self.tmp, "propia.png")
        otra = os.path.join(self.tmp, "mp.png")
        for extra, ruta in (((), propia), (("--method", "mp"), otra)):
            r = run("janbu", self.acads, *extra, "--picture", ruta, "--size", "900x600")
            self.assertEqual(r.returncode, 0, r.stderr.decode())
        with open(propia, "rb") as a, open(otra, "rb") as b:
            # The panel names the method, so the two pictures are not the same.
            self.assertNotEqual(a.read(), b.read())


class BandaDebil(unittest.TestCase):
    """A thin weak band under a 1:2 slope (fixture banda_debil.KSL): the block surface through it
    with sharp kinks, current and saved as 1, on which the generalised procedure does not settle;
    saved surface 2 drops almost vertically at the toe, where no method with interslice forces
    has a solution."""

    def setUp(self):
        self.ruta = os.path.join(ARGS.fixtures, "banda_debil.KSL")

    def test_rigorous_methods_answer_where_janbu_does_not(self):
        d = json_de(self, "janbu", self.ruta, "--methods", "all")
        bloque = d["surfaces"][1]
        self.assertEqual(bloque["name"], "BLOQUE")
        self.assertEqual(bloque["status"], "not-convergent")
        self.assertEqual(bloque["methods"]["janbu"]["status"], "not-convergent")
        self.assertIsNone(bloque["methods"]["janbu"]["fs"])
        for clave in ("spencer", "mp"):
            r = bloque["methods"][clave]
            self.assertEqual(r["status"], "converged", clave)
            self.assertTrue(1.0 < r["fs"] < 3.0, r)
            self.assertGreater(r["lambda"], 0.0)

    def test_not_convergent_with_its_reason_never_a_factor(self):
        for lang, texto in (("en", ("equilibrium", "denominator")), ("es", ("equilibrio", "denominador"))):
            for clave in ("spencer", "mp"):
                d = json_de(self, "janbu", self.ruta, "--method", clave, "--lang", lang)
                s = d["surfaces"][2]
                self.assertEqual(s["name"], "CAIDA VERTICAL")
                self.assertEqual(s["status"], "not-convergent", clave)
                self.assertIsNone(s["fs"])
                self.assertIsNone(s["lambda"])
                self.assertTrue(any(t in s["message"] for t in texto), s["message"])
        r = run("janbu", self.ruta, "--method", "spencer")
        linea = [l for l in r.stdout.decode().splitlines() if l.startswith("2 (CAIDA VERTICAL):")]
        self.assertEqual(len(linea), 1)
        self.assertNotRegex(linea[0], r"\d\.\d{3} \(")


class Uso(unittest.TestCase):
    def setUp(self):
        self.acads = os.path.join(ARGS.data, "verification", "acads1a.KSL")

    def test_usage_errors(self):
        casos = [
            ("bishop", ("--method", "janbu"), "other program"),
            ("janbu", ("--method", "bishop"), "other program"),
            ("bishop", ("--method", "fellenius"), "bishop|ordinary|spencer|mp"),
            ("janbu", ("--method", "Spencer"), "janbu|ordinary|spencer|mp"),
            ("janbu", ("--methods", "some"), "--methods expects all"),
            ("bishop", ("--method", "spencer", "--methods", "all"), "cannot be combined"),
            ("bishop", ("--search", "--method", "mp"), "cannot be combined"),
            ("janbu", ("--methods", "all", "--table"), "cannot be combined"),
            ("janbu", ("--method",), "missing value"),
        ]
        for prog, extra, texto in casos:
            r = run(prog, self.acads, *extra)
            self.assertEqual(r.returncode, 2, (prog, extra))
            self.assertEqual(r.stdout, b"", (prog, extra))
            error = r.stderr.decode()
            self.assertIn(texto, error, (prog, extra))
            self.assertIn("usage:", error)


if __name__ == "__main__":
    p = argparse.ArgumentParser()
    p.add_argument("--bishop")
    p.add_argument("--janbu")
    p.add_argument("--fixtures")
    p.add_argument("--data")
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
