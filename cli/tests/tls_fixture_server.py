#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the tests of `soltraza flujo bajar`.

Usage: tls_fixture_server.py CERT KEY FIXTURES LOG

Serves the files of FIXTURES and the failures a download must survive, on a
port of its own; a second port accepts connections and never says a word.
Prints "PORT SILENT_PORT" on one line once both listen. Each request's path
and User-Agent go to LOG, one line each. It ends when its standard input
closes (the test that started it has ended) or after five minutes.
"""
import http.server
import os
import socket
import ssl
import sys
import threading
import time

CERT, KEY, FIXTURES, LOG = sys.argv[1:5]
LIFETIME_S = 300
HUGE_BYTES = 10**8
log_lock = threading.Lock()


def fixture(name):
    with open(os.path.join(FIXTURES, os.path.basename(name)), "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    # HTTP/1.0: one request a connection, a body without a length ends at the close.
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="text/plain", length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with log_lock, open(LOG, "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("User-Agent", "")))
        path = self.path
        try:
            if path.startswith("/fixture/"):
                body = fixture(path[len("/fixture/"):])
                self.answer(200, body, length=len(body))
            elif path.startswith("/trimmed/"):
                # Whole, as its length says, but without a line end at the end.
                body = fixture(path[len("/trimmed/"):]).rstrip(b"\r\n")
                self.answer(200, body, length=len(body))
            elif path == "/missing":
                body = b"<html><body><h1>404 Not Found</h1></body></html>\n"
                self.answer(404, body, "text/html", len(body))
            elif path == "/html":
                body = b"<!DOCTYPE html>\n<html><body>Mantenimiento</body></html>\n"
                self.answer(200, body, "text/html; charset=utf-8", len(body))
            elif path == "/html-as-text":
                body = b"\n<html><body>Service unavailable</body></html>\n"
                self.answer(200, body, "text/plain", len(body))
            elif path == "/hang":
                time.sleep(LIFETIME_S)
            elif path.startswith("/cut/"):
                # The length of the whole file, and half of it.
                body = fixture(path[len("/cut/"):])
                self.answer(200, body[: len(body) // 2], length=len(body))
            elif path.startswith("/cut-unsized/"):
                # No length: the close looks like the end, in the middle of a line.
                body = fixture(path[len("/cut-unsized/"):])
                self.answer(200, body[: len(body) - 7])
            elif path in ("/huge", "/huge-unsized"):
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                if path == "/huge":
                    self.send_header("Content-Length", str(HUGE_BYTES))
                self.end_headers()
                line = b"2024-01-01 150\n" * 4096
                sent = 0
                while sent < HUGE_BYTES:
                    chunk = line[: HUGE_BYTES - sent]
                    self.wfile.write(chunk)
                    sent += len(chunk)
            elif path == "/redirect":
                self.send_response(302)
                self.send_header("Location", "/fixture/daily_solar_data.txt")
                self.end_headers()
            elif path == "/redirect-http":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:%d/fixture/daily_solar_data.txt" % self.server.server_port)
                self.end_headers()
            else:
                self.answer(404, b"not here\n", length=9)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that refused the certificate or hung up: nothing to report.
        pass


def silent(listener):
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server = Server(("127.0.0.1", 0), Handler)
    # The handshake in the request's own thread, so that one client that
    # never finishes it holds up no other.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    quiet = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    quiet.bind(("127.0.0.1", 0))
    quiet.listen(8)
    threading.Thread(target=silent, args=(quiet,), daemon=True).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_port, quiet.getsockname()[1], flush=True)
    deadline = time.monotonic() + LIFETIME_S

    def watch_input():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_input, daemon=True).start()
    while time.monotonic() < deadline:
        time.sleep(0.5)
    os._exit(0)


main()
