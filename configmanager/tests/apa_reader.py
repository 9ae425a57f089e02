#!/usr/bin/env python3
"""An independent reader of backup archives (.apa), for the tests.

    apa_reader.py <archive> <configuration folder> <expected name> [--growing <file>]...

Reads the archive from its layout alone (a 260-byte header: the name in 256
bytes of UTF-16LE, u32 version 11; then entries: a 256-byte name in
Windows-1252 with its terminator, u32 length, the bytes) and compares it
with the folder: every entry holds the bytes of its file, and every file of
the folder and of its EDS folder is in the archive once. A file named
--growing is a log that went on growing since the archive was made: its
entry is the start of the file. Prints what differs and exits 1, or exits 0.
"""
import os
import struct
import sys


def fail(message):
    print(message)
    sys.exit(1)


def main():
    archive, folder, expected_name = sys.argv[1:4]
    options = sys.argv[4:]
    if len(options) % 2 or any(option != '--growing' for option in options[::2]):
        fail('usage: apa_reader.py <archive> <folder> <name> [--growing <file>]...')
    growing = set(options[1::2])
    data = open(archive, 'rb').read()
    if len(data) < 260:
        fail('archive shorter than its header: %d bytes' % len(data))
    name = data[:256].decode('utf-16-le').split('\0', 1)[0]
    (version,) = struct.unpack_from('<I', data, 256)
    if version != 11:
        fail('version %d, expected 11' % version)
    if name != expected_name:
        fail('name %r, expected %r' % (name, expected_name))
    if any(data[2 * len(name) + 2:256]):
        fail('bytes after the name are not zero')
    entries = {}
    position = 260
    while position < len(data):
        if len(data) - position < 260:
            fail('entry head cut short at %d' % position)
        field = data[position:position + 256]
        if b'\0' not in field:
            fail('entry name without terminator at %d' % position)
        raw, rest = field.split(b'\0', 1)
        if any(rest):
            fail('bytes after the entry name are not zero at %d' % position)
        (length,) = struct.unpack_from('<I', data, position + 256)
        start = position + 260
        if start + length > len(data):
            fail('entry %r runs past the end' % raw)
        relative = raw.decode('cp1252')
        if relative in entries:
            fail('entry %r twice' % relative)
        entries[relative] = data[start:start + length]
        position = start + length
    files = {}
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        if os.path.isfile(path):
            files[entry] = path
        elif entry == 'EDS' and os.path.isdir(path):
            for inner in os.listdir(path):
                files['EDS\\' + inner] = os.path.join(path, inner)
    if sorted(files) != sorted(entries):
        fail('entries %s, files %s' % (sorted(entries), sorted(files)))
    for relative, path in files.items():
        content = open(path, 'rb').read()
        if relative in growing:
            if not content.startswith(entries[relative]):
                fail('entry %r is not the start of %s' % (relative, path))
        elif content != entries[relative]:
            fail('entry %r differs from %s' % (relative, path))
    print('%d entries match the folder' % len(entries))


if __name__ == '__main__':
    main()
