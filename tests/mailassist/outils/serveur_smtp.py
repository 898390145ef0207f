#!/usr/bin/python3
"""A mail server for the tests, on 127.0.0.1 and a free port (written to port.txt of the output folder and printed as
"PORT n" once ready).

Every message received is kept in the output folder as n.eml with n.json (envelope sender,
recipients, connection number); the count of connections is in connexions.txt. Options: a
user and password to require (AUTH PLAIN or LOGIN without TLS), addresses to refuse at
RCPT TO, --tls CERT KEY to offer STARTTLS with that certificate and require it before any
mail (the log-in then only after it), or --muet: accept connections and never answer."""
import argparse
import asyncio
import json
import os
import socket
import sys

parser = argparse.ArgumentParser()
parser.add_argument('--sortie', required=True)
parser.add_argument('--utilisateur')
parser.add_argument('--motpasse')
parser.add_argument('--refuser', action='append', default=[])
parser.add_argument('--muet', action='store_true')
parser.add_argument('--tls', nargs=2, metavar=('CERT', 'CLE'))
args = parser.parse_args()
os.makedirs(args.sortie, exist_ok=True)


def annoncer(port):
    # The port, in port.txt of the output folder once the server listens (written aside, then
    # renamed, so a reader never sees half of it), and on the standard output.
    provisoire = os.path.join(args.sortie, 'port.tmp')
    with open(provisoire, 'w') as f:
        f.write(str(port))
    os.replace(provisoire, os.path.join(args.sortie, 'port.txt'))
    print('PORT', port, flush=True)


if args.muet:
    ecoute = socket.socket()
    ecoute.bind(('127.0.0.1', 0))
    ecoute.listen(5)
    annoncer(ecoute.getsockname()[1])
    gardees = []
    while True:
        connexion, _ = ecoute.accept()
        gardees.append(connexion)  # held open, never answered

from aiosmtpd.smtp import AuthResult, LoginPassword, SMTP

etat = {'connexions': 0, 'messages': 0}


class Gestionnaire:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuser:
            return '550 5.1.1 Destinataire inconnu'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        etat['messages'] += 1
        n = etat['messages']
        with open(os.path.join(args.sortie, '%d.eml' % n), 'wb') as f:
            f.write(envelope.original_content)
        with open(os.path.join(args.sortie, '%d.json' % n), 'w') as f:
            json.dump({'de': envelope.mail_from, 'a': envelope.rcpt_tos, 'connexion': server.numero,
                       'chiffre': session.ssl is not None}, f)
        return '250 Message accepted'


def authentifier(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.utilisateur \
        and auth_data.password.decode() == args.motpasse
    return AuthResult(success=ok, handled=False)


def nouvelle_connexion():
    etat['connexions'] += 1
    with open(os.path.join(args.sortie, 'connexions.txt'), 'w') as f:
        f.write(str(etat['connexions']))
    options = {}
    if args.utilisateur:
        options = dict(authenticator=authentifier, auth_required=True, auth_require_tls=bool(args.tls))
    if args.tls:
        import ssl
        contexte = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexte.load_cert_chain(*args.tls)
        options.update(tls_context=contexte, require_starttls=True)
    serveur = SMTP(Gestionnaire(), hostname='127.0.0.1', **options)
    serveur.numero = etat['connexions']
    return serveur


async def principal():
    boucle = asyncio.get_running_loop()
    ecoute = await boucle.create_server(nouvelle_connexion, '127.0.0.1', 0)
    annoncer(ecoute.sockets[0].getsockname()[1])
    await asyncio.Event().wait()


asyncio.run(principal())
