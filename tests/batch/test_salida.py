"""Batch output of both programs: the DXF export read back with ezdxf, the printed report read
back with pdftotext and its drawing page rasterised with pdftoppm."""
import argparse
import collections
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
SYSTEM_PYTHON = "/usr/bin/python3"

# The example study (data/examples/ejemplo.KSL): ground of 4 points, water table of 4,
# interfaces ARCILLA (3 points) and ROCA (2), one load of each kind, two reinforcement layers
# (at 12 and 15 m, both on the rising ground segment), one text note; bishop's current circle
# cuts the ground, janbu's current polyline has 5 points.
GEOMETRY = {"SUPERFICIE": 3, "NAF": 3, "ARCILLA": 2, "ROCA": 1, "GEOTEXTIL": 2, "DISTRIBUIDAS": 3}
GEOMETRY_BISHOP = dict(GEOMETRY, CONCENTRADAS=1, CIRCULO=3)
GEOMETRY_JANBU = dict(GEOMETRY, VERTICALES=1, HORIZONTALES=1, FALLA=4)
# Labels with every view switch: coordinates of 4 + 4 + 3 + 2 points, the failure surface
# (bishop: centre and exit; janbu: 5 vertices) and each load; texts: two reinforcement labels,
# the value of each load and the note.
LABELS_ALL = {"bishop": {"COORDENADAS": 17, "TEXTOS": 5}, "janbu": {"COORDENADAS": 21, "TEXTOS": 6}}
LABELS_FEW = {"bishop": {"COORDENADAS": 2, "TEXTOS": 1}, "janbu": {"COORDENADAS": 5, "TEXTOS": 1}}

READER = r"""
import ezdxf, json, sys
doc = ezdxf.readfile(sys.argv[1])
out = []
for e in doc.modelspace():
    d = {"type": e.dxftype(), "layer": e.dxf.layer}
    if d["type"] == "LINE":
        d["p"] = [e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y]
    elif d["type"] == "ARC":
        d["p"] = [e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle]
    else:
        d["text"] = e.dxf.text
        d["p"] = [e.dxf.insert.x, e.dxf.insert.y, e.dxf.height]
    out.append(d)
print(json.dumps(out))
"""


def settings(program, all_labels, margins=(0.5, 0.5, 0.5, 0.5)):
    switches = 8 if program == "janbu" else 7
    lines = ["JANBU4" if program == "janbu" else "KASTRIL4", "Márgenes"] + [str(m) for m in margins]
    lines += ["Ajuste X = 0", "Ajuste Y = 0", "Epsilon = 0.01", "Fuente Nombre = Arial",
              "Fuente Tamaño = 8", "Impresión a Color = True", "Grosor Línea Superficie = 1",
              "Mostrar Pistas = 0", "Directorio Skin = SKIN01", "Switches Edición-Ver"]
    lines += ["#TRUE#" if all_labels or k == switches - 1 else "#FALSE#" for k in range(switches)]
    lines += ["Archivos Recientes"]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


