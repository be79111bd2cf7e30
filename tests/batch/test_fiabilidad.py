"""Batch mode as a hostile or unlucky user meets it: every writer on a full disk (a file-size
limit, and a small tmpfs where one can be mounted), device nodes, pipes and planted links as
targets, two runs writing one file, absurd slice widths and sections under a memory limit,
settings files that are pipes, devices or huge, and the smaller faults of the arguments."""
import argparse
import json
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ksl  # noqa: E402

ARGS = None
SYSTEM_PYTHON = "/usr/bin/python3"
GB = 1 << 30


# AddressSanitizer reserves terabytes of address space for its shadow memory at start: a build
# with it cannot run under an address-space limit, which is then left off (the optimised build
# runs every case under it).
SANITIZADO = bool(os.environ.get("TALUD_SANITIZADO"))


def limits(memory=None, fsize=None):
    """A preexec function: an address-space limit and a file-size limit for the child; a write
    beyond the file-size limit then fails with EFBIG, as one on a full disk fails with ENOSPC."""
    def apply():
        if memory and not SANITIZADO:
            resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        if fsize is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
    return apply


def settings(program):
    switches = 8 if program == "janbu" else 7
    lines = ["JANBU4" if program == "janbu" else "KASTRIL4", "Márgenes", "0.5", "0.5", "0.5", "0.5",
             "Ajuste X = 0", "Ajuste Y = 0", "Epsilon = 0.01", "Fuente Nombre = Arial",
             "Fuente Tamaño = 8", "Impresión a Color = True", "Grosor Línea Superficie = 1",
             "Mostrar Pistas = 0", "Directorio Skin = SKIN01", "Switches Edición-Ver"]
    lines += ["#TRUE#" if k == switches - 1 else "#FALSE#" for k in range(switches)]
    lines += ["Archivos Recientes"]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


class Base(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="talud_fiab_")
        self.study = os.path.join(ARGS.data, "examples", "ejemplo.KSL")
        self.home = os.path.join(self.tmp, "home")
        for program in ("bishop", "janbu"):
            folder = os.path.join(self.home, "taludes", program)
            os.makedirs(folder)
            with open(os.path.join(folder, program.upper() + ".INI"), "wb") as f:
                f.write(settings(program))
        with open(os.path.join(self.home, "taludes", "KASTRIL.ID"), "w") as f:
            f.write("Ingenieros Asociados\n")
        self.out = os.path.join(self.tmp, "out")
        os.makedirs(self.out)

    def tearDown(self):
        subprocess.run(["umount", "-l", self.out], capture_output=True)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def env(self):
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = self.home
        for v in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(v, None)
        return env

    def run_batch(self, program, *extra, study=None, memory=4 * GB, fsize=None, timeout=120, env=None):
        return subprocess.run([getattr(ARGS, program), "--batch", study or self.study] + list(extra),
                              env=env or self.env(), capture_output=True, text=True, timeout=timeout,
                              preexec_fn=limits(memory, fsize))

    def write_study(self, name, data):
        path = os.path.join(self.tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def leftovers(self, keep):
        return sorted(n for n in os.listdir(self.out) if n not in keep)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def assert_one_line_failure(self, r, target):
        self.assertEqual(r.returncode, 1, r.stderr)
        lines = r.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, r.stderr)
        self.assertIn(target, lines[0])


# Every writer of batch mode: (option and target name, program, extra options).
WRITERS = [
    (("--save", "s.KSL"), "bishop", ()),
    (("--dxf", "d.DXF"), "janbu", ()),
    (("--export-table", "x.xlsx"), "bishop", ()),
    (("--export-table", "t.txt"), "janbu", ()),
    (("--report", "r.pdf"), "bishop", ()),
    (("--print-table", "p.pdf"), "janbu", ()),
    (("--picture", "i.png"), "bishop", ("--size", "800x600")),
]


