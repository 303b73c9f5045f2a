#!/usr/bin/env python3
# A loopback HTTPS file server for the update check's tests, with three extras: /redirect?to=URL
# answers 302 to URL, /stall never answers, and /endless sends white space without end. Beside
# it, a plain TCP listener that only notes each connection it receives in "plain-hits".
# Usage: update_server.py SITE_DIR CERT KEY PORT_FILE; PORT_FILE receives "HTTPS_PORT PLAIN_PORT".
import http.server, os, socket, ssl, sys, threading, time, urllib.parse

site, cert, key, port_file = sys.argv[1:5]
plain = socket.create_server(("127.0.0.1", 0))

def note_plain_connections():
    while True:
        connection, _ = plain.accept()
        with open(os.path.join(os.path.dirname(port_file), "plain-hits"), "a") as hits:
            hits.write("hit\n")
        connection.close()

threading.Thread(target=note_plain_connections, daemon=True).start()

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=site, **kwargs)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", urllib.parse.parse_qs(url.query)["to"][0])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif url.path == "/stall":
            time.sleep(60)
        elif url.path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b" " * 65536)
            except OSError:
                pass
        else:
            super().do_GET()

    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write("%d %d" % (server.server_address[1], plain.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
