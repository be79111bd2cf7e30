#!/usr/bin/env python3
"""Project files through batch mode: summaries of the example in both programs, conversion of
an older version to the current one, and refused files with a one-line message."""
import argparse
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def run(prog, *args):
    exe = ARGS.bishop if prog == "bishop" else ARGS.janbu
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([exe, *args], capture_output=True, text=True, timeout=120, env=env,
                          stdin=subprocess.DEVNULL, errors="replace")


def fixture(name):
    return os.path.join(ARGS.fixtures, name)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def summary_fields(text):
    """The "key: value" lines of a summary as a dict."""
    fields = {}
    for line in text.splitlines():
        key, sep, value = line.partition(": ")
        if sep:
            fields[key] = value
    return fields


class Summary(unittest.TestCase):
    def test_example_in_both_programs(self):
        example = os.path.join(ARGS.data, "examples", "ejemplo.KSL")
        for prog in ("bishop", "janbu"):
            with self.subTest(prog=prog):
                r = run(prog, "--batch", example, "--summary")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, "")
                f = summary_fields(r.stdout)
                self.assertEqual(f["version"], "KASTRIL3.3")
                self.assertEqual(f["title 2"], "Terraplén sobre arcilla blanda")
                self.assertEqual(f["ground points"], "4")
                self.assertEqual(f["interfaces"],
                                 "2 [ARCILLA: 3 points] [ROCA: 2 points]")
                self.assertEqual(f["horizontal loads"], "1")
                self.assertEqual(f["reinforcement layers"], "2")
                # Both programs keep what only the other one edits.
                self.assertEqual(f["saved circles"], "2")
                self.assertEqual(f["saved failure surfaces"], "2")


class Conversion(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def out(self, name):
        return os.path.join(self.tmp.name, name)

    def test_kastril4_becomes_the_current_version(self):
        out = self.out("convertido.KSL")
        r = run("bishop", "--batch", fixture("k4.KSL"), "--save", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        data = read_bytes(out)
        self.assertTrue(data.startswith(b"KASTRIL3.3\r\n"))
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "every line ends CR LF")
        self.assertIn("Título 4".encode("cp1252"), data)
        # The reinforcement layer at Y 12 on ground (20,10)-(40,20) starts at x = 24 and runs
        # to the last ground point, x = 60: the file now holds Y, L, X0 = 12, 36, 24.
        self.assertIn(b"\r\n 12\r\n 36\r\n 24\r\n", data)
        before = summary_fields(run("bishop", "--batch", fixture("k4.KSL"), "--summary").stdout)
        after = summary_fields(run("bishop", "--batch", out, "--summary").stdout)
        self.assertEqual(after.pop("version"), "KASTRIL3.3")
        self.assertEqual(before.pop("version"), "KASTRIL4")
        after.pop("file")
        before.pop("file")
        self.assertEqual(after, before)
        # Converting the converted file again changes nothing.
        again = self.out("otra_vez.KSL")
        r = run("janbu", "--batch", out, "--save", again)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(read_bytes(again), data)

    def test_janbu4_keeps_its_polyline_surfaces_through_bishop(self):
        out = self.out("j.KSL")
        r = run("bishop", "--batch", fixture("janbu4.KSL"), "--save", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        f = summary_fields(run("janbu", "--batch", out, "--summary").stdout)
        self.assertEqual(f["saved failure surfaces"], "1")
        self.assertEqual(f["horizontal loads"], "1")
        self.assertIn(b"\r\nGuardada J\r\n", read_bytes(out))


class Refused(unittest.TestCase):
    def check_refused(self, path, prog="bishop"):
        r = run(prog, "--batch", path, "--summary")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertEqual(r.stdout, "")
        lines = r.stderr.splitlines()
        self.assertEqual(len(lines), 1, r.stderr)
        self.assertIn(path, lines[0])
        return lines[0]

    def test_bad_files_exit_1_with_one_line_naming_the_file(self):
        cases = {
            "truncado.KSL": "termina antes de tiempo",
            "sobrecapacidad.KSL": "supera la capacidad de 100",
            "binario.KSL": "no es un archivo de texto",
            "no_numerico.KSL": "se esperaba un número",
            "cabecera_bishop.KSL": "no contiene datos de KASTRIL",
        }
        for name, words in cases.items():
            for prog in ("bishop", "janbu"):
                with self.subTest(name=name, prog=prog):
                    line = self.check_refused(fixture(name), prog)
                    self.assertIn(words, line)

    def test_english_messages(self):
        r = run("janbu", "--batch", fixture("sobrecapacidad.KSL"), "--summary", "--lang", "en")
        self.assertEqual(r.returncode, 1)
        self.assertIn("exceeds the capacity of 100", r.stderr)

    def test_missing_file(self):
        self.check_refused(fixture("no_existe.KSL"))

    def test_unknown_option_exits_2(self):
        r = run("bishop", "--batch", fixture("k4.KSL"), "--no-such-option")
        self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
        self.assertIn("--no-such-option", r.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--bishop", required=True)
    parser.add_argument("--janbu", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--data", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