class Escritura(Base):
    def good_files(self):
        """Each writer's output of a normal run: {target: bytes}."""
        good = {}
        for (opt, name), program, extra in WRITERS:
            target = os.path.join(self.out, name)
            r = self.run_batch(program, opt, target, *extra)
            self.assertEqual(r.returncode, 0, r.stderr)
            good[name] = self.read(target)
        return good

    def check_full_disk(self, fsize=None):
        good = self.good_files()
        for (opt, name), program, extra in WRITERS:
            target = os.path.join(self.out, name)
            limit = None if fsize is None else max(64, len(good[name]) // 3)
            r = self.run_batch(program, opt, target, *extra, fsize=limit)
            with self.subTest(writer=opt + " " + name):
                self.assert_one_line_failure(r, target)
                self.assertEqual(self.read(target), good[name])
                self.assertEqual(self.leftovers(set(good) | {"HOJACALC.TXT", "relleno"}), [])

    # Fault: the report and the printed tables exited 0 on a full disk with a file no reader can
    # open, the picture replaced the old one with a part. Every writer: status 1, one line, the
    # old file byte for byte.
    def test_every_writer_keeps_the_old_file_when_the_disk_refuses_a_write(self):
        self.check_full_disk(fsize=True)

    def test_every_writer_keeps_the_old_file_on_a_full_tmpfs(self):
        if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", self.out],
                                               capture_output=True).returncode != 0:
            self.skipTest("a tmpfs cannot be mounted here")
        good = self.good_files()
        # Every block left is taken.
        fd = os.open(os.path.join(self.out, "relleno"), os.O_WRONLY | os.O_CREAT)
        try:
            while True:
                os.write(fd, b"x" * 512)
        except OSError:
            pass
        os.close(fd)
        for (opt, name), program, extra in WRITERS:
            target = os.path.join(self.out, name)
            r = self.run_batch(program, opt, target, *extra)
            with self.subTest(writer=opt):
                self.assert_one_line_failure(r, target)
                self.assertEqual(self.read(target), good[name])
        self.assertEqual(self.leftovers(set(good) | {"HOJACALC.TXT", "relleno"}), [])

    # Fault: a device node or a pipe as the target was replaced by a regular file.
    def test_pipes_and_devices_are_written_in_place(self):
        for (opt, name), program, extra in WRITERS:
            if opt == "--export-table":
                continue  # a workbook is a zip file, written with seeks: not a stream
            fifo = os.path.join(self.out, "tuberia_" + name)
            os.mkfifo(fifo)
            # Our reading end is open before the run starts (a writer of our own keeps it from
            # seeing the end early); a thread drains it while the program writes.
            r_fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            w_fd = os.open(fifo, os.O_WRONLY)
            os.set_blocking(r_fd, True)
            got = {"bytes": b""}

            def reader():
                while True:
                    chunk = os.read(r_fd, 1 << 16)
                    if not chunk:
                        break
                    got["bytes"] += chunk
            t = threading.Thread(target=reader)
            t.start()
            r = self.run_batch(program, opt, fifo, *extra)
            os.close(w_fd)
            t.join(60)
            os.close(r_fd)
            with self.subTest(writer=opt):
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
                data = got.get("bytes", b"")
                if name.endswith(".pdf"):
                    self.assertTrue(data.startswith(b"%PDF-") and b"%%EOF" in data[-32:])
                elif name.endswith(".png"):
                    self.assertTrue(data.startswith(b"\x89PNG") and data.endswith(b"IEND\xaeB`\x82"))
                elif name.endswith(".DXF"):
                    self.assertTrue(data.rstrip().endswith(b"EOF"))
                else:
                    self.assertTrue(data.startswith(b"KASTRIL3.3"))
            # Nobody reading: refused at once, the pipe kept.
            r = self.run_batch(program, opt, fifo, *extra, timeout=60)
            self.assert_one_line_failure(r, fifo)
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        # A device node of our own (as root): it stays a device.
        node = os.path.join(self.out, "nulo")
        try:
            os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except OSError:
            self.skipTest("no device node can be made here")
        for (opt, name), program, extra in WRITERS:
            if opt == "--export-table":
                continue
            r = self.run_batch(program, opt, node, *extra)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(stat.S_ISCHR(os.lstat(node).st_mode), opt)

    # Fault: the report and the printed tables wrote through a predictable temporary name and
    # followed a link planted there.
    def test_a_link_at_the_old_temporary_name_is_never_followed(self):
        victim = os.path.join(self.tmp, "victima.txt")
        for opt, name in (("--report", "r.pdf"), ("--print-table", "p.pdf")):
            with open(victim, "wb") as f:
                f.write(b"no tocar")
            link = os.path.join(self.out, ".~" + name + ".tmp")
            os.symlink(victim, link)
            r = self.run_batch("janbu", opt, os.path.join(self.out, name))
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(self.read(victim), b"no tocar", opt)
            self.assertTrue(os.path.islink(link))
            self.assertTrue(self.read(os.path.join(self.out, name)).startswith(b"%PDF-"))
            os.unlink(link)

    # Fault: two --print-table runs to one file left an empty file.
    def test_two_runs_writing_one_file_leave_one_whole_file(self):
        target = os.path.join(self.out, "p.pdf")
        for _ in range(4):
            procs = [subprocess.Popen([ARGS.janbu, "--batch", self.study, "--print-table", target],
                                      env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                     for _ in range(2)]
            for p in procs:
                p.communicate(timeout=120)
                self.assertEqual(p.returncode, 0)
            data = self.read(target)
            self.assertTrue(data.startswith(b"%PDF-") and b"%%EOF" in data[-32:], len(data))
            t = subprocess.run(["pdftotext", target, "-"], capture_output=True, text=True, timeout=60)
            self.assertEqual(t.returncode, 0)
            self.assertIn("METODO DE JANBU", t.stdout)
        self.assertEqual(self.leftovers({"p.pdf"}), [])

    # Fault: saving over a private study made it readable by everyone.
    def test_saving_keeps_the_mode_of_the_old_file(self):
        target = os.path.join(self.out, "privado.KSL")
        with open(target, "w") as f:
            f.write("viejo")
        os.chmod(target, 0o600)
        r = self.run_batch("bishop", "--save", target)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o600)
        self.assertTrue(self.read(target).startswith(b"KASTRIL3.3"))

    # Fault: a killed run left its temporary file behind for good.
    def test_temporaries_of_a_killed_run_are_removed_by_the_next_write(self):
        target = os.path.join(self.out, "s.KSL")
        p = subprocess.Popen(["sleep", "0"])
        p.wait()
        stale = os.path.join(self.out, "s.KSL.~taludes-%d-AbCdEfGh.tmp" % p.pid)
        with open(stale, "w") as f:
            f.write("medio")
        r = self.run_batch("bishop", "--save", target)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.leftovers({"s.KSL"}), [])


