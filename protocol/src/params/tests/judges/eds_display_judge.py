#!/usr/bin/env python3
"""Judges the input and output sizes of displayed connections.

Reads the records the test wrote: "P" lines hold the fields of a file's
Param entries, "A" lines those of its Assem entries, "C" lines a connection
entry's fields and the two sizes the model displayed (output, then input).
From the entries alone it decides each size: the size field (a number, or a
parameter's value and limits), else the format field (an assembly's size in
whole bytes), capped at the 1444 bytes one scanner connection carries; the
output of a Listen Only or Input Only connection is 0 and read-only, the
sizes of a rack-optimization adapter connection are hidden.

An assembly's size is judged where its members declare their sizes and its
own size field, when given, agrees with them; the others need the sizes of
the entries the members name, and only the 1444-byte bound is checked for
them. Prints every disagreement; exit status 1 when there is one.
"""

import sys

from eds_connection_judge import kind_of
from eds_param_judge import eds_number, expected

LIMIT = 1444
HIDDEN, READ_ONLY = 1, 2


def reference_key(text):
    key = text.strip()
    if ("Proxy" in key or "Proxied" in key) and "579_" not in key:
        key = key.replace("Proxy", "Proxied")
    return key.upper()


def field(tokens, index):
    return tokens[index] if index < len(tokens) else ""


def assembly_bytes(tokens):
    """The assembly's size in whole bytes, or "unjudged"."""
    sizes = [eds_number(tokens[index])[0] & 0xFFFF for index in range(9, len(tokens), 2)]
    declared = field(tokens, 5).strip()
    if not sizes or 0 in sizes:
        return "unjudged"
    members = (sum(sizes) + 7) // 8
    if declared:
        digits = ""
        for character in declared:
            if not character.isdigit():
                break
            digits += character
        if "Param" in declared or int(digits or "0") != members:
            return "unjudged"
    return members


def param_size(fields):
    """(value, minimum, maximum) of a numeric parameter, None when it is absent, or "unjudged"."""
    result, cls, _vt, minimum, maximum, default = expected(fields)
    if result == 0:
        return None
    if result is None or cls != "CUserParamNumericEIP" or None in (minimum, maximum, default):
        return "unjudged"
    if any(isinstance(value, float) for value in (minimum, maximum, default)):
        return "unjudged"
    return (default & 0xFFFFFFFF, minimum & 0xFFFFFFFF, maximum & 0xFFFFFFFF)


def size_field(kind, text, params):
    """(done, size): done False sends the judge to the format field."""
    if kind == 0:
        return False, None
    if kind == 1:
        value, error = eds_number(text)
        return True, ("x", 0, 0) if error else (value, 0, LIMIT)
    if kind != 2:
        return True, None
    fields = params.get(reference_key(text))
    return True, None if fields is None else param_size(fields)


def format_field(kind, text, assemblies):
    if kind != 3:
        return "unjudged" if kind == 2 else None
    tokens = assemblies.get(reference_key(text))
    if tokens is None:
        return None
    size = assembly_bytes(tokens)
    return size if size == "unjudged" else (size, 0, LIMIT)


def capped(size):
    value, minimum, maximum = size
    maximum = min(maximum, LIMIT)
    if value != "x":
        value = min(value, LIMIT)
    return value, minimum, maximum


def expected_sizes(tokens, params, assemblies):
    key = tokens[0] + tokens[1]
    adapter = "579_ADAPTER" in key.upper() or "243_ADAPTER" in key.upper()
    trigger, error = eds_number(tokens[3].strip())
    io_type = 64 if adapter else (0 if error else trigger >> 24 & 0xF)
    sizes = []
    for size_index, format_index in ((6, 7), (9, 10)):
        text = field(tokens, size_index)
        done, size = size_field(kind_of(text), text, params)
        if not done:
            text = field(tokens, format_index)
            size = format_field(kind_of(text), text, assemblies)
        sizes.append(size)
    flags = []
    for index, size in enumerate(sizes):
        if size in (None, "unjudged"):
            flags.append(None)
            continue
        value, minimum, maximum = capped(size)
        flag = HIDDEN if io_type == 64 else 0
        if index == 0 and io_type in (1, 2):
            value, flag = 0, flag | READ_ONLY
        sizes[index] = (value, minimum, maximum)
        flags.append(flag)
    return sizes, flags


def parse_record(text):
    if text == "-":
        return None, None
    kind, rest = text.split(":", 1)
    if kind != "n":
        return ("e", rest), None
    value, minimum, maximum, flags = rest.split(":")
    return (value if value == "x" else int(value), int(minimum), int(maximum)), int(flags)


def main():
    params, assemblies = {}, {}
    failures = judged = unjudged = 0
    with open(sys.argv[1], encoding="utf-8") as dump:
        for line in dump:
            parts = line.rstrip("\n").split("\x1e")
            if parts[0] in ("P", "A"):
                name, tokens = parts[1], parts[2].split("\x1f")
                table = params if parts[0] == "P" else assemblies
                table.setdefault(name, {}).setdefault((tokens[0] + tokens[1]).upper(), tokens)
                continue
            if parts[0] != "C":
                continue
            name, tokens = parts[1], parts[2].split("\x1f")
            want, want_flags = expected_sizes(tokens, params.get(name, {}), assemblies.get(name, {}))
            for direction, record, size, flag in zip(("output", "input"), parts[3:5], want, want_flags):
                got, got_flags = parse_record(record)
                if got and got[0] != "e" and got[0] != "x" and (got[0] > LIMIT or got[2] > LIMIT):
                    failures += 1
                    print(f"{name} {tokens[0]}{tokens[1]} {direction}: {got} passes {LIMIT} bytes")
                if size == "unjudged":
                    unjudged += 1
                    continue
                judged += 1
                if got != size or (flag is not None and got_flags != flag):
                    failures += 1
                    print(f"{name} {tokens[0]}{tokens[1]} {direction}: displayed {got} flags {got_flags}, "
                          f"expected {size} flags {flag}")
    print(f"{judged} sizes judged, {unjudged} need the sizes of named entries, {failures} disagreements")
    return 1 if failures or not judged else 0


if __name__ == "__main__":
    sys.exit(main())
