#!/usr/bin/python3
"""A mail server for the tests, on 127.0.0.1 and a free port (printed as "PORT n" once ready).

Every message received is kept in the output folder as n.eml with n.json (envelope sender,
recipients, connection number); the count of connections is in connexions.txt. Options: a
user and password to require (AUTH PLAIN or LOGIN without TLS), addresses to refuse at
RCPT TO, or --muet: accept connections and never answer."""
import argparse
import asyncio
import json
import os
import socket
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument('--sortie', required=True)
parser.add_argument('--utilisateur')
parser.add_argument('--motpasse')
parser.add_argument('--refuser', action='append', default=[])
parser.add_argument('--muet', action='store_true')
args = parser.parse_args()
os.makedirs(args.sortie, exist_ok=True)

if args.muet:
    ecoute = socket.socket()
    ecoute.bind(('127.0.0.1', 0))
    ecoute.listen(5)
    print('PORT', ecoute.getsockname()[1], flush=True)
    gardees = []
    while True:
        connexion, _ = ecoute.accept()
        gardees.append(connexion)  # held open, never answered

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword, SMTP

etat = {'connexions': 0, 'messages': 0}
verrou = threading.Lock()


class Gestionnaire:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuser:
            return '550 5.1.1 Destinataire inconnu'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        with verrou:
            etat['messages'] += 1
            n = etat['messages']
        with open(os.path.join(args.sortie, '%d.eml' % n), 'wb') as f:
            f.write(envelope.original_content)
        with open(os.path.join(args.sortie, '%d.json' % n), 'w') as f:
            json.dump({'de': envelope.mail_from, 'a': envelope.rcpt_tos, 'connexion': session.numero}, f)
        return '250 Message accepted'


def authentifier(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.utilisateur \
        and auth_data.password.decode() == args.motpasse
    return AuthResult(success=ok)


class Serveur(SMTP):
    async def _handle_client(self):
        with verrou:
            etat['connexions'] += 1
            self.session.numero = etat['connexions']
            with open(os.path.join(args.sortie, 'connexions.txt'), 'w') as f:
                f.write(str(etat['connexions']))
        await super()._handle_client()


class Controleur(Controller):
    def factory(self):
        options = {}
        if args.utilisateur:
            options = dict(authenticator=authentifier, auth_required=True, auth_require_tls=False)
        return Serveur(self.handler, **options)


sonde = socket.socket()
sonde.bind(('127.0.0.1', 0))
port = sonde.getsockname()[1]
sonde.close()
controleur = Controleur(Gestionnaire(), hostname='127.0.0.1', port=port)
controleur.start()
# The controller's own check connection is not counted.
with verrou:
    etat['connexions'] = 0
    if os.path.exists(os.path.join(args.sortie, 'connexions.txt')):
        os.remove(os.path.join(args.sortie, 'connexions.txt'))
print('PORT', port, flush=True)
try:
    while True:
        time.sleep(3600)
except KeyboardInterrupt:
    controleur.stop()
