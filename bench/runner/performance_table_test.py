#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""performance_table.py on READMEs of its own, whose commands print a summary
line as the runner does, skip themselves or fail."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent / "performance_table.py"


def summary(median, q1, q3):
    return f"echo 'summary a_ms=1 wall={median} wall_q1={q1} wall_q3={q3} peak=9 peak_q1=9 peak_q3=9'"


def readme(rows):
    table = "\n".join(f"| `{row_id}` | what | {metric} | - | {stated} | - | `{command}` |"
                      for row_id, metric, stated, command in rows)
    return ("# Title\n\n## Performance\n\nText.\n\n| Row | What | B/A | Measured | Range | Machine "
            f"| Command |\n|---|---|---|---|---|---|---|\n{table}\n\n## Layout\n\n| `x` | not a row |\n")


class PerformanceTableTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.readme = Path(self.folder.name) / "README.md"

    def tearDown(self):
        self.folder.cleanup()

    def run_table(self, rows, *args, repeat=1):
        self.readme.write_text(readme(rows), encoding="utf-8")
        env = dict(os.environ, PERFORMANCE_README=str(self.readme), REPEAT=str(repeat))
        return subprocess.run([sys.executable, str(SCRIPT), *args], env=env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)

    def verdicts(self, output):
        return {line.split()[0]: line.split(None, 1)[1] for line in output.splitlines()[1:-1]}

    def test_check_says_of_each_row_whether_its_rerun_falls_inside(self):
        cases = [  # row, metric, range stated, command, the verdict's end
            ("inside", "wall", "0.90–1.10", summary(1.0, 0.95, 1.05), "inside"),
            ("at-the-edge", "wall", "0.90–1.00", summary(1.0, 0.95, 1.05), "inside"),
            ("above", "wall", "0.90–1.10", summary(1.2, 1.1, 1.3), "OUTSIDE"),
            ("below", "wall", "0.90–1.10", summary(0.8, 0.7, 0.85), "OUTSIDE"),
            ("by-peak", "peak", "0.90–1.10", summary(1.0, 0.95, 1.05), "OUTSIDE"),
            ("unstated", "wall", "-", summary(1.0, 0.95, 1.05), "OUTSIDE: no range stated"),
            ("skipped", "wall", "0.90–1.10", "exit 77", "skipped"),
            ("failing", "wall", "0.90–1.10", "exit 3", "FAILED to run"),
            ("silent", "wall", "0.90–1.10", "true", "FAILED to run"),
        ]
        done = self.run_table([case[:4] for case in cases], "check")
        self.assertEqual(done.returncode, 1, done.stderr)
        verdicts = self.verdicts(done.stdout)
        for row, *_, verdict in cases:
            with self.subTest(row=row):
                self.assertTrue(verdicts[row].endswith(verdict), verdicts[row])
        self.assertIn("1.00 (0.95–1.05)", verdicts["inside"])

    def test_check_passes_when_no_row_falls_outside_and_takes_rows_by_name(self):
        rows = [("inside", "wall", "0.90–1.10", summary(1.0, 0.95, 1.05)),
                ("skipped", "wall", "0.90–1.10", "exit 77"),
                ("above", "wall", "0.90–1.10", summary(1.2, 1.1, 1.3))]
        self.assertEqual(self.run_table(rows, "check", "inside", "skipped").returncode, 0)
        unknown = self.run_table(rows, "check", "nowhere")
        self.assertNotEqual(unknown.returncode, 0)
        self.assertIn("no such row: nowhere", unknown.stderr)

    def test_table_writes_each_run_and_the_span_of_their_quartiles_in_place(self):
        # Each run of the shared command prints other figures, and counts itself.
        counting = ("n=$(cat runs 2>/dev/null || echo 0); echo $((n + 1)) >runs; "
                    "echo \"summary wall=1.0$n wall_q1=0.9$n wall_q3=1.1$n peak=2.0$n "
                    "peak_q1=1.9$n peak_q3=2.1$n\"")
        rows = [("time", "wall", "-", counting), ("memory", "peak", "-", counting),
                ("kept", "wall", "5.00–6.00", "exit 77")]
        before = readme(rows)
        done = self.run_table(rows, "table", "--write", repeat=3)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual((Path(self.folder.name) / "runs").read_text().strip(), "3")
        after = self.readme.read_text(encoding="utf-8")
        lines = {line.split("`")[1]: line for line in after.splitlines() if line.startswith("| `")}
        self.assertIn("| wall | 1.01 (1.00–1.02, 3 runs) | 0.90–1.12 | ", lines["time"])
        self.assertIn("| peak | 2.01 (2.00–2.02, 3 runs) | 1.90–2.12 | ", lines["memory"])
        self.assertIn("cores, ", lines["time"])
        self.assertIn(f"| `{counting}` |", lines["time"])
        # What was not measured again, and everything around the rows, stays.
        self.assertEqual(lines["kept"], before.splitlines()[-5])
        self.assertEqual([l for l in after.splitlines() if not l.startswith("| `")],
                         [l for l in before.splitlines() if not l.startswith("| `")])

    def test_a_row_of_the_wrong_shape_is_refused_with_its_line(self):
        self.readme.write_text("## Performance\n\n| `short` | what | wall |\n", encoding="utf-8")
        env = dict(os.environ, PERFORMANCE_README=str(self.readme))
        done = subprocess.run([sys.executable, str(SCRIPT), "check"], env=env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("README.md:3:", done.stderr)


if __name__ == "__main__":
    unittest.main()
