#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""README.md's performance table, run again.

    performance_table.py check [ROW...]          each row's command REPEAT (1) times: the
                                                 median and quartiles of B/A against the range
                                                 the row states; exit status 1 if one is outside
    performance_table.py table [--write] [ROW...]
                                                 each row's command REPEAT (5) times, the rows
                                                 printed ready to paste, or written in place

The table in README.md's "## Performance" section is the one place the figures
are stated. A row reads

    | `ID` | what | METRIC | MEASURED | LOW–HIGH | MACHINE | `COMMAND` |

COMMAND is run as it stands by bash from the repository's top (bench/compare
and its environment, RUNS and the like, as in bench/README.md); its last
"summary" line gives B/A's METRIC (wall or peak): the median of the per-pair
ratios and their quartiles. MEASURED is the median of the runs' medians, with
the lowest and highest of them and how many runs, and LOW–HIGH spans the runs'
quartiles, lowest to highest: a run again on a machine like MACHINE falls
inside when its median does. Rows that share a command take
their figures from the same runs. A command that exits 77 skipped itself (it
needs root, say); one that fails counts as outside. PERFORMANCE_README names
another file than the repository's README.md.
"""

import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

# Another table (the checker's own test) through PERFORMANCE_README.
README = Path(os.environ.get("PERFORMANCE_README",
                             Path(__file__).resolve().parent.parent.parent / "README.md"))
TOP = README.parent
SECTION = "## Performance"
SKIPPED = 77
DASH = "–"

ROW = re.compile(r"^\|\s*`(?P<id>[a-z0-9-]+)`\s*\|")
RANGE = re.compile(r"([0-9]+(?:\.[0-9]+)?)\s*[–-]\s*([0-9]+(?:\.[0-9]+)?)")
CELLS = ("id", "what", "metric", "measured", "stated", "machine", "command")


@dataclass
class Spread:
    median: float
    q1: float
    q3: float

    def text(self):
        return f"{self.median:.2f} ({self.q1:.2f}{DASH}{self.q3:.2f})"


@dataclass
class Row:
    line: int
    cells: dict
    runs: list = field(default_factory=list)  # Spread of each run, or None: skipped

    @property
    def id(self):
        return self.cells["id"]

    @property
    def command(self):
        return self.cells["command"].strip("`")

    def stated(self):
        found = RANGE.search(self.cells["stated"])
        return (float(found.group(1)), float(found.group(2))) if found else None


def section_bounds(lines):
    start = next(i for i, text in enumerate(lines) if text.rstrip() == SECTION)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    return start, end


def read_rows(lines):
    start, end = section_bounds(lines)
    rows = []
    for i in range(start, end):
        if not ROW.match(lines[i]):
            continue
        cells = [cell.strip() for cell in lines[i].strip().strip("|").split(" | ")]
        if len(cells) != len(CELLS):
            sys.exit(f"README.md:{i + 1}: a performance row has {len(CELLS)} cells, "
                     f"this one {len(cells)}")
        cells[0] = cells[0].strip("`")
        rows.append(Row(i, dict(zip(CELLS, cells))))
    if not rows:
        sys.exit(f"README.md: no rows in the table of {SECTION}")
    return rows


def chosen(rows, ids):
    known = {row.id for row in rows}
    unknown = [i for i in ids if i not in known]
    if unknown:
        sys.exit(f"no such row: {', '.join(unknown)} (the rows: {', '.join(sorted(known))})")
    return [row for row in rows if not ids or row.id in ids]


def summary_of(output):
    lines = [text for text in output.splitlines() if text.startswith("summary ")]
    if not lines:
        return None
    return dict(pair.split("=", 1) for pair in lines[-1].split()[1:])


def run(command):
    """The summary of one run of COMMAND, None when it skipped itself."""
    print(f"\n$ {command}", file=sys.stderr, flush=True)
    began = time.monotonic()
    done = subprocess.run(["bash", "-c", command], cwd=TOP, stdout=subprocess.PIPE,
                          text=True, check=False)
    sys.stderr.write(done.stdout)
    print(f"({time.monotonic() - began:.0f} s, exit status {done.returncode})", file=sys.stderr)
    if done.returncode == SKIPPED:
        return None
    summary = summary_of(done.stdout)
    if done.returncode != 0 or summary is None:
        raise RuntimeError(f"{command}: exit status {done.returncode}"
                           + ("" if summary else ", no summary line"))
    return summary


def measure(rows, repeat):
    """Each distinct command REPEAT times, round after round, so that a
    passing load falls on several rows rather than on every run of one."""
    commands = list(dict.fromkeys(row.command for row in rows))
    failed = set()
    for _ in range(repeat):
        for command in commands:
            if command in failed:
                continue
            try:
                summary = run(command)
            except RuntimeError as error:
                print(f"failed: {error}", file=sys.stderr)
                failed.add(command)
                continue
            for row in rows:
                if row.command != command:
                    continue
                metric = row.cells["metric"]
                row.runs.append(summary and Spread(float(summary[metric]),
                                                   float(summary[metric + "_q1"]),
                                                   float(summary[metric + "_q3"])))
    return failed


def machine():
    virt = subprocess.run(["systemd-detect-virt"], stdout=subprocess.PIPE, text=True,
                          check=False).stdout.strip() if shutil.which("systemd-detect-virt") else ""
    where = "not virtualised" if virt == "none" else (virt or "virtualisation unknown")
    return f"{len(os.sched_getaffinity(0))} cores, {where}"  # as nproc counts them


def load():
    return open("/proc/loadavg").read().split()[0]


def check(rows, failed):
    outside = 0
    print(f"{'row':<18} {'rerun: median (quartiles)':<40} {'stated':<12} verdict")
    for row in rows:
        measured = [spread for spread in row.runs if spread]
        stated = row.stated()
        if row.command in failed:
            verdict = "FAILED to run"
        elif not measured:
            verdict = "skipped"
        elif stated is None:
            verdict = "OUTSIDE: no range stated"
        elif all(stated[0] <= spread.median <= stated[1] for spread in measured):
            verdict = "inside"
        else:
            verdict = "OUTSIDE"
        outside += verdict not in ("inside", "skipped")
        reruns = "; ".join(spread.text() for spread in measured) or "-"
        print(f"{row.id:<18} {reruns:<40} {row.cells['stated']:<12} {verdict}")
    return 1 if outside else 0


def table_line(row, where):
    measured = [spread for spread in row.runs if spread]
    cells = dict(row.cells)
    if measured:
        medians = sorted(spread.median for spread in measured)
        cells["measured"] = (f"{statistics.median(medians):.2f} ({medians[0]:.2f}{DASH}"
                             f"{medians[-1]:.2f}, {len(medians)} runs)")
        # Rounded outwards, so that the range stated holds every run's quartiles.
        # (to the hundredth, less the binary fraction's error: 1.11 stays 1.11).
        low = math.floor(round(min(s.q1 for s in measured) * 100, 6)) / 100
        high = math.ceil(round(max(s.q3 for s in measured) * 100, 6)) / 100
        cells["stated"] = f"{low:.2f}{DASH}{high:.2f}"
        cells["machine"] = where
    cells["id"] = f"`{cells['id']}`"
    return "| " + " | ".join(cells[name] for name in CELLS) + " |"


def main(argv):
    if len(argv) < 2 or argv[1] not in ("check", "table"):
        sys.exit(__doc__)
    what, ids = argv[1], argv[2:]
    write = what == "table" and "--write" in ids
    ids = [i for i in ids if i != "--write"]
    lines = README.read_text(encoding="utf-8").split("\n")
    rows = chosen(read_rows(lines), ids)
    repeat = int(os.environ.get("REPEAT", "1" if what == "check" else "5"))
    began, load_before = time.monotonic(), load()
    failed = measure(rows, repeat)
    seconds = time.monotonic() - began
    note = (f"{len(rows)} rows, each command {repeat} time(s), in {int(seconds // 60)} min "
            f"{seconds % 60:.0f} s; "
            f"load average {load_before} at the start, {load()} at the end, {machine()}")
    if what == "check":
        status = check(rows, failed)
        print(note)
        return status
    for row in rows:
        lines[row.line] = table_line(row, machine())
        if not write:
            print(lines[row.line])
    if write:
        README.write_text("\n".join(lines), encoding="utf-8")
        print(f"README.md: {len(rows)} rows written", file=sys.stderr)
    print(note, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
