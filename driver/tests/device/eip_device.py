#!/usr/bin/env python3
"""Scriptable EtherNet/IP adapter emulator that the driver's and diagnostics' network tests talk to.

One process serves one or many emulated devices, each on its own loopback address, over TCP and UDP
(encapsulation, CIP explicit messaging unconnected and class 3 connected, the standard objects, a File
object serving an EDS file and a generic attribute store for vendor objects). Misbehaviour is scripted
through settings that can be given on the command line, in a JSON file, or changed while running
through the control channel (a UDP port bound to port 0, or lines on standard input).

Only the Python standard library is used. Everything is little-endian as on the wire, except the
big-endian socket address items. Every loop is bounded and the process ends by itself after its time
limit, so no test leaves it running.
"""

import argparse
import heapq
import ipaddress
import json
import os
import selectors
import shlex
import signal
import socket
import struct
import sys
import threading
import time

# --- Encapsulation ------------------------------------------------------------------------------------

ENCAP_HEADER = struct.Struct("<HHII8sI")
ENCAP_HEADER_SIZE = ENCAP_HEADER.size  # 24

CMD_NOP = 0x0000
CMD_LIST_SERVICES = 0x0004
CMD_LIST_IDENTITY = 0x0063
CMD_LIST_INTERFACES = 0x0064
CMD_REGISTER_SESSION = 0x0065
CMD_UNREGISTER_SESSION = 0x0066
CMD_SEND_RR_DATA = 0x006F
CMD_SEND_UNIT_DATA = 0x0070

ENCAP_SUCCESS = 0x0000
ENCAP_INVALID_COMMAND = 0x0001
ENCAP_INCORRECT_DATA = 0x0003
ENCAP_INVALID_SESSION = 0x0064
ENCAP_INVALID_LENGTH = 0x0065
ENCAP_UNSUPPORTED_PROTOCOL = 0x0069

ENCAP_PROTOCOL_VERSION = 1
MAX_SEND_RR_DATA_LENGTH = 1430
MAX_SEND_UNIT_DATA_LENGTH = 1436
MAX_LIST_IDENTITY_DATA = 1390
GARBAGE_PACKETS_BEFORE_CLOSE = 3
MAX_TCP_OUTPUT_BYTES = 1 << 20
MAX_UDP_DATAGRAM = 65535
MAX_FLOOD_COUNT = 10000
MAX_DEVICES = 1024
MAX_UNCONNECTED_SEND_DEPTH = 2
MAX_TIME_LIMIT_S = 3600.0

# Common packet format item types.
ITEM_NULL_ADDRESS = 0x0000
ITEM_LIST_IDENTITY = 0x000C
ITEM_CONNECTED_ADDRESS = 0x00A1
ITEM_CONNECTED_DATA = 0x00B1
ITEM_UNCONNECTED_DATA = 0x00B2
ITEM_LIST_SERVICES = 0x0100
ITEM_SEQUENCED_ADDRESS = 0x8002
ITEM_SOCKADDR_O2T = 0x8000
ITEM_SOCKADDR_T2O = 0x8001

# --- CIP ---------------------------------------------------------------------------------------------

GS_CONNECTION_FAILURE = 0x01
GS_RESOURCE_UNAVAILABLE = 0x02
GS_PATH_SEGMENT_ERROR = 0x04
GS_PATH_DESTINATION_UNKNOWN = 0x05
GS_SERVICE_NOT_SUPPORTED = 0x08
GS_INVALID_ATTRIBUTE_VALUE = 0x09
GS_OBJECT_STATE_CONFLICT = 0x0C
GS_ATTRIBUTE_NOT_SETTABLE = 0x0E
GS_REPLY_DATA_TOO_LARGE = 0x11
GS_NOT_ENOUGH_DATA = 0x13
GS_ATTRIBUTE_NOT_SUPPORTED = 0x14
GS_TOO_MUCH_DATA = 0x15
GS_INVALID_PARAMETER = 0x20

SVC_GET_ATTRIBUTES_ALL = 0x01
SVC_RESET = 0x05
SVC_GET_ATTRIBUTE_SINGLE = 0x0E
SVC_SET_ATTRIBUTE_SINGLE = 0x10
SVC_FORWARD_CLOSE = 0x4E
SVC_INITIATE_UPLOAD = 0x4B
SVC_GET_AND_CLEAR = 0x4C
SVC_UPLOAD_TRANSFER = 0x4F
SVC_UNCONNECTED_SEND = 0x52
SVC_FORWARD_OPEN = 0x54
SVC_LARGE_FORWARD_OPEN = 0x5B

CLASS_IDENTITY = 0x01
CLASS_MESSAGE_ROUTER = 0x02
CLASS_ASSEMBLY = 0x04
CLASS_CONNECTION_MANAGER = 0x06
CLASS_FILE = 0x37
CLASS_QOS = 0x48
CLASS_TCPIP = 0xF5
CLASS_ETHERNET_LINK = 0xF6

EDS_FILE_INSTANCE = 0xC8

# Connection manager extended statuses (general status 0x01).
EXT_DUPLICATE_FORWARD_OPEN = 0x0100
EXT_OWNERSHIP_CONFLICT = 0x0106
EXT_TRANSPORT_NOT_SUPPORTED = 0x0103
EXT_CONNECTION_NOT_FOUND = 0x0107
EXT_OUT_OF_CONNECTIONS = 0x0113
EXT_VENDOR_OR_PRODUCT_MISMATCH = 0x0114
EXT_DEVICE_TYPE_MISMATCH = 0x0115
EXT_REVISION_MISMATCH = 0x0116
EXT_INVALID_PORT = 0x0311
EXT_INVALID_LINK_ADDRESS = 0x0312
EXT_INVALID_CONNECTION_PATH = 0x0315
EXT_NO_OWNER_FOR_LISTEN_ONLY = 0x0119
EXT_INVALID_O2T_TYPE = 0x0123
EXT_INVALID_T2O_TYPE = 0x0124

# I/O (class 0 and 1) connections.
IO_PORT = 2222
NET_TYPE_NULL = 0
NET_TYPE_MULTICAST = 1
NET_TYPE_POINT_TO_POINT = 2
RUN_BIT = 0x00000001
MULTICAST_BASE = 0xEFC00100  # 239.192.1.0
MULTICAST_TTL = 1
MAX_IO_DATA = 511

# File object packet types.
PACKET_FIRST = 0
PACKET_MIDDLE = 1
PACKET_LAST = 2
PACKET_FIRST_AND_LAST = 4


class CipError(Exception):
    """A CIP error answer: general status, extended status words and optional reply data."""

    def __init__(self, general, extended=(), data=b""):
        super().__init__("CIP general status 0x%02X" % general)
        self.general = general
        self.extended = list(extended)
        self.data = data


class ShortData(Exception):
    """A received field runs past the end of its buffer."""


class Reader:
    """Bounded little-endian reader over received bytes; every read checks the remaining length."""

    def __init__(self, data, offset=0):
        self.data = bytes(data)
        self.offset = offset

    def remaining(self):
        return len(self.data) - self.offset

    def take(self, count):
        if count < 0 or self.offset + count > len(self.data):
            raise ShortData()
        chunk = self.data[self.offset:self.offset + count]
        self.offset += count
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def rest(self):
        return self.take(self.remaining())


def u8(value):
    return struct.pack("<B", value & 0xFF)


def u16(value):
    return struct.pack("<H", value & 0xFFFF)


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def short_string(text):
    raw = text.encode("latin-1", "replace")[:255]
    return u8(len(raw)) + raw


def padded_string(text):
    """CIP STRING (u16 length) padded to an even length, as the TCP/IP object uses it."""
    raw = text.encode("latin-1", "replace")[:255]
    return u16(len(raw)) + raw + (b"\x00" if len(raw) % 2 else b"")


def read_last_padded_string(reader, limit):
    """A padded STRING that must end the request data and hold at most limit characters."""
    text = reader.take(reader.u16())
    if len(text) % 2:
        reader.take(1)
    if reader.remaining():
        raise CipError(GS_TOO_MUCH_DATA)
    if len(text) > limit:
        raise CipError(GS_INVALID_ATTRIBUTE_VALUE)
    return text


def stringi(text):
    """One-entry STRINGI in English, ISO 8859-1, SHORT_STRING."""
    return u8(1) + b"eng" + u8(0xDA) + u16(4) + short_string(text)


def ip_to_u32(text):
    return int(ipaddress.IPv4Address(text))


def sockaddr(ip_text, port):
    """Socket address item body: family, port and address big-endian, then 8 zero bytes."""
    return struct.pack(">HHI", 2, port, ip_to_u32(ip_text)) + bytes(8)


def encap_header(command, length, session, status, context, options=0):
    return ENCAP_HEADER.pack(command, length, session, status, context, options)


def mr_reply(service, general=0, extended=(), data=b""):
    head = struct.pack("<BBBB", (service | 0x80) & 0xFF, 0, general, len(extended))
    return head + b"".join(u16(word) for word in extended) + data


# --- EPATH -------------------------------------------------------------------------------------------

class Path:
    """Decoded request or connection path."""

    def __init__(self):
        self.class_id = None
        self.instance = None
        self.attribute = None
        self.connection_points = []
        self.key = None
        self.data_segments = []


def parse_path(raw):
    """Decodes logical, electronic key, data and network segments; raises CipError 0x04 on anything else."""
    path = Path()
    reader = Reader(raw)
    try:
        while reader.remaining() > 0:
            segment = reader.u8()
            if segment in (0x20, 0x24, 0x2C, 0x30):
                value = reader.u8()
            elif segment in (0x21, 0x25, 0x2D, 0x31):
                reader.u8()
                value = reader.u16()
            elif segment in (0x22, 0x26, 0x2E, 0x32):
                reader.u8()
                value = reader.u32()
            elif segment == 0x34:
                if reader.u8() != 4:
                    raise CipError(GS_PATH_SEGMENT_ERROR)
                path.key = struct.unpack("<HHHBB", reader.take(8))
                continue
            elif segment == 0x80:
                path.data_segments.append(reader.take(2 * reader.u8()))
                continue
            elif segment == 0x43:
                reader.u8()
                continue
            else:
                raise CipError(GS_PATH_SEGMENT_ERROR)
            kind = segment & 0x1C
            if kind == 0x00:
                path.class_id = value
            elif kind == 0x04:
                path.instance = value
            elif kind == 0x0C:
                path.connection_points.append(value)
            else:
                path.attribute = value
    except ShortData:
        raise CipError(GS_PATH_SEGMENT_ERROR)
    return path


def parse_route_path(raw):
    """Port segments of an Unconnected Send route: list of (port, link address bytes)."""
    hops = []
    reader = Reader(raw)
    try:
        while reader.remaining() > 0:
            segment = reader.u8()
            if segment & 0xE0:
                raise CipError(GS_PATH_SEGMENT_ERROR)
            port = segment & 0x0F
            if port == 0x0F:
                port = reader.u16()
            if segment & 0x10:
                size = reader.u8()
                link = reader.take(size)
                if size % 2:
                    reader.take(1)
            else:
                link = reader.take(1)
            hops.append((port, link))
    except ShortData:
        raise CipError(GS_PATH_SEGMENT_ERROR)
    return hops


# --- Settings ----------------------------------------------------------------------------------------

def _int_range(low, high):
    def convert(text):
        value = int(str(text), 0)
        if value < low or value > high:
            raise ValueError("%s out of range %d..%d" % (text, low, high))
        return value
    return convert


def _bool(text):
    lowered = str(text).strip().lower()
    if lowered in ("1", "true", "yes", "on"):
        return True
    if lowered in ("0", "false", "no", "off"):
        return False
    raise ValueError("not a boolean: %s" % text)


def _revision(text):
    parts = str(text).split(".")
    if len(parts) != 2:
        raise ValueError("revision must be MAJOR.MINOR: %s" % text)
    return (_int_range(0, 255)(parts[0]), _int_range(0, 255)(parts[1]))


