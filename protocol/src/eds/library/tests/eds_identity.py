#!/usr/bin/env python3
"""Prints, for each EDS file given, its name and the library file name made
from the identity in its [Device] section (VendCode, ProdType, ProdCode,
MajRev, MinRev), separated by a tab. A file without a full identity prints
nothing. Comments ($ to the end of the line) and quoted texts are skipped."""
import re
import sys

KEYS = ("VendCode", "ProdType", "ProdCode", "MajRev", "MinRev")


def strip_comments(text):
    out, quoted, i = [], False, 0
    while i < len(text):
        c = text[i]
        if c == '"':
            quoted = not quoted
        elif c == '$' and not quoted:
            while i < len(text) and text[i] not in "\r\n":
                i += 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def number(text):
    text = text.strip()
    if text.lower().startswith("0x"):
        return int(text, 16)
    if text.lower().endswith("h") and re.fullmatch(r"[0-9a-fA-F]+[hH]", text):
        return int(text[:-1], 16)
    return int(text)


def identity(path):
    text = strip_comments(open(path, encoding="latin-1").read())
    sections = re.split(r"^\s*\[", text, flags=re.M)
    for section in sections:
        name, _, body = section.partition("]")
        if name.strip().lower() != "device":
            continue
        values = {}
        for statement in body.split(";"):
            key, equals, value = statement.partition("=")
            if equals and key.strip().lower() in (k.lower() for k in KEYS):
                values[key.strip().lower()] = number(value)
        if all(k.lower() in values for k in KEYS):
            v = [values[k.lower()] for k in KEYS]
            return "%04X%04X%04X%02X%02X.eds" % tuple(v)
    return None


for path in sys.argv[1:]:
    try:
        name = identity(path)
    except (ValueError, OSError):
        name = None
    if name:
        print("%s\t%s" % (path, name))
