#!/usr/bin/python3
"""A small https server on 127.0.0.1 for the online update tests.

Usage: update_server.py ROOT CERT KEY. Prints "PORT <n>" once it listens.
  POST /service...        answers ROOT/service_response with status ROOT/service_status (200);
                          the request is kept in ROOT/last_service_request.json
  GET  /files/NAME        ROOT/files/NAME, or 404
  GET  /redirect/SCHEME/NAME   302 to SCHEME://127.0.0.1:<port>/files/NAME
  any  /hang...           never answers
Every request line is appended to ROOT/requests.log.
"""
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT, CERT, KEY = sys.argv[1:4]
lock = threading.Lock()


def read_file(name, default=None):
    try:
        with open(os.path.join(ROOT, name), "rb") as f:
            return f.read()
    except OSError:
        return default


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self):
        with lock, open(os.path.join(ROOT, "requests.log"), "a", encoding="utf-8") as f:
            f.write(f"{self.command} {self.path}\n")

    def send(self, status, body, content_type="application/octet-stream", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def hang(self):
        while True:
            time.sleep(3600)

    def do_POST(self):
        self.record()
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path.startswith("/hang"):
            self.hang()
        request = {
            "path": self.path,
            "soapaction": self.headers.get("SOAPAction"),
            "content_type": self.headers.get("Content-Type"),
            "body": body.decode("utf-8"),
        }
        with open(os.path.join(ROOT, "last_service_request.json"), "w", encoding="utf-8") as f:
            json.dump(request, f)
        status = int(read_file("service_status", b"200"))
        self.send(status, read_file("service_response", b""), "text/xml; charset=utf-8")

    def do_GET(self):
        self.record()
        if self.path.startswith("/hang"):
            self.hang()
        parts = self.path.split("/")
        if len(parts) == 3 and parts[1] == "files":
            data = read_file(os.path.join("files", parts[2]))
            if data is None:
                self.send(404, b"not found", "text/plain")
            else:
                self.send(200, data)
        elif len(parts) == 4 and parts[1] == "redirect":
            port = self.server.server_address[1]
            target = f"{parts[2]}://127.0.0.1:{port}/files/{parts[3]}"
            self.send(302, b"", "text/plain", [("Location", target)])
        else:
            self.send(404, b"not found", "text/plain")


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that refuses the certificate or hangs up is no error here


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(f"PORT {server.server_address[1]}", flush=True)
server.serve_forever()
