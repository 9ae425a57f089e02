#!/usr/bin/env python3
"""An item store written by a second writer, from the file format alone.

    store_writer.py [--ansi] <description.json> <dictionary.Def> <records.Bin>

The description is a list of records, each {"name": ..., "a": ..., "b": ...,
"elements": [[key, value], ...]}: a value that is a string becomes a single
text element (UTF-16 little-endian, or cp1252 with --ansi, with its NUL), an
integer a 4-byte raw block, {"raw": "<hex>", "count": n} the bytes as they
stand. Names are numbered from 1 in order of first use (record names and
element keys alike); the dictionary holds one record per name: 104 bytes (a
number and 100 bytes of UTF-16 name), or 54 with --ansi (a number and 50
bytes of 8-bit name).
"""

import json
import struct
import sys


def main(argv):
    ansi = "--ansi" in argv
    args = [arg for arg in argv if arg != "--ansi"]
    if len(args) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    description, dictionary_path, records_path = args
    with open(description, encoding="utf-8") as source:
        records = json.load(source)
    encoding = "cp1252" if ansi else "utf-16-le"
    nul = b"\0" if ansi else b"\0\0"
    field = 50 if ansi else 100
    numbers = {}

    def number(name):
        if name not in numbers:
            numbers[name] = len(numbers) + 1
        return numbers[name]

    out = bytearray()
    for record in records:
        name_number = number(record["name"])
        elements = bytearray()
        for key, value in record["elements"]:
            key_number = number(key)
            if isinstance(value, str):
                data, count = value.encode(encoding) + nul, 1
            elif isinstance(value, int):
                data, count = struct.pack("<I", value), 1
            else:
                data, count = bytes.fromhex(value["raw"]), value["count"]
            elements += struct.pack("<III", len(data), count, key_number) + data
        out += struct.pack("<IIII", 12 + len(elements), record["a"], record["b"], name_number) + elements
    with open(records_path, "wb") as target:
        target.write(out)
    dictionary = bytearray()
    for name, name_number in numbers.items():
        encoded = name.encode(encoding)
        if len(encoded) + len(nul) > field:
            print(f"name too long: {name}", file=sys.stderr)
            return 1
        dictionary += struct.pack("<I", name_number) + encoded.ljust(field, b"\0")
    with open(dictionary_path, "wb") as target:
        target.write(dictionary)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
