#!/usr/bin/env python3
"""Judges scaled display texts: each line gives multiplier, divider, base,
offset, decimal places, descriptor, signedness, the raw 32 bits and the text the
model showed. The scaled value is computed in double precision in the
documented order ((raw + offset) * (multiplier * base / divider), then one
division by ten per decimal under extended precision) and written with
Python's own "%.*f". Prints each disagreement; exit status 1 when any."""

import sys


def expected(multiplier, divider, base, offset, precision, descriptor, signed, raw):
    if signed and raw & 0x80000000:
        raw -= 2**32
    q = float(multiplier) * float(base)
    q = q / float(divider)
    s = (float(raw) + float(offset)) * q
    # The decimal places are read only under extended precision.
    precision = min(precision, 9) if descriptor & 0x40 else 0
    if descriptor & 0x40:
        for _ in range(precision):
            s = s / 10.0
    return "%.*f" % (precision, s)


def main():
    failures = 0
    count = 0
    with open(sys.argv[1], encoding="ascii") as cases:
        for line in cases:
            parts = line.split()
            if not parts:
                continue
            count += 1
            numbers = [int(part) for part in parts[:8]]
            want = expected(*numbers)
            if parts[8] != want:
                failures += 1
                print(f"{line.strip()}: expected {want}")
    print(f"{count} texts judged, {failures} disagreements")
    return 1 if failures or count < 1000 else 0


if __name__ == "__main__":
    sys.exit(main())
