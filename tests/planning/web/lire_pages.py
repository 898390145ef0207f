#!/usr/bin/python3
"""Parses web pages as a browser would (html5lib) and prints, as JSON per file, the element
names, the texts and the title attributes, so the tests see what a visitor gets."""
import json
import sys

import html5lib

resultat = {}
for chemin in sys.argv[1:]:
    with open(chemin, "rb") as f:
        octets = f.read()
    parseur = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    arbre = parseur.parse(octets, transport_encoding="windows-1252")
    elements, titres, textes, clics = set(), [], [], []
    for e in arbre.iter():
        if not isinstance(e.tag, str):
            continue
        elements.add(e.tag)
        if "title" in e.attrib:
            titres.append(e.attrib["title"])
        if "onclick" in e.attrib:
            clics.append(e.attrib["onclick"])
        if e.tag in ("td", "a", "option", "div", "span") and e.text:
            textes.append(e.text)
    resultat[chemin] = {
        "elements": sorted(elements),
        "titres": titres,
        "textes": textes,
        "clics": clics,
        "erreurs": len(parseur.errors),
    }
print(json.dumps(resultat, ensure_ascii=False))