def _status_pair(text):
    """"G" or "G/E" (numbers, 0x allowed; G may be 0 when E is given), or "none"."""
    lowered = str(text).strip().lower()
    if lowered in ("", "none", "off", "0"):
        return None
    parts = lowered.split("/")
    extended = [_int_range(0, 0xFFFF)(part) for part in parts[1:] if part]
    # General status 0 with additional status words: a reply some devices give,
    # which a client must not take for a success.
    general = _int_range(0 if extended else 1, 255)(parts[0])
    return (general, extended)


def _ipv4(text):
    return str(ipaddress.IPv4Address(str(text).strip()))


def _name(text):
    if len(str(text).encode("latin-1", "replace")) > 255:
        raise ValueError("name longer than 255 bytes")
    return str(text)


def _choice(*allowed):
    def convert(text):
        if text not in allowed:
            raise ValueError("%s is not one of %s" % (text, ", ".join(allowed)))
        return text
    return convert


def _counters(count):
    def convert(text):
        if isinstance(text, (list, tuple)):
            text = ",".join(str(value) for value in text)
        values = [_int_range(0, 0xFFFFFFFF)(part) for part in str(text).split(",") if part.strip()]
        if len(values) != count:
            raise ValueError("%d comma-separated values expected" % count)
        return values
    return convert


def _slots(text):
    lowered = str(text).strip().lower()
    if lowered in ("", "any", "all"):
        return None
    return sorted({_int_range(0, 255)(part) for part in lowered.split(",")})


def _path_or_empty(text):
    text = str(text)
    if text and not os.path.isfile(text):
        raise ValueError("no such file: %s" % text)
    return text


LIST_IDENTITY_MODES = ("normal", "duplicate", "truncated", "oversized", "flood")

# name: (converter, default, help)
SETTINGS = {
    "vendor": (_int_range(0, 0xFFFF), 0x0001, "Identity vendor ID"),
    "device_type": (_int_range(0, 0xFFFF), 0x000C, "Identity device type"),
    "product_code": (_int_range(0, 0xFFFF), 0x0001, "Identity product code"),
    "revision": (_revision, (1, 1), "Identity revision MAJOR.MINOR"),
    "status": (_int_range(0, 0xFFFF), 0x0030, "Identity status word"),
    "serial": (_int_range(0, 0xFFFFFFFF), 0x00A0B0C0, "Identity serial number (+ device index)"),
    "product_name": (_name, "Test Adapter {index}", "Identity product name; {index} and {address} expand"),
    "state": (_int_range(0, 255), 3, "Identity state (attribute 8 and ListIdentity)"),
    "silent": (_bool, False, "never answer anything (TCP connections are still accepted)"),
    "close_after": (_int_range(-1, 1 << 30), -1,
                    "close a TCP connection once N data requests were answered (0: on the first, unanswered)"),
    "delay_ms": (_int_range(0, 60000), 0, "delay before every reply, ms"),
    "refuse_forward_open": (_status_pair, None, "refuse Forward_Open with G/E (e.g. 0x01/0x0100), or none"),
    "listidentity": (_choice(*LIST_IDENTITY_MODES), "normal", "ListIdentity answer: " + "|".join(LIST_IDENTITY_MODES)),
    "flood_count": (_int_range(1, MAX_FLOOD_COUNT), 100, "replies sent in listidentity=flood"),
    "claim_ip": (_ipv4, "", "IP put in the ListIdentity socket address item (default: own address)"),
    "eds": (_path_or_empty, "", "EDS file served by the File object instance 0xC8"),
    "file_encoding": (_int_range(0, 255), -1, "File object encoding attribute (default: 1 for .gz, else 0)"),
    "file_transfer_size": (_int_range(1, 255), 255, "largest Upload_Transfer packet granted"),
    "file_bad_checksum": (_bool, False, "send a wrong checksum in the last upload packet"),
    "max_connections": (_int_range(0, 1024), 16, "class 3 connections the Connection Manager accepts"),
    "keep_connections": (_bool, False, "class 3 connections outlive their TCP connection (an originator that "
                                       "ended without Forward_Close)"),
    "slots": (_slots, None, "backplane link addresses reachable by Unconnected Send (any, or 1,2,3)"),
    "hostname": (_name, "", "TCP/IP host name"),
    "ip": (_ipv4, "", "TCP/IP interface address (default: own address)"),
    "netmask": (_ipv4, "255.0.0.0", "TCP/IP network mask"),
    "gateway": (_ipv4, "0.0.0.0", "TCP/IP gateway"),
    "domain": (_name, "", "TCP/IP domain name"),
    "name_server": (_ipv4, "0.0.0.0", "TCP/IP primary name server"),
    "name_server2": (_ipv4, "0.0.0.0", "TCP/IP secondary name server"),
    "config_control": (_int_range(0, 0xFFFFFFFF), 0, "TCP/IP configuration control (attribute 3)"),
    "media_counters": (_counters(12), [0] * 12, "12 comma-separated Ethernet media counters"),
    "ethernet_ports": (_int_range(1, 8), 1, "Ethernet Link instances"),
    "error_reply": (_choice("full", "header"), "full",
                    "form of SendRRData/SendUnitData error answers: full (with empty CPF) or header only"),
    "reset_closes": (_bool, False, "close every TCP connection after answering an Identity Reset"),
    "io_port": (_int_range(0, 65535), IO_PORT, "UDP port of class 0/1 data on the device's address (0: chosen)"),
    "producing_point": (_int_range(1, 0xFFFF), 100, "assembly the device produces (T->O connection point)"),
    "consuming_point": (_int_range(1, 0xFFFF), 150, "assembly an exclusive owner writes (O->T connection point)"),
    "input_only_point": (_int_range(1, 0xFFFF), 198, "O->T heartbeat point of input-only connections"),
    "listen_only_point": (_int_range(1, 0xFFFF), 199, "O->T heartbeat point of listen-only connections"),
    "max_io_connections": (_int_range(0, 1024), 32, "class 0/1 connections accepted (more: 0x01/0x0113)"),
    "t2o_header": (_choice("runidle", "none"), "none", "T->O data: 32-bit run/idle header or none (modeless)"),
    "o2t_header": (_choice("runidle", "none"), "runidle", "O->T data of an exclusive owner: run/idle header or none"),
    "sequence_start": (_int_range(0, 0xFFFFFFFF), 1, "sequence number of the first produced frame"),
}


class DeviceSettings:
    """The scriptable values of one device."""

    def __init__(self):
        self.values = {name: (spec[1][:] if isinstance(spec[1], list) else spec[1])
                       for name, spec in SETTINGS.items()}

    def set(self, name, text):
        if name not in SETTINGS:
            raise ValueError("unknown setting: %s" % name)
        self.values[name] = SETTINGS[name][0](text)

    def __getitem__(self, name):
        return self.values[name]

    def copy(self):
        other = DeviceSettings()
        other.values = {key: (value[:] if isinstance(value, list) else value) for key, value in self.values.items()}
        return other


# --- Addresses ---------------------------------------------------------------------------------------

def in_own_network_namespace():
    """True inside a named network namespace (one a test made with "ip netns add"): the system's own
    namespace has no name under /run/netns."""
    try:
        own = os.stat("/proc/self/ns/net")
        names = os.listdir("/run/netns")
    except OSError:
        return False
    for name in names:
        try:
            named = os.stat(os.path.join("/run/netns", name))
        except OSError:
            continue
        if (named.st_dev, named.st_ino) == (own.st_dev, own.st_ino):
            return True
    return False


def loopback_address(text):
    address = ipaddress.IPv4Address(text.strip())
    if not address.is_loopback and not (address.is_private and in_own_network_namespace()):
        raise ValueError("only loopback addresses (127.0.0.0/8) are allowed, or private ones inside a network "
                         "namespace of the test: %s" % text)
    return str(address)


def multicast_group(ip_text, mask_text):
    """The group a device at ip produces its multicast data to: 239.192.1.0 + ((host - 1) & 0x3FF) x 32."""
    ip = int(ipaddress.IPv4Address(ip_text))
    mask = int(ipaddress.IPv4Address(mask_text))
    host = (ip & ~mask) & 0xFFFFFFFF
    return str(ipaddress.IPv4Address(MULTICAST_BASE + (((host - 1) & 0x3FF) * 32)))


def expand_addresses(spec):
    """"127.0.1.1-127.0.1.200", "127.0.1.1-200" or comma-separated mixes of them."""
    result = []
    for part in spec.split(","):
        part = part.strip()
        if not part:
            continue
        if "-" in part:
            first_text, last_text = part.split("-", 1)
            first = ipaddress.IPv4Address(loopback_address(first_text))
            if "." not in last_text:
                last_text = first_text.rsplit(".", 1)[0] + "." + last_text
            last = ipaddress.IPv4Address(loopback_address(last_text))
            if int(last) < int(first):
                raise ValueError("empty address range: %s" % part)
            if int(last) - int(first) + 1 > MAX_DEVICES:
                raise ValueError("more than %d addresses: %s" % (MAX_DEVICES, part))
            result.extend(str(ipaddress.IPv4Address(value)) for value in range(int(first), int(last) + 1))
        else:
            result.append(loopback_address(part))
    if len(result) > MAX_DEVICES:
        raise ValueError("more than %d devices" % MAX_DEVICES)
    if len(set(result)) != len(result):
        raise ValueError("an address is listed twice")
    return result


# --- Connections of one TCP client -------------------------------------------------------------------

class TcpClient:
    """One accepted TCP connection of a device: its stream buffers and encapsulation session."""

    def __init__(self, device, sock, peer):
        self.device = device
        self.sock = sock
        self.peer = peer
        self.inbuf = bytearray()
        self.outbuf = bytearray()
        self.session = 0
        self.data_requests = 0
        self.garbage = 0
        self.closed = False
        self.closing = False  # no further input is handled; pending replies still go out


class ClassThreeConnection:
    """One class 3 connection opened by Forward_Open."""

    def __init__(self, client, o2t_id, t2o_id, triad, t2o_size, timeout_s):
        self.client = client
        self.o2t_id = o2t_id
        self.t2o_id = t2o_id
        self.triad = triad
        self.t2o_size = t2o_size
        self.timeout_s = timeout_s
        self.last_activity = time.monotonic()
        self.last_sequence = None
        self.last_reply = None


class ForwardOpenRequest:
    """The fields of a Forward_Open or Large_Forward_Open request."""

    def __init__(self, data, large):
        reader = Reader(data)
        self.tick = reader.u8()
        self.timeout_ticks = reader.u8()
        self.o2t_id = reader.u32()
        self.t2o_id = reader.u32()
        self.serial = reader.u16()
        self.vendor = reader.u16()
        self.originator_serial = reader.u32()
        self.multiplier = reader.u8()
        reader.take(3)
        self.o2t_rpi = reader.u32()
        self.o2t_params = reader.u32() if large else reader.u16()
        self.t2o_rpi = reader.u32()
        self.t2o_params = reader.u32() if large else reader.u16()
        self.transport = reader.u8()
        self.path_words = reader.u8()
        self.path = reader.rest()
        self.large = large

    def triad(self):
        return (self.serial, self.vendor, self.originator_serial)

    def error_data(self):
        return u16(self.serial) + u16(self.vendor) + u32(self.originator_serial) + u8(self.path_words) + u8(0)


class IoConnection:
    """One class 0 or 1 connection: what the device produces (T->O) and the time-out of what it consumes."""

    def __init__(self, request, kind, o2t_id, t2o_id, destination, group):
        self.request = request
        self.kind = kind  # "owner", "input", "listen"
        self.triad = request.triad()
        self.o2t_id = o2t_id
        self.t2o_id = t2o_id
        self.destination = destination  # (ip, port) of the T->O frames
        self.group = group  # multicast group of the T->O frames, or None
        self.class1 = (request.transport & 0x0F) == 1
        mask = 0xFFFF if request.large else 0x01FF
        self.t2o_size = request.t2o_params & mask
        self.o2t_size = request.o2t_params & mask
        multiplier = 4 << request.multiplier if request.multiplier <= 7 else 1
        self.timeout_s = max(request.o2t_rpi * multiplier / 1e6, 0.001)
        self.last_activity = time.monotonic()
        self.sequence = 0
        self.generation = 0
        self.consumed = 0
        self.last_o2t_sequence = None
        self.last_o2t_data = b""
        self.o2t_run = None


