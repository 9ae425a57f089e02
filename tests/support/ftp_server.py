#!/usr/bin/env python3
"""A real FTP server (pyftpdlib) for the tests of the FTP client.

It serves one folder to one user on a loopback address and a port of its
own. The user name and the password come as the first two lines of
standard input, so that they stand in no command line; the server stops
when its standard input closes, on SIGTERM, or after --time-limit seconds.

Once it listens it prints one JSON line on standard output:

    {"port": 40123, "pid": 1234}

With --log every command the server receives is appended to the file as
one line, "CMD argument" ("PASS" alone: the password is never written).

Behaviours for the failure cases of the tests:
  --refuse NAME          the folder NAME below the root may not be entered
  --drop-retr-after N    a download's data connection is cut after N bytes
  --drop-stor-after N    an upload's data connection is cut after N bytes
A cut transfer is answered "426 Connection closed; transfer aborted.".
"""

import argparse
import ipaddress
import json
import logging
import os
import signal
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

ABORTED = "426 Connection closed; transfer aborted."


class CuttingDTPHandler(DTPHandler):
    """A data connection that can be cut after a number of bytes."""

    send_limit = None
    receive_limit = None

    def cut(self):
        self._resp = (ABORTED, logging.getLogger(__name__).info)
        self.close()

    def send(self, data):
        if self.send_limit is not None and not self.receive:
            room = self.send_limit - self.tot_bytes_sent
            if room <= 0:
                self.cut()
                return 0
            data = data[:room]
        return super().send(data)

    def handle_read(self):
        super().handle_read()
        if (self.receive_limit is not None and self.receive and not self._closed
                and self.tot_bytes_received >= self.receive_limit):
            self.cut()

    # The base class calls its own reader by this name.
    handle_read_event = handle_read


class LoggingHandler(FTPHandler):
    """Writes every command it receives to the log, the password left out."""

    log_file = None

    def pre_process_command(self, line, cmd, arg):
        if self.log_file is not None:
            text = cmd if cmd == "PASS" else " ".join(part for part in (cmd, arg) if part)
            with open(self.log_file, "a", encoding="utf-8") as log:
                log.write(text + "\n")
        return super().pre_process_command(line, cmd, arg)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--address", required=True, help="a loopback address (127.0.0.0/8)")
    parser.add_argument("--root", required=True, help="the folder the user logs into")
    parser.add_argument("--log", help="file that gets one line a received command")
    parser.add_argument("--time-limit", type=float, default=60.0)
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--drop-retr-after", type=int)
    parser.add_argument("--drop-stor-after", type=int)
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    if not ipaddress.ip_address(arguments.address).is_loopback:
        print("ftp_server: only loopback addresses are served", file=sys.stderr)
        return 2
    user = sys.stdin.readline().rstrip("\n")
    password = sys.stdin.readline().rstrip("\n")
    if not user:
        print("ftp_server: no user name on standard input", file=sys.stderr)
        return 2

    logging.basicConfig(level=logging.CRITICAL)
    root = os.path.abspath(arguments.root)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmw")
    for name in arguments.refuse:
        authorizer.override_perm(user, os.path.join(root, name), perm="", recursive=True)

    CuttingDTPHandler.send_limit = arguments.drop_retr_after
    CuttingDTPHandler.receive_limit = arguments.drop_stor_after
    LoggingHandler.authorizer = authorizer
    LoggingHandler.dtp_handler = CuttingDTPHandler
    LoggingHandler.log_file = arguments.log
    # Plain sends, so that a cut data connection is cut where it is asked.
    LoggingHandler.use_sendfile = False
    LoggingHandler.banner = "Test FTP server ready."
    # A refused login is answered at once: the tests try wrong passwords.
    LoggingHandler.auth_failed_timeout = 0
    server = FTPServer((arguments.address, 0), LoggingHandler)

    stopping = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    limit = threading.Timer(arguments.time_limit, stopping.set)
    limit.daemon = True
    limit.start()

    def wait_for_stdin_end():
        sys.stdin.read()
        stopping.set()

    threading.Thread(target=wait_for_stdin_end, daemon=True).start()

    print(json.dumps({"port": server.socket.getsockname()[1], "pid": os.getpid()}), flush=True)
    while not stopping.is_set():
        server.serve_forever(timeout=0.1, blocking=False, handle_exit=False)
    server.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
