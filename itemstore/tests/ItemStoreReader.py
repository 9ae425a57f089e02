#!/usr/bin/env python3
"""An item store read by a second reader, written from the file format alone.

    ItemStoreReader.py [--ansi] <dictionary.Def> <records.Bin>

Prints one line per record, "<name> a=<a> b=<b>", then one line per element,
"  <key> count=<c> n=<n> <data>", where data is the texts of a text element
(given by --texts KEY,KEY...) joined by "|", else the bytes in hexadecimal.
Exits with 1 and a message on stderr when either file breaks the format.
"""

import struct
import sys


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def read_dictionary(path, ansi):
    unit = 1 if ansi else 2
    record = 54 if ansi else 104
    data = open(path, "rb").read()
    if len(data) % record:
        fail(f"dictionary length {len(data)} is not a multiple of {record}")
    names = {}
    for at in range(0, len(data), record):
        number = struct.unpack_from("<I", data, at)[0]
        field = data[at + 4:at + record]
        end = len(field)
        for index in range(0, len(field), unit):
            if field[index:index + unit] == b"\0" * unit:
                end = index
                break
        name = field[:end].decode("cp1252" if ansi else "utf-16-le")
        names[number] = name
    return names


def texts_of(data, ansi, count):
    unit = 1 if ansi else 2
    texts = []
    at = 0
    for _ in range(count):
        end = at
        while True:
            if end + unit > len(data):
                fail("text runs past its element")
            if data[end:end + unit] == b"\0" * unit:
                break
            end += unit
        texts.append(data[at:end].decode("cp1252" if ansi else "utf-16-le"))
        at = end + unit
    return texts


def main():
    args = sys.argv[1:]
    ansi = "--ansi" in args
    args = [a for a in args if a != "--ansi"]
    text_keys = set()
    if args and args[0] == "--texts":
        text_keys = set(args[1].split(","))
        args = args[2:]
    names = read_dictionary(args[0], ansi)
    data = open(args[1], "rb").read()
    at = 0
    while at < len(data):
        if len(data) - at < 4:
            fail("record length cut short")
        length = struct.unpack_from("<I", data, at)[0]
        if length < 12 or at + 4 + length > len(data):
            fail(f"record length {length} at {at} does not fit")
        a, b, name = struct.unpack_from("<III", data, at + 4)
        print(f"{names.get(name, '?')} a={a} b={b}")
        element = at + 16
        end = at + 4 + length
        while element < end:
            if end - element < 12:
                fail("element header cut short")
            n, count, key = struct.unpack_from("<III", data, element)
            if element + 12 + n > end:
                fail("element runs past its record")
            body = data[element + 12:element + 12 + n]
            key_name = names.get(key, "?")
            shown = "|".join(texts_of(body, ansi, count)) if key_name in text_keys else body.hex()
            print(f"  {key_name} count={count} n={n} {shown}")
            element += 12 + n
        at = end


main()