# --- One emulated device -----------------------------------------------------------------------------

class Device:
    """One emulated EtherNet/IP adapter: its sockets, sessions, connections and CIP objects."""

    def __init__(self, server, index, address, settings):
        self.server = server
        self.index = index
        self.address = address
        self.settings = settings
        self.tcp_listener = None
        self.udp_sock = None
        self.tcp_port = 0
        self.udp_port = 0
        self.clients = []
        self.connections = []
        self.next_session = 0x1000 + (index << 8)
        self.next_connection_id = 0x20000000 + (index << 12)
        self.store = {}       # (slot, class, instance, attribute or "all") -> bytes
        self.services = {}    # (slot, service, class, instance) -> reply data
        self.failures = []    # dicts: service, class, instance, attribute, general, extended
        self.cm_counters = [0] * 8
        self.interface_counters = [0] * 11
        self.qos = [0, 59, 47, 55, 47, 43, 31, 27]
        self.admin_state = 1
        self.link_control = (1, 0)
        self.upload = None
        self.stats = {"accepted": 0, "closed": 0, "requests": 0, "list_identity": 0, "resets": 0,
                      "forward_open": 0, "forward_close": 0, "unit_data": 0, "dropped": 0}
        # Identity resets by the backplane slot they were routed to ("none": sent to the device itself).
        self.slot_resets = {}
        self.io_sock = None
        self.io_port = 0
        self.io_connections = []
        self.io_source_sock = None
        self.io = {"producing": True, "idle": False, "wrong_id": False, "data": None, "source": ""}
        self.io_stats = {"produced": 0, "consumed": 0, "o2t_dropped": 0, "o2t_timeouts": 0, "send_errors": 0}
        self.request_items = []
        self.reply_items = b""

    # Identity values --------------------------------------------------------------------------------

    def product_name(self):
        return self.settings["product_name"].replace("{index}", str(self.index + 1)).replace("{address}", self.address)

    def serial(self):
        return (self.settings["serial"] + self.index) & 0xFFFFFFFF

    def interface_ip(self):
        return self.settings["ip"] or self.address

    def eds_bytes(self):
        path = self.settings["eds"]
        if not path:
            return None
        try:
            with open(path, "rb") as handle:
                return handle.read(16 * 1024 * 1024)
        except OSError:
            return None

    # Sockets ----------------------------------------------------------------------------------------

    def open(self, tcp_port, udp_port):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind((self.address, tcp_port))
            listener.listen(16)
            listener.setblocking(False)
            udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                udp.bind((self.address, udp_port))
                udp.setblocking(False)
            except OSError:
                udp.close()
                raise
        except OSError:
            listener.close()
            raise
        io = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            io.bind((self.address, self.settings["io_port"]))
            io.setblocking(False)
            io.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(self.address))
            io.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, MULTICAST_TTL)
        except OSError:
            io.close()
            listener.close()
            udp.close()
            raise
        self.tcp_listener = listener
        self.udp_sock = udp
        self.io_sock = io
        self.tcp_port = listener.getsockname()[1]
        self.udp_port = udp.getsockname()[1]
        self.io_port = io.getsockname()[1]

    def close(self):
        for client in list(self.clients):
            self.server.close_client(client)
        self.io_connections = []
        for sock in (self.tcp_listener, self.udp_sock, self.io_sock, self.io_source_sock):
            if sock is not None:
                self.server.unregister(sock)
                sock.close()
        self.tcp_listener = None
        self.udp_sock = None
        self.io_sock = None
        self.io_source_sock = None

    def count_in(self, size):
        self.interface_counters[0] = (self.interface_counters[0] + size) & 0xFFFFFFFF
        self.interface_counters[1] = (self.interface_counters[1] + 1) & 0xFFFFFFFF

    def count_out(self, size):
        self.interface_counters[6] = (self.interface_counters[6] + size) & 0xFFFFFFFF
        self.interface_counters[7] = (self.interface_counters[7] + 1) & 0xFFFFFFFF

    # Replies ----------------------------------------------------------------------------------------

    def reply_tcp(self, client, packet, close_after=False):
        if self.settings["silent"]:
            if close_after:
                self.server.later(0, lambda: self.server.close_client(client))
            return
        delay = self.settings["delay_ms"] / 1000.0

        def send():
            self.server.send_tcp(client, packet)
            if close_after:
                self.server.close_client(client)
        if close_after:
            client.closing = True
        self.server.later(delay, send)

    def reply_udp(self, sock, peer, packets):
        if self.settings["silent"] or not packets:
            return
        delay = self.settings["delay_ms"] / 1000.0

        def send():
            for packet in packets:
                try:
                    sock.sendto(packet, peer)
                    self.count_out(len(packet))
                except OSError:
                    break
        self.server.later(delay, send)

    # Encapsulation: TCP -----------------------------------------------------------------------------

    def handle_tcp_packet(self, client, packet):
        command, length, session, status, context, options = ENCAP_HEADER.unpack_from(packet)
        body = packet[ENCAP_HEADER_SIZE:]
        self.server.log("tcp", self.address, client.peer, packet)
        self.count_in(len(packet))
        self.stats["requests"] += 1
        known = (CMD_NOP, CMD_LIST_SERVICES, CMD_LIST_IDENTITY, CMD_LIST_INTERFACES, CMD_REGISTER_SESSION,
                 CMD_UNREGISTER_SESSION, CMD_SEND_RR_DATA, CMD_SEND_UNIT_DATA)
        if command not in known:
            client.garbage += 1
            close = client.garbage >= GARBAGE_PACKETS_BEFORE_CLOSE
            self.reply_tcp(client, encap_header(command, 0, session, ENCAP_INVALID_COMMAND, context), close)
            return
        client.garbage = 0
        if options != 0 or command == CMD_NOP:
            return  # a packet with option flags set is discarded; NOP never gets an answer
        if command == CMD_REGISTER_SESSION:
            self.register_session(client, session, context, body)
        elif command == CMD_UNREGISTER_SESSION:
            if client.session and session == client.session:
                client.closing = True
                self.server.later(0, lambda: self.server.close_client(client))
            else:
                self.reply_tcp(client, encap_header(command, 0, session, ENCAP_INVALID_SESSION, context))
        elif command in (CMD_LIST_SERVICES, CMD_LIST_INTERFACES, CMD_LIST_IDENTITY):
            if length != 0:
                self.reply_tcp(client, encap_header(command, 0, session, ENCAP_INVALID_LENGTH, context))
            elif command == CMD_LIST_IDENTITY:
                self.stats["list_identity"] += 1
                packets = self.list_identity_packets(context)
                mode = self.settings["listidentity"]
                for packet_out in packets[:-1]:
                    self.reply_tcp(client, packet_out)
                self.reply_tcp(client, packets[-1], close_after=(mode == "truncated"))
            else:
                self.reply_tcp(client, self.list_reply(command, context))
        else:
            self.data_request(client, command, session, context, body)

    def register_session(self, client, session, context, body):
        if len(body) != 4:
            self.reply_tcp(client, encap_header(CMD_REGISTER_SESSION, 4, 0, ENCAP_INVALID_LENGTH, context)
                           + u16(ENCAP_PROTOCOL_VERSION) + u16(0))
            return
        version, flags = struct.unpack("<HH", body)
        if version != ENCAP_PROTOCOL_VERSION or flags != 0:
            self.reply_tcp(client, encap_header(CMD_REGISTER_SESSION, 4, 0, ENCAP_UNSUPPORTED_PROTOCOL, context)
                           + u16(ENCAP_PROTOCOL_VERSION) + u16(flags))
            return
        if client.session:
            self.reply_tcp(client, encap_header(CMD_REGISTER_SESSION, 4, client.session, ENCAP_INVALID_COMMAND,
                                                context) + u16(ENCAP_PROTOCOL_VERSION) + u16(0))
            return
        self.next_session = (self.next_session + 1) & 0xFFFFFFFF or 1
        client.session = self.next_session
        self.reply_tcp(client, encap_header(CMD_REGISTER_SESSION, 4, client.session, ENCAP_SUCCESS, context)
                       + u16(ENCAP_PROTOCOL_VERSION) + u16(0))

    def data_error(self, client, command, session, context, status):
        if self.settings["error_reply"] == "header":
            self.reply_tcp(client, encap_header(command, 0, session, status, context))
            return
        data_type = ITEM_UNCONNECTED_DATA if command == CMD_SEND_RR_DATA else ITEM_CONNECTED_DATA
        cpf = u32(0) + u16(30 if command == CMD_SEND_RR_DATA else 0) + u16(2) + u16(ITEM_NULL_ADDRESS) + u16(0) \
            + u16(data_type) + u16(0)
        self.reply_tcp(client, encap_header(command, len(cpf), session, status, context) + cpf)

    def data_request(self, client, command, session, context, body):
        limit = MAX_SEND_RR_DATA_LENGTH if command == CMD_SEND_RR_DATA else MAX_SEND_UNIT_DATA_LENGTH
        if len(body) > limit:
            self.data_error(client, command, session, context, ENCAP_INVALID_LENGTH)
            return
        if not client.session or session != client.session:
            self.data_error(client, command, session, context, ENCAP_INVALID_SESSION)
            return
        items = parse_cpf(body)
        if command == CMD_SEND_RR_DATA:
            if (items is None or len(items) < 2 or items[0] != (ITEM_NULL_ADDRESS, b"")
                    or items[1][0] != ITEM_UNCONNECTED_DATA or not items[1][1]):
                self.data_error(client, command, session, context, ENCAP_INCORRECT_DATA)
                return
            self.request_items = items[2:]
            self.reply_items = b""
            reply = self.execute(items[1][1], client, None, 0)
            extra, self.reply_items, self.request_items = self.reply_items, b"", []
            count = 2 + len(extra) // 20
            cpf = u32(0) + u16(0) + u16(count) + u16(ITEM_NULL_ADDRESS) + u16(0) + u16(ITEM_UNCONNECTED_DATA) \
                + u16(len(reply)) + reply + extra
        else:
            if (items is None or len(items) != 2 or items[0][0] != ITEM_CONNECTED_ADDRESS or len(items[0][1]) != 4
                    or items[1][0] != ITEM_CONNECTED_DATA or len(items[1][1]) <= 2):
                self.data_error(client, command, session, context, ENCAP_INCORRECT_DATA)
                return
            connection_id = struct.unpack("<I", items[0][1])[0]
            connection = next((c for c in self.connections
                               if c.o2t_id == connection_id and c.client is client), None)
            if connection is None:
                self.stats["dropped"] += 1  # an unknown connection ID is discarded, as a target does
                return
            self.stats["unit_data"] += 1
            connection.last_activity = time.monotonic()
            sequence = struct.unpack_from("<H", items[1][1])[0]
            if sequence == connection.last_sequence and connection.last_reply is not None:
                reply = connection.last_reply  # a repeated sequence count is the originator's retry
            else:
                reply = self.execute(items[1][1][2:], client, None, 0)
                if len(reply) + 2 > connection.t2o_size:
                    reply = mr_reply(items[1][1][2], GS_REPLY_DATA_TOO_LARGE)
                connection.last_sequence = sequence
                connection.last_reply = reply
            cpf = u32(0) + u16(0) + u16(2) + u16(ITEM_CONNECTED_ADDRESS) + u16(4) + u32(connection.t2o_id) \
                + u16(ITEM_CONNECTED_DATA) + u16(len(reply) + 2) + u16(sequence) + reply
        client.data_requests += 1
        limit_count = self.settings["close_after"]
        if limit_count == 0:
            client.closing = True
            self.server.later(0, lambda: self.server.close_client(client))
            return
        close = limit_count > 0 and client.data_requests >= limit_count
        self.reply_tcp(client, encap_header(command, len(cpf), session, ENCAP_SUCCESS, context) + cpf, close)

    # Encapsulation: UDP -----------------------------------------------------------------------------

    def handle_udp_datagram(self, sock, peer, datagram, fan_out=False):
        if not fan_out:
            self.server.log("udp", self.address, peer, datagram)
        self.count_in(len(datagram))
        if len(datagram) < ENCAP_HEADER_SIZE:
            return
        command, length, session, status, context, options = ENCAP_HEADER.unpack_from(datagram)
        if options != 0:
            return
        if command == CMD_LIST_IDENTITY:
            if length != 0:
                return  # an answer of another device, not a request
            self.stats["list_identity"] += 1
            self.reply_udp(self.udp_sock if fan_out else sock, peer, self.list_identity_packets(context, udp=True))
        elif command in (CMD_LIST_SERVICES, CMD_LIST_INTERFACES) and not fan_out:
            if length != 0:
                self.reply_udp(sock, peer, [encap_header(command, 0, session, ENCAP_INVALID_LENGTH, context)])
            else:
                self.reply_udp(sock, peer, [self.list_reply(command, context)])
        # Everything else is dropped: a datagram never opens a session.

    def list_reply(self, command, context):
        if command == CMD_LIST_SERVICES:
            item = u16(ITEM_LIST_SERVICES) + u16(20) + u16(1) + u16(0x0120) + b"Communications".ljust(16, b"\x00")
            data = u16(1) + item
        else:
            data = u16(0)
        return encap_header(command, len(data), 0, ENCAP_SUCCESS, context) + data

    def list_identity_item(self):
        name = self.product_name().encode("latin-1", "replace")[:255]
        major, minor = self.settings["revision"]
        claimed = self.settings["claim_ip"] or self.address
        body = u16(ENCAP_PROTOCOL_VERSION) + sockaddr(claimed, self.tcp_port) \
            + struct.pack("<HHHBBHI", self.settings["vendor"], self.settings["device_type"],
                          self.settings["product_code"], major, minor, self.settings["status"], self.serial()) \
            + u8(len(name)) + name + u8(self.settings["state"])
        return body

    def list_identity_packets(self, context, udp=False):
        body = self.list_identity_item()
        mode = self.settings["listidentity"]
        if mode == "oversized":
            padding = bytes(MAX_LIST_IDENTITY_DATA + 16 - 6 - len(body))
            data = u16(1) + u16(ITEM_LIST_IDENTITY) + u16(len(body) + len(padding)) + body + padding
        else:
            data = u16(1) + u16(ITEM_LIST_IDENTITY) + u16(len(body)) + body
        packet = encap_header(CMD_LIST_IDENTITY, len(data), 0, ENCAP_SUCCESS, context) + data
        if mode == "duplicate":
            return [packet, packet]
        if mode == "flood":
            return [packet] * self.settings["flood_count"]
        if mode == "truncated":
            return [packet[:ENCAP_HEADER_SIZE + 6 + 20]]  # the header still declares the whole item
        return [packet]

    # CIP message router -----------------------------------------------------------------------------

    def execute(self, request, client, slot, depth):
        """Runs one Message Router request and returns the reply bytes; never raises."""
        service = request[0] if request else 0
        try:
            reader = Reader(request)
            try:
                service = reader.u8()
                path_words = reader.u8()
            except ShortData:
                raise CipError(GS_NOT_ENOUGH_DATA)
            try:
                raw_path = reader.take(2 * path_words)
            except ShortData:
                raise CipError(GS_PATH_SEGMENT_ERROR)
            data = reader.rest()
            path = parse_path(raw_path)
            return mr_reply(service, data=self.dispatch(service, path, data, client, slot, depth))
        except CipError as error:
            return mr_reply(service, error.general, error.extended, error.data)
        except EmbeddedReply as embedded:
            return embedded.reply
        except ShortData:
            return mr_reply(service, GS_NOT_ENOUGH_DATA)

    def find_failure(self, service, path):
        for rule in self.failures:
            if (rule["service"] == service and rule["class"] == path.class_id
                    and rule["instance"] in (None, path.instance) and rule["attribute"] in (None, path.attribute)):
                return rule
        return None

    def lookup(self, slot, key):
        for candidate in ((slot,) + key, (None,) + key):
            if candidate in self.store:
                return self.store[candidate]
        return None

    def dispatch(self, service, path, data, client, slot, depth):
        if service & 0x80:
            raise CipError(GS_SERVICE_NOT_SUPPORTED)
        if path.class_id is None:
            raise CipError(GS_PATH_SEGMENT_ERROR)
        rule = self.find_failure(service, path)
        if rule is not None:
            raise CipError(rule["general"], rule["extended"])
        cls, instance, attribute = path.class_id, path.instance, path.attribute
        stored_service = self.services.get((slot, service, cls, instance),
                                           self.services.get((None, service, cls, instance)))
        if stored_service is not None:
            return stored_service
        if service == SVC_GET_ATTRIBUTE_SINGLE and instance is not None and attribute is not None:
            value = self.lookup(slot, (cls, instance, attribute))
            if value is not None:
                if data:
                    raise CipError(GS_TOO_MUCH_DATA)
                return value
        if service == SVC_GET_ATTRIBUTES_ALL and instance is not None:
            value = self.lookup(slot, (cls, instance, "all"))
            if value is not None:
                if data:
                    raise CipError(GS_TOO_MUCH_DATA)
                return value
        if service == SVC_SET_ATTRIBUTE_SINGLE and instance is not None and attribute is not None:
            for candidate in ((slot, cls, instance, attribute), (None, cls, instance, attribute)):
                if candidate in self.store:
                    if len(data) < len(self.store[candidate]):
                        raise CipError(GS_NOT_ENOUGH_DATA)
                    if len(data) > len(self.store[candidate]):
                        raise CipError(GS_TOO_MUCH_DATA)
                    self.store[candidate] = bytes(data)
                    return b""
        handler = BUILTIN_OBJECTS.get(cls)
        if handler is None:
            return self.store_object(service, cls, instance, attribute, data, slot)
        if instance is None:
            raise CipError(GS_PATH_SEGMENT_ERROR)
        if instance == 0:
            return self.class_level(service, cls, attribute, data, handler[1](self))
        if instance not in handler[1](self):
            raise CipError(GS_PATH_DESTINATION_UNKNOWN)
        return handler[0](self, service, instance, attribute, data, client, slot, depth)

    def class_level(self, service, cls, attribute, data, instances):
        revision = CLASS_REVISIONS.get(cls, 1)
        attributes = {1: u16(revision), 2: u16(max(instances) if instances else 0), 3: u16(len(instances))}
        if cls == CLASS_ETHERNET_LINK:
            attributes[3] = u16(len(instances))
        return self.attribute_service(service, attribute, data, attributes, lambda: b"".join(attributes.values()))

    def attribute_service(self, service, attribute, data, attributes, get_all, setter=None, extra=None):
        """Common Get_Attribute_Single / Get_Attributes_All / Set_Attribute_Single handling."""
        if service == SVC_GET_ATTRIBUTE_SINGLE:
            if attribute is None:
                raise CipError(GS_PATH_SEGMENT_ERROR)
            if data:
                raise CipError(GS_TOO_MUCH_DATA)
            if attribute not in attributes:
                raise CipError(GS_ATTRIBUTE_NOT_SUPPORTED)
            return attributes[attribute]
        if service == SVC_GET_ATTRIBUTES_ALL:
            if data:
                raise CipError(GS_TOO_MUCH_DATA)
            if get_all is None:
                raise CipError(GS_SERVICE_NOT_SUPPORTED)
            return get_all()
        if service == SVC_SET_ATTRIBUTE_SINGLE:
            if attribute is None:
                raise CipError(GS_PATH_SEGMENT_ERROR)
            if attribute not in attributes:
                raise CipError(GS_ATTRIBUTE_NOT_SUPPORTED)
            if setter is None:
                raise CipError(GS_ATTRIBUTE_NOT_SETTABLE)
            return setter(attribute, data)
        if extra is not None:
            return extra(service)
        raise CipError(GS_SERVICE_NOT_SUPPORTED)

    def store_object(self, service, cls, instance, attribute, data, slot):
        """Vendor objects that exist only in the attribute store."""
        keys = [key for key in self.store if key[1] == cls and key[0] in (None, slot)]
        if not keys:
            raise CipError(GS_PATH_DESTINATION_UNKNOWN)
        if instance is None:
            raise CipError(GS_PATH_SEGMENT_ERROR)
        instances = sorted({key[2] for key in keys if key[2] != 0})
        if instance == 0:
            class_attributes = {key[3]: self.store[key] for key in keys if key[2] == 0 and key[3] != "all"}
            if not class_attributes:
                return self.class_level(service, cls, attribute, data, instances)
            return self.attribute_service(service, attribute, data, class_attributes, None)
        if instance not in instances:
            raise CipError(GS_PATH_DESTINATION_UNKNOWN)
        attributes = {}
        # A slot's own value wins over the one shared by every slot.
        for key in sorted((k for k in keys if k[2] == instance and k[3] != "all"), key=lambda k: (k[3], k[0] is None)):
            attributes.setdefault(key[3], self.store[key])
        return self.attribute_service(service, attribute, data, attributes,
                                      lambda: b"".join(attributes[a] for a in sorted(attributes)))

    # Identity ---------------------------------------------------------------------------------------

    def identity_attributes(self):
        major, minor = self.settings["revision"]
        name = self.product_name()
        return {1: u16(self.settings["vendor"]), 2: u16(self.settings["device_type"]),
                3: u16(self.settings["product_code"]), 4: u8(major) + u8(minor), 5: u16(self.settings["status"]),
                6: u32(self.serial()), 7: short_string(name), 8: u8(self.settings["state"])}

    def identity_object(self, service, instance, attribute, data, client, slot, depth):
        attributes = self.identity_attributes()

        def reset(service_code):
            if service_code != SVC_RESET:
                raise CipError(GS_SERVICE_NOT_SUPPORTED)
            if len(data) > 1:
                raise CipError(GS_TOO_MUCH_DATA)
            if data and data[0] not in (0, 1):
                raise CipError(GS_INVALID_PARAMETER)
            self.stats["resets"] += 1
            routed = "none" if slot is None else str(slot)
            self.slot_resets[routed] = self.slot_resets.get(routed, 0) + 1
            if self.settings["reset_closes"]:
                delay = self.settings["delay_ms"] / 1000.0 + 0.05
                self.server.later(delay, self.close_all_clients)
            return b""
        return self.attribute_service(service, attribute, data, attributes,
                                      lambda: b"".join(attributes[a] for a in range(1, 8)), extra=reset)

    def close_all_clients(self):
        for client in list(self.clients):
            self.server.close_client(client)

    # Message Router ---------------------------------------------------------------------------------

    def message_router_object(self, service, instance, attribute, data, client, slot, depth):
        classes = sorted(set(BUILTIN_OBJECTS) | {key[1] for key in self.store})
        attributes = {1: u16(len(classes)) + b"".join(u16(c) for c in classes),
                      2: u16(self.settings["max_connections"])}
        return self.attribute_service(service, attribute, data, attributes,
                                      lambda: attributes[1] + attributes[2])

    # TCP/IP Interface -------------------------------------------------------------------------------

    def tcpip_attributes(self):
        ip = ipaddress.IPv4Address(self.interface_ip())
        multicast_start = 0xEFC00100 + ((((int(ip) & ~ip_to_u32(self.settings["netmask"])) - 1) & 0x3FF) << 5)
        return {1: u32(1), 2: u32(0x14), 3: u32(self.settings["config_control"]), 4: u16(2) + bytes([0x20, 0xF6, 0x24, 0x01]),
                5: u32(int(ip)) + u32(ip_to_u32(self.settings["netmask"])) + u32(ip_to_u32(self.settings["gateway"]))
                + u32(ip_to_u32(self.settings["name_server"])) + u32(ip_to_u32(self.settings["name_server2"]))
                + padded_string(self.settings["domain"]),
                6: padded_string(self.settings["hostname"]), 7: bytes(6), 8: u8(1),
                9: u8(0) + u8(0) + u16(32) + u32(multicast_start & 0xFFFFFFFF)}

    def tcpip_object(self, service, instance, attribute, data, client, slot, depth):
        attributes = self.tcpip_attributes()

        def setter(number, value):
            reader = Reader(value)
            try:
                if number == 3:
                    if len(value) != 4:
                        raise CipError(GS_NOT_ENOUGH_DATA if len(value) < 4 else GS_TOO_MUCH_DATA)
                    self.settings.values["config_control"] = reader.u32()
                elif number == 5:
                    addresses = [reader.u32() for _ in range(5)]
                    domain = read_last_padded_string(reader, 48)
                    self.settings.values["ip"] = str(ipaddress.IPv4Address(addresses[0]))
                    self.settings.values["netmask"] = str(ipaddress.IPv4Address(addresses[1]))
                    self.settings.values["gateway"] = str(ipaddress.IPv4Address(addresses[2]))
                    self.settings.values["name_server"] = str(ipaddress.IPv4Address(addresses[3]))
                    self.settings.values["name_server2"] = str(ipaddress.IPv4Address(addresses[4]))
                    self.settings.values["domain"] = domain.decode("latin-1")
                elif number == 6:
                    name = read_last_padded_string(reader, 64)
                    self.settings.values["hostname"] = name.decode("latin-1")
                else:
                    raise CipError(GS_ATTRIBUTE_NOT_SETTABLE)
            except ShortData:
                raise CipError(GS_NOT_ENOUGH_DATA)
            return b""
        return self.attribute_service(service, attribute, data, attributes,
                                      lambda: b"".join(attributes[a] for a in range(1, 10)), setter)

    # Ethernet Link ----------------------------------------------------------------------------------

    def ethernet_attributes(self, instance):
        ip = ipaddress.IPv4Address(self.address).packed
        mac = bytes([0x02, instance & 0xFF]) + ip
        return {1: u32(100), 2: u32(0x0F), 3: mac, 4: b"".join(u32(v) for v in self.interface_counters),
                5: b"".join(u32(v) for v in self.settings["media_counters"]),
                6: u16(self.link_control[0]) + u16(self.link_control[1]), 7: u8(2), 8: u8(1), 9: u8(self.admin_state),
                10: short_string("Port %d" % instance)}

    def ethernet_object(self, service, instance, attribute, data, client, slot, depth):
        attributes = self.ethernet_attributes(instance)

        def setter(number, value):
            if number == 6:
                if len(value) != 4:
                    raise CipError(GS_NOT_ENOUGH_DATA if len(value) < 4 else GS_TOO_MUCH_DATA)
                bits, speed = struct.unpack("<HH", value)
                if bits > 3 or speed not in (0, 10, 100) or (not bits & 1 and speed == 0):
                    raise CipError(GS_INVALID_ATTRIBUTE_VALUE)
                if bits & 1 and (bits & 2 or speed):
                    raise CipError(GS_OBJECT_STATE_CONFLICT)
                self.link_control = (bits, speed)
            elif number == 9:
                if len(value) != 1:
                    raise CipError(GS_NOT_ENOUGH_DATA if not value else GS_TOO_MUCH_DATA)
                if value[0] not in (1, 2):
                    raise CipError(GS_INVALID_ATTRIBUTE_VALUE)
                self.admin_state = value[0]
            else:
                raise CipError(GS_ATTRIBUTE_NOT_SETTABLE)
            return b""

        def get_and_clear(service_code):
            if service_code != SVC_GET_AND_CLEAR:
                raise CipError(GS_SERVICE_NOT_SUPPORTED)
            if attribute not in (4, 5):
                raise CipError(GS_ATTRIBUTE_NOT_SUPPORTED)
            value = attributes[attribute]
            if attribute == 4:
                self.interface_counters = [0] * 11
            else:
                self.settings.values["media_counters"] = [0] * 12
            return value
        return self.attribute_service(service, attribute, data, attributes,
                                      lambda: b"".join(attributes[a] for a in range(1, 11)), setter, get_and_clear)

    # Quality of Service -----------------------------------------------------------------------------

    def qos_object(self, service, instance, attribute, data, client, slot, depth):
        attributes = {number + 1: u8(value) for number, value in enumerate(self.qos)}

        def setter(number, value):
            if len(value) != 1:
                raise CipError(GS_NOT_ENOUGH_DATA if not value else GS_TOO_MUCH_DATA)
            if value[0] > (1 if number == 1 else 63):
                raise CipError(GS_INVALID_ATTRIBUTE_VALUE)
            self.qos[number - 1] = value[0]
            return b""
        return self.attribute_service(service, attribute, data, attributes, None, setter)

    # Connection Manager -----------------------------------------------------------------------------

    def connection_manager_attributes(self):
        entries = self.settings["max_connections"]
        bits = bytearray((entries + 7) // 8)
        for number, _ in enumerate(self.connections[:entries]):
            bits[number // 8] |= 1 << (number % 8)
        attributes = {number + 1: u16(value) for number, value in enumerate(self.cm_counters)}
        attributes[9] = u16(entries) + bytes(bits)
        attributes[11] = u16(12)
        attributes[12] = u32(65536)
        attributes[13] = u32(65536 - 1024 * len(self.connections))
        return attributes

    def connection_manager_object(self, service, instance, attribute, data, client, slot, depth):
        attributes = self.connection_manager_attributes()

        def services(service_code):
            if service_code in (SVC_FORWARD_OPEN, SVC_LARGE_FORWARD_OPEN):
                return self.forward_open(data, service_code == SVC_LARGE_FORWARD_OPEN, client)
            if service_code == SVC_FORWARD_CLOSE:
                return self.forward_close(data)
            if service_code == SVC_UNCONNECTED_SEND:
                return self.unconnected_send(data, client, depth)
            raise CipError(GS_SERVICE_NOT_SUPPORTED)
        return self.attribute_service(service, attribute, data, attributes,
                                      lambda: b"".join(attributes[a] for a in sorted(attributes)), extra=services)

    def forward_open(self, data, large, client):
        self.stats["forward_open"] += 1
        self.cm_counters[0] += 1
        fixed = 40 if large else 36
        try:
            request = ForwardOpenRequest(data, large)
        except ShortData:
            self.cm_counters[1] += 1
            raise CipError(GS_NOT_ENOUGH_DATA)
        if len(data) != fixed + 2 * request.path_words:
            self.cm_counters[1] += 1
            short = len(data) < fixed + 2 * request.path_words
            raise CipError(GS_NOT_ENOUGH_DATA if short else GS_TOO_MUCH_DATA, (), request.error_data())
        refusal = self.settings["refuse_forward_open"]
        if refusal is not None:
            self.cm_counters[3] += 1
            raise CipError(refusal[0], refusal[1], request.error_data())
        if (request.transport & 0x0F) in (0, 1):
            return self.forward_open_io(request, client)
        if (request.transport & 0x0F) != 3:
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_TRANSPORT_NOT_SUPPORTED], request.error_data())
        try:
            path = parse_path(request.path)
        except CipError:
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_CONNECTION_PATH], request.error_data())
        self.check_key(path.key, request)
        if path.class_id != CLASS_MESSAGE_ROUTER or path.instance not in (None, 1):
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_CONNECTION_PATH], request.error_data())
        if self.triad_in_use(request.triad()):
            self.cm_counters[3] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_DUPLICATE_FORWARD_OPEN], request.error_data())
        if client is None or len(self.connections) >= self.settings["max_connections"]:
            self.cm_counters[2] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_OUT_OF_CONNECTIONS], request.error_data())
        self.next_connection_id = (self.next_connection_id + 1) & 0xFFFFFFFF
        o2t_id = self.next_connection_id
        t2o_id = request.t2o_id
        if t2o_id == 0:
            self.next_connection_id = (self.next_connection_id + 1) & 0xFFFFFFFF
            t2o_id = self.next_connection_id
        size = request.t2o_params & (0xFFFF if large else 0x01FF)
        multiplier = 4 << request.multiplier if request.multiplier <= 7 else 1
        timeout_s = max(request.t2o_rpi * multiplier / 1e6, 0.01)
        self.connections.append(ClassThreeConnection(client, o2t_id, t2o_id, request.triad(), size, timeout_s))
        return (u32(o2t_id) + u32(t2o_id) + u16(request.serial) + u16(request.vendor) + u32(request.originator_serial)
                + u32(request.o2t_rpi) + u32(request.t2o_rpi) + u8(0) + u8(0))

    def check_key(self, key, request):
        if key is None:
            return
        vendor, device_type, product_code, major_byte, minor = key
        compatible, major = bool(major_byte & 0x80), major_byte & 0x7F
        own_major, own_minor = self.settings["revision"]
        if ((vendor and vendor != self.settings["vendor"])
                or (product_code and product_code != self.settings["product_code"])):
            extended = EXT_VENDOR_OR_PRODUCT_MISMATCH
        elif device_type and device_type != self.settings["device_type"]:
            extended = EXT_DEVICE_TYPE_MISMATCH
        elif major and (major != own_major or (minor and (minor > own_minor if compatible else minor != own_minor))):
            extended = EXT_REVISION_MISMATCH
        else:
            return
        self.cm_counters[1] += 1
        raise CipError(GS_CONNECTION_FAILURE, [extended], request.error_data())

    def forward_close(self, data):
        self.stats["forward_close"] += 1
        self.cm_counters[4] += 1
        reader = Reader(data)
        try:
            reader.take(2)
            serial, vendor, originator_serial = reader.u16(), reader.u16(), reader.u32()
            path_words = reader.u8()
            reader.u8()
        except ShortData:
            raise CipError(GS_NOT_ENOUGH_DATA)
        error_data = u16(serial) + u16(vendor) + u32(originator_serial) + u8(path_words) + u8(0)
        if reader.remaining() != 2 * path_words:
            short = reader.remaining() < 2 * path_words
            raise CipError(GS_NOT_ENOUGH_DATA if short else GS_TOO_MUCH_DATA, (), error_data)
        triad = (serial, vendor, originator_serial)
        connection = next((c for c in self.connections if c.triad == triad), None)
        io_connection = next((c for c in self.io_connections if c.triad == triad), None)
        if connection is None and io_connection is None:
            self.cm_counters[6] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_CONNECTION_NOT_FOUND], error_data)
        if connection is not None:
            self.connections.remove(connection)
        else:
            self.end_io_connection(io_connection)
        return u16(serial) + u16(vendor) + u32(originator_serial) + u8(0) + u8(0)

    def unconnected_send(self, data, client, depth):
        if depth >= MAX_UNCONNECTED_SEND_DEPTH:
            raise CipError(GS_RESOURCE_UNAVAILABLE)
        reader = Reader(data)
        try:
            reader.take(2)
            size = reader.u16()
            embedded = reader.take(size)
            if size % 2:
                reader.take(1)
            route_words = reader.u8()
            reader.u8()
            route = reader.take(2 * route_words)
        except ShortData:
            raise CipError(GS_NOT_ENOUGH_DATA)
        if reader.remaining():
            raise CipError(GS_TOO_MUCH_DATA)
        slot = None
        for port, link in parse_route_path(route):
            if port != 1:
                raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_PORT], u8(route_words))
            allowed = self.settings["slots"]
            link_address = link[0] if len(link) == 1 else None
            if allowed is not None and link_address not in allowed:
                raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_LINK_ADDRESS], u8(route_words))
            slot = link_address
        reply = self.execute(embedded, client, slot, depth + 1)
        raise EmbeddedReply(reply)

    # File object ------------------------------------------------------------------------------------

    def file_instances(self):
        return [EDS_FILE_INSTANCE] if self.settings["eds"] else []

    def file_object(self, service, instance, attribute, data, client, slot, depth):
        content = self.eds_bytes()
        if content is None:
            raise CipError(GS_PATH_DESTINATION_UNKNOWN)
        path = self.settings["eds"]
        encoding = self.settings["file_encoding"]
        if encoding < 0:
            encoding = 1 if path.lower().endswith(".gz") else 0
        major, minor = self.settings["revision"]
        checksum = (-sum(content)) & 0xFFFF
        in_upload = self.upload is not None
        attributes = {1: u8(5 if in_upload else 2), 2: stringi("EDS and Icon Files"), 3: u16(1),
                      4: stringi(os.path.basename(path)), 5: u8(major) + u8(minor), 6: u32(len(content)),
                      7: u16(checksum), 8: u8(0), 9: u8(0), 10: u8(1), 11: u8(encoding)}

        def services(service_code):
            if service_code == SVC_INITIATE_UPLOAD:
                return self.initiate_upload(data, content)
            if service_code == SVC_UPLOAD_TRANSFER:
                return self.upload_transfer(data, content, checksum)
            raise CipError(GS_SERVICE_NOT_SUPPORTED)
        return self.attribute_service(service, attribute, data, attributes,
                                      lambda: b"".join(attributes[a] for a in range(1, 12)), extra=services)

    def initiate_upload(self, data, content):
        if len(data) != 1:
            raise CipError(GS_NOT_ENOUGH_DATA if not data else GS_TOO_MUCH_DATA)
        if data[0] == 0:
            raise CipError(GS_INVALID_PARAMETER)
        granted = min(data[0], self.settings["file_transfer_size"])
        self.upload = {"size": granted, "next_number": 0, "next_packet": 0, "previous": None}
        return u32(len(content)) + u8(granted)

    def upload_transfer(self, data, content, checksum):
        if len(data) != 1:
            raise CipError(GS_NOT_ENOUGH_DATA if not data else GS_TOO_MUCH_DATA)
        upload = self.upload
        if upload is None:
            raise CipError(GS_OBJECT_STATE_CONFLICT)
        number = data[0]
        previous = upload["previous"]
        if previous is not None and number == previous[0]:
            return previous[1]  # the originator asks again for the packet it did not get
        if number != upload["next_number"]:
            raise CipError(GS_INVALID_PARAMETER)
        start = upload["next_packet"] * upload["size"]
        chunk = content[start:start + upload["size"]]
        last = start + upload["size"] >= len(content)
        first = upload["next_packet"] == 0
        if last:
            packet_type = PACKET_FIRST_AND_LAST if first else PACKET_LAST
        else:
            packet_type = PACKET_FIRST if first else PACKET_MIDDLE
        reply = u8(number) + u8(packet_type) + chunk
        if last:
            reply += u16(checksum ^ 0x5A5A if self.settings["file_bad_checksum"] else checksum)
            self.upload = None
        else:
            upload["next_number"] = (number + 1) & 0xFF
            upload["next_packet"] += 1
            upload["previous"] = (number, reply)
        return reply

    # Timers -----------------------------------------------------------------------------------------

    def expire_connections(self, now):
        for connection in list(self.connections):
            if now - connection.last_activity > connection.timeout_s:
                self.connections.remove(connection)
                self.cm_counters[7] += 1
        for connection in list(self.io_connections):
            if now - connection.last_activity > connection.timeout_s:
                self.end_io_connection(connection)
                self.cm_counters[7] += 1
                self.io_stats["o2t_timeouts"] += 1

    # I/O connections ---------------------------------------------------------------------------------

    def triad_in_use(self, triad):
        return any(c.triad == triad for c in self.connections) or any(c.triad == triad for c in self.io_connections)

    def request_sockaddr(self, item_type):
        """(ip, port) of a socket address item of the Forward_Open request, or None."""
        for kind, data in self.request_items:
            if kind == item_type and len(data) == 16:
                family, port, address = struct.unpack(">HHI", data[:8])
                if family == 2:
                    return str(ipaddress.IPv4Address(address)), port
        return None

    def forward_open_io(self, request, client):
        error = request.error_data()
        try:
            path = parse_path(request.path)
        except CipError:
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_CONNECTION_PATH], error)
        self.check_key(path.key, request)
        if path.class_id != CLASS_ASSEMBLY:
            # Cyclic data comes only from assemblies.
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_TRANSPORT_NOT_SUPPORTED], error)
        points = path.connection_points
        if len(points) != 2 or points[1] != self.settings["producing_point"]:
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_CONNECTION_PATH], error)
        kinds = {self.settings["consuming_point"]: "owner", self.settings["input_only_point"]: "input",
                 self.settings["listen_only_point"]: "listen"}
        kind = kinds.get(points[0])
        if kind is None:
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_CONNECTION_PATH], error)
        shift = 29 if request.large else 13
        o2t_type = (request.o2t_params >> shift) & 3
        t2o_type = (request.t2o_params >> shift) & 3
        if o2t_type != NET_TYPE_POINT_TO_POINT:
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_O2T_TYPE], error)
        if t2o_type not in (NET_TYPE_MULTICAST, NET_TYPE_POINT_TO_POINT):
            self.cm_counters[1] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_INVALID_T2O_TYPE], error)
        if self.triad_in_use(request.triad()):
            self.cm_counters[3] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_DUPLICATE_FORWARD_OPEN], error)
        if kind == "owner" and any(c.kind == "owner" for c in self.io_connections):
            self.cm_counters[3] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_OWNERSHIP_CONFLICT], error)
        shared = next((c for c in self.io_connections if c.group is not None and c.kind != "listen"), None)
        if kind == "listen" and (shared is None or t2o_type != NET_TYPE_MULTICAST):
            self.cm_counters[3] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_NO_OWNER_FOR_LISTEN_ONLY], error)
        if client is None or len(self.io_connections) >= self.settings["max_io_connections"]:
            self.cm_counters[2] += 1
            raise CipError(GS_CONNECTION_FAILURE, [EXT_OUT_OF_CONNECTIONS], error)
        self.next_connection_id = (self.next_connection_id + 1) & 0xFFFFFFFF
        o2t_id = self.next_connection_id
        group = None
        if t2o_type == NET_TYPE_MULTICAST:
            if kind == "listen":
                t2o_id, group = shared.t2o_id, shared.group
            else:
                self.next_connection_id = (self.next_connection_id + 1) & 0xFFFFFFFF
                t2o_id = self.next_connection_id
                group = multicast_group(self.address, self.settings["netmask"])
            destination = (group, IO_PORT)
            self.reply_items = u16(ITEM_SOCKADDR_T2O) + u16(16) + struct.pack(
                ">HHI", 2, IO_PORT, int(ipaddress.IPv4Address(group))) + bytes(8)
        else:
            t2o_id = request.t2o_id
            if t2o_id == 0:
                self.next_connection_id = (self.next_connection_id + 1) & 0xFFFFFFFF
                t2o_id = self.next_connection_id
            item = self.request_sockaddr(ITEM_SOCKADDR_T2O)
            ip = item[0] if item and item[0] != "0.0.0.0" else client.peer[0]
            port = item[1] if item and item[1] else IO_PORT
            destination = (ip, port)
        connection = IoConnection(request, kind, o2t_id, t2o_id, destination, group)
        connection.sequence = (self.settings["sequence_start"] - 1) & 0xFFFFFFFF
        self.io_connections.append(connection)
        if kind != "listen":
            # The first frame follows the reply.
            first = self.settings["delay_ms"] / 1000.0 + 0.002
            self.server.later(first, lambda: self.produce(connection, connection.generation))
        return (u32(o2t_id) + u32(t2o_id) + u16(request.serial) + u16(request.vendor) + u32(request.originator_serial)
                + u32(request.o2t_rpi) + u32(request.t2o_rpi) + u8(0) + u8(0))

    def end_io_connection(self, connection):
        if connection in self.io_connections:
            self.io_connections.remove(connection)
        connection.generation += 1  # its production stops

    def produced_data(self, connection):
        data = self.io["data"]
        if data is None:
            data = bytes((i + 1) & 0xFF for i in range(MAX_IO_DATA))
        header = 4 if self.settings["t2o_header"] == "runidle" else 0
        size = max(0, connection.t2o_size - (2 if connection.class1 else 0) - header)
        return (data + bytes(size))[:size]

    def io_frame(self, connection):
        run = 0 if self.io["idle"] else RUN_BIT
        payload = u16(connection.sequence & 0xFFFF) if connection.class1 else b""
        if self.settings["t2o_header"] == "runidle":
            payload += u32(run)
        payload += self.produced_data(connection)
        connection_id = (connection.t2o_id + 1) & 0xFFFFFFFF if self.io["wrong_id"] else connection.t2o_id
        return (u16(2) + u16(ITEM_SEQUENCED_ADDRESS) + u16(8) + u32(connection_id) + u32(connection.sequence)
                + u16(ITEM_CONNECTED_DATA) + u16(len(payload)) + payload)

    def produce(self, connection, generation):
        if generation != connection.generation or connection not in self.io_connections:
            return
        if self.io["producing"] and not self.settings["silent"]:
            connection.sequence = (connection.sequence + 1) & 0xFFFFFFFF
            frame = self.io_frame(connection)
            sock = self.io_source_sock or self.io_sock
            try:
                sock.sendto(frame, connection.destination)
                self.io_stats["produced"] += 1
            except OSError:
                self.io_stats["send_errors"] += 1
        self.server.later(connection.request.t2o_rpi / 1e6, lambda: self.produce(connection, generation))

    def handle_io_datagram(self, peer, datagram):
        items = parse_cpf(u32(0) + u16(0) + datagram)
        if (items is None or len(items) != 2 or items[0][0] != ITEM_SEQUENCED_ADDRESS or len(items[0][1]) != 8
                or items[1][0] != ITEM_CONNECTED_DATA):
            self.io_stats["o2t_dropped"] += 1
            return
        connection_id, sequence = struct.unpack("<II", items[0][1])
        connection = next((c for c in self.io_connections if c.o2t_id == connection_id), None)
        if connection is None:
            self.io_stats["o2t_dropped"] += 1
            return
        connection.last_activity = time.monotonic()
        connection.consumed += 1
        connection.last_o2t_sequence = sequence
        self.io_stats["consumed"] += 1
        data = items[1][1]
        if connection.class1:
            data = data[2:]
        if connection.kind == "owner" and self.settings["o2t_header"] == "runidle" and len(data) >= 4:
            connection.o2t_run = struct.unpack_from("<I", data)[0] & RUN_BIT
            data = data[4:]
        connection.last_o2t_data = bytes(data)

    def set_io_source(self, address_text):
        if self.io_source_sock is not None:
            self.io_source_sock.close()
            self.io_source_sock = None
        self.io["source"] = ""
        if address_text:
            address = loopback_address(address_text)
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                sock.bind((address, 0))
            except OSError:
                sock.close()
                raise ValueError("cannot send from %s" % address)
            self.io_source_sock = sock
            self.io["source"] = address

    def io_command(self, action, arguments):
        if action == "stop":
            self.io["producing"] = False
        elif action == "start":
            self.io["producing"] = True
        elif action == "idle":
            self.io["idle"] = True
        elif action == "run":
            self.io["idle"] = False
        elif action == "rewind":
            by = _int_range(0, 0xFFFFFFFF)(arguments.get("by", "1"))
            for connection in self.io_connections:
                connection.sequence = (connection.sequence - by) & 0xFFFFFFFF
        elif action == "wrong_id":
            self.io["wrong_id"] = _bool(arguments.get("on", "1"))
        elif action == "data":
            self.io["data"] = bytes.fromhex(arguments.get("hex", ""))
        elif action == "source":
            self.set_io_source(arguments.get("address", ""))
        elif action == "close":
            for connection in list(self.io_connections):
                self.end_io_connection(connection)
        else:
            raise ValueError("unknown io action: %s" % action)

    def io_record(self):
        record = dict(self.io_stats, port=self.io_port, producing=self.io["producing"], idle=self.io["idle"],
                      wrong_id=self.io["wrong_id"], connections=len(self.io_connections))
        record["list"] = [{"kind": c.kind, "o2t_id": c.o2t_id, "t2o_id": c.t2o_id, "sequence": c.sequence,
                           "destination": "%s:%d" % c.destination, "group": c.group, "consumed": c.consumed,
                           "last_o2t_sequence": c.last_o2t_sequence, "last_o2t_data": c.last_o2t_data.hex(),
                           "o2t_run": c.o2t_run, "timeout_ms": round(c.timeout_s * 1000, 3),
                           "rpi_us": c.request.t2o_rpi} for c in self.io_connections]
        return record

    def drop_client_connections(self, client):
        if not self.settings["keep_connections"]:
            self.connections = [c for c in self.connections if c.client is not client]

    def describe(self):
        return {"address": self.address, "tcp": self.tcp_port, "udp": self.udp_port, "io": self.io_port}


