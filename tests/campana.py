#!/usr/bin/env python3
"""Robustness campaign of batch mode, run under a time limit (`timeout`) and a memory limit
(`ulimit -v`) on every run:

  * a table of bad arguments (missing, empty and absurd values, unknown options, studies that are
    folders, devices or garbage);
  * a table of degenerate studies (slice widths from 0 to 3.4e38, grounds of one point, vertical,
    reversed, huge or tiny, zero soils, huge loads, reservoirs and seismic coefficients, circles
    and polylines that touch, fold or vanish) through every command and writer;
  * damaged per-user settings files (pipes, /dev/zero, huge, binary);
  * drawings that push the DXF import (long polylines, huge arc angles, block references that
    multiply, many pieces and layers, layer names the study cannot hold); every study written is
    read back;
  * in full mode, kill-during-write loops: every writer (study, DXF, workbook, text export,
    report PDF, printed tables PDF, picture PNG, settings) killed at random moments; the target
    must always be the old file or the complete new one.

A run fails the campaign when it aborts or dies of a signal, hangs past the time limit, prints a
NaN or an infinity, or ends with a status other than 0, 1 and 2.

  tests/campana.py --bishop B --janbu J --data DATA --escritor E            # a small sample (CI)
  tests/campana.py --bishop B --janbu J --data DATA --escritor E --completa # everything
  tests/campana.py ... --completa --solo dxf                                 # the DXF import only
"""
import argparse
import os
import random
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "batch"))
import ksl  # noqa: E402

NAN = re.compile(rb"(?<![A-Za-z_])(nan|inf|infinity)(?![A-Za-z_])", re.IGNORECASE)


