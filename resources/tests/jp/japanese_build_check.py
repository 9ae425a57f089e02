#!/usr/bin/env python3
"""Checks of the Japanese build's files.

    japanese_build_check.py needed <library or program>...
        each needs libKORVO_Kel_JP.so and not libKORVO_Kel.so (readelf -d):
        a process holds one framework, the first one loaded.
    japanese_build_check.py tables <strings.en.tsv> <strings.jp.tsv>
        the Japanese string table has each id of the English one.
Exits 1, naming what is wrong, when a check fails.
"""
import re
import subprocess
import sys

JAPANESE_FRAMEWORK = "libKORVO_Kel_JP.so"
ENGLISH_FRAMEWORK = "libKORVO_Kel.so"


def needed(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def check_needed(paths):
    faults = []
    for path in paths:
        libraries = needed(path)
        if JAPANESE_FRAMEWORK not in libraries:
            faults.append("%s does not need %s (%s)" % (path, JAPANESE_FRAMEWORK, " ".join(libraries)))
        if ENGLISH_FRAMEWORK in libraries:
            faults.append("%s needs the English framework %s" % (path, ENGLISH_FRAMEWORK))
    return faults


def table_ids(path):
    ids = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                ids.append(line.split("\t", 1)[0])
    return ids


def check_tables(english, japanese):
    present = set(table_ids(japanese))
    return ["%s has no id %s of %s" % (japanese, i, english) for i in table_ids(english) if i not in present]


def main(argv):
    if len(argv) >= 3 and argv[1] == "needed":
        faults = check_needed(argv[2:])
    elif len(argv) == 4 and argv[1] == "tables":
        faults = check_tables(argv[2], argv[3])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