class EmbeddedReply(Exception):
    """Unconnected Send answers with the embedded request's own reply, not one of its own."""

    def __init__(self, reply):
        super().__init__("embedded reply")
        self.reply = reply


def parse_cpf(body):
    """Interface handle, timeout and items of SendRRData/SendUnitData; None when they do not parse."""
    reader = Reader(body)
    try:
        reader.u32()
        reader.u16()
        count = reader.u16()
        if count > 8:
            return None
        items = []
        for _ in range(count):
            item_type = reader.u16()
            items.append((item_type, reader.take(reader.u16())))
        if reader.remaining():
            return None
        return items
    except ShortData:
        return None


BUILTIN_OBJECTS = {
    CLASS_IDENTITY: (Device.identity_object, lambda device: [1]),
    CLASS_MESSAGE_ROUTER: (Device.message_router_object, lambda device: [1]),
    CLASS_CONNECTION_MANAGER: (Device.connection_manager_object, lambda device: [1]),
    CLASS_FILE: (Device.file_object, Device.file_instances),
    CLASS_QOS: (Device.qos_object, lambda device: [1]),
    CLASS_TCPIP: (Device.tcpip_object, lambda device: [1]),
    CLASS_ETHERNET_LINK: (Device.ethernet_object, lambda device: list(range(1, device.settings["ethernet_ports"] + 1))),
}