class Campana:
    def __init__(self, a):
        self.a = a
        self.tmp = tempfile.mkdtemp(prefix="talud_campana_")
        self.home = os.path.join(self.tmp, "home")
        for program in ("bishop", "janbu"):
            os.makedirs(os.path.join(self.home, "taludes", program))
        with open(os.path.join(self.home, "taludes", "KASTRIL.ID"), "w") as f:
            f.write("Campana\n")
        self.out = os.path.join(self.tmp, "out")
        os.makedirs(self.out)
        self.rng = random.Random(a.semilla)
        self.runs = 0
        self.failures = []
        self.kills = {}

    # ---- running ---------------------------------------------------------------------------

    def env(self):
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = self.home
        for v in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(v, None)
        return env

    def limits(self):
        memory = self.a.memoria << 20

        def apply():
            # AddressSanitizer reserves terabytes of address space for its shadow memory: a
            # sanitized build runs without the limit (the optimised build runs under it).
            if not os.environ.get("TALUD_SANITIZADO"):
                resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            os.setsid()
        return apply

    def run(self, what, argv, outputs=()):
        """One run under the limits; records a failure unless it ends cleanly."""
        self.runs += 1
        cmd = ["timeout", "-s", "KILL", str(self.a.tiempo)] + argv
        t0 = time.monotonic()
        # In the campaign's own folder: a bare value such as "-" given to a writer names a file
        # relative to it.
        p = subprocess.run(cmd, env=self.env(), capture_output=True, preexec_fn=self.limits(),
                           stdin=subprocess.DEVNULL, cwd=self.tmp)
        dt = time.monotonic() - t0
        problem = None
        if p.returncode == 137 or p.returncode == -signal.SIGKILL:
            problem = "hang (killed after %d s)" % self.a.tiempo
        elif p.returncode < 0 or p.returncode > 128:
            problem = "died of signal %d" % (p.returncode - 128 if p.returncode > 128 else -p.returncode)
        elif p.returncode not in (0, 1, 2):
            problem = "status %d" % p.returncode
        elif NAN.search(p.stdout):
            problem = "NaN or infinity in the output: %r" % NAN.search(p.stdout).group(0)
        else:
            for o in outputs:
                if os.path.isfile(o) and o.lower().endswith((".ksl", ".dxf", ".txt")):
                    with open(o, "rb") as f:
                        m = NAN.search(f.read())
                    if m:
                        problem = "NaN or infinity in %s: %r" % (os.path.basename(o), m.group(0))
        if problem:
            self.failures.append("%s: %s\n    %s\n    %s" % (
                what, problem, " ".join(repr(x) if not x or " " in x else x for x in argv)[:400],
                p.stderr.decode("utf-8", "replace").strip()[-400:]))
        return p, dt

    # ---- bad arguments ---------------------------------------------------------------------

    def nodos(self):
        """Device nodes of our own, where they can be made, as targets (never the system's)."""
        nodos = []
        for name, minor in (("nulo", 3), ("lleno", 7)):
            path = os.path.join(self.tmp, name)
            try:
                os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, minor))
                nodos.append(path)
            except OSError:
                pass
        return nodos

    def argumentos_malos(self):
        d = self.out
        fifo = os.path.join(self.tmp, "tuberia")
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        values = ["", "-", "--", "0", "-1", "nan", "inf", "-inf", "1e309", "1e-320",
                  "99999999999999999999", "x" * 5000, "ñandú", "/", d, fifo,
                  os.path.join(d, "no", "existe", "x.out"), "1x", "x1", "0x0", "16x16", "20001x1",
                  "1,2,3", "0,0,0,0,0,0", "1,1,0,0,1,1", "nan,0,1,1,2,2", "0,0,1,1,201,1",
                  "-1e308,-1e308,1e308,1e308,200,200", "\x7f", " ", "a b", "all", "spencer",
                  "janbu", "bishop", "mp", "ordinary", "en", "EN", "es"] + self.nodos()
        options = ["--save", "--picture", "--report", "--dxf", "--export-table", "--print-table",
                   "--size", "--epsilon", "--lang", "--grid", "--method", "--methods",
                   "--time-limit"]
        flags = ["--json", "--slices", "--table", "--summary", "--search", "--batch", "--bogus",
                 "-x", "--json=1", "--methods"]
        studies = [self.estudio_ejemplo(), os.path.join(d, "no_existe.KSL"), d, "/dev/null", fifo,
                   self.escribir("vacio.KSL", b""), self.escribir("binario.KSL", bytes(range(256)) * 8),
                   self.escribir("solo_version.KSL", b"KASTRIL3.3\r\n")]
        cases = []
        for opt in options:
            for v in values:
                value = v
                # Writers get a fresh name in the campaign's folder unless the value is a path.
                if opt in ("--save", "--picture", "--report", "--dxf", "--print-table") and \
                        v and not v.startswith("/") and v not in ("-", "--"):
                    value = os.path.join(d, "w_" + re.sub(r"[^A-Za-z0-9]", "_", v)[:40] + {
                        "--save": ".KSL", "--picture": ".png", "--report": ".pdf",
                        "--dxf": ".DXF", "--print-table": ".pdf"}[opt])
                if opt == "--export-table" and v and not v.startswith("/"):
                    value = os.path.join(d, "w_" + re.sub(r"[^A-Za-z0-9]", "_", v)[:40] + ".xlsx")
                cases.append([self.estudio_ejemplo(), opt, value])
            cases.append([self.estudio_ejemplo(), opt])
        for f1 in flags:
            for f2 in flags:
                cases.append([self.estudio_ejemplo(), f1, f2])
        for s in studies:
            cases.append([s])
            cases.append([s, "--json"])
            cases.append([s, "--search"])
        cases.append([])
        cases.append([self.estudio_ejemplo(), self.estudio_ejemplo()])
        return cases

    # ---- degenerate studies ----------------------------------------------------------------

    def escribir(self, name, data):
        path = os.path.join(self.tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def estudio_ejemplo(self):
        return os.path.join(self.a.data, "examples", "ejemplo.KSL")

    def estudios_degenerados(self):
        E = ksl.EJEMPLO
        poly = [(12, 11), (18, 8.5), (30, 9), (40, 13.5), (46, 21)]
        studies = []

        def add(name, **kw):
            data = dict(E)
            data.update(kw)
            studies.append((name, ksl.ksl(**data)))
        for w in (0.0, -1.0, 1e-30, 1e-4, 0.001, 0.0099, 7.0, 100.0, 1e30, 3.4e38):
            add("ancho_%g" % w, ancho=w)
        add("un_punto", ground=[(10, 10)])
        add("dos_iguales", ground=[(10, 10), (10, 10)])
        add("vertical", ground=[(0, 10), (20, 10), (20, 30), (60, 30)])
        add("al_reves", ground=[(60, 20), (35, 20), (15, 10), (0, 10)])
        add("zigzag", ground=[(x, 10 + (x % 2) * 5) for x in range(0, 61)])
        add("cien_puntos", ground=[(0.6 * k, 10 + 10 * (k > 50) * (k - 50) / 50.0) for k in range(100)])
        add("enorme", ground=[(-3.4e38, 10), (15, 10), (35, 20), (3.4e38, 20)])
        add("grande", ground=[(0, 0), (1e5, 0), (9e5, 4e5), (1e6, 4e5)], ancho=10.0,
            ejes=(0, 0, 1e5, 1e5, 1e6, 5e5, 100))
        add("diminuto", ground=[(0, 0), (1e-30, 0), (2e-30, 1e-30), (3e-30, 1e-30)])
        add("plano", ground=[(0, 10), (60, 10)])
        add("suelos_cero", suelos=[(0.0, 0.0, 0.0)] * 3)
        add("suelos_sin_peso", suelos=[(0.0, 1.0, 28.0)] * 3)
        add("friccion_90", suelos=[(1.9, 0.0, 90.0)] * 3)
        add("friccion_negativa", suelos=[(1.9, 1.0, -30.0)] * 3)
        add("cohesion_enorme", suelos=[(1.9, 1e30, 28.0)] * 3)
        add("peso_enorme", suelos=[(3e38, 1.0, 28.0)] * 3)
        add("carga_enorme", concentradas=[(20, 12, 3e38)], distribuidas=[(40, 20, 3e38, 10)],
            horizontales=[(45, 20, 3e38)])
        add("carga_negativa", concentradas=[(20, 12, -500)], distribuidas=[(40, 20, -100, 1e-30)])
        add("sismo_enorme", aceleracion=1e4)
        add("sismo_negativo", aceleracion=-300)
        add("embalse_alto", embalse=(1e5, 1.0))
        add("embalse_denso", embalse=(15.0, 3e38))
        add("freatico_encima", freatico=[(0, 100), (60, 100)])
        add("freatico_al_reves", freatico=[(60, 15), (0, 8)])
        add("interfaz_sobre_terreno", interfaces=[("ALTA", [(0, 50), (60, 50)])], suelos=[(1.9, 1, 28)] * 2)
        add("interfaz_un_punto", interfaces=[("UNO", [(30, 5)])], suelos=[(1.9, 1, 28)] * 2)
        add("interfaces_cruzadas", interfaces=[("A", [(0, 2), (60, 9)]), ("B", [(0, 9), (60, 2)])])
        add("refuerzo", capas=[(12, 30, 0), (15, 1e30, 0), (1e30, 5, 0)], geotextil=("Geomalla", 3e38))
        add("circulo_en_terreno", circulo=(0, 0, 15, 10), circulos=[(15, 10, 2), (0, 0, 1)])
        add("circulo_lejano", circulo=(0, 0, 1e7, 1e7), circulos=[(1e7, 1e7, 2)])
        add("circulo_primer_punto_malo", circulos=[(12, 45, 0), (12, 45, 99), (12, 45, -5)])
        add("poligonal_dos", poligonales=((None, [(8, 10), (52, 20)]),))
        add("poligonal_repetida", poligonales=((None, [(8, 10), (8, 10), (20, 4), (20, 4), (52, 20)]),))
        add("poligonal_vertical", poligonales=((None, [(8, 10), (8, 4), (52, 4), (52, 20)]),))
        add("poligonal_vuelta", poligonales=((None, [(8, 10), (30, 4), (20, 2), (52, 20)]),))
        add("poligonal_arriba", poligonales=((None, [(8, 10), (30, 40), (52, 20)]),))
        add("poligonal_enorme", poligonales=((None, [(8, 10), (20, -3.4e38), (52, 20)]),))
        add("sin_ejes", ejes=(0, 0, 0, 0, 0, 0, 0))
        add("ejes_negativos", ejes=(0, 0, -5, -5, -60, -35, -0.3))
        add("muchas_poligonales", poligonales=((None, poly),) + tuple(("S%d" % k, poly) for k in range(10)))
        return studies

    def comandos(self, program, study, tag):
        o = self.out
        cmds = [[], ["--json", "--slices"], ["--table"], ["--methods", "all"], ["--summary"],
                ["--method", "spencer", "--json"],
                ["--search", "--json"] + (["--grid", "0,11,60,80,5,5"] if program == "bishop" else []),
                ["--save", os.path.join(o, tag + ".KSL")],
                ["--dxf", os.path.join(o, tag + ".DXF")],
                ["--export-table", os.path.join(o, tag + ".xlsx")],
                ["--export-table", os.path.join(o, tag + ".txt")],
                ["--picture", os.path.join(o, tag + ".png"), "--size", "200x150"],
                ["--print-table", os.path.join(o, tag + "_t.pdf")],
                ["--report", os.path.join(o, tag + ".pdf")]]
        return [[getattr(self.a, program), "--batch", study] + c for c in cmds]

    # ---- DXF drawings to import ------------------------------------------------------------

    def dibujos_dxf(self):
        """Drawings that push the DXF import, as (name, text, extra arguments): light polylines
        longer than the dime library holds, arcs with huge angles, arrays and nests of block
        references that multiply, many pieces of one line, many layers, layer names with control
        characters or of 1024 characters and more. The full run takes them to and past what the
        import takes; a sample run keeps them small."""
        full = self.a.completa

        def g(c, v):
            return "%d\n%s\n" % (c, v)

        def dib(ent, blq=""):
            s = (g(0, "SECTION") + g(2, "BLOCKS") + blq + g(0, "ENDSEC")) if blq else ""
            return s + g(0, "SECTION") + g(2, "ENTITIES") + ent + g(0, "ENDSEC") + g(0, "EOF")

        def linea(capa, x1, y1, x2, y2):
            return (g(0, "LINE") + g(8, capa) + g(10, repr(x1)) + g(20, repr(y1)) + g(30, 0) +
                    g(11, repr(x2)) + g(21, repr(y2)) + g(31, 0))

        def lw(capa, pts, cerrada=False):
            return (g(0, "LWPOLYLINE") + g(8, capa) + g(90, len(pts)) + g(70, 1 if cerrada else 0) +
                    "".join(g(10, x) + g(20, y) for x, y in pts))

        def arco(a0, a1):
            return (g(0, "ARC") + g(8, "TERRENO") + g(10, 30) + g(20, 10) + g(30, 0) + g(40, 5) +
                    g(50, a0) + g(51, a1))

        def bloque(nombre, cuerpo):
            return (g(0, "BLOCK") + g(8, 0) + g(2, nombre) + g(70, 0) + g(10, 0) + g(20, 0) + g(30, 0) +
                    g(3, nombre) + cuerpo + g(0, "ENDBLK") + g(8, 0))

        def ref(nombre, x=0, cols=1, filas=1):
            s = g(0, "INSERT") + g(8, "TERRENO") + g(2, nombre) + g(10, x) + g(20, 0) + g(30, 0)
            if cols > 1 or filas > 1:
                s += g(70, cols) + g(71, filas) + g(44, 1) + g(45, 1)
            return s

        def abanico(niveles, ancho=10):
            blq = ""
            for k in range(niveles, 0, -1):
                dentro = "".join(linea("0", i, 0, i + 0.5, 0) if k == niveles else ref("F%d" % (k + 1), i)
                                 for i in range(ancho))
                blq += bloque("F%d" % k, dentro)
            return dib(ref("F1"), blq)

        suelo = linea("TERRENO", 0, 10, 60, 10)
        d = []
        for n in ((32768, 32769, 70000, 900000, 1100000) if full else (32769,)):
            pts = [(i, (i * 7) % 13) for i in range(n)]
            d.append(("lwpolyline_%d" % n, dib(lw("TERRENO", pts)), ["--simplify"]))
            if full:
                d.append(("lwpolyline_%d_closed" % n, dib(lw("TERRENO", pts, True)), ["--simplify"]))
        for a0, a1 in ((1e20, 90), (1e15, 90), (1e12, 1e12 + 45), (-3.4e38, 3.4e38), (90, 1e30),
                       (0, 0), ("1e309", 90), ("nan", 90)):
            d.append(("arc_%s_%s" % (a0, a1), dib(arco(a0, a1) + linea("TERRENO", 35, 10, 60, 10)), []))
        for c, f in ((32767, 32767), (1000, 1000), (316, 316), (317, 316)) if full else ((32767, 32767),):
            d.append(("minsert_%dx%d" % (c, f), dib(ref("UNA", 0, c, f), bloque("UNA", linea("0", 0, 0, 0.5, 0))),
                      []))
        for niveles in ((9, 7, 5, 4, 17) if full else (9,)):
            d.append(("fan_out_10^%d" % niveles, abanico(niveles), []))
        n = 100000 if full else 2000
        orden = list(range(n))
        self.rng.shuffle(orden)
        d.append(("pieces_of_one_line_%d" % n,
                  dib("".join(linea("TERRENO", i, i % 3, i + 1, (i + 1) % 3) if k % 2 else
                              linea("TERRENO", i + 1, (i + 1) % 3, i, i % 3) for k, i in enumerate(orden))),
                  ["--simplify"]))
        d.append(("vertical_pieces_%d" % n, dib("".join(linea("TERRENO", 5, i, 5, i + 1) for i in range(n))), []))
        d.append(("pieces_at_one_point_%d" % n,
                  dib("".join(linea("TERRENO", 30, 10, 30 + (i % 97) - 48, 10 + i // 97 + 1) for i in range(n))), []))
        for m in ((10000, 10001, 100000) if full else (300,)):
            d.append(("layers_%d" % m, dib(suelo + "".join(linea("C%d" % i, 0, 5, 60, 5) for i in range(m))), []))
        nombres = [chr(c) for c in list(range(1, 32)) + [127]] if full else ["\x01", "\x7f"]
        for k, ch in enumerate(nombres):
            if ch in "\n\r":
                continue  # a line end inside a value is another line of the file
            d.append(("layer_name_control_%02x" % ord(ch),
                      dib(suelo + linea("A%sB" % ch, 0, 5, 60, 5) + linea(ch * 3, 0, 4, 60, 4)), []))
        for largo in ((255, 256, 1023, 1024, 1025, 2048, 2049) if full else (1024, 1500)):
            d.append(("layer_name_%d" % largo, dib(suelo + linea("N" * largo, 0, 5, 60, 5)), []))
            d.append(("layer_name_%d_utf8" % largo, dib(suelo + linea("\u00f1" * (largo // 2), 0, 5, 60, 5)), []))
        return d

    def importar_dxf(self):
        """Every drawing through the import of both programs, as a new study and into the
        example: no crash, no hang, and every study written is one the programs read back."""
        c = {"runs": 0, "written": 0, "refused": 0, "usage": 0, "crashes": 0, "hangs": 0,
             "stopped by --time-limit": 0, "refused after writing": 0}
        fallas = len(self.failures)
        casos = []
        for name, text, extra in self.dibujos_dxf():
            path = self.escribir("dxf_" + name + ".dxf", text.encode("utf-8", "surrogateescape"))
            for program in ("bishop", "janbu"):
                casos.append((name, program, path, extra, False))
            casos.append((name, "janbu", path, extra, True))
        for name, program, path, extra, into in self.muestra(casos, max(3, self.a.muestra // 2)):
            out = os.path.join(self.out, "dxf_%s_%s%s.KSL" % (name, program, "_into" if into else ""))
            if into:
                shutil.copy(self.estudio_ejemplo(), out)
            # The run's own time limit comes before the campaign's: a run it stops is as bad as a
            # hang, and shows that the import takes the option.
            argv = [getattr(self.a, program), "--batch", "--import-dxf", path, "--save", out,
                    "--time-limit", str(max(1, self.a.tiempo // 2))] + (["--into", out] if into else []) + extra
            antes = len(self.failures)
            p, dt = self.run("dxf %s %s%s" % (name, program, " --into" if into else ""), argv, [out])
            c["runs"] += 1
            if len(self.failures) > antes:
                c["hangs" if "hang" in self.failures[-1].split("\n")[0] else "crashes"] += 1
                continue
            if b"time limit of" in p.stderr:
                c["stopped by --time-limit"] += 1
                self.failures.append("dxf %s %s: stopped by its time limit after %.0f s" % (name, program, dt))
                continue
            c[{0: "written", 1: "refused", 2: "usage"}[p.returncode]] += 1
            if p.returncode == 0:
                q = subprocess.run([getattr(self.a, program), "--batch", out, "--summary"], env=self.env(),
                                   capture_output=True, stdin=subprocess.DEVNULL, cwd=self.tmp,
                                   preexec_fn=self.limits(), timeout=self.a.tiempo)
                if q.returncode != 0:
                    c["refused after writing"] += 1
                    self.failures.append("dxf %s %s: written with status 0, then refused: %s" % (
                        name, program, q.stderr.decode("utf-8", "replace").strip()[-300:]))
        self.dxf = c
        return len(self.failures) == fallas

    # ---- damaged per-user files ------------------------------------------------------------

    def ajustes_danados(self):
        ini = os.path.join(self.home, "taludes", "janbu", "JANBU.INI")
        good = b"JANBU4\r\nM\xe1rgenes\r\n0.5\r\n0.5\r\n0.5\r\n0.5\r\nAjuste X = 0\r\n"
        variants = [
            ("tuberia", lambda: os.mkfifo(ini)),
            ("cero", lambda: os.symlink("/dev/zero", ini)),
            ("aleatorio", lambda: os.symlink("/dev/urandom", ini)),
            ("carpeta", lambda: os.mkdir(ini)),
            ("enorme", lambda: self.escribir_en(ini, good + b"#" * (3 << 20))),
            ("binario", lambda: self.escribir_en(ini, bytes(range(256)) * 100)),
            ("fuente_larga", lambda: self.escribir_en(ini, good + b"Ajuste Y = 0\r\nEpsilon = nan\r\n"
                                                      b"Fuente Nombre = " + b"F" * 500000 + b"\r\n")),
            ("epsilon_raro", lambda: self.escribir_en(ini, good + b"Ajuste Y = 1e309\r\nEpsilon = -1e-320\r\n")),
        ]
        for name, make in variants:
            self.quitar(ini)
            make()
            for extra in ([], ["--dxf", os.path.join(self.out, "aj.DXF")],
                          ["--picture", os.path.join(self.out, "aj.png"), "--size", "100x100"]):
                self.run("ajustes %s" % name, [self.a.janbu, "--batch", self.estudio_ejemplo()] + extra)
        self.quitar(ini)

    def escribir_en(self, path, data):
        with open(path, "wb") as f:
            f.write(data)

    def quitar(self, path):
        if os.path.islink(path) or os.path.isfile(path) or stat.S_ISFIFO(os.lstat(path).st_mode
                                                                         if os.path.lexists(path) else 0):
            os.unlink(path)
        elif os.path.isdir(path):
            shutil.rmtree(path)

    # ---- kills during writes ---------------------------------------------------------------

    @staticmethod
    def completo(path, data):
        """Whether `data` is a whole file of the kind of `path`."""
        low = path.lower()
        if low.endswith(".pdf"):
            return data.startswith(b"%PDF-") and data.rstrip().endswith(b"%%EOF") and b"startxref" in data[-200:]
        if low.endswith(".png"):
            return data.startswith(b"\x89PNG\r\n\x1a\n") and data.endswith(b"IEND\xaeB`\x82")
        if low.endswith(".xlsx"):
            try:
                import io
                with zipfile.ZipFile(io.BytesIO(data)) as z:
                    return z.testzip() is None and "xl/workbook.xml" in z.namelist()
            except zipfile.BadZipFile:
                return False
        return None  # compared byte for byte

    def matar_escribiendo(self, n):
        # A study of many saved circles, so that each writer takes long enough to be caught.
        many = dict(ksl.EJEMPLO, circulos=[(12.0 + 0.01 * k, 45.0, 2) for k in range(60)])
        study_big = self.escribir("muchos.KSL", ksl.ksl(**many))
        writers = [
            ("estudio", "bishop", ["--save"], "k.KSL", study_big),
            ("dxf", "janbu", ["--dxf"], "k.DXF", study_big),
            ("libro", "bishop", ["--export-table"], "k.xlsx", study_big),
            ("texto", "janbu", ["--export-table"], "k.txt", study_big),
            ("informe", "bishop", ["--report"], "k.pdf", study_big),
            ("tablas", "bishop", ["--print-table"], "kt.pdf", study_big),
            ("dibujo", "bishop", ["--picture"], "k.png", study_big),
        ]
        for name, program, opt, target_name, study in writers:
            target = os.path.join(self.out, target_name)
            prog = getattr(self.a, program)
            extra = ["--size", "1600x1200"] if name == "dibujo" else []
            # The new file, as a normal run writes it, and the old one: another study's.
            self.quitar_si(target)
            p = subprocess.run([prog, "--batch", study] + opt + [target] + extra, env=self.env(),
                               capture_output=True, timeout=300)
            t0 = time.monotonic()
            subprocess.run([prog, "--batch", study] + opt + [target] + extra, env=self.env(),
                           capture_output=True, timeout=300)
            duration = time.monotonic() - t0
            if p.returncode != 0:
                self.failures.append("kills %s: the normal run failed: %s" % (name, p.stderr.decode()[-300:]))
                continue
            with open(target, "rb") as f:
                new = f.read()
            old_study = os.path.join(self.a.data, "examples", "ejemplo.KSL")
            subprocess.run([prog, "--batch", old_study] + opt + [target] + extra, env=self.env(),
                           capture_output=True, timeout=300)
            with open(target, "rb") as f:
                old = f.read()
            whole = self.completo(target, new)
            done = 0
            for i in range(n):
                proc = subprocess.Popen([prog, "--batch", study] + opt + [target] + extra, env=self.env(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=self.limits())
                # Half the kills anywhere in the run, half near its end, where the file is written.
                if i % 2 == 0:
                    time.sleep(self.rng.uniform(0.0, duration * 1.1))
                else:
                    time.sleep(self.rng.uniform(duration * 0.6, duration * 1.05))
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()
                done += 1
                with open(target, "rb") as f:
                    got = f.read()
                if whole is None:
                    ok = got == old or got == new
                else:
                    ok = got == old or self.completo(target, got)
                if not ok:
                    self.failures.append("kills %s: after kill %d the target is neither the old file nor a "
                                         "whole new one (%d bytes)" % (name, i + 1, len(got)))
                    break
                old = got
            self.kills[name] = done
        self.matar_ajustes(n)

    def quitar_si(self, path):
        if os.path.lexists(path):
            os.unlink(path)

    def matar_ajustes(self, n):
        """The settings writer, driven by a small program that rewrites the file for ever."""
        target = os.path.join(self.out, "AJUSTES.INI")
        self.quitar_si(target)
        # A first run long enough to leave a whole file: the old file of the first kill.
        first = subprocess.Popen([self.a.escritor, "ajustes", target], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        first.kill()
        first.wait()
        done = 0
        for i in range(n):
            proc = subprocess.Popen([self.a.escritor, "ajustes", target], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, preexec_fn=self.limits())
            # The driver prints the two versions it alternates once, then writes.
            a = proc.stdout.readline()
            b = proc.stdout.readline()
            time.sleep(self.rng.uniform(0.0, 0.05))
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            done += 1
            with open(target, "rb") as f:
                got = f.read()
            versions = {bytes.fromhex(a.decode().strip()), bytes.fromhex(b.decode().strip())}
            if got not in versions:
                self.failures.append("kills ajustes: after kill %d the settings file is neither version "
                                     "(%d bytes)" % (i + 1, len(got)))
                break
        leftovers = [x for x in os.listdir(self.out) if "AJUSTES.INI.~" in x]
        # A killed writer's temporary is removed by the next write; only the last may remain.
        if len(leftovers) > 1:
            self.failures.append("kills ajustes: %d temporary files left" % len(leftovers))
        self.kills["ajustes"] = done

    # ---- the whole -------------------------------------------------------------------------

    def muestra(self, items, k):
        items = list(items)
        if self.a.completa or k >= len(items):
            return items
        return self.rng.sample(items, k)

    def correr(self):
        t0 = time.monotonic()
        self.dxf = {}
        if self.a.solo == "dxf":
            self.importar_dxf()
            return self.informe(t0)
        for argv in self.muestra(self.argumentos_malos(), self.a.muestra):
            for program in ("bishop", "janbu"):
                self.run("argumentos", [getattr(self.a, program), "--batch"] + argv,
                         [x for x in argv if x.startswith(self.out)])
        studies = self.estudios_degenerados()
        cmds = []
        for name, data in studies:
            path = self.escribir(name + ".KSL", data)
            for program in ("bishop", "janbu"):
                for c in self.comandos(program, path, program + "_" + name):
                    cmds.append((name, c))
        for name, argv in self.muestra(cmds, self.a.muestra):
            self.run("estudio %s" % name, argv, [x for x in argv if x.startswith(self.out)])
        if self.a.completa:
            self.ajustes_danados()
        else:
            ini = os.path.join(self.home, "taludes", "janbu", "JANBU.INI")
            os.mkfifo(ini)
            self.run("ajustes tuberia", [self.a.janbu, "--batch", self.estudio_ejemplo()])
            os.unlink(ini)
        self.importar_dxf()
        self.matar_escribiendo(self.a.muertes if self.a.completa else self.a.muertes_muestra)
        return self.informe(t0)

    def informe(self, t0):
        print("runs: %d, kills: %s (%d in all), %.0f s" % (
            self.runs, ", ".join("%s %d" % kv for kv in sorted(self.kills.items())),
            sum(self.kills.values()), time.monotonic() - t0))
        if self.dxf:
            print("dxf import: " + ", ".join("%s %d" % kv for kv in self.dxf.items()))
        for f in self.failures:
            print("FAIL " + f)
        shutil.rmtree(self.tmp, ignore_errors=True)
        return 1 if self.failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bishop", required=True)
    ap.add_argument("--janbu", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--escritor", required=True, help="the settings-writer driver (tests/escritor_ajustes)")
    ap.add_argument("--fixtures")
    ap.add_argument("--completa", action="store_true", help="every case and the full kill loops")
    ap.add_argument("--muestra", type=int, default=12, help="cases of each table in a sample run")
    ap.add_argument("--muertes", type=int, default=300, help="kills per writer in a full run")
    ap.add_argument("--muertes-muestra", type=int, default=2, help="kills per writer in a sample run")
    ap.add_argument("--tiempo", type=int, default=120, help="seconds before a run counts as hung")
    ap.add_argument("--memoria", type=int, default=3072, help="address-space limit of each run [MB]")
    ap.add_argument("--semilla", type=int, default=int(time.time()))
    ap.add_argument("--solo", choices=["dxf"], help="run only this part (dxf: the DXF import)")
    a = ap.parse_args()
    print("seed %d" % a.semilla)
    return Campana(a).correr()


if __name__ == "__main__":
    sys.exit(main())
