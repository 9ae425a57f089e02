#!/usr/bin/env python3
"""Judges the default connection each EDS file's device gets.

Reads the device library description (its CONN_LIMIT groups) and the
records the test wrote: "P" lines name a file's analysed parameters (key,
class family, EDS data type), "C" lines the tokens of each connection entry
of the file, "D" lines what the model configured (the EDS entry key behind
the displayed connection or "", its I/O type, and the names reported as of
no supported transport type). From the scanner's rules alone (the
connection judge's) it picks the connection: of the entries that load and
pass, in the file's order, the first Exclusive Owner, else Input Only,
else Listen Only, else Redundant Owner. Prints every disagreement; exit
status 1 when there is one.
"""

import sys

import eds_connection_judge
from eds_connection_judge import NUMERIC_BIT_STRINGS, judge, read_limits

PREFERENCE = (4, 2, 1, 8)
KINDS = set(PREFERENCE) | {63, 64}


def is_bit_string(params, key):
    """A bit string of a number or of an enumeration (both are tested)."""
    if "Proxy" in key and "579_" not in key:
        key = key.replace("Proxy", "Proxied")
    found = params.get(key.upper())
    return bool(found) and found[0] in ("numeric", "enumeration") and found[1] in NUMERIC_BIT_STRINGS


eds_connection_judge.is_bit_string = is_bit_string


def pick(entries, params, limits):
    """(key or "", I/O type or 0, names of passing entries of no kind)."""
    first = {}
    unsupported = []
    for key, tokens in entries:
        if "Connection" not in key:
            continue
        loaded, accepted, io_type = judge(key, tokens, params, limits)
        if not loaded or not accepted:
            continue
        if io_type in KINDS:
            first.setdefault(io_type, (key, io_type))
        else:
            unsupported.append(tokens[15].strip().strip('"') if len(tokens) > 15 else "")
    for io_type in PREFERENCE:
        if io_type in first:
            return first[io_type][0], io_type, unsupported
    return "", 0, unsupported


def read_dump(path):
    """The parameters and connection entries by file, and each outcome."""
    params, entries, outcomes = {}, {}, []
    with open(path, encoding="utf-8") as dump:
        records = [line.rstrip("\n").split("\x1e") for line in dump]
    for record in records:
        kind, name = record[0], record[1]
        if kind == "P":
            params.setdefault(name, {})[record[2].upper()] = (record[3], int(record[4]))
        elif kind == "C":
            tokens = record[2].split("\x1f")
            entries.setdefault(name, []).append((tokens[0] + tokens[1], tokens))
        elif kind == "D":
            reported = [text for text in record[4].split("\x1f") if text]
            outcomes.append((name, (record[2], int(record[3]), reported)))
    return params, entries, outcomes


def main():
    limits = read_limits(sys.argv[1])
    params, entries, outcomes = read_dump(sys.argv[2])
    wanted = {name: pick(entries.get(name, []), params.get(name, {}), limits) for name, _ in outcomes}
    wrong = [(name, got) for name, got in outcomes if got != wanted[name]]
    for name, got in wrong:
        print(f"{name}: configured {got}, expected {wanted[name]}")
    configured = sum(1 for want in wanted.values() if want[0])
    print(f"{len(outcomes)} devices judged ({configured} with a default connection), {len(wrong)} disagreements")
    return 1 if wrong or not outcomes else 0


if __name__ == "__main__":
    sys.exit(main())
