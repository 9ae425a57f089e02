#!/usr/bin/env python3
"""A small EtherNet/IP originator for the tests of the driver's target side.

Connects to an encapsulation server on a loopback address, registers a
session, sends each Message Router request given on the command line (hex)
in a SendRRData with a null address item and an unconnected data item, and
prints one JSON line per request: {"reply": "<hex of the Message Router
reply>"} or {"error": "<what went wrong>"}. A request written
"connected:<hex>" goes in a SendUnitData on the class 3 connection that the
last successful Forward Open (or Large_Forward_Open) opened: a connected
address item with its O->T connection ID and a connected data item with the
next sequence count; its reply must come on the T->O ID the target gave,
with the same sequence count. Unregisters and closes at the end. Every wait
is bounded by --timeout.
"""

import argparse
import ipaddress
import json
import socket
import struct
import sys

REGISTER_SESSION = 0x65
SEND_RR_DATA = 0x6F
SEND_UNIT_DATA = 0x70
HEADER = struct.Struct("<HHII8sI")


def receive_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("connection closed after %d of %d bytes" % (len(data), count))
        data += chunk
    return data


def receive_packet(sock):
    header = receive_exactly(sock, HEADER.size)
    command, length, session, status, context, options = HEADER.unpack(header)
    return command, session, status, context, receive_exactly(sock, length)


def send_packet(sock, command, session, data, context=b"\0" * 8):
    sock.sendall(HEADER.pack(command, len(data), session, 0, context, 0) + data)


def item_of(data, wanted):
    """The data of the first item of the type in a CPF reply, checked item by item."""
    if len(data) < 8:
        raise ValueError("CPF reply of %d bytes" % len(data))
    count = struct.unpack_from("<H", data, 6)[0]
    offset = 8
    for _ in range(count):
        if offset + 4 > len(data):
            raise ValueError("item header cut off")
        item_type, item_length = struct.unpack_from("<HH", data, offset)
        offset += 4
        if offset + item_length > len(data):
            raise ValueError("item of %d bytes cut off" % item_length)
        if item_type == wanted:
            return data[offset:offset + item_length]
        offset += item_length
    raise ValueError("no item of type 0x%04X" % wanted)


def unconnected_reply(data):
    """The unconnected data item of a SendRRData reply."""
    return item_of(data, 0x00B2)


class Connection:
    """The class 3 connection of the last successful Forward Open."""

    def __init__(self):
        self.ot_id = None
        self.to_id = None
        self.sequence = 0

    def note_reply(self, message, reply):
        if len(message) > 0 and message[0] in (0x54, 0x5B) and len(reply) >= 12 and reply[2] == 0:
            self.ot_id, self.to_id = struct.unpack_from("<II", reply, 4)
            self.sequence = 0


def exchange_connected(sock, session, connection, message, number):
    if connection.ot_id is None:
        raise ValueError("no connection is open")
    connection.sequence = (connection.sequence + 1) & 0xFFFF
    cpf = struct.pack("<IHH", 0, 0, 2) + struct.pack("<HHI", 0x00A1, 4, connection.ot_id) + \
        struct.pack("<HHH", 0x00B1, len(message) + 2, connection.sequence) + message
    send_packet(sock, SEND_UNIT_DATA, session, cpf, struct.pack("<Q", number + 1))
    command, _, status, _, data = receive_packet(sock)
    if command != SEND_UNIT_DATA or status != 0:
        raise ValueError("command 0x%X status %d" % (command, status))
    address = item_of(data, 0x00A1)
    if struct.unpack_from("<I", address)[0] != connection.to_id:
        raise ValueError("reply not on the T->O connection ID")
    item = item_of(data, 0x00B1)
    if len(item) < 2 or struct.unpack_from("<H", item)[0] != connection.sequence:
        raise ValueError("sequence count not returned")
    return item[2:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--port", type=int, default=44818)
    parser.add_argument("--timeout", type=float, default=5.0)
    parser.add_argument("requests", nargs="*")
    args = parser.parse_args()
    if not ipaddress.ip_address(args.address).is_loopback:
        print(json.dumps({"error": "only loopback addresses"}), flush=True)
        return 2
    with socket.create_connection((args.address, args.port), timeout=args.timeout) as sock:
        send_packet(sock, REGISTER_SESSION, 0, struct.pack("<HH", 1, 0))
        command, session, status, _, _ = receive_packet(sock)
        if command != REGISTER_SESSION or status != 0 or session == 0:
            print(json.dumps({"error": "RegisterSession refused (status %d)" % status}), flush=True)
            return 1
        connection = Connection()
        for number, request in enumerate(args.requests):
            if request.startswith("connected:"):
                try:
                    reply = exchange_connected(sock, session, connection, bytes.fromhex(request[10:]), number)
                    print(json.dumps({"reply": reply.hex()}), flush=True)
                except (socket.timeout, ValueError, ConnectionError) as error:
                    print(json.dumps({"error": str(error)}), flush=True)
                continue
            message = bytes.fromhex(request)
            cpf = struct.pack("<IHH", 0, 0, 2) + struct.pack("<HH", 0, 0) + \
                struct.pack("<HH", 0x00B2, len(message)) + message
            context = struct.pack("<Q", number + 1)
            send_packet(sock, SEND_RR_DATA, session, cpf, context)
            try:
                command, _, status, reply_context, data = receive_packet(sock)
                if command != SEND_RR_DATA or status != 0:
                    print(json.dumps({"error": "command 0x%X status %d" % (command, status)}), flush=True)
                elif reply_context != context:
                    print(json.dumps({"error": "sender context not returned"}), flush=True)
                else:
                    reply = unconnected_reply(data)
                    connection.note_reply(message, reply)
                    print(json.dumps({"reply": reply.hex()}), flush=True)
            except (socket.timeout, ValueError, ConnectionError) as error:
                print(json.dumps({"error": str(error)}), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
