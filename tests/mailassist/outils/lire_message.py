#!/usr/bin/python3
"""Reads a mail message file with Python's own parser and prints what a mail client sees, as JSON."""
import email
import email.policy
import hashlib
import json
import sys

brut = open(sys.argv[1], 'rb').read()
message = email.message_from_bytes(brut, policy=email.policy.default)
to = message['To']
texte = message.get_body(('plain',)) if message.is_multipart() else message
pieces = [{'nom': p.get_filename(), 'type': p.get_content_type(), 'taille': len(p.get_content()),
           'sha256': hashlib.sha256(p.get_content()).hexdigest()} for p in message.iter_attachments()]
print(json.dumps({
    'entetes': [k for k, _ in message.items()],
    'objet': str(message['Subject']),
    'a': [a.addr_spec for a in to.addresses],
    'noms': [a.display_name for a in to.addresses],
    'de': str(message['From']),
    'date': str(message['Date']),
    'id': str(message['Message-ID']),
    'corps': texte.get_content().replace('\r\n', '\n'),
    'copie': [a.addr_spec for a in message['Cc'].addresses] if message['Cc'] else [],
    'pieces': pieces,
    'lignes_max': max(len(l) for l in brut.split(b'\r\n')),
    'lf_seuls': brut.replace(b'\r\n', b'').count(b'\n'),
    'defauts': [type(d).__name__ for part in message.walk() for d in part.defects] + [type(d).__name__ for d in to.defects],
}, ensure_ascii=False))
