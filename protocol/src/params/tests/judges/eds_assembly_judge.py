#!/usr/bin/env python3
"""Judges the sizes that assembly entries measure (mode 0, no connection).

Reads the records the test wrote: every Param entry (its fields as the
analyser cut them, and whether the model made a parameter of it), every
Variant entry and every Assem entry with the size the model measured (-1
for a failed build). Decides on its own, from the entries alone, what each
assembly's size must be: a declared size text wins (its decimal digits, or
the value of the parameter it names, in bytes); otherwise the members of
undeclared size take the size of what they name, constants 1, 8 or 32
bits, byte lists 8 bits a byte, a rack size 16 bits, and a variant the size
of the entry its selector's default value selects (the first one when
several share the value). The total is rounded up to whole bytes. Prints
every disagreement; exit status 1 when there is one.
"""

import sys

from eds_connection_judge import kind_of
from eds_param_judge import TYPES, VT_I1, VT_UI1, VT_I2, VT_UI2, eds_number, expected

MAX_EXPANSIONS = 100
MAX_BITS = 65535 * 8


class Failed(Exception):
    pass


def leading_digits(text):
    digits = ""
    for c in text.strip():
        if not "0" <= c <= "9":
            break
        digits += c
    return min(int(digits), 2**32 - 1) if digits else 0


def split_reference(text):
    reference, _, offset = text.partition(":")
    return reference, leading_digits(offset)


def field(fields, index):
    return fields[index] if index < len(fields) else ""


class Param:
    def __init__(self, fields):
        code, error = eds_number(field(fields, 7).strip())
        self.code = code if field(fields, 7).strip() and not error else 0xC8
        self.vt, self.kind = TYPES.get(self.code, (None, "bytes"))
        self.fields = fields

    def bits(self):
        """The size in bits: the data size, else the value type's width; a text its length."""
        if self.kind == "string":
            return 8 * len(field(self.fields, 14))
        if self.kind == "path":
            return 8 * len(field(self.fields, 14).split())
        size, error = eds_number(field(self.fields, 8))
        if size and not error:
            return 8 * size
        if self.vt in (VT_I1, VT_UI1):
            return 8
        if self.vt in (VT_I2, VT_UI2):
            return 16
        return 32

    def value(self):
        judged = expected(self.fields)
        return judged[5] if judged[5] is not None else 0


class Device:
    def __init__(self):
        self.params = {}
        self.assemblies = {}
        self.variants = {}

    def param(self, reference):
        return self.params.get(reference.strip().lower())

    def select(self, key):
        """The entry the variant's selector selects, or None."""
        fields = self.variants.get(key.strip().lower())
        if fields is None:
            return None
        parts = field(fields, 8).strip().split(":")
        start = leading_digits(parts[1]) & 0xFF if len(parts) > 1 else 0
        count = leading_digits(parts[2]) & 0xFF if len(parts) > 2 else 0
        if kind_of(field(fields, 8)) != 2:
            raise Failed("a variant with an assembly selector is not judged")
        selector = self.param(parts[0])
        if selector is None or selector.kind not in ("num", "real"):
            return None
        size = selector.bits()
        if start >= 64 or (start and size < start) or (count and size < start + count):
            return None
        count = min(count, 64 - start)
        value = (int(selector.value()) & 0xFFFFFFFF) >> start
        if count:
            value &= (1 << count) - 1
        pairs = fields[9:]
        for index in range(0, len(pairs) - 1, 2):
            number, _ = eds_number(pairs[index])
            if number & 0xFFFF == value:
                return pairs[index + 1]
        return None

    def size(self, key, counter):
        """(bits rounded up to bytes, counter), or Failed."""
        if counter[0] > MAX_EXPANSIONS:
            raise Failed("too many expansions")
        fields = self.assemblies[key]
        own = fields[0] + fields[1]
        declared = field(fields, 5).strip()
        if declared:
            if "Param" in declared:
                param = self.param(declared)
                if param is None:
                    raise Failed("size parameter missing")
                bits = 8 * (int(param.value()) & 0xFFFFFFFF)
            else:
                bits = 8 * leading_digits(declared)
            if bits > MAX_BITS:
                raise Failed("size beyond any assembly")
            return (bits + 7) // 8 * 8
        cursor = 0
        for index in range(9, len(fields), 2):
            size, _ = eds_number(fields[index])
            size &= 0xFFFF
            reference = field(fields, index + 1)
            if reference == own:
                reference = ""
            if size == 0 and kind_of(reference) == 5:
                reference = self.select(split_reference(reference)[0]) or reference
            if size == 0:
                size = self.member_size(key, reference, counter)
            cursor += size
            if cursor > MAX_BITS:
                raise Failed("size beyond any assembly")
        return (cursor + 7) // 8 * 8

    def member_size(self, key, member, counter):
        reference, _ = split_reference(member)
        kind = kind_of(member)
        if kind == 1:
            value, error = eds_number(reference)
            if error:
                raise Failed("constant does not read")
            return 1 if value <= 1 else 8 if value <= 254 else 32
        if kind == 2:
            param = self.param(reference)
            if param is None:
                raise Failed("parameter missing")
            return param.bits()
        if kind == 3:
            sub = reference.strip().lower()
            if sub not in self.assemblies:
                return 0
            if sub == key:
                raise Failed("self reference")
            counter[0] += 1
            try:
                return self.size(sub, counter)
            except Failed:
                # A sub-assembly's failure is not the outer build's.
                return 0
        if kind == 4:
            return 8 * len(member.split())
        if kind == 8:
            return 16
        return 0


def main():
    devices = {}
    assemblies = []
    with open(sys.argv[1], encoding="utf-8") as dump:
        for line in dump:
            line = line.rstrip("\n")
            if not line:
                continue
            record = line.split("\x1e")
            device = devices.setdefault(record[1], Device())
            key = record[2].lower()
            if record[0] == "P" and record[3] == "1":
                device.params[key] = Param(record[4].split("\x1f"))
            elif record[0] == "V" and record[3] == "1":
                device.variants[key] = record[4].split("\x1f")
            elif record[0] == "A":
                device.assemblies[key] = record[3].split("\x1f")
                assemblies.append((record[1], key, int(record[4])))
    failures = 0
    for name, key, measured in assemblies:
        try:
            want = devices[name].size(key, [0])
        except Failed:
            want = -1
        if measured != want:
            failures += 1
            print(f"{name} {key}: measured {measured}, expected {want}")
    print(f"{len(assemblies)} assemblies judged, {failures} disagreements")
    return 1 if failures or not assemblies else 0


if __name__ == "__main__":
    sys.exit(main())
