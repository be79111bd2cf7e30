"""Published benchmark problems: each factor of safety within its published tolerance."""
import argparse
import os
import subprocess
import sys
import unittest

ARGS = None


class Verificacion(unittest.TestCase):
    def test_every_published_problem_within_its_tolerance(self):
        raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        r = subprocess.run([sys.executable, os.path.join(raiz, "scripts", "verification"),
                            "--bishop", ARGS.bishop, "--janbu", ARGS.janbu,
                            "--data", os.path.join(ARGS.data, "verification"), "--check"],
                           capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
        self.assertEqual(r.returncode, 0, r.stderr.decode() + r.stdout.decode())


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--bishop")
    ap.add_argument("--janbu")
    ap.add_argument("--fixtures")
    ap.add_argument("--data")
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
