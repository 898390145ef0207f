#!/usr/bin/python3
"""A real FTP server for the tests, on 127.0.0.1 and a free port printed on the first line:
anonymous users write in <racine>/anonyme, user "velorin" (password "secret") in
<racine>/velorin. Runs until killed."""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

racine = sys.argv[1]
for d in ("anonyme", "velorin"):
    os.makedirs(os.path.join(racine, d), exist_ok=True)
autorisations = DummyAuthorizer()
autorisations.add_anonymous(os.path.join(racine, "anonyme"), perm="elradfmw")
autorisations.add_user("velorin", "secret", os.path.join(racine, "velorin"), perm="elradfmw")
FTPHandler.authorizer = autorisations
FTPHandler.passive_ports = None
FTPHandler.auth_failed_timeout = 0.1  # a refused password answers at once
logging.basicConfig(level=logging.CRITICAL)
serveur = FTPServer(("127.0.0.1", 0), FTPHandler)
print(serveur.socket.getsockname()[1], flush=True)
serveur.serve_forever()
