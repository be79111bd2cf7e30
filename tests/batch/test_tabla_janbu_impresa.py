"""The printed Janbu tables of a long run (--report, --print-table): a run of more than twenty
passes prints its initial pass, its first pass, its last ten passes and the direct solution, with
one line counting the passes left out; a shorter run prints every pass; the text table keeps
every pass either way.

The study is a published benchmark whose plain iteration contracts slowly: the tighter the
closing tolerance, the more passes it needs. The passes of each run are read from its --table
output, so the test does not depend on how many passes the analysis takes for a tolerance."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None

# From loose to tight: the run with the most passes must need more than twenty, and one of
# the others at most twenty and more than eleven (so that it prints more blocks than the
# abridged printout keeps).
EPSILONS = ("0.01", "0.001", "0.0001", "0.00001", "0.000001")

# The first slice row of a block: its label, slice 1, then numbers.
BLOQUE = re.compile(r"^\s*(Inicial|Directa|Direct|\d+)\s+1\s+-?\d+\.\d\d\s")


def run(*args):
    env = dict(os.environ)
    return subprocess.run(list(args), capture_output=True, text=True, timeout=300, env=env)


def passes(study, epsilon, rows=False):
    """{surface: labels of its blocks} of the --table output (every pass); with `rows`, each
    label with the cells of its block's first row."""
    r = subprocess.run([ARGS.janbu, "--batch", study, "--table", "--epsilon", epsilon],
                       capture_output=True, timeout=300)
    assert r.returncode == 0, r.stderr
    out, current = {}, None
    for line in r.stdout.decode("utf-8").split("\r\n"):
        if line.startswith("# surface "):
            current = line[len("# surface "):]
            out[current] = []
        elif line and current is not None:
            cells = line.split("\t")
            if len(cells) > 1 and cells[1] == "1" and cells[0]:
                out[current].append((cells[0], cells) if rows else cells[0])
    return out


def pdf_text(pdf):
    t = run("pdftotext", "-layout", pdf, "-")
    assert t.returncode == 0, t.stderr
    return t.stdout


def pdf_pages(pdf):
    info = run("pdfinfo", pdf).stdout
    return int(re.search(r"Pages:\s+(\d+)", info).group(1))


def printed_blocks(text):
    return [m.group(1) for m in (BLOQUE.match(line) for line in text.splitlines()) if m]


class TablaJanbuImpresaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.study = os.path.join(ARGS.data, "verification", "fk1977_circulo.KSL")
        # The saved polyline (the only one the printed report tables) at every tolerance.
        cls.labels = {eps: passes(cls.study, eps)["1"] for eps in EPSILONS}
        cls.count = {eps: sum(1 for l in labels if l.isdigit())
                     for eps, labels in cls.labels.items()}
        cls.long = max(EPSILONS, key=lambda e: cls.count[e])
        short = [e for e in EPSILONS if 11 < cls.count[e] <= 20]
        cls.short = short[-1] if short else None

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def print_report(self, epsilon, *extra):
        pdf = os.path.join(self.dir, "informe_%s.pdf" % epsilon)
        r = run(ARGS.janbu, "--batch", self.study, "--report", pdf, "--epsilon", epsilon, *extra)
        self.assertEqual(r.returncode, 0, r.stderr)
        return pdf

    def expected_abridged(self, labels, english):
        """The blocks a printout keeps of a run with these blocks: derived from the full list."""
        numbers = [l for l in labels if l.isdigit()]
        kept = ["Inicial", numbers[0]] + numbers[-10:]
        if labels[-1] in ("Directa", "Direct"):
            kept.append("Direct" if english else "Directa")
        return kept, len(numbers) - 11

    def test_the_study_gives_a_long_and_a_short_run(self):
        self.assertGreater(self.count[self.long], 20, self.count)
        self.assertIsNotNone(self.short, self.count)
        # The text table keeps every pass, numbered from 1 without gaps.
        numbers = [l for l in self.labels[self.long] if l.isdigit()]
        self.assertEqual(numbers, [str(k) for k in range(1, len(numbers) + 1)])

    def test_long_run_prints_first_and_last_ten_passes(self):
        for lang, english in (("es", False), ("en", True)):
            with self.subTest(lang=lang):
                pdf = self.print_report(self.long, "--lang", lang)
                text = pdf_text(pdf)
                kept, left_out = self.expected_abridged(self.labels[self.long], english)
                self.assertGreater(left_out, 0)
                self.assertEqual(printed_blocks(text), kept)
                line = ("... %d iterations left out ..." if english else
                        "... %d iteraciones omitidas ...") % left_out
                self.assertEqual(text.count(line), 1, text[:3000])
                # The line stands between pass 1 and the first of the last ten.
                first = re.search(r"^\s*1\s+1\s", text, re.M).start()
                after = re.search(r"^\s*%s\s+1\s" % kept[2], text, re.M).start()
                self.assertLess(first, text.index(line))
                self.assertLess(text.index(line), after)
                # The line does not widen the label column: every kept block's first row still
                # holds all its cells on its page, as the text table gives them.
                full = dict(passes(self.study, self.long, rows=True)["1"])
                for line_text in text.splitlines():
                    m = BLOQUE.match(line_text)
                    if m:
                        label = "Directa" if m.group(1) in ("Direct", "Directa") else m.group(1)
                        cells = [c.strip() for c in full[label][1:] if c.strip()]
                        self.assertEqual(line_text.split()[1:], cells, line_text)

    def test_more_passes_print_fewer_pages(self):
        # The long run has more rows in its text table than the short one, yet its printed
        # report is shorter: its printout no longer grows with the passes.
        self.assertIsNotNone(self.short, self.count)
        long_pdf = self.print_report(self.long)
        short_pdf = self.print_report(self.short)
        self.assertGreater(len(self.labels[self.long]), len(self.labels[self.short]))
        self.assertLess(pdf_pages(long_pdf), pdf_pages(short_pdf))
        self.assertLess(len(printed_blocks(pdf_text(long_pdf))),
                        len(printed_blocks(pdf_text(short_pdf))))

    def test_short_run_prints_every_pass(self):
        self.assertIsNotNone(self.short, self.count)
        text = pdf_text(self.print_report(self.short))
        self.assertEqual(printed_blocks(text), self.labels[self.short])
        self.assertNotIn("omitidas", text)
        self.assertNotIn("left out", text)

    def test_print_table_abridges_too(self):
        pdf = os.path.join(self.dir, "tablas.pdf")
        r = run(ARGS.janbu, "--batch", self.study, "--print-table", pdf, "--epsilon", self.long)
        self.assertEqual(r.returncode, 0, r.stderr)
        text = pdf_text(pdf)
        kept, left_out = self.expected_abridged(self.labels[self.long], False)
        self.assertEqual(printed_blocks(text), kept)
        self.assertEqual(text.count("... %d iteraciones omitidas ..." % left_out), 1)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for opt in ("--bishop", "--janbu", "--fixtures", "--data"):
        parser.add_argument(opt, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
