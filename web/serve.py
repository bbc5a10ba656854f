"""Serves the browser build: python3 serve.py SITE_DIR PORT [HOST] (HOST 127.0.0.1 by default;
0.0.0.0 lets a phone on the same network open it)."""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        # A rebuilt game is fetched again, never an old copy from the cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if "-q" not in sys.argv:
            super().log_message(fmt, *args)


def make_server(site, port, host="127.0.0.1"):
    handler = functools.partial(Handler, directory=site)
    return http.server.ThreadingHTTPServer((host, port), handler)


if __name__ == "__main__":
    site, port = sys.argv[1], int(sys.argv[2])
    host = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    server = make_server(site, port, host)
    print(f"serving {site} on http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
