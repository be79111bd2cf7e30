"""Import of the section from a DXF drawing in batch mode (--import-dxf): drawings made by
another writer (ezdxf), refusals with one line and nothing written, damaged and truncated
files, and the round trip of every verification study and the example through the programs' own
DXF export."""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
SYSTEM_PYTHON = "/usr/bin/python3"

# Drawings made with ezdxf (run by the system interpreter, which has it). Every drawing is the
# same section, in metres unless said: ground (0, 10) (15, 10) (35, 20) (60, 20); interface
# ARCILLA (0, 6) (30, 6.5) (60, 7); water table (0, 8) (20, 9) (40, 14) (60, 15).
GENERADOR = r'''
import ezdxf, sys, os
out = sys.argv[1]
GROUND = [(0, 10), (15, 10), (35, 20), (60, 20)]
ARCILLA = [(0, 6), (30, 6.5), (60, 7)]
WATER = [(0, 8), (20, 9), (40, 14), (60, 15)]

def lines_shuffled(msp, pts, layer, k=1.0):
    """The polyline as LINE pieces out of order, every other one reversed."""
    segs = [(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
    order = list(range(len(segs)))[::-1]
    order = order[1:] + order[:1]
    for n, i in enumerate(order):
        a, b = segs[i]
        if n % 2 == 0:
            a, b = b, a
        msp.add_line((a[0] * k, a[1] * k), (b[0] * k, b[1] * k), dxfattribs={"layer": layer})

def section(ver, name, k=1.0, units=None):
    d = ezdxf.new(ver)
    if units is not None:
        d.header["$INSUNITS"] = units
    msp = d.modelspace()
    lines_shuffled(msp, GROUND, "TERRENO", k)
    pts = [(x * k, y * k) for x, y in ARCILLA]
    if ver == "R12":
        msp.add_polyline2d(pts, dxfattribs={"layer": "ARCILLA"})
    else:
        # The middle vertex carries a bulge: the segment after it is an arc in the drawing.
        msp.add_lwpolyline([(pts[0][0], pts[0][1], 0, 0, 0), (pts[1][0], pts[1][1], 0, 0, 0.3),
                            (pts[2][0], pts[2][1], 0, 0, 0)], format="xyseb", dxfattribs={"layer": "ARCILLA"})
    # The water table drawn in a block at half size, placed with a scale of 2 and an offset:
    # its entities are on layer 0 and take the reference's layer.
    blk = d.blocks.new(name="FREATICO_BLOQUE")
    half = [((x * k - 5.0 * k) / 2.0, (y * k - 3.0 * k) / 2.0) for x, y in WATER]
    for a, b in zip(half, half[1:]):
        blk.add_line(a, b, dxfattribs={"layer": "0"})
    msp.add_blockref("FREATICO_BLOQUE", (5.0 * k, 3.0 * k), dxfattribs={"layer": "NIVEL_FREATICO", "xscale": 2, "yscale": 2})
    msp.add_text("Talud", dxfattribs={"layer": "TEXTOS"})
    msp.add_circle((10 * k, 30 * k), 2 * k, dxfattribs={"layer": "CIRCULOS"})
    d.saveas(os.path.join(out, name))

section("R12", "r12.dxf")
section("R2013", "r2013.dxf")
section("R2013", "mm.dxf", k=1000.0, units=4)

# An overhang: the ground turns back to the left at (35, 20).
d = ezdxf.new("R2013")
d.modelspace().add_lwpolyline([(0, 10), (15, 10), (35, 20), (30, 25), (60, 25)], dxfattribs={"layer": "TERRENO"})
d.saveas(os.path.join(out, "voladizo.dxf"))
# A vertical step at x = 35 from 20 to 24.
d = ezdxf.new("R2013")
d.modelspace().add_lwpolyline([(0, 10), (15, 10), (35, 20), (35, 24), (60, 24)], dxfattribs={"layer": "TERRENO"})
d.saveas(os.path.join(out, "escalon.dxf"))
# A ground of 150 points: a parabola y = 10 + x^2 / 150 over 0..149.
d = ezdxf.new("R2013")
d.modelspace().add_lwpolyline([(x, 10 + x * x / 150.0) for x in range(150)], dxfattribs={"layer": "TERRENO"})
d.saveas(os.path.join(out, "denso.dxf"))
# Two separate lines on the ground layer.
d = ezdxf.new("R2013")
m = d.modelspace()
m.add_line((0, 10), (15, 10), dxfattribs={"layer": "TERRENO"})
m.add_line((16, 10), (35, 20), dxfattribs={"layer": "TERRENO"})
d.saveas(os.path.join(out, "cortado.dxf"))
# 21 interfaces.
d = ezdxf.new("R2013")
m = d.modelspace()
m.add_line((0, 30), (60, 30), dxfattribs={"layer": "TERRENO"})
for i in range(21):
    m.add_line((0, 29 - i), (60, 29 - i), dxfattribs={"layer": "CAPA%02d" % i})
d.saveas(os.path.join(out, "capas21.dxf"))
'''