class Limites(Base):
    # Fault: a slice width of 1e-30 ran a search for ten minutes; 0.0001 a plain run for minutes.
    def test_slice_width_under_a_millimetre_is_refused_at_once(self):
        for width in (1e-30, 1e-4, 0.0009):
            study = self.write_study("fino.KSL", ksl.ksl(ancho=width, **ksl.EJEMPLO))
            for program, extra in (("bishop", ()), ("janbu", ()), ("janbu", ("--search",)),
                                   ("bishop", ("--search",))):
                t0 = time.monotonic()
                r = self.run_batch(program, *extra, study=study, memory=2 * GB, timeout=60)
                self.assertLess(time.monotonic() - t0, 20)
                self.assertIn(r.returncode, (0, 1), r.stderr)
                self.assertIn("ancho de dovela debe ser de al menos 1 mm", r.stdout + r.stderr)

    # Fault: --table on a surface that the slice width refuses printed a table of headings alone,
    # said nothing on standard error and ended with status 0. The refusal now reaches the user
    # and the status, and the tables that could be made are still written.
    def test_table_of_a_refused_surface_says_why_and_fails(self):
        for width, text in ((0.001, "más de 5000 dovelas"), (0.0009, "al menos 1 mm")):
            study = self.write_study("tabla.KSL", ksl.ksl(ancho=width, **ksl.EJEMPLO))
            for program in ("bishop", "janbu"):
                with self.subTest(width=width, program=program):
                    r = self.run_batch(program, "--table", study=study, timeout=60)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn("surface current: ", r.stderr)
                    self.assertIn(text, r.stderr)
                    self.assertNotIn("# surface current", r.stdout)
        # One surface refused beside one that computes: the good table is written all the same.
        data = dict(ksl.EJEMPLO, circulos=[(12.0, 45.0, 2), (500.0, 500.0, 1)])
        study = self.write_study("mitad.KSL", ksl.ksl(**data))
        r = self.run_batch("bishop", "--table", study=study, timeout=60)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("# surface 1\n", r.stdout)
        self.assertIn("surface 2: ", r.stderr)

    # Fault: a negative unit weight was analysed (F = 3.31, "converged"). A soil that no soil can
    # be is refused with its name, in every method and the search.
    def test_soil_properties_out_of_range_are_refused(self):
        for suelo1, caso in (((-1.8, 2.5, 20.0), "gamma"), ((1.8, -2.5, 20.0), "c"),
                             ((1.8, 2.5, -5.0), "phi<0"), ((1.8, 2.5, 90.0), "phi=90")):
            data = dict(ksl.EJEMPLO, suelos=[(1.9, 1.0, 28.0), suelo1, (2.2, 10.0, 40.0)])
            study = self.write_study("suelo.KSL", ksl.ksl(**data))
            for program, extra in (("bishop", ()), ("janbu", ()), ("bishop", ("--method", "spencer")),
                                   ("janbu", ("--method", "mp"))):
                with self.subTest(caso=caso, program=program, extra=extra):
                    r = self.run_batch(program, "--json", *extra, study=study, timeout=60)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    for s in json.loads(r.stdout)["surfaces"]:
                        self.assertIsNone(s["fs"], s)
                        self.assertIn("Interface <ARCILLA> están fuera de rango", s["message"])
            for program in ("bishop", "janbu"):
                r = self.run_batch(program, "--search", "--lang", "en", study=study, timeout=60)
                self.assertIn("Interface <ARCILLA> are out of range", r.stdout + r.stderr)
                self.assertNotRegex(r.stdout, r"minimum: \d")

    # Fault: a ground spanning ±3.4e38 ran for a minute.
    def test_coordinates_beyond_a_million_metres_are_refused(self):
        data = dict(ksl.EJEMPLO, ground=[(-3.4e38, 10), (15, 10), (35, 20), (3.4e38, 20)])
        study = self.write_study("lejos.KSL", ksl.ksl(**data))
        for program, extra in (("bishop", ()), ("janbu", ("--search",))):
            r = self.run_batch(program, *extra, study=study, memory=2 * GB, timeout=60)
            self.assertIn(r.returncode, (0, 1), r.stderr)
            self.assertIn("coordenadas de más de 1000000 m", r.stdout + r.stderr)

    # Fault: a 10 km section at a fine slice width aborted with std::bad_alloc. Now a surface that
    # would be cut into more than 5000 slices is refused with the slice width in the message,
    # within a memory limit that the old run broke.
    def test_a_surface_of_more_than_5000_slices_is_refused_naming_the_slice_width(self):
        ground = [(0, 0), (1000, 0), (9000, 4000), (10000, 4000)]
        data = dict(ground=ground, ejes=(0, 0, 500, 500, 10000, 5000, 20), ancho=0.5,
                    circulo=(0, 0, 2900, 6200), circulos=[(2900, 6200, 2)],
                    poligonales=((None, [(1000, 0), (5000, -300), (9000, 4000)]),))
        study = self.write_study("largo.KSL", ksl.ksl(**data))
        for program in ("bishop", "janbu"):
            r = self.run_batch(program, study=study, memory=1 * GB, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("current: El ancho de dovela de 0.5 m cortaría esta superficie de falla en "
                          "más de 5000 dovelas", r.stdout)
            for extra in (("--json", "--slices"), ("--methods", "all")):
                r = self.run_batch(program, *extra, study=study, memory=1 * GB, timeout=60)
                self.assertEqual(r.returncode, 0, r.stderr)
            r = self.run_batch(program, "--export-table", os.path.join(self.out, "x.xlsx"), study=study,
                               memory=1 * GB, timeout=60)
            self.assert_one_line_failure(r, "x.xlsx")
            self.assertIn("no surface has a calculation table", r.stderr)

    # Fault: the example at a slice width of 0.01 m (4400 slices of janbu's polyline) aborted the
    # calculation table under 3 GB.
    def test_fine_slices_within_the_limit_compute_within_bounded_memory(self):
        study = self.write_study("centesimo.KSL", ksl.ksl(ancho=0.01, **ksl.EJEMPLO))
        r = self.run_batch("janbu", "--table", study=study, memory=3 * GB, timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        self.assertIn("# surface current", r.stdout)

    # Fault: 32767 saved circles made --export-table hold every table at once (12.3 GB). The
    # workbook is now written sheet by sheet: 3000 circles fit in a limit the old run broke.
    def test_export_of_thousands_of_circles_within_a_memory_limit(self):
        circles = [(12.0 + 0.001 * k, 45.0, 2) for k in range(3000)]
        study = self.write_study("muchos.KSL", ksl.ksl(**dict(ksl.EJEMPLO, circulos=circles)))
        target = os.path.join(self.out, "muchos.xlsx")
        r = self.run_batch("bishop", "--export-table", target, study=study, memory=1 * GB, timeout=600)
        self.assertEqual(r.returncode, 0, r.stderr)
        check = subprocess.run([SYSTEM_PYTHON, "-c",
                                "import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1], read_only=True);"
                                "print(len(wb.sheetnames))", target],
                               capture_output=True, text=True, timeout=600)
        self.assertEqual(check.returncode, 0, check.stderr)
        self.assertEqual(int(check.stdout), 3001)


class Argumentos(Base):
    # Fault: an empty value of an option exited 0 and did nothing.
    def test_an_empty_value_is_a_usage_error(self):
        for opt in ("--save", "--picture", "--report", "--dxf", "--print-table", "--method",
                    "--export-table", "--epsilon", "--lang", "--size"):
            r = self.run_batch("bishop", opt, "")
            self.assertEqual(r.returncode, 2, opt + r.stderr)
            self.assertIn("empty value after " + opt, r.stderr)
        self.assertEqual(os.listdir(self.out), [])

    # Fault: a study that is a pipe nobody writes to held the program for ever; a device was
    # read as a study.
    def test_a_study_that_is_a_pipe_or_a_device_is_refused_at_once(self):
        pipe = os.path.join(self.out, "tuberia.KSL")
        os.mkfifo(pipe)
        for program in ("bishop", "janbu"):
            for study in (pipe, "/dev/zero", "/dev/null"):
                r = self.run_batch(program, "--json", study=study, timeout=30)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn("no es un archivo regular", r.stderr)
                self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)

    # Fault: a search that found nothing exited 0 with an old OUT in place, and its message was
    # cut before the soil's name.
    def test_a_search_that_finds_nothing_saves_nothing_and_says_so(self):
        data = dict(ksl.EJEMPLO, suelos=[(1.9, 1.0, 28.0), (0.0, 0.0, 0.0), (2.2, 10.0, 40.0)])
        study = self.write_study("sin_props.KSL", ksl.ksl(**data))
        target = os.path.join(self.out, "viejo.KSL")
        with open(target, "wb") as f:
            f.write(b"resultado anterior")
        for program in ("bishop", "janbu"):
            r = self.run_batch(program, "--search", "--save", target, study=study)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            self.assertIn("no critical", r.stderr)
            self.assertIn("Interface <ARCILLA>", r.stderr)
            self.assertIn("Interface <ARCILLA>", r.stdout)
            self.assertEqual(self.read(target), b"resultado anterior")

    # Fault: a surface named "actual" (against the sheet "Actual") or ending in an apostrophe made
    # the workbook export fail.
    def test_sheet_names_unique_without_regard_to_case_and_clean(self):
        poly = [(12, 11), (18, 8.5), (30, 9), (40, 13.5), (46, 21)]
        data = dict(ksl.EJEMPLO, poligonales=((None, poly), ("actual", poly), ("Talud'", poly),
                                               ("ACTUAL", poly)))
        study = self.write_study("nombres.KSL", ksl.ksl(**data))
        target = os.path.join(self.out, "nombres.xlsx")
        r = self.run_batch("janbu", "--export-table", target, study=study)
        self.assertEqual(r.returncode, 0, r.stderr)
        check = subprocess.run([SYSTEM_PYTHON, "-c",
                                "import openpyxl,sys; print('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))",
                                target], capture_output=True, text=True, timeout=120)
        self.assertEqual(check.returncode, 0, check.stderr)
        self.assertEqual(check.stdout.strip().split("|"), ["Actual", "actual (2)", "Talud", "ACTUAL (3)"])

    # Fault: the window without a display aborted.
    def test_the_window_without_a_display_points_to_batch_mode(self):
        for program in ("bishop", "janbu"):
            r = subprocess.run([getattr(ARGS, program), self.study], env=self.env(), capture_output=True,
                               text=True, timeout=60, preexec_fn=limits(4 * GB))
            self.assertEqual(r.returncode, 1, r.stderr)
            self.assertIn("--batch", r.stderr)
            self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)
        # A display that is named but not there.
        env = self.env()
        env["DISPLAY"] = ":97"
        r = subprocess.run([ARGS.bishop, self.study], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("--batch", r.stderr)

    # Fault: a picture larger than the memory printed hundreds of painter warnings.
    def test_a_picture_larger_than_the_memory_is_refused_in_one_line(self):
        if SANITIZADO:
            self.skipTest("needs an address-space limit, which a sanitized build cannot run under")
        target = os.path.join(self.out, "enorme.png")
        r = self.run_batch("bishop", "--picture", target, "--size", "20000x20000", memory=1 * GB)
        self.assertEqual(r.returncode, 1, r.stderr[-2000:])
        self.assertIn("not enough memory", r.stderr)
        self.assertLessEqual(len(r.stderr.strip().splitlines()), 2, r.stderr[-2000:])
        self.assertFalse(os.path.exists(target))


class Ajustes(Base):
    def ini(self, program):
        return os.path.join(self.home, "taludes", program, program.upper() + ".INI")

    # Fault: a settings file that is a pipe hung the start for ever, one that names /dev/zero
    # aborted, a huge one cost gigabytes at every start.
    def test_settings_that_are_no_small_regular_file_give_the_defaults(self):
        ini = self.ini("janbu")
        cases = []
        os.unlink(ini)
        os.mkfifo(ini)
        cases.append("fifo")
        for case in cases + ["zero", "big"]:
            if case == "zero":
                os.unlink(ini)
                os.symlink("/dev/zero", ini)
            elif case == "big":
                os.unlink(ini)
                with open(ini, "wb") as f:
                    f.write(settings("janbu").replace(b"Epsilon = 0.01", b"Epsilon = 0.5"))
                    f.write(b"#" * (2 << 20))
            r = self.run_batch("janbu", "--dxf", os.path.join(self.out, "d.DXF"), memory=1 * GB, timeout=30)
            with self.subTest(case=case):
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn("the default settings are used", r.stderr)
                self.assertIn(ini, r.stderr)
            r = self.run_batch("janbu", "--json", memory=1 * GB, timeout=30)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertNotIn('"epsilon":0.5', r.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for opt in ("--bishop", "--janbu", "--fixtures", "--data"):
        parser.add_argument(opt, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
