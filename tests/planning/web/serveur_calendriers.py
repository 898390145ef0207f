#!/usr/bin/python3
"""An HTTP server for the calendar tests, on 127.0.0.1 and a free port written into <fichier-port>.
Serves the files of <racine>, and a few misbehaving addresses:
  /statut/<code>          that answer with an HTML body
  /page                   a login page (200, text/html)
  /muet                   accepts and never answers
  /gros                   6 MB that start like a calendar
  /goutte                 a calendar that never ends, a line every 0.2 s
  /redirige/<n>/<chemin>  n redirections, then <chemin>
Runs until killed."""
import http.server
import os
import sys
import time

racine, fichier_port = sys.argv[1], sys.argv[2]


class Gestionnaire(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=racine, **kwargs)

    def log_message(self, *args):
        pass

    def repondre(self, code, corps, type_="text/html"):
        self.send_response(code)
        self.send_header("Content-Type", type_)
        self.send_header("Content-Length", str(len(corps)))
        self.end_headers()
        self.wfile.write(corps)

    def do_GET(self):
        parties = self.path.split("/")
        if self.path.startswith("/statut/"):
            self.repondre(int(parties[2]), b"<html><body>Erreur</body></html>")
        elif self.path == "/page":
            self.repondre(200, b"<!DOCTYPE html>\n<html><body><form>Connexion</form></body></html>")
        elif self.path == "/muet":
            time.sleep(30)
        elif self.path == "/gros":
            self.send_response(200)
            self.send_header("Content-Type", "text/calendar")
            self.end_headers()
            self.wfile.write(b"BEGIN:VCALENDAR\r\n")
            ligne = b"X-REMPLISSAGE:" + b"x" * 60 + b"\r\n"
            for _ in range(6 * 1024 * 1024 // len(ligne) + 1):
                self.wfile.write(ligne)
        elif self.path == "/goutte":
            self.send_response(200)
            self.send_header("Content-Type", "text/calendar")
            self.end_headers()
            self.wfile.write(b"BEGIN:VCALENDAR\r\n")
            try:
                while True:
                    self.wfile.write(b"X-A:b\r\n")
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
        elif self.path.startswith("/redirige/"):
            n = int(parties[2])
            suite = "/".join(parties[3:])
            self.send_response(302)
            self.send_header("Location", "/redirige/%d/%s" % (n - 1, suite) if n > 1 else "/" + suite)
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            super().do_GET()


serveur = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Gestionnaire)
serveur.daemon_threads = True
with open(fichier_port + ".tmp", "w") as f:
    f.write(str(serveur.server_address[1]))
os.replace(fichier_port + ".tmp", fichier_port)
serveur.serve_forever()
