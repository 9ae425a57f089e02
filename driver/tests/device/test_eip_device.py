#!/usr/bin/env python3
"""Tests of the EtherNet/IP test device, speaking raw bytes to it over loopback."""

import errno
import json
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import eip_device as eip  # noqa: E402

DEVICE_SCRIPT = os.path.join(HERE, "eip_device.py")
# The shared EDS files sit beside the project, as the C++ tests find them
# (KORVO_SHARED_EDS names another folder).
PROJECT_DIR = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
SHARED_EDS_DIR = os.environ.get("KORVO_SHARED_EDS") or os.path.join(os.path.dirname(PROJECT_DIR), "shared", "eds")
TIMEOUT_S = 2.0
CONTEXT = b"ctx-1234"

# This process's own loopback block is 127.B.x.y, B chosen at random and held by a socket bound in it
# while the process lives (the C++ tests claim their blocks the same way), so that test runs sharing a
# machine never meet: 127.B.10-189.y for single devices, 127.B.201-202.y for the many-device tests and
# 127.B.250.1 for the capture. Ports are chosen by the system except where 44818 matters.
BLOCK_HOLDER_HOST = "255.254"
BLOCK_HOLDER_PORT = 61818
BLOCK_ATTEMPTS = 200


def claim_block():
    """A block no other test process holds, and the socket that holds it."""
    pick = random.SystemRandom()
    for _ in range(BLOCK_ATTEMPTS):
        block = pick.randint(1, 254)
        holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            holder.bind(("127.%d.%s" % (block, BLOCK_HOLDER_HOST), BLOCK_HOLDER_PORT))
        except OSError as error:
            holder.close()
            if error.errno != errno.EADDRINUSE:
                raise
            continue
        return block, holder
    raise RuntimeError("no loopback block 127.B.0.0/16 could be claimed for this test process")


BLOCK, _BLOCK_HOLDER = claim_block()


def own(rest):
    """127.B.<rest> in this process's block."""
    return "127.%d.%s" % (BLOCK, rest)


_address_counter = [0]
_address_lock = threading.Lock()