class Salida(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="talud_out_")
        self.study = os.path.join(ARGS.data, "examples", "ejemplo.KSL")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def env(self, program, all_labels=False, margins=(0.5, 0.5, 0.5, 0.5), user="Ingenieros Asociados",
            old_user=None):
        """A home with the program's settings and the user's name where the start-up keeps it:
        in the folder both programs share; `old_user` beside the program's settings, where an
        older version kept it."""
        home = os.path.join(self.tmp, "home_%s_%d_%s_%s_%s" % (program, all_labels, "_".join(map(str, margins)),
                                                            user, old_user))
        shared = os.path.join(home, "taludes")
        folder = os.path.join(shared, program)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, program.upper() + ".INI"), "wb") as f:
            f.write(settings(program, all_labels, margins))
        for where, name in ((shared, user), (folder, old_user)):
            if name is not None:
                with open(os.path.join(where, "new.syz"), "w") as f:
                    f.write("-1\n")
                with open(os.path.join(where, "KASTRIL.ID"), "w") as f:
                    f.write(name + "\n")
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = home
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        return env

    def run_batch(self, program, *extra, env=None, study=None):
        return subprocess.run([getattr(ARGS, program), "--batch", study or self.study] + list(extra),
                              env=env or self.env(program), capture_output=True, text=True, timeout=180)

    def read_dxf(self, path):
        import json
        r = subprocess.run([SYSTEM_PYTHON, "-c", READER, path], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)

    def factors(self, program):
        import json
        r = self.run_batch(program, "--json")
        self.assertEqual(r.returncode, 0, r.stderr)
        return {s["surface"]: abs(s["fs"]) for s in json.loads(r.stdout)["surfaces"]
                if s["surface"] != "current" and s["status"] == "converged"}

    # ---- DXF -------------------------------------------------------------------------------

    def test_dxf_layers_counts_order_and_labels(self):
        for program in ("bishop", "janbu"):
            for all_labels in (True, False):
                with self.subTest(program=program, labels=all_labels):
                    out = os.path.join(self.tmp, "%s_%d.DXF" % (program, all_labels))
                    r = self.run_batch(program, "--dxf", out, env=self.env(program, all_labels))
                    self.assertEqual(r.returncode, 0, r.stderr)
                    ents = self.read_dxf(out)
                    count = collections.Counter(e["layer"] for e in ents if e["layer"] not in ("DOVELAS", "NUMERACION"))
                    expected = dict(GEOMETRY_BISHOP if program == "bishop" else GEOMETRY_JANBU)
                    expected.update((LABELS_ALL if all_labels else LABELS_FEW)[program])
                    self.assertEqual(dict(count), expected)
                    # Entity order: ground, water table, interfaces, failure surface,
                    # reinforcement, loads, notes, slices.
                    order = [e["layer"] for e in ents if e["type"] != "TEXT"]
                    firsts = list(dict.fromkeys(order))
                    surface = "CIRCULO" if program == "bishop" else "FALLA"
                    vertical = "CONCENTRADAS" if program == "bishop" else "VERTICALES"
                    want = ["SUPERFICIE", "NAF", "ARCILLA", "ROCA", surface, "GEOTEXTIL", vertical, "DISTRIBUIDAS"]
                    if program == "janbu":
                        want.append("HORIZONTALES")
                    want.append("DOVELAS")
                    self.assertEqual(firsts, want)
                    # "&Dovelas" is checked when the window starts: every slice outlined and numbered.
                    numbers = [e["text"] for e in ents if e["layer"] == "NUMERACION"]
                    self.assertGreater(len(numbers), 5)
                    self.assertEqual(numbers, [str(k) for k in range(1, len(numbers) + 1)])
                    self.assertEqual(sum(1 for e in ents if e["layer"] == "DOVELAS"), 4 * len(numbers))
                    # The note with its own text.
                    self.assertIn("Corona del terraplén", [e.get("text") for e in ents])

    def test_dxf_arc_in_degrees_meets_its_radii(self):
        out = os.path.join(self.tmp, "arc.DXF")
        self.assertEqual(self.run_batch("bishop", "--dxf", out).returncode, 0)
        ents = [e for e in self.read_dxf(out) if e["layer"] == "CIRCULO"]
        self.assertEqual([e["type"] for e in ents], ["ARC", "LINE", "LINE"])
        xc, yc, radius, start, end = ents[0]["p"]
        self.assertLess(start, end)
        self.assertGreater(end - start, 10.0)  # degrees, not radians
        for line, angle in ((ents[1], start), (ents[2], end)):
            x1, y1, x2, y2 = line["p"]
            self.assertAlmostEqual(x1, xc, places=4)
            self.assertAlmostEqual(y1, yc, places=4)
            a = math.degrees(math.atan2(y2 - yc, x2 - xc)) % 360.0
            self.assertAlmostEqual(a, angle % 360.0, delta=0.01)
        x2, y2 = ents[1]["p"][2:]
        self.assertAlmostEqual(math.hypot(x2 - xc, y2 - yc), radius, places=3)

    def test_dxf_that_cannot_be_written(self):
        for target in (os.path.join(self.tmp, "no", "such", "x.DXF"), self.tmp):
            r = self.run_batch("bishop", "--dxf", target)
            self.assertEqual(r.returncode, 1)
            lines = r.stderr.strip().splitlines()
            self.assertEqual(len(lines), 1, r.stderr)
            self.assertIn(target, lines[0])
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "no")))
        self.assertEqual([f for f in os.listdir(self.tmp) if not f.startswith("home_")], [])

    # ---- Report ----------------------------------------------------------------------------

    def report(self, program, *extra, env=None, study=None):
        out = os.path.join(self.tmp, program + ".pdf")
        r = self.run_batch(program, "--report", out, *extra, env=env, study=study)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, "")
        return out

    def pdf_pages(self, path):
        r = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.split("\f")

    def test_report_sections_and_factors_equal_the_batch_result(self):
        for program in ("bishop", "janbu"):
            with self.subTest(program=program):
                pages = self.pdf_pages(self.report(program))
                text = "\f".join(pages)
                method = "BISHOP" if program == "bishop" else "JANBU"
                for needle in ("Ingenieros Asociados", "ANALISIS DE ESTABILIDAD - METODO DE " + method,
                               "Talud de ejemplo", "Aceleración Horizontal = 0 g (0 %)",
                               "Ancho de Dovelas = 1.00 [m]", "Número de Interfaces de Suelo = 2",
                               "Geotextil Geomalla GX-40 [4 T/m]", "CAPA No.", "PROPIEDADES DEL SUELO",
                               "[T/m3]", "[Grados]", "γ", "φ", "ZONA", "COORDENADAS ZONAS", "DE CALCULO"):
                    self.assertIn(needle, text)
                # The soils table: name, unit weight, cohesion and friction angle of each layer.
                for row in (r"Superficie\s+1\.90\s+1\.00\s+28\.00", r"ARCILLA\s+1\.80\s+2\.50\s+20\.00",
                            r"ROCA\s+2\.20\s+10\.00\s+40\.00"):
                    self.assertRegex(text, row)
                # Every saved surface's factor, to the two digits printed.
                printed = [float(x) for x in re.findall(r"FACTOR DE SEGURIDAD = ([0-9.]+)", text)]
                batch = self.factors(program)
                self.assertEqual(len(printed), 2)
                self.assertEqual(printed, [float("%.2f" % batch[k]) for k in sorted(batch)])
                if program == "bishop":
                    self.assertIn("CENTRO DEL CIRCULO (", text)
                # Each surface on its own page, then the drawing with its titles and axis labels,
                # then the calculation tables.
                report_pages = [i for i, p in enumerate(pages) if "FACTOR DE SEGURIDAD" in p]
                self.assertEqual(report_pages, [0, 1])
                drawing = pages[2]
                for needle in ("Terraplén sobre arcilla blanda", "Ejemplo de cálculo", "Corona del terraplén",
                               "ANALISIS DE ESTABILIDAD"):
                    self.assertIn(needle, drawing)
                self.assertRegex(drawing, r"\b60\b")
                self.assertRegex(drawing, r"\b35\b")
                self.assertTrue(any(re.search(r"SUMAS|Suma", p) for p in pages[3:]))

    def test_report_of_axes_off_the_origin_and_a_surface_without_factor(self):
        # k33_completo: axes from (5, -2.5), 80 x 40 m, ticks 5 and 2; saved circle 2 does not
        # cut the ground.
        out = os.path.join(self.tmp, "k33.pdf")
        r = self.run_batch("bishop", "--report", out, study=os.path.join(ARGS.fixtures, "k33_completo.KSL"))
        self.assertEqual(r.returncode, 0, r.stderr)
        pages = self.pdf_pages(out)
        # Saved circle 1 runs under the reservoir: the printed factor is simplified Bishop's, and
        # complete equilibrium (Spencer) on the same circle agrees with it.
        import json
        study = os.path.join(ARGS.fixtures, "k33_completo.KSL")
        factors = {}
        for method in ("bishop", "spencer"):
            j = self.run_batch("bishop", "--json", "--method", method, study=study)
            self.assertEqual(j.returncode, 0, j.stderr)
            factors[method] = json.loads(j.stdout)["surfaces"][1]["fs"]
        printed = re.search(r"FACTOR DE SEGURIDAD = ([0-9.]+)", pages[0])
        self.assertIsNotNone(printed, pages[0])
        self.assertEqual(printed.group(1), "%.2f" % factors["bishop"])
        self.assertAlmostEqual(factors["bishop"], factors["spencer"], delta=0.005 * factors["spencer"])
        self.assertIn("FACTOR DE SEGURIDAD: La Superficie de Falla no Corta el Terreno", pages[1])
        drawing = pages[2].split()
        for label in ("5", "10", "85", "-2.5", "-0.5", "35.5", "37.5"):
            self.assertIn(label, drawing)
        self.assertNotIn("0", drawing)

    def test_name_printed_is_the_shared_one(self):
        # The report's header, the drawing's title and the title block of each table.
        tables = len(self.factors("janbu"))
        for user, old, printed, absent in (("Geotecnia Compartida", "Nombre Antiguo", "Geotecnia Compartida", "Nombre Antiguo"),
                                           (None, "Nombre Antiguo", "Nombre Antiguo", "Geotecnia")):
            with self.subTest(shared=user, old=old):
                text = "\f".join(self.pdf_pages(self.report("janbu", env=self.env("janbu", user=user, old_user=old))))
                self.assertEqual(text.count(printed), 2 + tables)
                self.assertNotIn(absent, text)

    def test_name_file_that_is_no_regular_file_never_holds_a_run(self):
        # The shared name file replaced by a pipe nobody writes to, by a link to an endless
        # device and by a file of 3 MB: a run that prints no name never reads it, and a report
        # passes it over with a warning instead of waiting, running out of memory or printing it.
        for kind in ("fifo", "zero", "large"):
            with self.subTest(kind=kind):
                env = self.env("janbu", user=kind)
                name = os.path.join(env["XDG_DATA_HOME"], "taludes", "KASTRIL.ID")
                os.remove(name)
                if kind == "fifo":
                    os.mkfifo(name)
                elif kind == "zero":
                    os.symlink("/dev/zero", name)
                else:
                    with open(name, "w") as f:
                        f.write("Nombre Enorme " * 240000)
                r = self.run_batch("janbu", "--json", env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, "")
                out = os.path.join(self.tmp, "nombre_%s.pdf" % kind)
                r = self.run_batch("janbu", "--report", out, env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn("KASTRIL.ID", r.stderr)
                self.assertIn("no user name is printed", r.stderr)
                self.assertNotIn("Nombre Enorme", "".join(self.pdf_pages(out)))

    def test_long_name_is_printed_cut_to_its_first_line(self):
        env = self.env("janbu", user="largo")
        with open(os.path.join(env["XDG_DATA_HOME"], "taludes", "KASTRIL.ID"), "w") as f:
            f.write("Geotecnia " + "x" * 400 + "\nSegunda Linea\n")
        text = "".join(self.pdf_pages(self.report("janbu", env=env)))
        self.assertIn("Geotecnia xxxx", text)
        self.assertNotIn("x" * 200, text)
        self.assertNotIn("Segunda Linea", text)

    def test_print_folders_left_by_killed_runs_are_removed(self):
        # A report's print job runs through a pipe in a folder of its own under TMPDIR; a run
        # that is killed leaves it behind, and the next run removes it. A folder whose run still
        # lives, and folders of other names, stay.
        scratch = os.path.join(self.tmp, "scratch")
        os.makedirs(scratch)
        env = dict(self.env("janbu"), TMPDIR=scratch)
        dead = subprocess.Popen(["true"])
        dead.wait()
        stale = os.path.join(scratch, "taludes-pdf-%d-abc123" % dead.pid)
        alive = os.path.join(scratch, "taludes-pdf-%d-def456" % os.getpid())
        other = os.path.join(scratch, "otra-carpeta")
        for d in (stale, alive, other):
            os.makedirs(d)
            os.mkfifo(os.path.join(d, "salida.pdf"))
        self.report("janbu", env=env)
        self.assertEqual(sorted(os.listdir(scratch)), sorted([os.path.basename(alive), "otra-carpeta"]))
        # A run killed while it prints leaves its folder; the next run takes it away.
        study = os.path.join(ARGS.fixtures, "k33_completo.KSL")
        for _ in range(20):
            p = subprocess.Popen([ARGS.janbu, "--batch", study, "--report", os.path.join(self.tmp, "k.pdf"), "--full"],
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + 60
            while time.time() < deadline and p.poll() is None and \
                    not any(f.startswith("taludes-pdf-%d-" % p.pid) for f in os.listdir(scratch)):
                time.sleep(0.01)
            p.kill()
            p.wait()
            if any(f.startswith("taludes-pdf-%d-" % p.pid) for f in os.listdir(scratch)):
                break
        else:
            self.fail("no run was killed while it printed")
        self.report("janbu", env=env)
        self.assertEqual(sorted(os.listdir(scratch)), sorted([os.path.basename(alive), "otra-carpeta"]))

    def test_headings_name_the_method_of_the_numbers(self):
        for program, method, heading, factor in (
                ("bishop", "spencer", "METODO DE SPENCER", "FACTOR DE SEGURIDAD (SPENCER) = "),
                ("janbu", "mp", "METODO DE MORGENSTERN-PRICE", "FACTOR DE SEGURIDAD (MORGENSTERN-PRICE) = "),
                ("bishop", "ordinary", "METODO ORDINARIO", "FACTOR DE SEGURIDAD (ORDINARIO) = "),
                ("janbu", "janbu", "METODO DE JANBU", "FACTOR DE SEGURIDAD = ")):
            with self.subTest(program=program, method=method):
                import json
                r = self.run_batch(program, "--json", "--method", method)
                self.assertEqual(r.returncode, 0, r.stderr)
                converged = [s for s in json.loads(r.stdout)["surfaces"]
                             if s["surface"] != "current" and s["status"] == "converged"]
                self.assertTrue(converged)
                text = "\f".join(self.pdf_pages(self.report(program, "--method", method)))
                # Report, drawing and one table per converged surface: all of this method.
                self.assertEqual(text.count("ANALISIS DE ESTABILIDAD - " + heading), 2 + len(converged))
                self.assertEqual(text.count("ANALISIS DE ESTABILIDAD"), 2 + len(converged))
                printed = [float(x) for x in re.findall(re.escape(factor) + r"([0-9.]+)", text)]
                self.assertEqual(printed, [float("%.2f" % abs(s["fs"])) for s in converged])

    def test_seismic_coefficient_as_a_fraction_of_g(self):
        # k33_completo keeps a seismic coefficient of 10 % of g.
        pages = self.pdf_pages(self.report("bishop", study=os.path.join(ARGS.fixtures, "k33_completo.KSL")))
        text = "\f".join(pages)
        self.assertIn("Aceleración Horizontal = 0.1 g (10 %)", pages[0])
        self.assertNotRegex(text, r"(?<![.\d])10 g")
        # The tables' title block as it always was.
        self.assertIn("Aceleración Horizontal 0.10 G", text)

    def test_file_outputs_print_nothing_but_the_summary_when_asked(self):
        for program in ("bishop", "janbu"):
            outputs = (("--report", "r.pdf"), ("--dxf", "d.DXF"), ("--export-table", "t.xlsx"),
                       ("--export-table", "t.txt"), ("--print-table", "p.pdf"), ("--picture", "i.png"),
                       ("--save", "s.KSL"))
            for option, name in outputs:
                with self.subTest(program=program, option=option):
                    target = os.path.join(self.tmp, program + "_" + name)
                    r = self.run_batch(program, option, target)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(r.stdout, "")
                    self.assertTrue(os.path.isfile(target))
                    r = self.run_batch(program, option, target, "--summary")
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertTrue(r.stdout.startswith("file: " + self.study + "\nversion: KASTRIL3.3\n"), r.stdout)
                    self.assertIn("title 1: Talud de ejemplo", r.stdout)

    def words(self, path):
        """(page, yMin, yMax, word) of every word, in points from the page top."""
        r = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        out, page = [], -1
        for line in r.stdout.splitlines():
            if "<page " in line:
                page += 1
            m = re.search(r'yMin="([0-9.]+)".*yMax="([0-9.]+)">([^<]*)<', line)
            if m:
                out.append((page, float(m.group(1)), float(m.group(2)), m.group(3)))
        return out

    def test_long_report_goes_on_at_the_top_margin_of_the_next_page(self):
        # A printable height of 29.7 - 0.5 - 23.5 = 5.7 cm: the zones of a surface go on to
        # another page, so the data and the two surfaces take more than three pages.
        margins = (0.5, 0.5, 0.5, 23.5)
        pdf = self.report("bishop", env=self.env("bishop", margins=margins))
        words = self.words(pdf)
        pt = 72 / 2.54
        bottom = (29.7 - 23.5) * pt
        report_pages = sorted({p for p, _, _, w in words if w == "FACTOR"})
        last = report_pages[-1]
        self.assertGreater(last, 2)
        for page in range(last + 1):
            ys = [(y0, y1) for p, y0, y1, _ in words if p == page]
            self.assertTrue(ys, "empty page %d" % page)
            # Nothing below the printable bottom (half a line of text allowed around a row).
            self.assertLess(max(y1 for _, y1 in ys), bottom + 8, "page %d" % page)
            # Every page starts at the top margin (rows are centred on their line).
            self.assertLess(min(y0 for y0, _ in ys), 0.5 * pt + 2, "page %d" % page)
            self.assertGreater(min(y0 for y0, _ in ys), 0.5 * pt - 8, "page %d" % page)

    def gray(self, pdf, page, dpi):
        base = os.path.join(self.tmp, "page")
        subprocess.run(["pdftoppm", "-gray", "-r", str(dpi), "-f", str(page), "-l", str(page), pdf, base],
                       check=True, timeout=60)
        name = [f for f in os.listdir(self.tmp) if f.startswith("page") and f.endswith(".pgm")][0]
        with open(os.path.join(self.tmp, name), "rb") as f:
            data = f.read()
        os.remove(os.path.join(self.tmp, name))
        head = data.split(b"\n", 3)
        w, h = map(int, head[1].split())
        pixels = head[3]
        return w, h, lambda x, y: pixels[y * w + x]

    def test_drawing_page_stretched_to_the_printable_area(self):
        pdf = self.report("bishop")
        w, h, px = self.gray(pdf, 3, 72)  # pages 1-2: report; page 3: the drawing
        self.assertEqual((w, h), (595, 842))
        left = round(0.5 / 2.54 * 72)
        bottom = h - 1 - round(0.5 / 2.54 * 72)
        # The vertical axis runs along the left margin over the whole printable height and the
        # horizontal axis along the bottom margin over the whole printable width.
        column = sum(1 for y in range(left + 2, bottom - 2) if min(px(x, y) for x in range(left - 1, left + 2)) < 100)
        row = sum(1 for x in range(left + 2, w - left - 2) if min(px(x, y) for y in range(bottom - 1, bottom + 2)) < 100)
        self.assertGreater(column, 0.97 * (bottom - left - 4))
        self.assertGreater(row, 0.97 * (w - 2 * left - 4))

    def test_report_that_cannot_be_written(self):
        for target in (os.path.join(self.tmp, "no", "such", "r.pdf"), self.tmp):
            r = self.run_batch("janbu", "--report", target)
            self.assertEqual(r.returncode, 1)
            lines = r.stderr.strip().splitlines()
            self.assertEqual(len(lines), 1, r.stderr)
            self.assertIn(target, lines[0])
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "no")))
        self.assertEqual([f for f in os.listdir(self.tmp) if not f.startswith("home_")], [])
        # An existing report is replaced whole.
        target = os.path.join(self.tmp, "r.pdf")
        with open(target, "w") as f:
            f.write("old")
        self.assertEqual(self.run_batch("janbu", "--report", target).returncode, 0)
        with open(target, "rb") as f:
            self.assertEqual(f.read(5), b"%PDF-")
        self.assertEqual(sorted(f for f in os.listdir(self.tmp) if not f.startswith("home_")), ["r.pdf"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for opt in ("--bishop", "--janbu", "--fixtures", "--data"):
        parser.add_argument(opt, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