CLASS_REVISIONS = {CLASS_IDENTITY: 1, CLASS_MESSAGE_ROUTER: 1, CLASS_CONNECTION_MANAGER: 1, CLASS_FILE: 1,
                   CLASS_QOS: 1, CLASS_TCPIP: 4, CLASS_ETHERNET_LINK: 4}


# --- The server: event loop, timers, control ---------------------------------------------------------

class DeviceServer:
    """Runs any number of devices in one single-threaded select loop, with a control channel."""

    def __init__(self, devices, time_limit=60.0, idle_limit=0.0, log_path=None, broadcast=None,
                 tcp_port=44818, udp_port=None, control_port=0):
        """devices: list of (address, DeviceSettings)."""
        if not devices:
            raise ValueError("no device address given")
        if len(devices) > MAX_DEVICES:
            raise ValueError("more than %d devices" % MAX_DEVICES)
        if not 0 < time_limit <= MAX_TIME_LIMIT_S:
            raise ValueError("the time limit must lie in (0, %d] seconds" % MAX_TIME_LIMIT_S)
        if idle_limit < 0:
            raise ValueError("the idle limit must not be negative")
        self.devices = [Device(self, index, address, settings) for index, (address, settings) in enumerate(devices)]
        self.time_limit = time_limit
        self.idle_limit = idle_limit
        self.log_path = log_path
        self.log_file = None
        self.broadcast_address = broadcast
        self.broadcast_sock = None
        self.tcp_port = tcp_port
        self.udp_port = tcp_port if udp_port is None else udp_port
        self.control_port = control_port
        self.control_sock = None
        self.selector = selectors.DefaultSelector()
        self.lock = threading.RLock()
        self.timers = []
        self.timer_sequence = 0
        self.stopping = False
        self.started = None
        self.last_activity = None
        self.wake_reader, self.wake_writer = socket.socketpair()
        self.thread = None
        self.stop_reason = ""

    # Set-up -----------------------------------------------------------------------------------------

    def start(self):
        """Binds every socket; returns the ready record (what the program prints as its JSON line)."""
        try:
            for device in self.devices:
                device.open(self.tcp_port, self.udp_port)
                self.selector.register(device.tcp_listener, selectors.EVENT_READ, ("accept", device))
                self.selector.register(device.udp_sock, selectors.EVENT_READ, ("udp", device))
                self.selector.register(device.io_sock, selectors.EVENT_READ, ("io", device))
            if self.broadcast_address:
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                if ipaddress.IPv4Address(self.broadcast_address) == ipaddress.IPv4Address("127.255.255.255"):
                    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                sock.bind((self.broadcast_address, self.udp_port))
                sock.setblocking(False)
                self.broadcast_sock = sock
                self.selector.register(sock, selectors.EVENT_READ, ("broadcast", None))
            if self.control_port is not None and self.control_port >= 0:
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                sock.bind((self.devices[0].address, self.control_port))
                sock.setblocking(False)
                self.control_sock = sock
                self.selector.register(sock, selectors.EVENT_READ, ("control", None))
            self.wake_reader.setblocking(False)
            self.selector.register(self.wake_reader, selectors.EVENT_READ, ("wake", None))
            if self.log_path:
                self.log_file = open(self.log_path, "a", buffering=1, encoding="ascii")
        except (OSError, ValueError):
            self.close_all()
            self.wake_reader.close()
            self.wake_writer.close()
            raise
        self.started = time.monotonic()
        self.last_activity = self.started
        return self.ready_record()

    def ready_record(self):
        first = self.devices[0]
        record = {"tcp": first.tcp_port, "udp": first.udp_port, "io": first.io_port, "address": first.address}
        if self.control_sock is not None:
            record["control"] = self.control_sock.getsockname()[1]
        if self.broadcast_sock is not None:
            record["broadcast"] = {"address": self.broadcast_address, "udp": self.broadcast_sock.getsockname()[1]}
        if len(self.devices) > 1:
            record["devices"] = [device.describe() for device in self.devices]
        record["pid"] = os.getpid()
        return record

    def unregister(self, sock):
        try:
            self.selector.unregister(sock)
        except (KeyError, ValueError):
            pass

    def close_all(self):
        for device in self.devices:
            device.close()
        for sock in (self.broadcast_sock, self.control_sock):
            if sock is not None:
                self.unregister(sock)
                sock.close()
        self.broadcast_sock = None
        self.control_sock = None
        if self.log_file is not None:
            self.log_file.close()
            self.log_file = None

    # Running ----------------------------------------------------------------------------------------

    def run_in_thread(self):
        self.thread = threading.Thread(target=self.serve, name="eip-device", daemon=True)
        self.thread.start()

    def stop(self, reason="stopped"):
        with self.lock:
            self.stopping = True
            self.stop_reason = reason
        try:
            self.wake_writer.send(b"x")
        except OSError:
            pass
        if self.thread is not None and self.thread is not threading.current_thread():
            self.thread.join(10)

    def serve(self):
        """The event loop; returns when stopped or when a time limit runs out."""
        try:
            while True:
                with self.lock:
                    if self.stopping:
                        break
                    now = time.monotonic()
                    if now - self.started >= self.time_limit:
                        self.stop_reason = "time limit"
                        break
                    if self.idle_limit and now - self.last_activity >= self.idle_limit:
                        self.stop_reason = "idle limit"
                        break
                    self.run_due_timers(now)
                    for device in self.devices:
                        device.expire_connections(now)
                    timeout = 0.1
                    if self.timers:
                        timeout = max(0.0, min(timeout, self.timers[0][0] - now))
                events = self.selector.select(timeout)
                with self.lock:
                    for key, mask in events:
                        self.handle_event(key, mask)
        finally:
            with self.lock:
                self.close_all()
                self.wake_reader.close()
                self.wake_writer.close()

    def later(self, delay_s, action):
        self.timer_sequence += 1
        heapq.heappush(self.timers, (time.monotonic() + delay_s, self.timer_sequence, action))
        if delay_s <= 0:
            self.run_due_timers(time.monotonic())

    def run_due_timers(self, now):
        budget = len(self.timers)
        while self.timers and self.timers[0][0] <= now and budget > 0:
            budget -= 1
            action = heapq.heappop(self.timers)[2]
            try:
                action()
            except Exception as error:  # a failing action must not stop the other devices
                self.note_error("timer", error)

    def handle_event(self, key, mask):
        kind, device = key.data
        try:
            if kind == "accept":
                self.accept(device)
            elif kind == "udp":
                self.receive_udp(device)
            elif kind == "io":
                self.receive_io(device)
            elif kind == "client":
                client = device
                if mask & selectors.EVENT_READ:
                    self.receive_tcp(client)
                if mask & selectors.EVENT_WRITE and not client.closed:
                    self.flush(client)
            elif kind == "broadcast":
                self.receive_broadcast()
            elif kind == "control":
                self.receive_control()
            elif kind == "wake":
                try:
                    self.wake_reader.recv(4096)
                except OSError:
                    pass
        except Exception as error:  # garbage never takes the process down; the connection goes instead
            self.note_error(kind, error)
            if kind == "client":
                self.close_client(key.data[1])

    def note_error(self, where, error):
        sys.stderr.write("eip_device: %s: %s: %s\n" % (where, type(error).__name__, error))

    def accept(self, device):
        for _ in range(16):
            try:
                sock, peer = device.tcp_listener.accept()
            except (BlockingIOError, InterruptedError):
                return
            sock.setblocking(False)
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            client = TcpClient(device, sock, peer)
            device.clients.append(client)
            device.stats["accepted"] += 1
            self.selector.register(sock, selectors.EVENT_READ, ("client", client))
            self.last_activity = time.monotonic()

    def receive_tcp(self, client):
        try:
            chunk = client.sock.recv(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            self.close_client(client)
            return
        if not chunk:
            self.close_client(client)
            return
        self.last_activity = time.monotonic()
        if client.closing:
            return
        client.inbuf += chunk
        # Each round consumes at least one header, so the buffer bounds the rounds.
        for _ in range(len(client.inbuf) // ENCAP_HEADER_SIZE + 1):
            if client.closed or client.closing or len(client.inbuf) < ENCAP_HEADER_SIZE:
                break
            length = struct.unpack_from("<H", client.inbuf, 2)[0]
            total = ENCAP_HEADER_SIZE + length
            if len(client.inbuf) < total:
                break
            packet = bytes(client.inbuf[:total])
            del client.inbuf[:total]
            client.device.handle_tcp_packet(client, packet)

    def send_tcp(self, client, packet):
        if client.closed:
            return
        client.outbuf += packet
        client.device.count_out(len(packet))
        if len(client.outbuf) > MAX_TCP_OUTPUT_BYTES:
            self.close_client(client)
            return
        self.flush(client)

    def flush(self, client):
        while client.outbuf:
            try:
                sent = client.sock.send(client.outbuf)
            except (BlockingIOError, InterruptedError):
                break
            except OSError:
                self.close_client(client)
                return
            del client.outbuf[:sent]
        events = selectors.EVENT_READ | (selectors.EVENT_WRITE if client.outbuf else 0)
        try:
            self.selector.modify(client.sock, events, ("client", client))
        except (KeyError, ValueError):
            pass

    def close_client(self, client):
        if client.closed:
            return
        if client.outbuf:
            try:
                client.sock.setblocking(True)
                client.sock.settimeout(0.5)
                client.sock.sendall(client.outbuf)
            except OSError:
                pass
        client.closed = True
        self.unregister(client.sock)
        try:
            client.sock.close()
        except OSError:
            pass
        device = client.device
        if client in device.clients:
            device.clients.remove(client)
        device.drop_client_connections(client)
        device.stats["closed"] += 1

    def receive_udp(self, device):
        for _ in range(64):
            try:
                datagram, peer = device.udp_sock.recvfrom(MAX_UDP_DATAGRAM)
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                return
            self.last_activity = time.monotonic()
            device.handle_udp_datagram(device.udp_sock, peer, datagram)

    def receive_io(self, device):
        for _ in range(256):
            try:
                datagram, peer = device.io_sock.recvfrom(MAX_UDP_DATAGRAM)
            except (BlockingIOError, InterruptedError, OSError):
                return
            self.last_activity = time.monotonic()
            device.handle_io_datagram(peer, datagram)

    def receive_broadcast(self):
        for _ in range(64):
            try:
                datagram, peer = self.broadcast_sock.recvfrom(MAX_UDP_DATAGRAM)
            except (BlockingIOError, InterruptedError, OSError):
                return
            self.last_activity = time.monotonic()
            self.log("udp", self.broadcast_address, peer, datagram)
            for device in self.devices:
                device.handle_udp_datagram(self.broadcast_sock, peer, datagram, fan_out=True)

    def receive_control(self):
        for _ in range(64):
            try:
                datagram, peer = self.control_sock.recvfrom(MAX_UDP_DATAGRAM)
            except (BlockingIOError, InterruptedError, OSError):
                return
            answer = self.command(datagram.decode("utf-8", "replace"))
            try:
                self.control_sock.sendto(json.dumps(answer).encode() + b"\n", peer)
            except OSError:
                pass

    def log(self, protocol, address, peer, data):
        if self.log_file is not None:
            self.log_file.write("%s %s %s:%d %s\n" % (protocol, address, peer[0], peer[1], bytes(data).hex()))

    # Control ----------------------------------------------------------------------------------------

    def command(self, line):
        """One control command (see README.md); returns the answer record, never raises."""
        with self.lock:
            try:
                return self.run_command(line.strip())
            except (ValueError, KeyError, IndexError, TypeError) as error:
                return {"ok": False, "error": "%s: %s" % (type(error).__name__, error)}

    def run_command(self, line):
        words = shlex.split(line)
        if not words:
            return {"ok": False, "error": "empty command"}
        verb, arguments = words[0].lower(), {}
        action = None
        if verb == "io":
            if len(words) < 2 or "=" in words[1]:
                raise ValueError("io needs an action: stop, start, idle, run, rewind, wrong_id, data, source, close")
            action = words[1].lower()
            words = words[1:]
        for word in words[1:]:
            if "=" not in word:
                raise ValueError("argument without '=': %s" % word)
            name, value = word.split("=", 1)
            arguments[name.lower()] = value
        targets = self.select_devices(arguments.pop("device", "all"))
        if verb == "ping":
            return {"ok": True}
        if verb in ("stop", "quit", "exit"):
            self.stopping = True
            self.stop_reason = "control"
            return {"ok": True}
        if verb == "ready":
            return dict(self.ready_record(), ok=True)
        if verb == "set":
            for device in targets:
                trial = device.settings.copy()
                for name, value in arguments.items():
                    trial.set(name, value)
                device.settings = trial
            return {"ok": True}
        if verb == "get":
            device = targets[0]
            values = {name: device.settings[name] for name in (arguments or SETTINGS)}
            return {"ok": True, "settings": values}
        if verb == "attr":
            return self.command_attr(targets, arguments)
        if verb == "service":
            return self.command_service(targets, arguments)
        if verb == "fail":
            return self.command_fail(targets, arguments)
        if verb == "stats":
            return {"ok": True, "devices": [self.device_stats(device) for device in targets]}
        if verb == "io":
            for device in targets:
                device.io_command(action, arguments)
            return {"ok": True}
        raise ValueError("unknown command: %s" % verb)

    def select_devices(self, selector_text):
        if selector_text == "all":
            return list(self.devices)
        wanted = set(expand_addresses(selector_text))
        chosen = [device for device in self.devices if device.address in wanted]
        if not chosen:
            raise ValueError("no device at %s" % selector_text)
        return chosen

    @staticmethod
    def object_key(arguments):
        slot = arguments.get("slot")
        slot = None if slot in (None, "any") else _int_range(0, 255)(slot)
        cls = _int_range(0, 0xFFFF)(arguments["class"])
        instance = _int_range(0, 0xFFFF)(arguments["instance"])
        return slot, cls, instance

    def command_attr(self, targets, arguments):
        slot, cls, instance = self.object_key(arguments)
        attribute_text = arguments["attribute"]
        attribute = "all" if attribute_text == "all" else _int_range(0, 0xFFFF)(attribute_text)
        return self.update_table(targets, "store", (slot, cls, instance, attribute), arguments)

    def command_service(self, targets, arguments):
        slot, cls, instance = self.object_key(arguments)
        service = _int_range(0, 0x7F)(arguments["service"])
        return self.update_table(targets, "services", (slot, service, cls, instance), arguments)

    @staticmethod
    def update_table(targets, table, key, arguments):
        """Stores hex=... under key in each device's table, or removes the key with remove=1."""
        value = None if "remove" in arguments else bytes.fromhex(arguments.get("hex", ""))
        for device in targets:
            entries = getattr(device, table)
            if value is None:
                entries.pop(key, None)
            else:
                entries[key] = value
        return {"ok": True}

    def command_fail(self, targets, arguments):
        rule = {"service": _int_range(0, 0x7F)(arguments["service"]),
                "class": _int_range(0, 0xFFFF)(arguments["class"]),
                "instance": None if arguments.get("instance", "any") == "any"
                else _int_range(0, 0xFFFF)(arguments["instance"]),
                "attribute": None if arguments.get("attribute", "any") == "any"
                else _int_range(0, 0xFFFF)(arguments["attribute"])}
        status = _status_pair(arguments.get("status", "none"))
        for device in targets:
            device.failures = [r for r in device.failures
                               if (r["service"], r["class"], r["instance"], r["attribute"])
                               != (rule["service"], rule["class"], rule["instance"], rule["attribute"])]
            if status is not None:
                device.failures.append(dict(rule, general=status[0], extended=status[1]))
        return {"ok": True}

    def device_stats(self, device):
        record = dict(device.stats)
        record["slot_resets"] = dict(device.slot_resets)
        record.update(address=device.address, sessions=sum(1 for c in device.clients if c.session),
                      clients=len(device.clients), connections=len(device.connections),
                      connection_manager=list(device.cm_counters), io=device.io_record())
        return record


# --- Configuration from the command line and JSON ----------------------------------------------------

def build_argument_parser():
    parser = argparse.ArgumentParser(
        description="Scriptable EtherNet/IP adapter emulator for tests (loopback addresses only).")
    parser.add_argument("--address", default="127.0.0.1", help="loopback address of a single device")
    parser.add_argument("--addresses", help="many devices: 127.0.1.1-127.0.1.200, 127.0.1.1-200 or a comma list")
    parser.add_argument("--port", type=int, default=44818, help="TCP and UDP port (0: chosen by the system)")
    parser.add_argument("--udp-port", type=int, help="UDP port when it differs from --port")
    parser.add_argument("--broadcast", help="extra UDP address (same UDP port) whose ListIdentity requests "
                                            "every device answers, e.g. 127.0.1.255 or 127.255.255.255")
    parser.add_argument("--control-port", type=int, default=0, help="control UDP port (-1: none)")
    parser.add_argument("--stdin-control", action="store_true",
                        help="read control commands from standard input; end of input stops the device")
    parser.add_argument("--config", help="JSON configuration file (see README.md)")
    parser.add_argument("--log", help="append every received packet (hex) to this file")
    parser.add_argument("--time-limit", type=float, default=60.0, help="stop after this many seconds (at most 3600)")
    parser.add_argument("--idle-limit", type=float, default=0.0, help="stop after this many idle seconds (0: never)")
    parser.add_argument("--attr", action="append", default=[],
                        help="store attribute: CLASS/INSTANCE/ATTRIBUTE=HEX (ATTRIBUTE 'all' for Get_Attributes_All)")
    parser.add_argument("--service", action="append", default=[],
                        help="vendor service reply: SERVICE/CLASS/INSTANCE=HEX")
    parser.add_argument("--fail", action="append", default=[],
                        help="error answer: SERVICE/CLASS/INSTANCE/ATTRIBUTE=G[/E] (INSTANCE, ATTRIBUTE may be 'any')")
    for name, (_, default, help_text) in SETTINGS.items():
        parser.add_argument("--" + name.replace("_", "-"), dest="setting_" + name, metavar="VALUE",
                            help="%s (default %s)" % (help_text, default))
    return parser


def split_object_spec(spec, parts):
    key, value = spec.split("=", 1)
    fields = key.split("/")
    if len(fields) != parts:
        raise ValueError("expected %d '/'-separated fields: %s" % (parts, spec))
    return fields, value


def server_from_arguments(arguments):
    """Builds the DeviceServer described by parsed arguments (and their JSON configuration)."""
    config = {}
    if arguments.config:
        with open(arguments.config, "r", encoding="utf-8") as handle:
            config = json.load(handle)
    base = DeviceSettings()
    for name, value in config.get("settings", {}).items():
        base.set(name, value)
    for name in SETTINGS:
        value = getattr(arguments, "setting_" + name)
        if value is not None:
            base.set(name, value)
    entries = []
    if config.get("devices"):
        for entry in config["devices"]:
            settings = base.copy()
            for name, value in entry.get("settings", {}).items():
                settings.set(name, value)
            for address in expand_addresses(entry["address"]):
                entries.append((address, settings.copy(), entry))
    else:
        if arguments.addresses:
            addresses = expand_addresses(arguments.addresses)
        else:
            addresses = [loopback_address(arguments.address)]
        entries = [(address, base.copy(), {}) for address in addresses]
    server = DeviceServer([(address, settings) for address, settings, _ in entries],
                          time_limit=config.get("time_limit", arguments.time_limit),
                          idle_limit=config.get("idle_limit", arguments.idle_limit),
                          log_path=config.get("log", arguments.log),
                          broadcast=config.get("broadcast", arguments.broadcast),
                          tcp_port=config.get("port", arguments.port),
                          udp_port=config.get("udp_port", arguments.udp_port),
                          control_port=config.get("control_port", arguments.control_port))
    for spec in arguments.attr:
        fields, value = split_object_spec(spec, 3)
        server.command("attr class=%s instance=%s attribute=%s hex=%s" % (fields[0], fields[1], fields[2], value))
    for spec in arguments.service:
        fields, value = split_object_spec(spec, 3)
        server.command("service service=%s class=%s instance=%s hex=%s" % (fields[0], fields[1], fields[2], value))
    for spec in arguments.fail:
        fields, value = split_object_spec(spec, 4)
        server.command("fail service=%s class=%s instance=%s attribute=%s status=%s"
                       % (fields[0], fields[1], fields[2], fields[3], value))
    for device, (_, _, entry) in zip(server.devices, entries):
        for item in entry.get("attributes", []):
            key = (item.get("slot"), int(str(item["class"]), 0), int(str(item["instance"]), 0),
                   "all" if str(item["attribute"]) == "all" else int(str(item["attribute"]), 0))
            device.store[key] = bytes.fromhex(item.get("hex", ""))
        for item in entry.get("services", []):
            key = (item.get("slot"), int(str(item["service"]), 0), int(str(item["class"]), 0),
                   int(str(item["instance"]), 0))
            device.services[key] = bytes.fromhex(item.get("hex", ""))
    return server


def read_stdin_commands(server):
    """Control lines from standard input; the end of input stops the server."""
    for line in sys.stdin:
        answer = server.command(line)
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()
        if server.stopping:
            break
    server.stop("stdin closed")


def raise_file_limit(devices):
    try:
        import resource
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        wanted = min(hard, max(soft, 8 * devices + 64))
        if wanted > soft:
            resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))
    except (ImportError, ValueError, OSError):
        pass


def main(argv=None):
    parser = build_argument_parser()
    arguments = parser.parse_args(argv)
    try:
        if arguments.addresses:
            raise_file_limit(len(expand_addresses(arguments.addresses)))
        server = server_from_arguments(arguments)
        ready = server.start()
    except (OSError, ValueError, KeyError) as error:
        sys.stderr.write("eip_device: %s\n" % error)
        return 2
    signal.signal(signal.SIGTERM, lambda *unused: server.stop("signal"))
    signal.signal(signal.SIGINT, lambda *unused: server.stop("signal"))
    sys.stdout.write(json.dumps(ready) + "\n")
    sys.stdout.flush()
    if arguments.stdin_control:
        threading.Thread(target=read_stdin_commands, args=(server,), daemon=True).start()
    server.serve()
    sys.stderr.write("eip_device: stopped (%s)\n" % (server.stop_reason or "done"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
