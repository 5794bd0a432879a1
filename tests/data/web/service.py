#!/usr/bin/env python3
"""A stand-in web service for the tests, listening on 127.0.0.1 only.

Usage: service.py DIR [--cert FILE --key FILE] [--ipv6]

Listens on ::1 instead with --ipv6.

Prints "PORT <n>" once it listens (on a free port the system chose).
Every request is appended to DIR/requests.jsonl as one JSON object: method,
path, query, headers and, for a multipart body, its fields (name, file name,
content type, size and the content in base64).

How it answers comes from DIR/replies.json, read at every request: an object
from the first segment of the request's path to a reply:
  status (200), body (""), encoding (of the body, "utf-8"), size (the body repeated up to this many bytes),
  content_type ("text/plain; charset=utf-8"), location (a redirect's target),
  silent (read the request, then never answer), cut (promise more bytes
  than are sent, then close), gzip (send the body compressed, with
  Content-Encoding: gzip),
  stream (send this many bytes without a length, as fast as the connection
  takes them, then close), chunked (the same in chunks), trickle (send one
  byte every this many seconds, without a length, until the reader goes),
  bomb (this many zeros, compressed as they are sent), header_flood (send this many header lines of a kilobyte each
  before the body),
  honest (an honest reply: its body, sent gzip-compressed or not, framed by
  its length, in chunks of a size or by the connection's close, the
  connection kept or not, after a number of header lines of a kilobyte),
  gen (a sender a property made, see send_generated).
A path whose segment is not listed gets 404.
"""

import base64
import email.parser
import gzip
import email.policy
import json
import os
import socket
import ssl
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

DIR = sys.argv[1]
LOCK = threading.Lock()


