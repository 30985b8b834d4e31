#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Our Info.plist reader beside Python's plistlib on a generated corpus.

Random property lists (dictionaries, arrays and values of every type, nested,
with the executable keys at the top, deeper down, holding strings and other
things) are written by plistlib as XML and binary, and the XML again in every
encoding plistlib reads back (UTF-8 with and without a byte-order mark,
UTF-16 of either byte order with and without one, ISO-8859-1, Windows-1252,
US-ASCII with character references). For each, the executable name plistlib
reads (CFBundleExecutable when a non-empty string, else NSExecutable) must be
the one our reader prints.

    info_plist_differential.py READER [--cases N] [--seed S]
"""

import argparse
import datetime
import os
import plistlib
import random
import subprocess
import sys
import tempfile

WANTED = ("CFBundleExecutable", "NSExecutable")
# Text plistlib writes as it is (no control characters but tab and newline;
# it turns a carriage return into a newline), markup and non-ASCII included.
LETTERS = "aZ09 _-./<>&;'\"#\t\n\u00e9\u00ff\u20ac\u0301\U0001F600\uFFFD"


def text(rng, binary):
    letters = LETTERS + ("\0" if binary else "")
    return "".join(rng.choice(letters) for _ in range(rng.choice((0, 1, 2, 5, 12, 40))))


def value(rng, depth, binary):
    kinds = ["string", "integer", "real", "boolean", "data", "date"]
    if binary:
        kinds.append("uid")
    if depth < 4:
        kinds += ["array", "dict"]
    kind = rng.choice(kinds)
    if kind == "string":
        return text(rng, binary)
    if kind == "integer":
        return rng.choice((0, 1, -1, 255, 65536, 2**63 - 1, -(2**63), 2**64 - 1))
    if kind == "real":
        return rng.choice((0.0, -1.5, 3.25e300))
    if kind == "boolean":
        return rng.random() < 0.5
    if kind == "data":
        return bytes(rng.randrange(256) for _ in range(rng.randrange(20)))
    if kind == "date":
        return datetime.datetime(2001 + rng.randrange(30), 1 + rng.randrange(12), 1)
    if kind == "uid":
        return plistlib.UID(rng.randrange(2**32))
    if kind == "array":
        return [value(rng, depth + 1, binary) for _ in range(rng.randrange(4))]
    return dictionary(rng, depth + 1, binary)


def dictionary(rng, depth, binary):
    entries = {}
    for _ in range(rng.randrange(6)):
        key = rng.choice(WANTED + ("CFBundleName",)) if rng.random() < 0.5 else text(rng, binary)
        # The wanted keys hold a string most of the time, an empty one now and then.
        wanted = key in WANTED and rng.random() < 0.7
        entries[key] = (text(rng, binary) or "") if wanted else value(rng, depth, binary)
    return entries


def top(rng, binary):
    return dictionary(rng, 0, binary) if rng.random() < 0.9 else value(rng, 3, binary)


def answer(data):
    try:
        loaded = plistlib.loads(data)
    except Exception:  # noqa: BLE001 - a form plistlib does not read
        return None, False
    if not isinstance(loaded, dict):
        return None, True
    for key in WANTED:
        found = loaded.get(key)
        if isinstance(found, str) and found:
            return found, True
    return None, True


def declared(xml, encoding):
    return xml.replace('encoding="UTF-8"', f'encoding="{encoding}"', 1)


def xml_forms(xml):
    """The XML text in each encoding, where it can be written in it."""
    yield "utf-8", xml.encode("utf-8")
    yield "utf-8 with a mark", b"\xef\xbb\xbf" + xml.encode("utf-8")
    sixteen = declared(xml, "UTF-16")
    yield "utf-16 with a mark", sixteen.encode("utf-16")
    yield "utf-16be with a mark", b"\xfe\xff" + sixteen.encode("utf-16-be")
    for encoding, codec in (("ISO-8859-1", "latin-1"), ("windows-1252", "cp1252")):
        try:
            yield encoding, declared(xml, encoding).encode(codec)
        except UnicodeEncodeError:
            pass
    yield "us-ascii", declared(xml, "US-ASCII").encode("ascii", "xmlcharrefreplace")


def corpus(rng, cases):
    for index in range(cases):
        binary = index % 2 == 1
        obj = top(rng, binary)
        if binary:
            yield f"{index} binary", plistlib.dumps(obj, fmt=plistlib.FMT_BINARY)
            continue
        xml = plistlib.dumps(obj, fmt=plistlib.FMT_XML).decode("utf-8")
        for form, data in xml_forms(xml):
            yield f"{index} {form}", data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reader")
    parser.add_argument("--cases", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=20)
    arguments = parser.parse_args()
    rng = random.Random(arguments.seed)
    failures = 0
    compared = 0
    with tempfile.TemporaryDirectory() as folder:
        names, expected = [], []
        for number, (label, data) in enumerate(corpus(rng, arguments.cases)):
            name, readable = answer(data)
            if not readable:
                print(f"plistlib does not read its own {label}", file=sys.stderr)
                failures += 1
                continue
            path = os.path.join(folder, f"{number}.plist")
            with open(path, "wb") as out:
                out.write(data)
            names.append((label, path))
            expected.append(name)
        # Handed over in batches, so no command line grows too long.
        got = []
        for start in range(0, len(names), 500):
            batch = [path for _, path in names[start:start + 500]]
            lines = subprocess.run([arguments.reader, *batch], check=True, capture_output=True,
                                   text=True).stdout.splitlines()
            got += [None if line == "-" else bytes.fromhex(line).decode("utf-8") for line in lines]
        for (label, path), want, have in zip(names, expected, got):
            compared += 1
            if want != have:
                failures += 1
                if failures <= 10:
                    print(f"{label}: plistlib reads {want!r}, ours {have!r}", file=sys.stderr)
                    with open(path, "rb") as data:
                        print(f"  {data.read()[:400]!r}", file=sys.stderr)
        if len(got) != len(names):
            print(f"the reader answered {len(got)} of {len(names)}", file=sys.stderr)
            failures += 1
    print(f"{compared} lists compared, {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
