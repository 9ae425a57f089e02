#!/usr/bin/env python3
"""Wraps connection paths in Forward_Open requests and has tshark decode them.

    forward_open_decode.py PATHS FOLDER

PATHS holds one path a line, "label<TAB>hexadecimal bytes". Each path goes
into the Connection Path of a Forward_Open request (Connection Manager,
class 6 instance 1) sent in a SendRRData packet over TCP to port 44818;
text2pcap turns the packets into FOLDER/paths.pcap and `tshark -V` decodes
it. Prints one JSON list, one object a path in order, with what tshark read
from the connection path: the port and link address of a port segment, the
fields of the electronic key, the class, the instance and the connection
points, and every expert warning or malformed mark tshark gave the frame.
Exits 1 when a tool is missing or fails.
"""

import json
import os
import re
import shutil
import struct
import subprocess
import sys


def forward_open(path):
    """The encapsulated SendRRData packet of a Forward_Open with the path."""
    if len(path) % 2:
        raise ValueError('a connection path is a whole number of words')
    data = struct.pack('<BBIIHHIB3sIHIHBB',
                       0x0A, 0x0E,          # priority/tick time, time-out ticks
                       0, 0x00001234,       # O->T and T->O connection ids
                       1, 0x0243, 1,        # serial, vendor, originator serial
                       0, b'\0\0\0',        # time-out multiplier, reserved
                       10000, 0x4804,       # O->T RPI and parameters
                       10000, 0x4804,       # T->O RPI and parameters
                       0x01, len(path) // 2) + path
    request = bytes([0x54, 0x02, 0x20, 0x06, 0x24, 0x01]) + data
    items = struct.pack('<IHH', 0, 10, 2) + struct.pack('<HH', 0, 0) + \
        struct.pack('<HH', 0xB2, len(request)) + request
    return struct.pack('<HHII8sI', 0x6F, len(items), 0x11223344, 0, b'\0' * 8, 0) + items


def hex_dump(packets):
    lines = []
    for packet in packets:
        for at in range(0, len(packet), 16):
            lines.append('%06x %s' % (at, ' '.join('%02x' % b for b in packet[at:at + 16])))
        lines.append('')
    return '\n'.join(lines) + '\n'


FIELDS = [
    ('port', re.compile(r'= Port: .*\((\d+)\)$'), 10),
    ('link', re.compile(r'^Link Address: (\d+)$'), 10),
    ('vendor', re.compile(r'^Vendor ID: .*\(0x([0-9a-fA-F]+)\)$'), 16),
    ('device_type', re.compile(r'^Device Type: .*\(0x([0-9a-fA-F]+)\)$'), 16),
    ('product_code', re.compile(r'^Product Code: 0x([0-9a-fA-F]+)$'), 16),
    ('compatibility', re.compile(r'= Compatibility: .*\(0x([01])\)$'), 16),
    ('major', re.compile(r'= Major Revision: (\d+)$'), 10),
    ('minor', re.compile(r'^Minor Revision: (\d+)$'), 10),
    ('class', re.compile(r'^Class: .*\(0x([0-9a-fA-F]+)\)$'), 16),
    ('instance', re.compile(r'^Instance: 0x([0-9a-fA-F]+)$'), 16),
]
POINT = re.compile(r'^Connection Point: 0x([0-9a-fA-F]+)$')
WARNING = re.compile(r'Malformed|Expert Info \((Warning|Error)')


def read_frames(text):
    """The lines of each frame of tshark -V's text."""
    frames = []
    for line in text.splitlines():
        if re.match(r'^Frame \d+:', line):
            frames.append([])
        elif frames:
            frames[-1].append(line)
    return frames


def decode_frame(lines):
    decoded = {'points': [], 'warnings': []}
    in_path = False
    for raw in lines:
        line = raw.strip()
        if WARNING.search(line):
            decoded['warnings'].append(line)
        if line.startswith('Connection Path:'):
            in_path = True
            continue
        if not in_path:
            continue
        point = POINT.match(line)
        if point:
            decoded['points'].append(int(point.group(1), 16))
            continue
        for name, pattern, base in FIELDS:
            found = pattern.search(line)
            if found and name not in decoded:
                decoded[name] = int(found.group(1), base)
                break
    return decoded


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 1
    for tool in ('text2pcap', 'tshark'):
        if not shutil.which(tool):
            sys.stderr.write('%s not found\n' % tool)
            return 1
    labels, packets = [], []
    with open(sys.argv[1]) as paths:
        for line in paths:
            if not line.strip():
                continue
            label, _, text = line.rstrip('\n').partition('\t')
            labels.append(label)
            packets.append(forward_open(bytes.fromhex(text)))
    dump = os.path.join(sys.argv[2], 'paths.txt')
    capture = os.path.join(sys.argv[2], 'paths.pcap')
    with open(dump, 'w') as out:
        out.write(hex_dump(packets))
    made = subprocess.run(['text2pcap', '-q', '-T', '50000,44818', '-4', '10.0.0.1,10.0.0.2', dump, capture],
                          capture_output=True, text=True)
    if made.returncode != 0:
        sys.stderr.write('text2pcap failed: %s\n' % made.stderr)
        return 1
    decoded = subprocess.run(['tshark', '-n', '-r', capture, '-V'], capture_output=True, text=True)
    if decoded.returncode != 0:
        sys.stderr.write('tshark failed: %s\n' % decoded.stderr)
        return 1
    frames = read_frames(decoded.stdout)
    if len(frames) != len(labels):
        sys.stderr.write('tshark read %d frames of %d\n' % (len(frames), len(labels)))
        return 1
    result = []
    for label, frame in zip(labels, frames):
        entry = decode_frame(frame)
        entry['label'] = label
        result.append(entry)
    print(json.dumps(result, sort_keys=True))
    return 0


if __name__ == '__main__':
    sys.exit(main())