def multipart_fields(content_type, body):
    if not content_type.lower().startswith("multipart/"):
        return []
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    fields = []
    for part in message.iter_parts():
        data = part.get_payload(decode=True) or b""
        fields.append({
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_param("filename", header="content-disposition"),
            "content_type": part.get_content_type() if part.get("content-type") else None,
            "size": len(data),
            "b64": base64.b64encode(data).decode("ascii"),
        })
    return fields


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        url = urlsplit(self.path)
        record = {
            "method": self.command,
            "path": url.path,
            "query": url.query,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "size": len(body),
            "fields": multipart_fields(self.headers.get("Content-Type", ""), body),
        }
        with LOCK:
            with open(os.path.join(DIR, "requests.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps(record) + "\n")
        try:
            with open(os.path.join(DIR, "replies.json"), encoding="utf-8") as f:
                replies = json.load(f)
        except OSError:
            replies = {}
        segment = url.path.strip("/").split("/")[0]
        reply = replies.get(segment)
        if reply is None:
            reply = {"status": 404, "body": "not found"}
        if reply.get("silent"):
            time.sleep(120)
            return
        if self.send_fast(reply):
            return
        data = reply.get("body", "").encode(reply.get("encoding", "utf-8"))
        if "size" in reply:
            unit = data or b"x"
            data = (unit * (reply["size"] // len(unit) + 1))[: reply["size"]]
        if reply.get("gzip"):
            data = gzip.compress(data, 9)
        self.send_response(reply.get("status", 200))
        self.send_header("Content-Type", reply.get("content_type", "text/plain; charset=utf-8"))
        for i in range(reply.get("header_flood", 0)):
            self.send_header("X-Flood-%d" % i, "f" * 1000)
        if reply.get("gzip"):
            self.send_header("Content-Encoding", "gzip")
        if "location" in reply:
            self.send_header("Location", reply["location"])
        if reply.get("cut"):
            self.send_header("Content-Length", str(len(data) + 1000))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            self.close_connection = True
            return
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_fast(self, reply):
        """The senders that never say how long their body is, or say it and
        take for ever; each ends when the reader goes."""
        block = b"x" * 65536
        try:
            if "stream" in reply or "chunked" in reply:
                chunked = "chunked" in reply
                left = reply["chunked" if chunked else "stream"]
                self.send_response(200)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                if chunked:
                    self.send_header("Transfer-Encoding", "chunked")
                else:
                    self.send_header("Connection", "close")
                self.end_headers()
                while left > 0:
                    part = block[: min(left, len(block))]
                    if chunked:
                        self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
                    else:
                        self.wfile.write(part)
                    left -= len(part)
                if chunked:
                    self.wfile.write(b"0\r\n\r\n")
                self.close_connection = True
                return True
            if "gen" in reply:
                return self.send_generated(reply["gen"])
            if "honest" in reply:
                return self.send_honest(reply["honest"])
            if "one_chunk" in reply:
                # One chunk whose size line says one_chunk bytes (up to
                # 2^62), then as many as the reader takes, as fast as it can.
                self.send_response(200)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                self.wfile.write(b"%x\r\n" % reply["one_chunk"])
                left = min(reply["one_chunk"], reply.get("send", 1 << 62))
                while left > 0:
                    part = block[: min(left, len(block))]
                    self.wfile.write(part)
                    left -= len(part)
                self.close_connection = True
                return True
            if "bomb" in reply:
                # Zeros compressed as they are sent: a few kilobytes on the
                # wire for every megabyte unpacked.
                self.send_response(200)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Connection", "close")
                self.end_headers()
                packer = zlib.compressobj(9, zlib.DEFLATED, 31)
                zeros = b"0" * 1048576
                for _ in range(reply["bomb"] // len(zeros)):
                    self.wfile.write(packer.compress(zeros))
                self.wfile.write(packer.flush())
                self.close_connection = True
                return True
            if "trickle" in reply:
                self.send_response(200)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.flush()
                for _ in range(1000000):
                    time.sleep(reply["trickle"])
                    self.wfile.write(b"x")
                    self.wfile.flush()
                return True
        except OSError:
            self.close_connection = True
            return True
        return False

    def send_generated(self, g):
        """A sender a property test made: header lines of a kilobyte, an
        encoding, a stated length kept or not, and pieces (chunks with their
        declared size when chunked) with a pause after each; the connection
        closes at the end."""
        packer = zlib.compressobj(1, zlib.DEFLATED, 31) if g.get("gzip") else None
        packed = bytearray()

        block = b"x" * 65536

        def body(n):
            if packer is None:
                return block if n == len(block) else block[:n]
            while len(packed) < n:
                packed.extend(packer.compress(b"0" * 1048576))
            out = bytes(packed[:n])
            del packed[:n]
            return out

        try:
            self.send_response(200)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            for i in range(g.get("headers", 0)):
                self.send_header("X-Gen-%d" % i, "g" * 1000)
            if packer is not None:
                self.send_header("Content-Encoding", "gzip")
            if g.get("chunked"):
                self.send_header("Transfer-Encoding", "chunked")
            elif g.get("length") is not None:
                self.send_header("Content-Length", str(g["length"]))
            self.send_header("Connection", "close")
            self.end_headers()
            for declared, sent, pause in g.get("pieces", []):
                if g.get("chunked"):
                    ext = b";e=" + b"x" * g["ext"] if g.get("ext") else b""
                    self.wfile.write(b"%x" % declared + ext + b"\r\n")
                left = sent
                while left > 0:
                    part = min(left, 65536)
                    self.wfile.write(body(part))
                    left -= part
                # A chunk kept to its size ends as chunks do.
                if g.get("chunked") and sent == declared:
                    self.wfile.write(b"\r\n")
                self.wfile.flush()
                if pause:
                    time.sleep(pause / 1000.0)
            if g.get("chunked") and g.get("end"):
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True
        return True

    def send_honest(self, h):
        data = h.get("body", "").encode("utf-8")
        if h.get("gzip"):
            data = gzip.compress(data, 6)
        framing = h.get("framing", "length")
        keep = h.get("keepalive", True) and framing != "close"
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        for i in range(h.get("headers", 0)):
            self.send_header("X-Gen-%d" % i, "g" * 1000)
        if h.get("gzip"):
            self.send_header("Content-Encoding", "gzip")
        if framing == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
        elif framing == "length":
            self.send_header("Content-Length", str(len(data)))
        if not keep:
            self.send_header("Connection", "close")
        self.end_headers()
        if framing == "chunked":
            step = max(1, h.get("chunk", 65536))
            ext = b";e=" + b"x" * h.get("ext", 0) if h.get("ext") else b""
            for at in range(0, len(data), step):
                part = data[at:at + step]
                self.wfile.write(b"%x" % len(part) + ext + b"\r\n" + part + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(data)
        self.wfile.flush()
        self.close_connection = not keep
        return True

    do_GET = handle_any
    do_POST = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True


class Server6(Server):
    address_family = socket.AF_INET6


def main():
    server = Server6(("::1", 0), Handler) if "--ipv6" in sys.argv else Server(("127.0.0.1", 0), Handler)
    if "--cert" in sys.argv:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[sys.argv.index("--cert") + 1], sys.argv[sys.argv.index("--key") + 1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
