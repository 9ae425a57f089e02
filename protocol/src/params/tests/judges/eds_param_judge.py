#!/usr/bin/env python3
"""Judges the parameters built from EDS Param entries.

Reads the records the test wrote (one per entry: the file, the entry's
fields as the analyser cut them, and what the model built: result, class,
value type, minimum, maximum and default) and decides on its own, from the
public EDS number notations and the data type table, what each entry must
give. Prints every disagreement; exit status 1 when there is one.
"""

import struct
import sys

VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_R4, VT_BSTR = 16, 17, 2, 18, 3, 19, 4, 8
FLT_MAX = 3.4028234663852886e38

TYPES = {}
for codes, vt, kind in (
    ((0x05, 0xC2), VT_I1, "num"), ((0x04, 0xC1, 0x08, 0xC6, 0x18, 0xD1), VT_UI1, "num"),
    ((0x03, 0xC3), VT_I2, "num"), ((0x02, 0xC7, 0x01, 0xD2), VT_UI2, "num"),
    ((0x06, 0xC4), VT_I4, "num"), ((0x09, 0xC8, 0x19, 0xD3), VT_UI4, "num"),
    ((0x0B, 0xCA), VT_R4, "real"), ((0x14, 0xD0), VT_BSTR, "string"), ((0xDC,), VT_BSTR, "path"),
):
    for code in codes:
        TYPES[code] = (vt, kind)

CLASSES = {"num": "CUserParamNumericEIP", "real": "CUserParamNumericEIP", "string": "CUserParamString",
           "path": "CUserParamPath", "bytes": "CUserParamPath"}
RANGES = {VT_I1: (-128, 127), VT_I2: (-32768, 32767), VT_I4: (-2**31, 2**31 - 1), VT_UI1: (0, 255),
          VT_UI2: (0, 65535), VT_UI4: (0, 2**32 - 1)}
BIT_STRINGS = {1, 24, 25, 26, 0xD1, 0xD2, 0xD3, 0xD4}


def eds_number(text, signed=False):
    """The EDS notations: sign, 0x, 0b or B, leading-0 octal; (value, error)."""
    text = text.upper()
    i = 0
    while i < len(text) and text[i] == " ":
        i += 1
    if i == len(text):
        return 0, 11065
    negative = False
    digits = 0
    c = text[i]
    if c in "+-":
        negative = c == "-"
        i += 1
        radix = 10
    elif c == "0":
        i += 1
        digits = 1
        radix = 8
        if i < len(text) and text[i] == "X":
            radix, digits, i = 16, 0, i + 1
        elif i < len(text) and text[i] == "B":
            radix, digits, i = 2, 0, i + 1
    elif c == "B":
        radix = 2
        i += 1
    else:
        radix = 10
    limit = 2**32 - 1
    if signed and radix == 10:
        limit = 2**31 if negative else 2**31 - 1
    value = 0
    error = 0
    while i < len(text):
        c = text[i]
        if c == " ":
            if radix in (8, 10):
                error = 11066
                break
            i += 1
            continue
        digit = int(c, 36) if c.isalnum() and c.isascii() else 99
        if digit >= radix:
            error = 11066
            break
        if value * radix + digit > limit:
            return 0, 11067
        value = value * radix + digit
        digits += 1
        i += 1
    if not digits and not error:
        return 0, 11065
    if not digits:
        return 0, error or 11065
    value = -value if negative else value
    return value & 0xFFFFFFFF, error


def as_signed(bits):
    return bits - 2**32 if bits & 0x80000000 else bits


def c_double(text):
    """strtod's reading: leading blanks, the longest number prefix; None when nothing reads."""
    text = text.lstrip(" \t\n\r\f\v")
    best = None
    for end in range(len(text), 0, -1):
        candidate = text[:end]
        if candidate.strip() != candidate or "_" in candidate:
            continue
        try:
            value = float(candidate)
        except ValueError:
            continue
        if candidate.lower().lstrip("+-") in ("inf", "infinity", "nan"):
            pass
        best = value
        break
    return best


def as_float32(value):
    try:
        return struct.unpack("<f", struct.pack("<f", value))[0]
    except OverflowError:
        return float("inf") if value > 0 else float("-inf")