# The section every drawing above holds, as the study should hold it.
GROUND = [(0, 10), (15, 10), (35, 20), (60, 20)]
ARCILLA = [(0, 6), (30, 6.5), (60, 7)]
WATER = [(0, 8), (20, 9), (40, 14), (60, 15)]


def leer_lineas_ksl(ruta):
    """The axes, the ground, the water table and the interfaces of a study of the current
    version, read from its text."""
    with open(ruta, "rb") as f:
        lin = f.read().decode("cp1252").split("\r\n")
    assert lin[0] == "KASTRIL3.3", lin[0]
    nums = lambda s: [float(t) for t in s.split()]
    x0, y0 = nums(lin[4])
    tx, ty = nums(lin[5])
    lx, ly, _ = nums(lin[6])
    cuentas = [int(nums(lin[8 + k])[0]) for k in range(8)]
    i = 18
    def puntos(n):
        nonlocal i
        p = [tuple(nums(lin[i + k])) for k in range(n)]
        i += n
        return p
    ground = puntos(cuentas[0])
    water = puntos(cuentas[1])
    interfaces = []
    for _ in range(cuentas[5]):
        n = int(nums(lin[i])[0])
        nombre = lin[i + 1]
        i += 2
        interfaces.append((nombre, puntos(n)))
    return {"axes": (x0, y0, lx, ly, tx, ty), "ground": ground, "water": water, "interfaces": interfaces}


