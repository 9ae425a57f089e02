#!/usr/bin/env python3
"""Prints, for each EDS file given, one line per parameter, enumeration,
assembly and connection entry it declares: the file name, the section
("Params", "Assembly", "ConnectionManager"), the entry's key (Param12,
Enum12, Assem3, Connection1) and the number of the line that holds the
entry's ';', separated by tabs. Comments ($ to the end of the line) are dropped
outside quoted texts; entries end with ';' outside quoted texts."""
import os
import re
import sys

SECTIONS = {
    "params": ("Params", re.compile(r"(Param|Enum)\d+$")),
    "assembly": ("Assembly", re.compile(r"Assem\d+$")),
    "connectionmanager": ("ConnectionManager", re.compile(r"Connection\d+$")),
}


def statements(text):
    """(section, statement, line) triples; a statement is the text up to
    ';', its line the one that holds the ';' (counting from 1)."""
    section, current, quoted, i = None, [], False, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == '"' and not (current and current[-1] == "\\"):
                quoted = False
            current.append(c)
        elif c == '"':
            quoted = True
            current.append(c)
        elif c == "$":
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        elif c == "[":
            end = text.find("]", i)
            if end < 0:
                break
            section = re.sub(r"\s+", "", text[i + 1:end]).lower()
            current = []
            i = end + 1
            continue
        elif c == ";":
            yield section, "".join(current), text.count("\n", 0, i) + 1
            current = []
        else:
            current.append(c)
        i += 1


def entries(path):
    text = open(path, encoding="latin-1").read()
    for section, statement, line in statements(text):
        if section not in SECTIONS or "=" not in statement:
            continue
        name, pattern = SECTIONS[section]
        key = re.sub(r"\s+", "", statement.partition("=")[0])
        if pattern.match(key):
            yield name, key, str(line)


def main():
    for path in sys.argv[1:]:
        for section, key, line in entries(path):
            print("\t".join((os.path.basename(path), section, key, line)))


if __name__ == "__main__":
    main()