def field(fields, index):
    return fields[index] if index < len(fields) else ""


def present(fields, index):
    return index < len(fields) and fields[index] != " "


def integer_limit(fields, index, vt):
    if not present(fields, index):
        return None
    bits, error = eds_number(fields[index])
    if error:
        return None
    low, high = RANGES[vt]
    value = as_signed(bits) if low < 0 else bits
    return value if low <= value <= high else None


def real_limit(fields, index):
    if not present(fields, index):
        return None
    value = c_double(fields[index])
    if value is None or abs(as_float32(value)) > FLT_MAX:
        return None
    return as_float32(value)


def scaling_loads(fields, descriptor):
    """Whether the numeric reader gets through its numbers (the D1-D3 limits come at its end)."""
    reads = []
    if field(fields, 4).strip():
        reads.append((field(fields, 4).strip(), False))
    reads += [(field(fields, 8), False), (field(fields, 6), False)]
    if descriptor & 0x4:
        reads += [(field(fields, 15), False), (field(fields, 16), False), (field(fields, 17), False),
                  (field(fields, 18), True)]
    if descriptor & 0x40:
        reads.append((field(fields, 23), False))
    return all(eds_number(text, signed)[1] == 0 for text, signed in reads)


def expected(fields):
    """(result, class, value type, minimum, maximum, default), None for values not judged."""
    if len(fields) < 15:
        return (0, "-", None, None, None, None)
    fields = list(fields)
    if fields[6] == " ":
        fields[6] = "0"
    if fields[2].lower() != "=":
        return (0, "-", None, None, None, None)
    fields[7] = fields[7].strip()
    code = 0xC8
    if fields[7]:
        number, error = eds_number(fields[7])
        if not error:
            code = number
    vt, kind = TYPES.get(code, (VT_BSTR, "bytes"))
    cls = CLASSES[kind]
    if kind in ("string", "path", "bytes"):
        return (None, cls, None, None, None, None)
    descriptor, _ = eds_number(fields[6])
    if kind == "real":
        minimum, maximum, default = (real_limit(fields, i) for i in (12, 13, 14))
        low, high = -FLT_MAX, FLT_MAX
        minimum = low if minimum is None else minimum
        maximum = high if maximum is None else maximum
    else:
        default = integer_limit(fields, 14, vt)
        minimum = integer_limit(fields, 12, vt)
        maximum = integer_limit(fields, 13, vt)
        if maximum is None and code in (0x04, 0xC1):
            maximum = 1
        if code in (0xD1, 0xD2, 0xD3) and scaling_loads(fields, descriptor):
            minimum = 0 if minimum is None else minimum
            maximum = {0xD1: 255, 0xD2: 65535, 0xD3: 2**32 - 1}[code] if maximum is None else maximum
        if code in BIT_STRINGS:
            return (1, cls, vt, minimum, maximum, default)
        low, high = RANGES[vt]
        minimum = low if minimum is None else minimum
        maximum = high if maximum is None else maximum
    default = minimum if default is None else default
    if minimum > maximum or not minimum <= default <= maximum:
        return (0, cls, vt, None, None, None)
    return (1, cls, vt, minimum, maximum, default)


def value_of(text):
    if not text:
        return None
    kind, number = text.split(":", 1)
    return float(number) if kind == "r" else int(number)


def main():
    failures = 0
    records = 0
    with open(sys.argv[1], encoding="utf-8") as dump:
        for line in dump:
            line = line.rstrip("\n")
            if not line:
                continue
            records += 1
            name, fields, built = line.split("\x1e")
            fields = fields.split("\x1f")
            result, cls, vt, minimum, maximum, default = built.split("\x1f")
            got = (int(result), cls, int(vt) if vt else None, value_of(minimum), value_of(maximum),
                   value_of(default))
            want = expected(fields)
            checks = [(got[i], want[i]) for i in range(6) if want[i] is not None]
            if any(a != b for a, b in checks):
                failures += 1
                print(f"{name} {fields[0]}{fields[1]}: built {got}, expected {want}")
    print(f"{records} entries judged, {failures} disagreements")
    return 1 if failures or not records else 0


if __name__ == "__main__":
    sys.exit(main())
