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
with the same sequence count.

Class 0/1 I/O: with --bind (a loopback address of the caller's) the TCP
connection starts from that address and a UDP socket is bound to it on port
2222. A request written "<hex>+<items hex>" carries the given common packet
format items (socket address items) behind its data item; the reply line then
also gives the reply's items ({"items": "<hex>"}). "io-send:<count>:<ms>:<hex>"
sends count class 1 frames on the O->T ID of the last Forward Open, every ms
milliseconds, each with the next sequence number and sequence count and the
data hex (run/idle header and data) to the address of the reply's O->T socket
address item; "io-receive:<count>" waits for count frames on the T->O ID and
prints {"io": ["<sequence count>:<data hex>", ...]}; "sleep:<ms>" waits.
Unregisters and closes at the end. Every wait is bounded by --timeout.
"""

import argparse
import ipaddress
import json
import socket
import struct
import sys
import time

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


def items_of(data):
    """(type, data, offset after it) of each item of a CPF part, checked item by item."""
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
        yield item_type, data[offset:offset + item_length], offset + item_length
        offset += item_length


def item_of(data, wanted):
    """The data of the first item of the type in a CPF reply."""
    for item_type, item, _ in items_of(data):
        if item_type == wanted:
            return item
    raise ValueError("no item of type 0x%04X" % wanted)


def unconnected_reply(data):
    """The unconnected data item of a SendRRData reply."""
    return item_of(data, 0x00B2)


def items_after_data(data):
    """The raw items behind the unconnected data item of a SendRRData reply."""
    for item_type, _, end in items_of(data):
        if item_type == 0x00B2:
            return data[end:]
    raise ValueError("no unconnected data item")


def socket_item_address(items, wanted):
    """(address, port) of the socket address item of the type, or None."""
    offset = 0
    while offset + 4 <= len(items):
        item_type, item_length = struct.unpack_from("<HH", items, offset)
        body = items[offset + 4:offset + 4 + item_length]
        if item_type == wanted and len(body) == 16:
            port = struct.unpack_from(">H", body, 2)[0]
            return socket.inet_ntoa(body[4:8]), port
        offset += 4 + item_length
    return None


class Connection:
    """The connection of the last successful Forward Open."""

    def __init__(self):
        self.ot_id = None
        self.to_id = None
        self.sequence = 0
        self.io_sequence = 0
        self.ot_address = None

    def note_reply(self, message, reply, items):
        if len(message) > 0 and message[0] in (0x54, 0x5B) and len(reply) >= 12 and reply[2] == 0:
            self.ot_id, self.to_id = struct.unpack_from("<II", reply, 4)
            self.sequence = 0
            self.io_sequence = 0
            self.ot_address = socket_item_address(items, 0x8000)


def io_send(udp, connection, target, count, interval_ms, data):
    if connection.ot_id is None:
        raise ValueError("no connection is open")
    address = connection.ot_address if connection.ot_address and connection.ot_address[0] != "0.0.0.0" \
        else (target, 2222)
    for number in range(count):
        connection.io_sequence += 1
        cpf = struct.pack("<H", 2) + struct.pack("<HHII", 0x8002, 8, connection.ot_id, connection.io_sequence) + \
            struct.pack("<HHH", 0x00B1, len(data) + 2, connection.io_sequence & 0xFFFF) + data
        udp.sendto(cpf, (address[0], address[1] or 2222))
        if number + 1 < count:
            time.sleep(interval_ms / 1000.0)


def io_receive(udp, connection, count):
    frames = []
    while len(frames) < count:
        datagram, _ = udp.recvfrom(2048)
        if len(datagram) < 2 + 12 + 4:
            raise ValueError("I/O frame of %d bytes" % len(datagram))
        item_count, address_type, address_length, cid, _ = struct.unpack_from("<HHHII", datagram, 0)
        if item_count != 2 or address_type != 0x8002 or address_length != 8:
            raise ValueError("not a sequenced address item")
        data_type, data_length = struct.unpack_from("<HH", datagram, 14)
        if data_type != 0x00B1 or 18 + data_length != len(datagram):
            raise ValueError("bad connected data item")
        if cid != connection.to_id:
            continue
        item = datagram[18:]
        frames.append("%d:%s" % (struct.unpack_from("<H", item)[0], item[2:].hex()))
    return frames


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
    parser.add_argument("--bind")
    parser.add_argument("requests", nargs="*")
    args = parser.parse_args()
    if not ipaddress.ip_address(args.address).is_loopback:
        print(json.dumps({"error": "only loopback addresses"}), flush=True)
        return 2
    udp = None
    source = None
    if args.bind:
        if not ipaddress.ip_address(args.bind).is_loopback:
            print(json.dumps({"error": "only loopback addresses"}), flush=True)
            return 2
        source = (args.bind, 0)
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        udp.bind((args.bind, 2222))
        udp.settimeout(args.timeout)
    with socket.create_connection((args.address, args.port), timeout=args.timeout,
                                  source_address=source) as sock:
        send_packet(sock, REGISTER_SESSION, 0, struct.pack("<HH", 1, 0))
        command, session, status, _, _ = receive_packet(sock)
        if command != REGISTER_SESSION or status != 0 or session == 0:
            print(json.dumps({"error": "RegisterSession refused (status %d)" % status}), flush=True)
            return 1
        connection = Connection()
        for number, request in enumerate(args.requests):
            try:
                if request.startswith("sleep:"):
                    time.sleep(int(request[6:]) / 1000.0)
                    print(json.dumps({"slept": int(request[6:])}), flush=True)
                    continue
                if request.startswith("io-send:"):
                    count, interval, data = request[8:].split(":")
                    io_send(udp, connection, args.address, int(count), int(interval), bytes.fromhex(data))
                    print(json.dumps({"sent": int(count)}), flush=True)
                    continue
                if request.startswith("io-receive:"):
                    print(json.dumps({"io": io_receive(udp, connection, int(request[11:]))}), flush=True)
                    continue
                if request.startswith("connected:"):
                    reply = exchange_connected(sock, session, connection, bytes.fromhex(request[10:]), number)
                    print(json.dumps({"reply": reply.hex()}), flush=True)
                    continue
            except (socket.timeout, ValueError, ConnectionError, AttributeError) as error:
                print(json.dumps({"error": str(error)}), flush=True)
                continue
            message_hex, _, items_hex = request.partition("+")
            message = bytes.fromhex(message_hex)
            extra = bytes.fromhex(items_hex)
            extra_count = len(extra) // 20
            cpf = struct.pack("<IHH", 0, 0, 2 + extra_count) + struct.pack("<HH", 0, 0) + \
                struct.pack("<HH", 0x00B2, len(message)) + message + extra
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
                    items = items_after_data(data)
                    connection.note_reply(message, reply, items)
                    line = {"reply": reply.hex()}
                    if items_hex or items:
                        line["items"] = items.hex()
                    print(json.dumps(line), flush=True)
            except (socket.timeout, ValueError, ConnectionError) as error:
                print(json.dumps({"error": str(error)}), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