class ImportarDxf(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="talud_dxf_")
        cls.dib = os.path.join(cls.tmp, "dibujos")
        os.makedirs(cls.dib)
        subprocess.run([SYSTEM_PYTHON, "-c", GENERADOR, cls.dib], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_prog(self, program, *args):
        exe = ARGS.bishop if program == "bishop" else ARGS.janbu
        r = subprocess.run([exe, "--batch"] + list(args), capture_output=True, stdin=subprocess.DEVNULL,
                           timeout=120)
        return r.returncode, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")

    def importar(self, dibujo, *extra, program="bishop"):
        out = os.path.join(self.tmp, os.path.basename(dibujo) + "_" + program + ".KSL")
        if os.path.exists(out):
            os.remove(out)
        rc, so, se = self.run_prog(program, "--import-dxf", dibujo, "--save", out, *extra)
        return rc, so, se, out

    def assertLineaCerca(self, got, want, tol=0.001, msg=""):
        self.assertEqual(len(got), len(want), "%s: %s != %s" % (msg, got, want))
        for (gx, gy), (wx, wy) in zip(got, want):
            self.assertLessEqual(abs(gx - wx), tol, "%s: %s != %s" % (msg, got, want))
            self.assertLessEqual(abs(gy - wy), tol, "%s: %s != %s" % (msg, got, want))

    def assertSeccion(self, ruta, msg):
        s = leer_lineas_ksl(ruta)
        self.assertLineaCerca(s["ground"], GROUND, msg=msg + " ground")
        self.assertLineaCerca(s["water"], WATER, msg=msg + " water")
        self.assertEqual([n for n, _ in s["interfaces"]], ["ARCILLA"], msg)
        self.assertLineaCerca(s["interfaces"][0][1], ARCILLA, msg=msg + " ARCILLA")
        return s

    def test_dibujos_de_otro_escritor(self):
        """R12 (POLYLINE) and R2013 (LWPOLYLINE with a bulge), LINE pieces out of order and
        reversed, a block reference scaled and moved, a drawing in millimetres ($INSUNITS 4):
        the roles suggested from the layer names give the section in metres, in both programs."""
        for nombre in ("r12.dxf", "r2013.dxf", "mm.dxf"):
            for program in ("bishop", "janbu"):
                with self.subTest(dibujo=nombre, program=program):
                    rc, so, se, out = self.importar(os.path.join(self.dib, nombre), "--lang", "en",
                                                    program=program)
                    self.assertEqual(rc, 0, se)
                    self.assertEqual(so, "")
                    s = self.assertSeccion(out, nombre)
                    # The axes frame the section: 0..60 by 6..20 inside them.
                    x0, y0, lx, ly, tx, ty = s["axes"]
                    self.assertTrue(x0 < 0 and x0 + lx > 60 and y0 < 6 and y0 + ly > 20, s["axes"])
                    self.assertGreater(tx, 0)
                    # The bulge of the R2013 drawing is taken as a straight chord, and said so.
                    if nombre != "r12.dxf":
                        self.assertIn('"ARCILLA": 1 arc segments of polylines taken as straight chords', se)
                    else:
                        self.assertEqual(se, "")
                    # The study is one the programs analyse: it opens and summarises.
                    rc, so, se = self.run_prog(program, out, "--summary")
                    self.assertEqual(rc, 0, se)
                    self.assertIn("interfaces: 1 [ARCILLA: 3 points]", so)

    def test_roles_dados_y_unidades(self):
        """--layers assigns roles by name (an interface renamed, the water table left out);
        --units overrides the drawing's unit, --offset moves the section."""
        dib = os.path.join(self.dib, "r2013.dxf")
        rc, so, se, out = self.importar(dib, "--layers", "ground=TERRENO,interface:ARCILLA BLANDA=ARCILLA",
                                        "--units", "cm", "--offset", "100,50")
        self.assertEqual(rc, 0, se)
        s = leer_lineas_ksl(out)
        self.assertLineaCerca(s["ground"], [(100 + x / 100, 50 + y / 100) for x, y in GROUND])
        self.assertEqual(s["water"], [])
        self.assertEqual([n for n, _ in s["interfaces"]], ["ARCILLA BLANDA"])
        # A failure polyline is janbu's; a missing layer is refused.
        rc, so, se, out = self.importar(dib, "--layers", "ground=TERRENO,polyline=ARCILLA")
        self.assertEqual(rc, 2)
        self.assertIn("janbu", se)
        rc, so, se, out = self.importar(dib, "--layers", "ground=TERRENO,polyline:SF1=ARCILLA", program="janbu")
        self.assertEqual(rc, 0, se)
        rc, so, se, out = self.importar(dib, "--layers", "ground=NOSUCH")
        self.assertEqual(rc, 1)
        self.assertIn("NOSUCH", se)
        self.assertFalse(os.path.exists(out))
        # --summary tells the roles taken and the study written.
        rc, so, se, out = self.importar(dib, "--summary", "--lang", "en")
        self.assertEqual(rc, 0, se)
        for t in ("layer TERRENO: ground", "layer ARCILLA: interface ARCILLA", "layer NIVEL_FREATICO: water",
                  "ground points: 4", "water-table points: 4", "interfaces: 1 [ARCILLA: 3 points]"):
            self.assertIn(t, so)
        # A study to put the lines into that cannot be read: refused, nothing written.
        rc, so, se, out = self.importar(dib, "--into", os.path.join(self.tmp, "no_existe.KSL"))
        self.assertEqual(rc, 1)
        self.assertEqual(len(se.strip().splitlines()), 1, se)
        self.assertIn("no_existe.KSL", se)
        self.assertFalse(os.path.exists(out))

    def test_rechazos(self):
        """Each refusal: status 1, one line on standard error naming the drawing, the layer and the
        place, nothing on standard output, no study written."""
        casos = [
            ("voladizo.dxf", (), ["TERRENO", "overhang", "(35.000, 20.000)"]),
            ("escalon.dxf", (), ["TERRENO", "vertical step", "x = 35.000"]),
            ("denso.dxf", (), ["TERRENO", "150 points", "100"]),
            ("cortado.dxf", (), ["TERRENO", "2 separate lines", "(15.000, 10.000)"]),
            ("capas21.dxf", (), ["21 interfaces", "20"]),
            ("r2013.dxf", ("--layers", "water=NIVEL_FREATICO"), ["ground surface"]),
        ]
        for nombre, extra, textos in casos:
            with self.subTest(dibujo=nombre):
                rc, so, se, out = self.importar(os.path.join(self.dib, nombre), "--lang", "en", *extra)
                self.assertEqual(rc, 1, se)
                self.assertEqual(so, "")
                self.assertEqual(len(se.strip().splitlines()), 1, se)
                self.assertIn(nombre, se)
                for t in textos:
                    self.assertIn(t, se)
                self.assertFalse(os.path.exists(out))

    def test_simplificar(self):
        """A layer of 150 points is reduced to 100 with --simplify: the ends stay, every point kept
        lies on the parabola, and the elevation between kept points departs from it by no more than
        the change the warning reports."""
        rc, so, se, out = self.importar(os.path.join(self.dib, "denso.dxf"), "--simplify", "--lang", "en")
        self.assertEqual(rc, 0, se)
        self.assertIn("150 points reduced to 100", se)
        cambio = float(se.split("at most ")[1].split(" m")[0])
        g = leer_lineas_ksl(out)["ground"]
        self.assertEqual(len(g), 100)
        self.assertEqual(g[0], (0.0, 10.0))
        self.assertLineaCerca([g[-1]], [(149.0, 10 + 149 * 149 / 150.0)])
        for x, y in g:
            self.assertAlmostEqual(y, 10 + x * x / 150.0, places=3)
        # The reported change is the largest gap between the parabola and the chords at the
        # dropped abscissas, worked out here from the kept points; a chord of a convex curve lies
        # above it, by at most (dx)^2 / (4 * 150) over a chord of width dx.
        peor = 0.0
        for x in range(150):
            for (xa, ya), (xb, yb) in zip(g, g[1:]):
                if xa <= x <= xb:
                    peor = max(peor, ya + (yb - ya) * (x - xa) / (xb - xa) - (10 + x * x / 150.0))
                    break
        self.assertAlmostEqual(cambio, peor, places=3)
        anchos = max(xb - xa for (xa, _), (xb, _) in zip(g, g[1:]))
        # (Within the single precision of the stored elevations, about 1e-5 m at 150 m.)
        self.assertLessEqual(peor, anchos ** 2 / 600.0 + 1e-4)

    def test_archivos_danados(self):
        """A damaged number, a text that is not DXF, an empty file, a binary file and the drawing
        cut at every 53rd byte: status 1, one line that names the file, no study written, no crash."""
        with open(os.path.join(self.dib, "r2013.dxf"), "rb") as f:
            bueno = f.read()
        danados = {
            "numero.dxf": bueno.replace(b"\n 10\n0.0\n", b"\n 10\nx.0\n", 1) if b"\n 10\n0.0\n" in bueno
            else bueno.replace(b"\n 10\n", b"\n 10\nabc\n 10\n", 1),
            "texto.dxf": b"this is not a drawing\n",
            "vacio.dxf": b"",
            "binario.dxf": bytes(range(256)) * 4,
        }
        for nombre, datos in danados.items():
            with self.subTest(dibujo=nombre):
                ruta = os.path.join(self.tmp, nombre)
                with open(ruta, "wb") as f:
                    f.write(datos)
                rc, so, se, out = self.importar(ruta)
                self.assertEqual(rc, 1, se)
                self.assertEqual(len(se.strip().splitlines()), 1, se)
                self.assertIn(nombre, se)
                self.assertFalse(os.path.exists(out))
        ruta = os.path.join(self.tmp, "cortado_en.dxf")
        fallos = []
        for n in range(1, len(bueno) - 8, 53):
            with open(ruta, "wb") as f:
                f.write(bueno[:n])
            rc, so, se, out = self.importar(ruta)
            if rc != 1 or len(se.strip().splitlines()) != 1 or os.path.exists(out):
                fallos.append((n, rc, se[-200:]))
        self.assertEqual(fallos, [])

    def texto_dxf(self, nombre, entidades, bloques=""):
        """A drawing written as text (ezdxf refuses some of the names and sizes tried here)."""
        g = lambda c, v: "%d\n%s\n" % (c, v)
        s = (g(0, "SECTION") + g(2, "BLOCKS") + bloques + g(0, "ENDSEC")) if bloques else ""
        s += g(0, "SECTION") + g(2, "ENTITIES") + entidades + g(0, "ENDSEC") + g(0, "EOF")
        ruta = os.path.join(self.tmp, nombre)
        with open(ruta, "wb") as f:
            f.write(s.encode("utf-8"))
        return ruta

    @staticmethod
    def linea_dxf(capa, pts):
        g = lambda c, v: "%d\n%s\n" % (c, v)
        return "".join(g(0, "LINE") + g(8, capa) + g(10, a[0]) + g(20, a[1]) + g(30, 0) + g(11, b[0]) +
                       g(21, b[1]) + g(31, 0) for a, b in zip(pts, pts[1:]))

    def test_formas_extremas(self):
        """A light polyline of more vertices than the DXF library holds, arcs with huge angles,
        an array and a nest of block references that multiply, many pieces of one line and many
        layers: each ends with status 0 or 1 (one line naming the drawing, nothing written)."""
        g = lambda c, v: "%d\n%s\n" % (c, v)
        suelo = self.linea_dxf("TERRENO", GROUND)
        n = 40000
        lw = (g(0, "LWPOLYLINE") + g(8, "TERRENO") + g(90, n) + g(70, 0) +
              "".join(g(10, i / 100.0) + g(20, 10 + (i % 7) / 10.0) for i in range(n)))
        arco = lambda a0: (g(0, "ARC") + g(8, "TERRENO") + g(10, 30) + g(20, 10) + g(30, 0) + g(40, 5) +
                           g(50, a0) + g(51, 90))
        bloque = lambda nombre, cuerpo: (g(0, "BLOCK") + g(8, 0) + g(2, nombre) + g(70, 0) + g(10, 0) +
                                         g(20, 0) + g(30, 0) + g(3, nombre) + cuerpo + g(0, "ENDBLK") + g(8, 0))
        ref = lambda nombre, x=0: g(0, "INSERT") + g(8, "TERRENO") + g(2, nombre) + g(10, x) + g(20, 0) + g(30, 0)
        minsert = ref("UNA") + g(70, 32767) + g(71, 32767) + g(44, 1) + g(45, 1)
        nido = "".join(bloque("NIVEL%d" % k, "".join(
            self.linea_dxf("0", [(i, 0), (i + 0.5, 0)]) if k == 9 else ref("NIVEL%d" % (k + 1), i)
            for i in range(10))) for k in range(9, 0, -1))
        zigzag = lambda i: (i * 0.01, 10 + (i % 2) * 0.01)
        trozos = "".join(self.linea_dxf("TERRENO", [zigzag(i), zigzag(i + 1)]) for i in range(20000))
        capas = suelo + "".join(self.linea_dxf("C%d" % i, [(0, 5), (60, 5)]) for i in range(10001))
        casos = [
            # name, entities, blocks, extra arguments, status, text of the message
            ("largo.dxf", lw, "", ["--simplify"], 0, "40000 points reduced to 100"),
            ("arco_1e20.dxf", arco("1e20") + suelo, "", [], 1, "separate lines"),
            ("arco_1e15.dxf", arco("1e15") + suelo, "", [], 1, "separate lines"),
            ("minsert.dxf", minsert, bloque("UNA", self.linea_dxf("0", [(0, 0), (0.5, 0)])), [], 1,
             'block "UNA" gives 1073676289 pieces with 2147352578 points where it is placed'),
            ("nido.dxf", ref("NIVEL1"), nido, [], 1, 'block "NIVEL1" gives 1000000000 pieces'),
            ("trozos.dxf", trozos, "", ["--simplify"], 0, "20001 points reduced to 100"),
            ("capas.dxf", capas, "", [], 1, "on 10002 layers; an import takes at most 10000"),
        ]
        for nombre, ent, blq, extra, rc_esperado, texto in casos:
            with self.subTest(dibujo=nombre):
                ruta = self.texto_dxf(nombre, ent, blq)
                rc, so, se, out = self.importar(ruta, "--lang", "en", *extra)
                self.assertEqual(rc, rc_esperado, se)
                self.assertIn(texto, se)
                if rc == 1:
                    self.assertEqual(len(se.strip().splitlines()), 1, se)
                    self.assertIn(nombre, se)
                self.assertEqual(os.path.exists(out), rc == 0)
                if rc == 0:
                    self.assertEqual(len(leer_lineas_ksl(out)["ground"]), 100)

    def test_nombres_de_capa(self):
        """Layer names with a control character or DEL, of 1024 characters and more, and of
        multi-byte characters past the limit: the study written is one the programs read back,
        its interfaces named with the controls as '_' and cut to 255 characters, the same on
        every run."""
        casos = [
            ("A\x01B", "A_B"),
            ("DEL\x7f", "DEL_"),
            ("N" * 1024, "N" * 255),
            ("M" * 2000, "M" * 255),
            ("\u00f1" * 300, "\u00f1" * 255),
        ]
        for capa, esperado in casos:
            with self.subTest(capa=capa[:12], largo=len(capa)):
                ruta = self.texto_dxf("nombres.dxf", self.linea_dxf("TERRENO", GROUND) +
                                      self.linea_dxf(capa, ARCILLA))
                escritos = []
                for _ in range(2):
                    rc, so, se, out = self.importar(ruta, "--lang", "en")
                    self.assertEqual(rc, 0, se)
                    with open(out, "rb") as f:
                        escritos.append(f.read())
                    rc, so, se = self.run_prog("bishop", out, "--summary")
                    self.assertEqual(rc, 0, se)
                    nombres = [n for n, _ in leer_lineas_ksl(out)["interfaces"]]
                    self.assertEqual(nombres, [esperado.encode("cp1252", "replace").decode("cp1252")])
                self.assertEqual(escritos[0], escritos[1])

    def test_limite_de_tiempo(self):
        """--time-limit is taken by the import as by every other command: a valid value lets the
        import run, a bad one is a usage error, and an import that outlasts it is stopped with
        status 1 and nothing written."""
        dib = os.path.join(self.dib, "r2013.dxf")
        rc, so, se, out = self.importar(dib, "--time-limit", "60")
        self.assertEqual(rc, 0, se)
        self.assertSeccion(out, "time limit")
        # An array of 316 by 316 copies of a line (99 856 pieces to read and join, some hundred
        # times the limit on any machine) stopped after 5 ms.
        g = lambda c, v: "%d\n%s\n" % (c, v)
        bloque = (g(0, "BLOCK") + g(8, 0) + g(2, "UNA") + g(70, 0) + g(10, 0) + g(20, 0) + g(30, 0) +
                  g(3, "UNA") + self.linea_dxf("0", [(0, 0), (0.5, 0.25)]) + g(0, "ENDBLK") + g(8, 0))
        matriz = (g(0, "INSERT") + g(8, "TERRENO") + g(2, "UNA") + g(10, 0) + g(20, 0) + g(30, 0) +
                  g(70, 316) + g(71, 316) + g(44, 1) + g(45, 1))
        lento = self.texto_dxf("lento.dxf", matriz, bloque)
        rc, so, se, out = self.importar(lento, "--time-limit", "0.005")
        self.assertEqual(rc, 1, se)
        self.assertEqual(se, "bishop: time limit of 0.005 s reached; the run was stopped\n")
        self.assertFalse(os.path.exists(out))
        for malo in ("0", "-1", "x", "nan"):
            with self.subTest(valor=malo):
                rc, so, se, out = self.importar(dib, "--time-limit", malo)
                self.assertEqual(rc, 2, se)
                self.assertIn("--time-limit expects a number of seconds greater than zero", se)
                self.assertFalse(os.path.exists(out))

    def test_into_conserva_el_complemento(self):
        """--into keeps the study's companion file: its settings, the seismic variable, soil 0's and
        ARCILLA's variables (renumbered to ARCILLA's new layer) stay; those of ROCA, an interface
        the drawing does not have, are dropped with a warning naming it."""
        base = os.path.join(self.tmp, "B.KSL")
        dos = self.texto_dxf("dos.dxf", self.linea_dxf("TERRENO", GROUND) +
                             self.linea_dxf("ROCA", [(0, 2), (60, 2)]) + self.linea_dxf("ARCILLA", ARCILLA))
        rc, so, se = self.run_prog("janbu", "--import-dxf", dos, "--save", base)
        self.assertEqual(rc, 0, se)
        self.assertEqual([n for n, _ in leer_lineas_ksl(base)["interfaces"]], ["ROCA", "ARCILLA"])
        ksa = os.path.join(self.tmp, "B.KSA")
        with open(ksa, "w") as f:
            f.write("TALUD-COMPLEMENTO 1\nsampling latin-hypercube\nsamples 2000\nseed 7\n"
                    "surface current\nvariable 0 c normal 0.5 - -\nvariable 1 phi normal 2 - -\n"
                    "variable 2 c lognormal 0.3 0 -\nvariable - seismic normal 1 - -\n"
                    "correlation 2 -0.4\ncorrelation 1 0.2\n")
        rc, so, se = self.run_prog("janbu", "--import-dxf", os.path.join(self.dib, "r2013.dxf"),
                                   "--into", base, "--save", base, "--lang", "en")
        self.assertEqual(rc, 0, se)
        self.assertEqual([n for n, _ in leer_lineas_ksl(base)["interfaces"]], ["ARCILLA"])
        self.assertTrue(os.path.exists(ksa))
        with open(ksa) as f:
            lineas = [l for l in f.read().splitlines() if l and not l.startswith("#")]
        self.assertEqual(lineas, ["TALUD-COMPLEMENTO 1", "sampling latin-hypercube", "samples 2000", "seed 7",
                                  "surface current", "variable 0 c normal 0.5 - -",
                                  "variable 1 c lognormal 0.3 0 -", "variable - seismic normal 1 - -",
                                  "correlation 1 -0.4"])
        avisos = [l for l in se.splitlines() if "warning" in l]
        self.assertEqual(len(avisos), 1, se)
        self.assertIn('soil "ROCA" (phi, correlation c-phi) is dropped', avisos[0])
        # Into another file: the companion goes with the new study, the old one stays.
        otro = os.path.join(self.tmp, "C.KSL")
        rc, so, se = self.run_prog("janbu", "--import-dxf", os.path.join(self.dib, "r2013.dxf"),
                                   "--into", base, "--save", otro)
        self.assertEqual(rc, 0, se)
        with open(os.path.join(self.tmp, "C.KSA")) as f, open(ksa) as g:
            self.assertEqual(f.read(), g.read())

    def test_ida_y_vuelta(self):
        """Every verification study and the example, exported with --dxf and imported back: the
        new study has the same ground, water table and interfaces within 1 mm, its roles found from
        the export's own layer names; the lines put back into the original study (--into) give the
        same factor on every saved surface."""
        ver = os.path.join(ARGS.data, "verification")
        with open(os.path.join(ver, "casos.json"), encoding="utf-8") as f:
            casos = json.load(f)
        estudios = {}
        for caso in casos["cases"]:
            estudios.setdefault(caso["file"], set()).add(caso["program"])
        for nombre in sorted(os.listdir(ver)):
            if nombre.endswith(".KSL"):
                estudios.setdefault(nombre, set())
        self.assertGreaterEqual(len(estudios), 13)
        estudios = {os.path.join(ver, k): (v or {"bishop", "janbu"}) for k, v in estudios.items()}
        estudios[os.path.join(ARGS.data, "examples", "ejemplo.KSL")] = {"bishop", "janbu"}
        self.comparados = 0
        for ruta, programas in sorted(estudios.items()):
            for program in sorted(programas):
                with self.subTest(estudio=os.path.basename(ruta), program=program):
                    self.ida_y_vuelta(ruta, program)
        # Every study has a surface with a factor in one program at least.
        self.assertGreaterEqual(self.comparados, len(estudios))

    def ida_y_vuelta(self, ruta, program):
        base = os.path.join(self.tmp, "rt_" + program + "_" + os.path.basename(ruta))
        dxf = base + ".DXF"
        rc, so, se = self.run_prog(program, ruta, "--dxf", dxf)
        self.assertEqual(rc, 0, se)
        original = leer_lineas_ksl(ruta)
        rc, so, se, nuevo = self.importar(dxf, program=program)
        self.assertEqual(rc, 0, se)
        s = leer_lineas_ksl(nuevo)
        self.assertLineaCerca(s["ground"], original["ground"], msg="ground")
        self.assertLineaCerca(s["water"], original["water"], msg="water")
        self.assertEqual([n for n, _ in s["interfaces"]], [n for n, _ in original["interfaces"]])
        for (n, a), (_, b) in zip(s["interfaces"], original["interfaces"]):
            self.assertLineaCerca(a, b, msg=n)
        # The lines put back into the study, whose soils, loads and surfaces stay.
        vuelta = base + "_vuelta.KSL"
        rc, so, se = self.run_prog(program, "--import-dxf", dxf, "--into", ruta, "--save", vuelta)
        self.assertEqual(rc, 0, se)
        factores = []
        for r in (ruta, vuelta):
            rc, so, se = self.run_prog(program, r, "--json", "--epsilon", "0.0001")
            self.assertEqual(rc, 0, se)
            factores.append([(x["surface"], x["status"], x["fs"]) for x in json.loads(so)["surfaces"]])
        self.assertEqual(len(factores[0]), len(factores[1]))
        for a, b in zip(*factores):
            self.assertEqual(a[:2], b[:2])
            if a[2] is not None:
                self.assertAlmostEqual(a[2], b[2], delta=1e-4 * a[2], msg="%s != %s" % (a, b))
                self.comparados += 1


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for opt in ("--bishop", "--janbu", "--fixtures", "--data"):
        parser.add_argument(opt, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