def next_address():
    with _address_lock:
        _address_counter[0] += 1
        number = _address_counter[0]
    return own("%d.%d" % (10 + (number // 250) % 180, 1 + number % 250))


def header(command, length=0, session=0, status=0, context=CONTEXT, options=0):
    return struct.pack("<HHII8sI", command, length, session, status, context, options)


def logical_path(cls, instance=None, attribute=None):
    raw = bytes([0x20, cls]) if cls < 0x100 else bytes([0x21, 0]) + struct.pack("<H", cls)
    if instance is not None:
        raw += bytes([0x24, instance]) if instance < 0x100 else bytes([0x25, 0]) + struct.pack("<H", instance)
    if attribute is not None:
        raw += bytes([0x30, attribute])
    return raw


def mr_request(service, path, data=b""):
    return bytes([service, len(path) // 2]) + path + data


def unconnected_cpf(request):
    return struct.pack("<IHHHHHH", 0, 30, 2, 0, 0, 0xB2, len(request)) + request


def forward_open_data(serial=0x1234, vendor=0x0ABC, originator_serial=0xFFFFFFFF, t2o_id=0x40001234,
                      path=bytes([0x20, 0x02, 0x24, 0x01]), transport=0xA3, large=False, multiplier=0,
                      rpi=10000000, size=0x1FF):
    params = struct.pack("<I", 0x42000000 | size) if large else struct.pack("<H", 0x4200 | size)
    return (bytes([7, 234]) + struct.pack("<IIHHIB3x", 0, t2o_id, serial, vendor, originator_serial, multiplier)
            + struct.pack("<I", rpi) + params + struct.pack("<I", rpi) + params
            + bytes([transport, len(path) // 2]) + path)


def forward_close_data(serial=0x1234, vendor=0x0ABC, originator_serial=0xFFFFFFFF,
                       path=bytes([0x20, 0x02, 0x24, 0x01])):
    return bytes([7, 234]) + struct.pack("<HHIBB", serial, vendor, originator_serial, len(path) // 2, 0) + path


CM_PATH = logical_path(6, 1)


# --- Class 1 ------------------------------------------------------------------------------------------

ASSEMBLY_PATH = bytes([0x20, 0x04, 0x24, 0x01, 0x2C, 150, 0x2C, 100])
INPUT_ONLY_PATH = bytes([0x20, 0x04, 0x24, 0x01, 0x2C, 198, 0x2C, 100])
LISTEN_ONLY_PATH = bytes([0x20, 0x04, 0x24, 0x01, 0x2C, 199, 0x2C, 100])
P2P = 0x4000
MULTICAST = 0x2000


def class1_open_data(serial, path=ASSEMBLY_PATH, t2o_type=P2P, o2t_size=14, t2o_size=10, rpi=20000, multiplier=0,
                     t2o_id=0x40005000):
    """A class 1 Forward_Open: O->T point to point with a run/idle header, T->O as given."""
    return (bytes([5, 155]) + struct.pack("<IIHHIB3x", 0, t2o_id, serial, 0x0ABC, 0x12345678, multiplier)
            + struct.pack("<IHIH", rpi, 0x0400 | P2P | o2t_size, rpi, 0x0400 | t2o_type | t2o_size)
            + bytes([0x01, len(path) // 2]) + path)


def sockaddr_item(item_type, address, port):
    return struct.pack("<HH", item_type, 16) + struct.pack(">HHI", 2, port, int.from_bytes(
        socket.inet_aton(address), "big")) + bytes(8)


def io_frame(connection_id, sequence, payload):
    return struct.pack("<HHHIIHH", 2, 0x8002, 8, connection_id, sequence, 0xB1, len(payload)) + payload


def wait_until(condition, wait_s=TIMEOUT_S):
    deadline = time.monotonic() + wait_s
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.01)
    return condition()


def parse_io_frame(datagram):
    """(connection ID, sequence number, data item) of a class 0/1 datagram."""
    count, address_type, address_length, connection_id, sequence, data_type, length = \
        struct.unpack_from("<HHHIIHH", datagram)
    assert (count, address_type, address_length, data_type) == (2, 0x8002, 8, 0xB1), datagram.hex()
    return connection_id, sequence, datagram[18:18 + length]


class EncapClient:
    """A raw TCP encapsulation client."""

    def __init__(self, address, port):
        self.sock = socket.create_connection((address, port), timeout=TIMEOUT_S)
        self.session = 0

    def close(self):
        self.sock.close()

    def send(self, packet):
        self.sock.sendall(packet)

    def receive_exact(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise EOFError("connection closed after %d of %d bytes" % (len(data), count))
            data += chunk
        return data

    def receive(self):
        head = self.receive_exact(24)
        length = struct.unpack_from("<H", head, 2)[0]
        return head + self.receive_exact(length)

    def request(self, command, data=b"", session=None, options=0):
        self.send(header(command, len(data), self.session if session is None else session, options=options) + data)
        return self.receive()

    def register(self):
        reply = self.request(0x65, struct.pack("<HH", 1, 0))
        assert struct.unpack_from("<I", reply, 8)[0] == 0, reply.hex()
        self.session = struct.unpack_from("<I", reply, 4)[0]
        return reply

    def cip(self, request):
        reply = self.request(0x6F, unconnected_cpf(request))
        status = struct.unpack_from("<I", reply, 8)[0]
        assert status == 0, "encapsulation status 0x%X" % status
        count, null_type, null_length, data_type, data_length = struct.unpack_from("<HHHHH", reply, 30)
        assert (count, null_type, null_length, data_type) == (2, 0, 0, 0xB2)
        return reply[40:40 + data_length]

    def unit_data(self, connection_id, sequence, request):
        data = struct.pack("<IHHHHIHHH", 0, 0, 2, 0xA1, 4, connection_id, 0xB1, len(request) + 2, sequence) + request
        self.send(header(0x70, len(data), self.session) + data)
        return self.receive()

    def expect_closed(self, wait_s=TIMEOUT_S):
        self.sock.settimeout(wait_s)
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True
        except socket.timeout:
            return False


def split_reply(reply):
    """(reply service, general status, extended words, data)."""
    words = reply[3]
    extended = list(struct.unpack_from("<%dH" % words, reply, 4))
    return reply[0], reply[2], extended, reply[4 + 2 * words:]


def udp_exchange(address, port, packet, expect=1, wait_s=TIMEOUT_S, source="127.0.0.1"):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
    sock.bind((source, 0))
    sock.settimeout(wait_s)
    try:
        sock.sendto(packet, (address, port))
        answers = []
        deadline = time.monotonic() + wait_s
        while len(answers) < expect and time.monotonic() < deadline:
            try:
                answers.append(sock.recvfrom(65535))
            except socket.timeout:
                break
        return answers
    finally:
        sock.close()


def udp_quiet(address, port, packet, wait_s=0.3):
    return udp_exchange(address, port, packet, expect=1, wait_s=wait_s)


class DeviceTestCase(unittest.TestCase):
    """Starts one in-process device on a fresh loopback address, system-chosen ports."""

    settings = {}

    def setUp(self):
        self.address = next_address()
        self.temp = tempfile.mkdtemp(prefix="eip-device-test-")
        self.log_path = os.path.join(self.temp, "requests.log")
        settings = eip.DeviceSettings()
        settings.set("vendor", "0x0123")
        settings.set("device_type", "12")
        settings.set("product_code", "0x0042")
        settings.set("revision", "2.7")
        settings.set("serial", "0x11223344")
        settings.set("product_name", "Unit Adapter")
        for name, value in self.settings.items():
            settings.set(name, value)
        self.server = eip.DeviceServer([(self.address, settings)], time_limit=30, tcp_port=0,
                                       log_path=self.log_path)
        self.ready = self.server.start()
        self.server.run_in_thread()
        self.device = self.server.devices[0]
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.close()
        self.server.stop()
        shutil.rmtree(self.temp, ignore_errors=True)

    def client(self, register=True):
        client = EncapClient(self.address, self.ready["tcp"])
        self.clients.append(client)
        if register:
            client.register()
        return client

    def control(self, line):
        answer = self.server.command(line)
        self.assertTrue(answer["ok"], answer)
        return answer

    def udp(self, packet, expect=1, wait_s=TIMEOUT_S):
        return udp_exchange(self.address, self.ready["udp"], packet, expect, wait_s)

    def identity_packet(self, context=CONTEXT, tcp_port=None, ip=None):
        name = b"Unit Adapter"
        item = (struct.pack("<H", 1) + struct.pack(">HHI", 2, tcp_port or self.ready["tcp"],
                                                   int.from_bytes(socket.inet_aton(ip or self.address), "big"))
                + bytes(8) + struct.pack("<HHHBBHI", 0x0123, 12, 0x42, 2, 7, 0x0030, 0x11223344)
                + bytes([len(name)]) + name + bytes([3]))
        data = struct.pack("<HHH", 1, 0x0C, len(item)) + item
        return header(0x63, len(data), context=context) + data


class EncapsulationTest(DeviceTestCase):

    def test_list_services_is_answered_on_tcp_and_udp(self):
        expected = (header(0x04, 26) + struct.pack("<HHHHH", 1, 0x100, 20, 1, 0x120)
                    + b"Communications\x00\x00")
        self.assertEqual(self.client(register=False).request(0x04), expected)
        answers = self.udp(header(0x04))
        self.assertEqual([a[0] for a in answers], [expected])

    def test_list_identity_is_answered_on_udp_and_tcp(self):
        answers = self.udp(header(0x63))
        self.assertEqual(len(answers), 1)
        self.assertEqual(answers[0][0], self.identity_packet())
        self.assertEqual(answers[0][1][0], self.address)
        self.assertEqual(self.client(register=False).request(0x63), self.identity_packet())

    def test_list_interfaces_answers_no_interface(self):
        self.assertEqual(self.client(register=False).request(0x64), header(0x64, 2) + b"\x00\x00")

    def test_nop_is_never_answered(self):
        client = self.client(register=False)
        client.send(header(0x00, 4) + b"abcd")
        self.assertEqual(struct.unpack_from("<H", client.request(0x04))[0], 0x04)

    def test_register_session_and_its_errors(self):
        client = self.client(register=False)
        first = client.register()
        self.assertEqual(first[:4], struct.pack("<HH", 0x65, 4))
        self.assertEqual(first[12:20], CONTEXT)
        self.assertNotEqual(client.session, 0)
        cases = [  # (data, expected status)
            (struct.pack("<HH", 1, 0), 0x0001),   # already registered
            (struct.pack("<HH", 2, 0), 0x0069),   # protocol version
            (struct.pack("<HH", 1, 1), 0x0069),   # option flags
            (struct.pack("<HHH", 1, 0, 0), 0x0065),  # length
            (b"", 0x0065),
        ]
        for data, status in cases:
            with self.subTest(data=data.hex()):
                reply = client.request(0x65, data)
                self.assertEqual(struct.unpack_from("<I", reply, 8)[0], status)
        self.assertEqual(self.server.command("stats")["devices"][0]["sessions"], 1)

    def test_register_session_with_options_is_discarded(self):
        client = self.client(register=False)
        client.send(header(0x65, 4, options=1) + struct.pack("<HH", 1, 0))
        self.assertEqual(struct.unpack_from("<H", client.request(0x04))[0], 0x04)

    def test_unregister_session_closes_the_connection(self):
        client = self.client()
        client.send(header(0x66, 0, client.session + 1))
        reply = client.receive()
        self.assertEqual(struct.unpack_from("<I", reply, 8)[0], 0x64)
        client.send(header(0x66, 0, client.session))
        self.assertTrue(client.expect_closed())

    def test_data_requests_check_session_length_and_items(self):
        client = self.client(register=False)
        identity = mr_request(0x0E, logical_path(1, 1, 1))
        reply = client.request(0x6F, unconnected_cpf(identity), session=0)
        self.assertEqual(struct.unpack_from("<I", reply, 8)[0], 0x64)
        self.assertEqual(reply[24:], struct.pack("<IHHHHHH", 0, 30, 2, 0, 0, 0xB2, 0))
        client.register()
        cases = [  # (command, data, status)
            (0x6F, unconnected_cpf(identity), 0),
            (0x6F, bytes(1431), 0x65),
            (0x70, bytes(1437), 0x65),
            (0x6F, struct.pack("<IHH", 0, 30, 1) + struct.pack("<HH", 0, 0), 0x03),
            (0x6F, struct.pack("<IHHHHHH", 0, 30, 2, 0, 0, 0xB2, 0), 0x03),
            (0x6F, unconnected_cpf(identity)[:-1], 0x03),
            (0x70, struct.pack("<IHHHHIHHH", 0, 0, 2, 0xA1, 4, 1, 0xB1, 2, 0), 0x03),
        ]
        for command, data, status in cases:
            with self.subTest(command=command, size=len(data), status=status):
                reply = client.request(command, data)
                self.assertEqual(struct.unpack_from("<I", reply, 8)[0], status)
        wrong = client.request(0x6F, unconnected_cpf(identity), session=client.session + 7)
        self.assertEqual(struct.unpack_from("<I", wrong, 8)[0], 0x64)

    def test_header_only_error_form(self):
        self.control("set error_reply=header")
        reply = self.client(register=False).request(0x6F, unconnected_cpf(b"\x0e\x00"), session=5)
        self.assertEqual(reply, header(0x6F, 0, 5, 0x64))

    def test_list_commands_with_data_are_refused_for_their_length(self):
        client = self.client(register=False)
        for command in (0x04, 0x63, 0x64):
            with self.subTest(command=command):
                self.assertEqual(client.request(command, b"xx"), header(command, 0, 0, 0x65))
        self.assertEqual([a[0] for a in self.udp(header(0x04, 2) + b"xx")], [header(0x04, 0, 0, 0x65)])

    def test_unknown_commands_are_answered_then_the_connection_closes(self):
        client = self.client(register=False)
        self.assertEqual(client.request(0x1234), header(0x1234, 0, 0, 0x0001))
        self.assertEqual(client.request(0x00FF), header(0x00FF, 0, 0, 0x0001))
        self.assertEqual(client.request(0x7777), header(0x7777, 0, 0, 0x0001))
        self.assertTrue(client.expect_closed())

    def test_garbage_never_stops_the_device(self):
        rubbish = [os.urandom(size) for size in (1, 23, 24, 100, 4000, 70000)]
        for blob in rubbish:
            sock = socket.create_connection((self.address, self.ready["tcp"]), timeout=TIMEOUT_S)
            try:
                sock.sendall(blob)
            except OSError:
                pass
            sock.close()
            udp_quiet(self.address, self.ready["udp"], blob[:60000], wait_s=0.05)
        # A declared length larger than what arrives only waits; a closed peer ends it.
        answer = self.client().cip(mr_request(0x0E, logical_path(1, 1, 1)))
        self.assertEqual(answer, bytes([0x8E, 0, 0, 0]) + b"\x23\x01")

    def test_udp_ignores_session_commands_and_answers(self):
        self.assertEqual(udp_quiet(self.address, self.ready["udp"], header(0x65, 4) + struct.pack("<HH", 1, 0)), [])
        self.assertEqual(udp_quiet(self.address, self.ready["udp"], self.identity_packet()), [])


class CipObjectTest(DeviceTestCase):

    def setUp(self):
        super().setUp()
        self.session = self.client()

    def get(self, cls, instance, attribute=None, service=None, data=b""):
        if service is None:
            service = 0x0E if attribute is not None else 0x01
        return split_reply(self.session.cip(mr_request(service, logical_path(cls, instance, attribute), data)))

    def test_identity_attributes(self):
        cases = {1: b"\x23\x01", 2: b"\x0c\x00", 3: b"\x42\x00", 4: b"\x02\x07", 5: b"\x30\x00",
                 6: b"\x44\x33\x22\x11", 7: b"\x0cUnit Adapter", 8: b"\x03"}
        for attribute, value in cases.items():
            with self.subTest(attribute=attribute):
                self.assertEqual(self.get(1, 1, attribute), (0x8E, 0, [], value))
        self.assertEqual(self.get(1, 1), (0x81, 0, [], b"".join(cases[a] for a in range(1, 8))))
        self.assertEqual(self.get(1, 0, 1), (0x8E, 0, [], b"\x01\x00"))

    def test_identity_reset(self):
        self.assertEqual(self.get(1, 1, service=0x05), (0x85, 0, [], b""))
        self.assertEqual(self.get(1, 1, service=0x05, data=b"\x00"), (0x85, 0, [], b""))
        self.assertEqual(self.get(1, 1, service=0x05, data=b"\x09")[1], 0x20)
        self.assertEqual(self.get(1, 1, service=0x05, data=b"\x00\x00")[1], 0x15)
        self.assertEqual(self.server.command("stats")["devices"][0]["resets"], 2)

    def test_error_answers(self):
        cases = [  # (request, general status)
            (mr_request(0x0E, logical_path(0x99, 1, 1)), 0x05),
            (mr_request(0x0E, logical_path(1, 2, 1)), 0x05),
            (mr_request(0x0E, logical_path(1, 1, 99)), 0x14),
            (mr_request(0x33, logical_path(1, 1)), 0x08),
            (mr_request(0x01, logical_path(0x48, 1)), 0x08),
            (mr_request(0x0E, logical_path(1, 1, 1), b"\x00"), 0x15),
            (mr_request(0x10, logical_path(0x48, 1, 4)), 0x13),
            (mr_request(0x10, logical_path(0x48, 1, 4), b"\x01\x02"), 0x15),
            (mr_request(0x10, logical_path(0x48, 1, 4), b"\x40"), 0x09),
            (mr_request(0x10, logical_path(1, 1, 1), b"\x00\x00"), 0x0E),
            (mr_request(0x0E, logical_path(1)), 0x04),
            (mr_request(0x0E, bytes([0x20, 0x01, 0x77, 0x00])), 0x04),
            (bytes([0x0E, 0x03, 0x20, 0x01]), 0x04),
            (bytes([0x0E]), 0x13),
        ]
        for request, general in cases:
            with self.subTest(request=request.hex()):
                self.assertEqual(split_reply(self.session.cip(request))[1], general)

    def test_tcpip_interface(self):
        service, general, _, data = self.get(0xF5, 1)
        self.assertEqual(general, 0)
        self.assertEqual(data[:12], struct.pack("<III", 1, 0x14, 0))
        self.assertEqual(data[12:18], b"\x02\x00\x20\xf6\x24\x01")
        self.assertEqual(struct.unpack_from("<I", data, 18)[0], int.from_bytes(socket.inet_aton(self.address), "big"))
        self.assertEqual(struct.unpack_from("<I", data, 22)[0], 0xFF000000)
        set_name = mr_request(0x10, logical_path(0xF5, 1, 6), struct.pack("<H", 5) + b"plc-7\x00")
        self.assertEqual(split_reply(self.session.cip(set_name))[1], 0)
        self.assertEqual(self.get(0xF5, 1, 6)[3], struct.pack("<H", 5) + b"plc-7\x00")
        self.assertEqual(self.get(0xF5, 1, 1, service=0x10, data=b"\x00\x00\x00\x00")[1], 0x0E)

    def test_tcpip_settings_are_set_and_read_back(self):
        self.control("set config_control=0x12")
        self.assertEqual(self.get(0xF5, 1, 3)[3], struct.pack("<I", 0x12))
        set_control = mr_request(0x10, logical_path(0xF5, 1, 3), struct.pack("<I", 0x10))
        self.assertEqual(split_reply(self.session.cip(set_control))[1], 0)
        self.assertEqual(self.get(0xF5, 1, 3)[3], struct.pack("<I", 0x10))
        addresses = struct.pack("<5I", 0x0A000005, 0xFFFF0000, 0x0A000001, 0x0A000002, 0x0A000003)
        set_interface = mr_request(0x10, logical_path(0xF5, 1, 5), addresses + struct.pack("<H", 3) + b"lan\x00")
        self.assertEqual(split_reply(self.session.cip(set_interface))[1], 0)
        self.assertEqual(self.get(0xF5, 1, 5)[3], addresses + struct.pack("<H", 3) + b"lan\x00")
        cases = [
            (addresses + struct.pack("<H", 3) + b"lan", 0x13),
            (addresses + struct.pack("<H", 2) + b"ab" + b"\x00", 0x15),
            (addresses + struct.pack("<H", 49) + b"x" * 49 + b"\x00", 0x09),
        ]
        for data, general in cases:
            with self.subTest(data=data.hex()):
                request = mr_request(0x10, logical_path(0xF5, 1, 5), data)
                self.assertEqual(split_reply(self.session.cip(request))[1], general)
        self.assertEqual(self.get(0xF5, 1, 5)[3], addresses + struct.pack("<H", 3) + b"lan\x00")

    def test_ethernet_link_counters(self):
        service, general, _, data = self.get(0xF6, 1)
        self.assertEqual((service, general), (0x81, 0))
        self.assertEqual(len(data), 4 + 4 + 6 + 44 + 48 + 4 + 3 + 1 + len("Port 1"))
        self.assertEqual(data[8:14], b"\x02\x01" + socket.inet_aton(self.address))
        in_octets = struct.unpack_from("<I", data, 14)[0]
        self.assertGreater(in_octets, 0)
        self.control("set media_counters=1,2,3,4,5,6,7,8,9,10,11,12")
        self.assertEqual(self.get(0xF6, 1, 5)[3], struct.pack("<12I", *range(1, 13)))
        self.assertEqual(self.get(0xF6, 1, 5, service=0x4C)[3], struct.pack("<12I", *range(1, 13)))
        self.assertEqual(self.get(0xF6, 1, 5)[3], bytes(48))
        self.assertEqual(self.get(0xF6, 1, 6, service=0x10, data=struct.pack("<HH", 2, 100))[1], 0)
        self.assertEqual(self.get(0xF6, 1, 6, service=0x10, data=struct.pack("<HH", 1, 100))[1], 0x0C)
        self.assertEqual(self.get(0xF6, 1, 6, service=0x10, data=struct.pack("<HH", 0, 1000))[1], 0x09)
        self.assertEqual(self.get(0xF6, 2, 1)[1], 0x05)

    def test_quality_of_service(self):
        values = [self.get(0x48, 1, attribute)[3] for attribute in range(1, 9)]
        self.assertEqual(values, [bytes([v]) for v in (0, 59, 47, 55, 47, 43, 31, 27)])
        self.assertEqual(self.get(0x48, 1, 5, service=0x10, data=b"\x30")[1], 0)
        self.assertEqual(self.get(0x48, 1, 5)[3], b"\x30")
        self.assertEqual(self.get(0x48, 1, 1, service=0x10, data=b"\x02")[1], 0x09)

    def test_connection_manager_attributes(self):
        service, general, _, data = self.get(6, 1)
        self.assertEqual(general, 0)
        self.assertEqual(len(data), 16 + 2 + 2 + 2 + 4 + 4)
        self.assertEqual(struct.unpack_from("<H", data, 16)[0], 16)
        self.assertEqual(self.get(6, 1, 10)[1], 0x14)
        self.assertEqual(self.get(6, 1, 13)[3], struct.pack("<I", 65536))

    def test_store_objects_services_and_failures(self):
        self.control("attr class=0x300 instance=1 attribute=all hex=0102030405")
        self.control("attr class=0x300 instance=1 attribute=3 hex=aabb")
        self.control("service service=0x61 class=0x301 instance=4 hex=00112233")
        self.control("attr class=0x301 instance=4 attribute=1 hex=0000")
        self.assertEqual(self.get(0x300, 1), (0x81, 0, [], bytes([1, 2, 3, 4, 5])))
        self.assertEqual(self.get(0x300, 1, 3), (0x8E, 0, [], b"\xaa\xbb"))
        self.assertEqual(self.get(0x300, 1, 4)[1], 0x14)
        self.assertEqual(self.get(0x300, 2)[1], 0x05)
        self.assertEqual(self.get(0x300, 0, 1)[3], b"\x01\x00")
        self.assertEqual(self.get(0x301, 4, service=0x61), (0xE1, 0, [], bytes.fromhex("00112233")))
        self.assertEqual(self.get(0x300, 1, 3, service=0x10, data=b"\x01\x02"), (0x90, 0, [], b""))
        self.assertEqual(self.get(0x300, 1, 3)[3], b"\x01\x02")
        self.assertEqual(self.get(0x300, 1, 3, service=0x10, data=b"\x01")[1], 0x13)
        self.control("fail service=0x01 class=0xF5 status=0x08")
        self.control("fail service=0x0E class=0xF5 instance=1 attribute=8 status=0x14")
        self.assertEqual(self.get(0xF5, 1)[1], 0x08)
        self.assertEqual(self.get(0xF5, 1, 8)[1], 0x14)
        self.assertEqual(self.get(0xF5, 1, 7)[1], 0)
        self.control("fail service=0x01 class=0xF5 status=0x01/0x0204")
        self.assertEqual(self.get(0xF5, 1)[1:3], (0x01, [0x0204]))
        self.control("fail service=0x01 class=0xF5 status=0/0x1234")
        self.assertEqual(self.get(0xF5, 1)[1:], (0, [0x1234], b""))
        self.assertFalse(self.server.command("fail service=0x01 class=0xF5 status=0/")["ok"])
        self.control("fail service=0x01 class=0xF5 status=none")
        self.assertEqual(self.get(0xF5, 1)[1], 0)
        self.control("attr class=0x01 instance=1 attribute=7 hex=03414243")
        self.assertEqual(self.get(1, 1, 7)[3], b"\x03ABC")
        self.assertFalse(self.server.command("attr class=zz instance=1 attribute=1 hex=00")["ok"])

    def unconnected_send(self, embedded, route):
        data = bytes([7, 234]) + struct.pack("<H", len(embedded)) + embedded + (b"\x00" if len(embedded) % 2 else b"")
        data += bytes([len(route) // 2, 0]) + route
        return split_reply(self.session.cip(mr_request(0x52, CM_PATH, data)))

    def test_unconnected_send_routes_to_backplane_slots(self):
        self.control("attr slot=3 class=0x300 instance=1 attribute=all hex=0303")
        self.control("attr class=0x300 instance=1 attribute=all hex=0000")
        embedded = mr_request(0x01, logical_path(0x300, 1))
        self.assertEqual(self.unconnected_send(embedded, b"\x01\x03"), (0x81, 0, [], b"\x03\x03"))
        self.assertEqual(self.unconnected_send(embedded, b"\x01\x05"), (0x81, 0, [], b"\x00\x00"))
        self.assertEqual(self.unconnected_send(mr_request(0x0E, logical_path(1, 1, 1)), b"\x01\x00"),
                         (0x8E, 0, [], b"\x23\x01"))
        self.assertEqual(self.unconnected_send(embedded, b"\x02\x03"), (0xD2, 1, [0x0311], b"\x01"))
        self.control("set slots=0,3")
        self.assertEqual(self.unconnected_send(embedded, b"\x01\x05"), (0xD2, 1, [0x0312], b"\x01"))
        self.assertEqual(self.unconnected_send(embedded, b"\x01\x03")[1], 0)
        short = mr_request(0x52, CM_PATH, bytes([7, 234, 9, 0]) + embedded)
        self.assertEqual(split_reply(self.session.cip(short))[1], 0x13)

    def test_identity_resets_are_counted_by_routed_slot(self):
        reset = mr_request(0x05, logical_path(1, 1))
        self.assertEqual(self.unconnected_send(reset, b"\x01\x03")[1], 0)
        self.assertEqual(self.unconnected_send(reset, b"\x01\x03")[1], 0)
        self.assertEqual(self.unconnected_send(reset, b"\x01\x05")[1], 0)
        self.assertEqual(self.get(1, 1, service=0x05)[1], 0)
        record = self.server.command("stats")["devices"][0]
        self.assertEqual(record["slot_resets"], {"3": 2, "5": 1, "none": 1})
        self.assertEqual(record["resets"], 4)


class ConnectedMessagingTest(DeviceTestCase):

    def setUp(self):
        super().setUp()
        self.session = self.client()

    def open(self, **fields):
        large = fields.get("large", False)
        return split_reply(self.session.cip(mr_request(0x5B if large else 0x54, CM_PATH, forward_open_data(**fields))))

    def test_forward_open_unit_data_forward_close_round_trip(self):
        service, general, _, data = self.open()
        self.assertEqual((service, general, len(data)), (0xD4, 0, 26))
        o2t_id, t2o_id, serial, vendor, originator_serial, o2t_api, t2o_api = struct.unpack_from("<IIHHIII", data)
        self.assertEqual((t2o_id, serial, vendor, originator_serial, o2t_api, t2o_api),
                         (0x40001234, 0x1234, 0x0ABC, 0xFFFFFFFF, 10000000, 10000000))
        self.assertEqual(data[24:], b"\x00\x00")
        reply = self.session.unit_data(o2t_id, 1, mr_request(0x0E, logical_path(1, 1, 7)))
        self.assertEqual(reply[:4], struct.pack("<HH", 0x70, len(reply) - 24))
        self.assertEqual(reply[24:46], struct.pack("<IHHHHIHHH", 0, 0, 2, 0xA1, 4, t2o_id, 0xB1, 2 + 4 + 13, 1))
        self.assertEqual(reply[46:], b"\x8e\x00\x00\x00\x0cUnit Adapter")
        # A repeated sequence count gets the stored answer; a new one is executed again.
        counters = mr_request(0x0E, logical_path(0xF6, 1, 4))
        first = self.session.unit_data(o2t_id, 2, counters)
        self.assertEqual(self.session.unit_data(o2t_id, 2, counters), first)
        self.assertNotEqual(self.session.unit_data(o2t_id, 3, counters)[46:], first[46:])
        self.assertEqual(self.server.command("stats")["devices"][0]["connections"], 1)
        close = split_reply(self.session.cip(mr_request(0x4E, CM_PATH, forward_close_data())))
        self.assertEqual(close, (0xCE, 0, [], struct.pack("<HHIBB", 0x1234, 0x0ABC, 0xFFFFFFFF, 0, 0)))
        data = struct.pack("<IHHHHIHHH", 0, 0, 2, 0xA1, 4, o2t_id, 0xB1, 2 + 2, 9) + mr_request(0x0E, b"")
        self.session.send(header(0x70, len(data), self.session.session) + data)
        self.assertEqual(self.session.request(0x04)[:2], b"\x04\x00")  # the unit data was dropped
        counters = self.server.command("stats")["devices"][0]["connection_manager"]
        self.assertEqual(counters[0], 1)
        self.assertEqual(counters[4], 1)

    def test_large_forward_open(self):
        service, general, _, data = self.open(large=True, size=4000)
        self.assertEqual((service, general), (0xDB, 0))
        o2t_id = struct.unpack_from("<I", data)[0]
        reply = self.session.unit_data(o2t_id, 1, mr_request(0x01, logical_path(0xF6, 1)))
        self.assertEqual(reply[46:50], b"\x81\x00\x00\x00")

    def test_forward_open_refusals(self):
        error_data = struct.pack("<HHIBB", 0x1234, 0x0ABC, 0xFFFFFFFF, 2, 0)
        self.assertEqual(self.open()[1], 0)
        cases = [  # (fields, general, extended)
            ({}, 1, [0x0100]),
            ({"serial": 2, "transport": 0x01}, 1, [0x0103]),
            ({"serial": 3, "path": bytes([0x20, 0x04, 0x24, 0x01])}, 1, [0x0315]),
            ({"serial": 4, "path": bytes([0x34, 0x04, 0x24, 0x01, 0x0c, 0x00, 0x42, 0x00, 0x02, 0x07,
                                          0x20, 0x02, 0x24, 0x01])}, 1, [0x0114]),
            ({"serial": 5, "path": bytes([0x34, 0x04, 0x23, 0x01, 0x0c, 0x00, 0x42, 0x00, 0x03, 0x07,
                                          0x20, 0x02, 0x24, 0x01])}, 1, [0x0116]),
        ]
        for fields, general, extended in cases:
            with self.subTest(fields=fields):
                reply = self.open(**fields)
                self.assertEqual(reply[1:3], (general, extended))
        self.assertEqual(self.open()[3], error_data)
        keyed = bytes([0x34, 0x04, 0x23, 0x01, 0x0c, 0x00, 0x42, 0x00, 0x82, 0x05, 0x20, 0x02, 0x24, 0x01])
        self.assertEqual(self.open(serial=6, path=keyed)[1], 0)
        request = mr_request(0x54, CM_PATH, forward_open_data(serial=7) + b"\x00\x00")
        self.assertEqual(split_reply(self.session.cip(request))[1], 0x15)
        request = mr_request(0x54, CM_PATH, forward_open_data(serial=7)[:-2])
        self.assertEqual(split_reply(self.session.cip(request))[1], 0x13)
        self.control("set refuse_forward_open=0x01/0x0113")
        self.assertEqual(self.open(serial=8), (0xD4, 1, [0x0113], struct.pack("<HHIBB", 8, 0x0ABC, 0xFFFFFFFF, 2, 0)))
        self.control("set refuse_forward_open=none max_connections=2")
        self.assertEqual(self.open(serial=9)[1:3], (1, [0x0113]))
        close = split_reply(self.session.cip(mr_request(0x4E, CM_PATH, forward_close_data(serial=77))))
        self.assertEqual(close, (0xCE, 1, [0x0107], struct.pack("<HHIBB", 77, 0x0ABC, 0xFFFFFFFF, 2, 0)))

    def test_connections_end_with_their_tcp_connection_or_their_timeout(self):
        self.assertEqual(self.open()[1], 0)
        self.session.close()
        self.clients.remove(self.session)
        deadline = time.monotonic() + TIMEOUT_S
        while self.server.command("stats")["devices"][0]["connections"] and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.server.command("stats")["devices"][0]["connections"], 0)
        self.session = self.client()
        self.assertEqual(self.open(rpi=25000)[1], 0)  # 4 x 25 ms without traffic
        time.sleep(0.4)
        stats = self.server.command("stats")["devices"][0]
        self.assertEqual((stats["connections"], stats["connection_manager"][7]), (0, 1))

    def test_kept_connections_outlive_their_tcp_connection(self):
        self.control("set keep_connections=1")
        self.assertEqual(self.open()[1], 0)
        self.session.close()
        self.clients.remove(self.session)
        deadline = time.monotonic() + TIMEOUT_S
        while self.server.command("stats")["devices"][0]["clients"] and time.monotonic() < deadline:
            time.sleep(0.02)
        self.session = self.client()
        # The originator came back without closing: its triad is still in use.
        self.assertEqual(self.open()[1:3], (1, [0x0100]))
        self.assertEqual(self.open(serial=0x1235)[1], 0)
        self.assertEqual(self.server.command("stats")["devices"][0]["connections"], 2)

    def test_reply_larger_than_the_connection_size(self):
        service, general, _, data = self.open(size=10)
        o2t_id = struct.unpack_from("<I", data)[0]
        reply = self.session.unit_data(o2t_id, 1, mr_request(0x01, logical_path(1, 1)))
        self.assertEqual(reply[46:], b"\x81\x00\x11\x00")


class FileObjectTest(DeviceTestCase):

    def setUp(self):
        super().setUp()
        self.session = self.client()

    def use_file(self, content, name="device.eds"):
        path = os.path.join(self.temp, name)
        with open(path, "wb") as handle:
            handle.write(content)
        self.control("set eds=%s" % path)
        return path

    def request(self, service, data=b"", attribute=None):
        return split_reply(self.session.cip(mr_request(service, logical_path(0x37, 0xC8, attribute), data)))

    def upload(self, wanted=255):
        service, general, _, data = self.request(0x4B, bytes([wanted]))
        self.assertEqual(general, 0)
        size, granted = struct.unpack("<IB", data)
        content, number, types = b"", 0, []
        for _ in range(100000):
            service, general, _, data = self.request(0x4F, bytes([number]))
            self.assertEqual((service, general, data[0]), (0xCF, 0, number))
            types.append(data[1])
            if data[1] in (2, 4):
                content += data[2:-2]
                return size, granted, content, types, struct.unpack("<H", data[-2:])[0]
            content += data[2:]
            number = (number + 1) & 0xFF
        self.fail("upload did not end")

    def test_upload_of_a_shared_eds_file(self):
        files = sorted(os.listdir(SHARED_EDS_DIR)) if os.path.isdir(SHARED_EDS_DIR) else []
        if not files:
            self.skipTest("no shared EDS files in %s" % SHARED_EDS_DIR)
        path = os.path.join(SHARED_EDS_DIR, files[0])
        with open(path, "rb") as handle:
            expected = handle.read()
        self.control("set eds=%s" % path)
        self.assertEqual(self.request(0x0E, attribute=6)[3], struct.pack("<I", len(expected)))
        size, granted, content, types, checksum = self.upload()
        self.assertEqual((size, granted, content), (len(expected), 255, expected))
        self.assertEqual(checksum, (-sum(expected)) & 0xFFFF)
        self.assertEqual(self.request(0x0E, attribute=7)[3], struct.pack("<H", checksum))

    def test_packet_types_retries_and_sequence_errors(self):
        content = bytes(range(256)) * 2 + bytes(88)  # 600 bytes
        self.use_file(content)
        self.control("set file_transfer_size=200")
        size, granted, received, types, checksum = self.upload()
        self.assertEqual((size, granted, received, types), (600, 200, content, [0, 1, 2]))
        self.assertEqual(self.request(0x4F, b"\x00")[1], 0x0C)  # no upload in progress
        self.assertEqual(self.request(0x4B, b"\x64")[3], struct.pack("<IB", 600, 100))
        first = self.request(0x4F, b"\x00")
        self.assertEqual(self.request(0x4F, b"\x00"), first)
        self.assertEqual(self.request(0x4F, b"\x05")[1], 0x20)
        self.assertEqual(self.request(0x4F, b"")[1], 0x13)
        self.assertEqual(self.request(0x4B, b"")[1], 0x13)
        self.assertEqual(self.request(0x4B, b"\x01\x02")[1], 0x15)

    def test_empty_file_and_bad_checksum(self):
        self.use_file(b"")
        size, granted, received, types, checksum = self.upload()
        self.assertEqual((size, received, types, checksum), (0, b"", [4], 0))
        self.use_file(b"abc")
        self.control("set file_bad_checksum=1")
        checksum = self.upload()[4]
        self.assertNotEqual(checksum, (-sum(b"abc")) & 0xFFFF)

    def test_no_file_means_no_instance(self):
        self.assertEqual(self.request(0x0E, attribute=6)[1], 0x05)
        self.assertEqual(split_reply(self.session.cip(mr_request(0x0E, logical_path(0x37, 0, 1))))[1], 0)


class BehaviourTest(DeviceTestCase):

    def test_silent_device_answers_nothing(self):
        self.control("set silent=1")
        self.assertEqual(udp_quiet(self.address, self.ready["udp"], header(0x63)), [])
        client = self.client(register=False)
        client.send(header(0x04))
        client.sock.settimeout(0.3)
        self.assertRaises(socket.timeout, client.sock.recv, 1)

    def test_close_after_n_requests(self):
        self.control("set close_after=2")
        client = self.client()
        request = mr_request(0x0E, logical_path(1, 1, 1))
        client.cip(request)
        client.cip(request)
        self.assertTrue(client.expect_closed())
        self.control("set close_after=0")
        client = self.client()
        client.send(header(0x6F, len(unconnected_cpf(request)), client.session) + unconnected_cpf(request))
        self.assertTrue(client.expect_closed())

    def test_reply_delay(self):
        self.control("set delay_ms=300")
        started = time.monotonic()
        self.assertEqual(len(self.udp(header(0x63))), 1)
        self.assertGreaterEqual(time.monotonic() - started, 0.28)
        client = self.client(register=False)
        started = time.monotonic()
        client.request(0x04)
        self.assertGreaterEqual(time.monotonic() - started, 0.28)

    def test_list_identity_misbehaviours(self):
        normal = self.identity_packet()
        self.control("set listidentity=duplicate")
        self.assertEqual([a[0] for a in self.udp(header(0x63), expect=3, wait_s=0.5)], [normal, normal])
        self.control("set listidentity=truncated")
        answers = self.udp(header(0x63), expect=2, wait_s=0.5)
        self.assertEqual([a[0] for a in answers], [normal[:50]])
        self.control("set listidentity=oversized")
        answer = self.udp(header(0x63))[0][0]
        self.assertEqual(struct.unpack_from("<H", answer, 2)[0], 1406)
        self.assertEqual(len(answer), 24 + 1406)
        self.assertEqual(answer[24:30], struct.pack("<HHH", 1, 0x0C, 1400))
        self.control("set listidentity=flood flood_count=500")
        self.assertEqual(len(self.udp(header(0x63), expect=500, wait_s=2)), 500)
        self.control("set listidentity=normal claim_ip=127.9.9.9")
        answers = self.udp(header(0x63))
        self.assertEqual(answers[0][0], self.identity_packet(ip="127.9.9.9"))
        self.assertEqual(answers[0][1][0], self.address)
        self.control("set claim_ip=0.0.0.0")
        self.assertEqual(self.udp(header(0x63))[0][0], self.identity_packet(ip="0.0.0.0"))

    def test_truncated_identity_on_tcp_closes_the_stream(self):
        self.control("set listidentity=truncated")
        client = self.client(register=False)
        client.send(header(0x63))
        self.assertEqual(client.receive_exact(50), self.identity_packet()[:50])
        self.assertTrue(client.expect_closed())

    def test_identity_fields_change_at_run_time(self):
        self.control('set vendor=7 device_type=43 product_code=9 revision=3.1 status=0x0034 serial=5 '
                     'state=9 product_name="Changed Name 7"')
        client = self.client()
        reply = split_reply(client.cip(mr_request(0x01, logical_path(1, 1))))
        self.assertEqual(reply[3], struct.pack("<HHHBBHI", 7, 43, 9, 3, 1, 0x34, 5) + b"\x0eChanged Name 7")
        answer = self.udp(header(0x63))[0][0]
        self.assertTrue(answer.endswith(b"\x0eChanged Name 7\x09"))
        self.assertFalse(self.server.command("set vendor=0x10000")["ok"])
        self.assertFalse(self.server.command("set nonsense=1")["ok"])
        self.assertEqual(self.server.command("get vendor=")["settings"], {"vendor": 7})

    def test_requests_are_logged_in_hex(self):
        client = self.client()
        client.cip(mr_request(0x0E, logical_path(1, 1, 7)))
        self.udp(header(0x63))
        deadline = time.monotonic() + TIMEOUT_S
        lines = []
        while time.monotonic() < deadline:
            with open(self.log_path, encoding="ascii") as handle:
                lines = handle.read().splitlines()
            if len(lines) >= 3:
                break
            time.sleep(0.02)
        self.assertEqual(len(lines), 3)
        register, request, identity = (line.split() for line in lines)
        self.assertEqual(register[:2], ["tcp", self.address])
        self.assertEqual(register[3], (header(0x65, 4, context=CONTEXT) + struct.pack("<HH", 1, 0)).hex())
        self.assertTrue(request[3].endswith(mr_request(0x0E, logical_path(1, 1, 7)).hex()))
        self.assertEqual((identity[0], identity[3]), ("udp", header(0x63).hex()))


class ManyDevicesTest(unittest.TestCase):

    def start(self, addresses, broadcast):
        settings = eip.DeviceSettings()
        settings.set("product_name", "Bench {index}")
        server = eip.DeviceServer([(a, settings.copy()) for a in eip.expand_addresses(addresses)],
                                  time_limit=30, tcp_port=0, broadcast=broadcast)
        ready = server.start()
        server.run_in_thread()
        self.addCleanup(server.stop)
        return server, ready

    def test_two_hundred_devices_answer_one_request_to_the_fan_out_address(self):
        server, ready = self.start(own("201.1") + "-" + own("201.200"), own("201.255"))
        self.assertEqual(len(ready["devices"]), 200)
        answers = udp_exchange(own("201.255"), ready["broadcast"]["udp"], header(0x63), expect=200, wait_s=3)
        self.assertEqual(len(answers), 200)
        self.assertEqual({a[1][0] for a in answers}, {own("201.%d" % n) for n in range(1, 201)})
        names = {a[0][63:-1] for a in answers}
        self.assertEqual(len(names), 200)
        self.assertIn(b"Bench 200", names)
        # Each device still answers on its own address as well.
        own_answer = udp_exchange(own("201.7"), ready["devices"][6]["udp"], header(0x63))
        self.assertEqual(own_answer[0][1][0], own("201.7"))

    def test_loopback_broadcast_address(self):
        server, ready = self.start(own("202.1-3"), "127.255.255.255")
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(sock.close)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        sock.bind(("127.0.0.1", 0))
        sock.settimeout(TIMEOUT_S)
        sock.sendto(header(0x63), ("127.255.255.255", ready["broadcast"]["udp"]))
        sources = set()
        for _ in range(3):
            sources.add(sock.recvfrom(2048)[1][0])
        self.assertEqual(sources, {own("202.1"), own("202.2"), own("202.3")})

    def test_address_lists(self):
        self.assertEqual(eip.expand_addresses("127.0.1.1-3,127.0.2.9"),
                         ["127.0.1.1", "127.0.1.2", "127.0.1.3", "127.0.2.9"])
        self.assertEqual(len(eip.expand_addresses("127.0.1.250-127.0.2.5")), 12)
        for bad in ("10.0.0.1", "127.0.1.5-127.0.1.1", "127.0.1.1,127.0.1.1", "127.0.0.1-127.1.0.0"):
            with self.subTest(bad=bad):
                self.assertRaises(ValueError, eip.expand_addresses, bad)


class ProgramTest(unittest.TestCase):

    def start(self, *arguments, stdin=subprocess.DEVNULL):
        process = subprocess.Popen([sys.executable, DEVICE_SCRIPT] + list(arguments), stdin=stdin,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(self.finish, process)
        line = process.stdout.readline()
        self.assertTrue(line, process.stderr.read().decode() if process.poll() is not None else "no ready line")
        return process, json.loads(line)

    @staticmethod
    def finish(process):
        if process.poll() is None:
            process.kill()
        process.wait(5)
        for stream in (process.stdout, process.stderr, process.stdin):
            if stream is not None:
                stream.close()

    def test_ready_line_control_port_and_time_limit(self):
        address = next_address()
        process, ready = self.start("--address", address, "--port", "0", "--time-limit", "3",
                                    "--product-name", "Program Device", "--vendor", "0x55")
        self.assertEqual(set(ready) >= {"tcp", "udp", "address", "control"}, True)
        self.assertEqual(ready["address"], address)
        control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(control.close)
        control.settimeout(TIMEOUT_S)
        control.sendto(b"set delay_ms=0 serial=0x99", (address, ready["control"]))
        self.assertEqual(json.loads(control.recv(4096)), {"ok": True})
        answer = udp_exchange(address, ready["udp"], header(0x63))[0][0]
        self.assertIn(b"\x0eProgram Device", answer)
        self.assertEqual(struct.unpack_from("<H", answer, 48)[0], 0x55)
        started = time.monotonic()
        self.assertEqual(process.wait(6), 0)
        self.assertLess(time.monotonic() - started, 4.5)
        self.assertIn(b"time limit", process.stderr.read())

    def test_stdin_commands_and_end_of_input(self):
        address = next_address()
        process, ready = self.start("--address", address, "--port", "0", "--stdin-control", "--time-limit", "20",
                                    stdin=subprocess.PIPE)
        process.stdin.write(b"ping\nstats\n")
        process.stdin.flush()
        self.assertEqual(json.loads(process.stdout.readline()), {"ok": True})
        self.assertEqual(json.loads(process.stdout.readline())["devices"][0]["address"], address)
        process.stdin.close()
        self.assertEqual(process.wait(5), 0)

    def test_configuration_file(self):
        address = next_address()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "device.json")
            with open(path, "w", encoding="utf-8") as handle:
                json.dump({"port": 0, "time_limit": 10, "settings": {"vendor": 77},
                           "devices": [{"address": address, "settings": {"product_name": "From JSON"},
                                        "attributes": [{"class": "0x300", "instance": 1, "attribute": "all",
                                                        "hex": "cafe"}]}]}, handle)
            process, ready = self.start("--config", path, "--attr", "0x300/1/7=0102", "--fail",
                                        "0x01/0xF5/any/any=0x08")
        client = EncapClient(address, ready["tcp"])
        self.addCleanup(client.close)
        client.register()
        self.assertEqual(split_reply(client.cip(mr_request(0x01, logical_path(0x300, 1))))[3], b"\xca\xfe")
        self.assertEqual(split_reply(client.cip(mr_request(0x0E, logical_path(1, 1, 1))))[3], b"\x4d\x00")
        self.assertEqual(split_reply(client.cip(mr_request(0x0E, logical_path(1, 1, 7))))[3], b"\x09From JSON")
        self.assertEqual(split_reply(client.cip(mr_request(0x0E, logical_path(0x300, 1, 7))))[3], b"\x01\x02")
        self.assertEqual(split_reply(client.cip(mr_request(0x01, logical_path(0xF5, 1))))[1], 0x08)

    def test_idle_limit(self):
        process, ready = self.start("--address", next_address(), "--port", "0", "--idle-limit", "0.5",
                                    "--time-limit", "20")
        started = time.monotonic()
        self.assertEqual(process.wait(5), 0)
        self.assertLess(time.monotonic() - started, 2.0)
        self.assertIn(b"idle limit", process.stderr.read())

    def test_refuses_addresses_outside_loopback_and_taken_ports(self):
        process = subprocess.run([sys.executable, DEVICE_SCRIPT, "--address", "192.168.1.1", "--time-limit", "1"],
                                 capture_output=True, timeout=10)
        self.assertEqual(process.returncode, 2)
        self.assertIn(b"loopback", process.stderr)
        address = next_address()
        first, ready = self.start("--address", address, "--port", "0", "--time-limit", "10")
        second = subprocess.run([sys.executable, DEVICE_SCRIPT, "--address", address, "--port", str(ready["udp"]),
                                 "--time-limit", "1"], capture_output=True, timeout=10)
        self.assertEqual(second.returncode, 2)


class ClassOneTest(DeviceTestCase):
    """Class 1 connections: exclusive owner, input only, listen only, multicast, time-out, control."""

    settings = {"io_port": "0", "t2o_header": "runidle"}

    def setUp(self):
        super().setUp()
        self.io = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.io.bind((own("250.9"), 0))
        self.io.settimeout(TIMEOUT_S)
        self.addCleanup(self.io.close)
        self.encap = self.client()

    def open(self, serial, path=ASSEMBLY_PATH, t2o_type=P2P, **fields):
        """Sends the Forward_Open with the T->O address item of self.io; (status, extended, data, items, extra)."""
        request = mr_request(0x54, CM_PATH, class1_open_data(serial, path, t2o_type, **fields))
        items = sockaddr_item(0x8001, *self.io.getsockname())
        cpf = struct.pack("<IHHHHHH", 0, 30, 3, 0, 0, 0xB2, len(request)) + request + items
        reply = self.encap.request(0x6F, cpf)
        count = struct.unpack_from("<H", reply, 30)[0]
        data_length = struct.unpack_from("<H", reply, 38)[0]
        _, general, extended, data = split_reply(reply[40:40 + data_length])
        return general, extended, data, count, reply[40 + data_length:]

    def frames(self, count, wait_s=TIMEOUT_S):
        received = []
        deadline = time.monotonic() + wait_s
        while len(received) < count and time.monotonic() < deadline:
            try:
                datagram, peer = self.io.recvfrom(2048)
            except socket.timeout:
                break
            received.append((peer, parse_io_frame(datagram)))
        return received

    def drain(self):
        self.io.settimeout(0.05)
        try:
            while True:
                self.io.recvfrom(2048)
        except socket.timeout:
            pass
        finally:
            self.io.settimeout(TIMEOUT_S)

    def stats(self):
        return self.control("stats")["devices"][0]["io"]

    def test_exclusive_owner_produces_to_the_originator_at_its_rpi(self):
        general, extended, data, count, _ = self.open(0x101, multiplier=7)
        self.assertEqual((general, extended, count), (0, [], 2))
        o2t_id, t2o_id = struct.unpack_from("<II", data)
        self.assertEqual(t2o_id, 0x40005000)
        frames = self.frames(5)
        self.assertEqual(len(frames), 5)
        sequences = [frame[1][1] for frame in frames]
        self.assertEqual(sequences, list(range(sequences[0], sequences[0] + 5)))
        peer, (connection_id, _, item) = frames[0]
        self.assertEqual(peer[0], self.address)
        self.assertEqual(connection_id, t2o_id)
        # u16 sequence count, run header (run), then the 4 bytes of data.
        self.assertEqual(len(item), 10)
        self.assertEqual(struct.unpack_from("<I", item, 2)[0], 1)
        self.assertEqual(item[6:], bytes([1, 2, 3, 4]))
        self.io.sendto(io_frame(o2t_id, 7, struct.pack("<HI", 7, 1) + bytes(range(8))),
                       (self.address, self.ready["io"]))
        self.assertTrue(wait_until(lambda: self.stats()["consumed"] == 1))
        connection = self.stats()["list"][0]
        self.assertEqual((connection["kind"], connection["last_o2t_sequence"], connection["o2t_run"]), ("owner", 7, 1))
        self.assertEqual(connection["last_o2t_data"], bytes(range(8)).hex())

    def test_owner_conflicts_and_the_other_kinds(self):
        self.assertEqual(self.open(0x201)[0], 0)
        self.assertEqual(self.open(0x202)[:2], (1, [0x0106]))
        self.assertEqual(self.open(0x201)[:2], (1, [0x0100]))
        self.assertEqual(self.open(0x203, INPUT_ONLY_PATH, o2t_size=2)[0], 0)
        self.assertEqual(self.open(0x204, LISTEN_ONLY_PATH, o2t_size=2)[:2], (1, [0x0119]))
        self.assertEqual(self.open(0x205, bytes([0x20, 0x02, 0x24, 0x01]))[:2], (1, [0x0103]))
        self.assertEqual(self.open(0x206, bytes([0x20, 0x04, 0x24, 0x01, 0x2C, 151, 0x2C, 100]))[:2], (1, [0x0315]))
        self.assertEqual(self.open(0x207, t2o_type=0x6000)[:2], (1, [0x0124]))
        self.assertEqual([c["kind"] for c in self.stats()["list"]], ["owner", "input"])

    def test_multicast_answers_its_group_and_takes_listen_only(self):
        general, _, data, count, items = self.open(0x301, t2o_type=MULTICAST)
        self.assertEqual((general, count), (0, 3))
        group = eip.multicast_group(self.address, "255.0.0.0")
        self.assertEqual(items, sockaddr_item(0x8001, group, 2222))
        general, _, listen, _, listen_items = self.open(0x302, LISTEN_ONLY_PATH, MULTICAST, o2t_size=2)
        self.assertEqual(general, 0)
        self.assertEqual(listen_items, items)
        self.assertEqual(listen[4:8], data[4:8])  # the same T->O connection ID
        self.assertEqual(self.stats()["list"][0]["destination"], "%s:2222" % group)

    def test_o2t_time_out_at_rpi_times_multiplier_and_forward_close_end_production(self):
        # RPI 20 ms, multiplier 1: 160 ms without a frame ends the connection.
        self.assertEqual(self.open(0x401, multiplier=1)[0], 0)
        self.assertEqual(self.stats()["list"][0]["timeout_ms"], 160.0)
        self.assertTrue(wait_until(lambda: self.stats()["o2t_timeouts"] == 1))
        self.assertEqual(self.stats()["connections"], 0)
        self.drain()
        self.assertEqual(self.frames(1, wait_s=0.2), [])
        self.assertEqual(self.open(0x402, multiplier=7)[0], 0)
        self.assertEqual(len(self.frames(2)), 2)
        closed = split_reply(self.encap.cip(mr_request(0x4E, CM_PATH, bytes([5, 155]) + struct.pack(
            "<HHIBB", 0x402, 0x0ABC, 0x12345678, 4, 0) + ASSEMBLY_PATH)))
        self.assertEqual(closed[1], 0)
        self.assertEqual(self.stats()["connections"], 0)
        self.drain()
        self.assertEqual(self.frames(1, wait_s=0.2), [])

    def test_control_stops_rewinds_idles_and_falsifies(self):
        _, _, data, _, _ = self.open(0x501, multiplier=7)
        t2o_id = struct.unpack_from("<I", data, 4)[0]
        self.assertEqual(len(self.frames(1)), 1)
        self.control("io stop")
        self.drain()
        self.assertEqual(self.frames(1, wait_s=0.2), [])
        last = self.stats()["list"][0]["sequence"]
        self.control("io rewind by=5")
        self.control("io idle")
        self.control("io wrong_id")
        self.control("io start")
        _, (connection_id, sequence, item) = self.frames(1)[0]
        self.assertEqual(sequence, (last - 4) & 0xFFFFFFFF)
        self.assertEqual(connection_id, t2o_id + 1)
        self.assertEqual(struct.unpack_from("<I", item, 2)[0], 0)
        self.control("io wrong_id on=0")
        self.control("io run")
        self.control("io data hex=a1b2")
        self.control("io source address=%s" % own("250.8"))
        moved = [frame for frame in self.frames(20) if frame[0][0] == own("250.8")]
        self.assertTrue(moved)
        peer, (connection_id, _, item) = moved[0]
        self.assertEqual(connection_id, t2o_id)
        self.assertEqual(item[6:], bytes([0xA1, 0xB2, 0, 0]))
        self.assertFalse(self.server.command("io fly")["ok"])


@unittest.skipUnless(shutil.which("tshark"), "tshark is not installed")
class WiresharkTest(unittest.TestCase):
    """Captures one exchange of each kind on lo and lets Wireshark's ENIP/CIP dissectors judge it."""

    ADDRESS = own("250.1")

    def test_dissectors_decode_the_replies_without_errors(self):
        folder = tempfile.mkdtemp(prefix="eip-device-capture-")
        self.addCleanup(shutil.rmtree, folder, True)
        capture = os.path.join(folder, "exchange.pcapng")
        eds = os.path.join(folder, "device.eds")
        with open(eds, "wb") as handle:
            handle.write(b"[File]\n" + b"DescText = \"test\";\n" * 40)
        # The test stops the capture itself; the duration only bounds a hung run, and must
        # outlast a slow exchange on a loaded machine.
        tshark = subprocess.Popen(["tshark", "-i", "lo", "-f", "host %s" % self.ADDRESS, "-w", capture,
                                   "-a", "duration:120"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(tshark.stderr.close)
        self.addCleanup(lambda: tshark.poll() is None and (tshark.kill() or tshark.wait(5)))
        if not self.wait_for_capture(tshark):
            self.skipTest("capturing on lo is not possible here")
        settings = eip.DeviceSettings()
        settings.set("eds", eds)
        server = eip.DeviceServer([(self.ADDRESS, settings)], time_limit=20)
        try:
            server.start()
        except OSError as error:
            tshark.kill()
            self.skipTest("port 44818 on %s is taken: %s" % (self.ADDRESS, error))
        server.run_in_thread()
        self.addCleanup(server.stop)
        self.exchange()
        time.sleep(0.5)
        tshark.terminate()
        tshark.wait(10)
        decoded = subprocess.run(["tshark", "-r", capture, "-V", "-Y", "enip"], capture_output=True, timeout=60)
        text = decoded.stdout.decode("utf-8", "replace")
        self.assertEqual(decoded.returncode, 0, decoded.stderr)
        for needle in ("List Identity", "List Services", "Register Session", "Send RR Data", "Send Unit Data",
                       "Get Attribute Single", "Get Attributes All", "Forward Open", "Large Forward Open",
                       "Forward Close", "Unconnected Send", "Class: File (0x37)", "Product Name: Test Adapter 1"):
            with self.subTest(needle=needle):
                self.assertTrue(needle in text, "tshark did not decode %r" % needle)
        problems = [line.strip() for line in text.splitlines()
                    if "Malformed" in line or "[Expert Info (Error" in line or "[Expert Info (Warning" in line]
        self.assertEqual(problems, [])
        # The class 1 frames from the device: one connection ID, sequence numbers one apart.
        fields = subprocess.run(["tshark", "-r", capture, "-Y", "enip.cpf.sai.connid && ip.src == %s" % self.ADDRESS,
                                 "-T", "fields", "-e", "enip.cpf.sai.connid", "-e", "enip.cpf.sai.seq"],
                                capture_output=True, timeout=60)
        rows = [line.split("\t") for line in fields.stdout.decode().split("\n") if line.strip()]
        self.assertGreaterEqual(len(rows), 3, fields.stderr)
        self.assertEqual(len({row[0] for row in rows}), 1)
        sequences = [int(row[1], 0) for row in rows]
        self.assertEqual(sequences, list(range(sequences[0], sequences[0] + len(sequences))))

    @staticmethod
    def wait_for_capture(tshark):
        deadline = time.monotonic() + 10
        seen = b""
        os.set_blocking(tshark.stderr.fileno(), False)
        while time.monotonic() < deadline:
            if tshark.poll() is not None:
                return False
            chunk = tshark.stderr.read() or b""
            seen += chunk
            if b"Capturing on" in seen:
                time.sleep(0.3)
                return True
            time.sleep(0.05)
        return False

    def class1_exchange(self, client):
        """A class 1 connection: its Forward_Open with the T->O address, frames both ways, its Forward_Close."""
        receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        receiver.bind((own("250.2"), 0))
        receiver.settimeout(TIMEOUT_S)
        try:
            request = mr_request(0x54, CM_PATH, class1_open_data(0x0C01, multiplier=7))
            cpf = struct.pack("<IHHHHHH", 0, 30, 3, 0, 0, 0xB2, len(request)) + request \
                + sockaddr_item(0x8001, *receiver.getsockname())
            reply = client.request(0x6F, cpf)
            data_length = struct.unpack_from("<H", reply, 38)[0]
            _, general, _, data = split_reply(reply[40:40 + data_length])
            self.assertEqual(general, 0)
            o2t_id = struct.unpack_from("<I", data)[0]
            for sequence in range(1, 4):
                receiver.recvfrom(2048)
                receiver.sendto(io_frame(o2t_id, sequence, struct.pack("<HI", sequence, 1) + bytes(8)),
                                (self.ADDRESS, 2222))
            client.cip(mr_request(0x4E, CM_PATH, bytes([5, 155]) + struct.pack("<HHIBB", 0x0C01, 0x0ABC, 0x12345678,
                                                                                 4, 0) + ASSEMBLY_PATH))
        finally:
            receiver.close()

    def exchange(self):
        udp_exchange(self.ADDRESS, 44818, header(0x63))
        client = EncapClient(self.ADDRESS, 44818)
        try:
            client.request(0x04)
            client.register()
            requests = [mr_request(0x0E, logical_path(1, 1, 7)), mr_request(0x01, logical_path(1, 1)),
                        mr_request(0x0E, logical_path(0xF6, 1, 4)), mr_request(0x0E, logical_path(0x48, 1, 8)),
                        mr_request(0x0E, logical_path(0x37, 0xC8, 6)), mr_request(0x01, logical_path(0xF5, 1)),
                        mr_request(0x01, logical_path(0xF6, 1)), mr_request(0x01, logical_path(6, 1)),
                        mr_request(0x0E, logical_path(0x99, 1, 1)), mr_request(0x0E, logical_path(1, 1, 99))]
            for request in requests:
                client.cip(request)
            opened = split_reply(client.cip(mr_request(0x54, CM_PATH, forward_open_data())))
            o2t_id = struct.unpack_from("<I", opened[3])[0]
            client.unit_data(o2t_id, 1, mr_request(0x0E, logical_path(1, 1, 1)))
            client.cip(mr_request(0x4E, CM_PATH, forward_close_data()))
            refused = split_reply(client.cip(mr_request(0x54, CM_PATH, forward_open_data(transport=0x01))))
            self.assertEqual(refused[1:3], (1, [0x0103]))
            client.cip(mr_request(0x4E, CM_PATH, forward_close_data(serial=0x777)))
            client.request(0x6F, unconnected_cpf(requests[0]), session=client.session + 1)
            large = split_reply(client.cip(mr_request(0x5B, CM_PATH, forward_open_data(serial=9, large=True))))
            self.assertEqual(large[1], 0)
            client.cip(mr_request(0x4E, CM_PATH, forward_close_data(serial=9)))
            self.class1_exchange(client)
            embedded = mr_request(0x0E, logical_path(1, 1, 1))
            client.cip(mr_request(0x52, CM_PATH, bytes([7, 234]) + struct.pack("<H", len(embedded)) + embedded
                                  + bytes([1, 0, 0x01, 0x00])))
            path = logical_path(0x37, 0xC8)
            client.cip(mr_request(0x4B, path, b"\xff"))
            for number in range(4):
                reply = split_reply(client.cip(mr_request(0x4F, path, bytes([number]))))
                if reply[3][1] in (2, 4):
                    break
        finally:
            client.close()


if __name__ == "__main__":
    unittest.main()
