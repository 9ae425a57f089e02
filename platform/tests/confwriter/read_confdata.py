#!/usr/bin/env python3
"""Reads a module configuration file (EipConfData.BIN) the way the diagnostic
page does, and checks the general header's size and checksum.

    read_confdata.py FILE

Prints one JSON object: the header values, the counts, and the connection
index entries (identifier, value) in the order they were read. Exits 1 with a
message naming the record when a read comes up short.
"""

import json
import struct
import sys
import zlib


class Short(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def seek(self, offset):
        self.at = offset

    def skip(self, count):
        self.at += count

    def read(self, count, what):
        if self.at + count > len(self.data):
            raise Short(what)
        chunk = self.data[self.at:self.at + count]
        self.at += count
        return chunk


def main():
    data = open(sys.argv[1], 'rb').read()
    reader = Reader(data)
    out = {}
    try:
        header = reader.read(32, 'ST_GENERAL_HEADER')
        out['version'] = struct.unpack_from('<H', header, 0)[0]
        out['identifier'] = struct.unpack_from('<I', header, 8)[0]
        out['size'] = struct.unpack_from('<I', header, 12)[0]
        eip_offset = struct.unpack_from('<I', header, 24)[0]
        out['size_ok'] = out['size'] == len(data)
        out['crc_ok'] = out['identifier'] == (zlib.crc32(data[32:]) & 0xFFFFFFFF)
        reader.seek(eip_offset)
        eip = reader.read(32, 'ST_EIP_HEADER')
        connections, assemblies = struct.unpack_from('<HH', eip, 4)
        out['devices'] = struct.unpack_from('<H', eip, 2)[0]
        out['connections'] = connections
        out['assemblies'] = assemblies
        reader.seek(struct.unpack_from('<I', eip, 18)[0])
        entries = []
        names = []
        for _ in range(connections):
            fixed = reader.read(30, 'ST_EIP_CONNECTION')
            reader.skip(2 * fixed[28])
            (config1,) = struct.unpack('<H', reader.read(2, 'wConfig1DataSize'))
            reader.skip(config1)
            (name_size,) = struct.unpack('<B', reader.read(1, 'byConnectionNameSize'))
            names.append(reader.data[reader.at:reader.at + 2 * name_size].decode('utf-16-be'))
            reader.skip(2 * name_size + 5)
            implementation = reader.read(18, 'stImpDefinedData')
            entries.append(['connection', struct.unpack_from('<H', implementation, 0)[0],
                            struct.unpack_from('<H', implementation, 10)[0]])
            (config2,) = struct.unpack('<H', reader.read(2, 'wConfig2DataSize'))
            reader.skip(config2 + 88)
        for _ in range(assemblies):
            record = reader.read(16, 'ST_EIP_ASSEMBLY')
            if record[2] == 2:
                entries.append(['assembly', struct.unpack_from('<H', record, 10)[0],
                                struct.unpack_from('<H', record, 12)[0]])
        out['entries'] = entries
        out['names'] = names
        out['end'] = reader.at
    except Short as short:
        sys.stderr.write('Error reading %s in %s\n' % (short.args[0], sys.argv[1]))
        return 1
    print(json.dumps(out, sort_keys=True))
    return 0


if __name__ == '__main__':
    sys.exit(main())
