#!/usr/bin/python3
"""Reads calendars back with python3-icalendar and with libical, and prints, as JSON per file,
the events each library sees and libical's errors (X-LIC-ERROR properties)."""
import json
import sys

import gi

gi.require_version("ICalGLib", "3.0")
from gi.repository import ICalGLib as ICal  # noqa: E402
import icalendar  # noqa: E402


def par_icalendar(octets):
    cal = icalendar.Calendar.from_ical(octets)
    evenements = []
    for ev in cal.walk("VEVENT"):
        evenements.append({
            "summary": str(ev.get("SUMMARY")),
            "status": str(ev.get("STATUS")),
            "description": None if ev.get("DESCRIPTION") is None else str(ev.get("DESCRIPTION")),
            "uid": str(ev.get("UID")),
            "dtstart": ev.decoded("DTSTART").isoformat(),
            "dtend": ev.decoded("DTEND").isoformat(),
            "dtstamp": ev.decoded("DTSTAMP").isoformat(),
        })
    return {"prodid": str(cal.get("PRODID")), "evenements": evenements}


def date_ical(t):
    return "%04d-%02d-%02d" % (t.get_year(), t.get_month(), t.get_day())


def par_libical(texte):
    comp = ICal.Component.new_from_string(texte)
    erreurs = []

    def chercher(c):
        p = c.get_first_property(ICal.PropertyKind.XLICERROR_PROPERTY)
        while p is not None:
            erreurs.append(p.as_ical_string())
            p = c.get_next_property(ICal.PropertyKind.XLICERROR_PROPERTY)
        s = c.get_first_component(ICal.ComponentKind.ANY_COMPONENT)
        while s is not None:
            chercher(s)
            s = c.get_next_component(ICal.ComponentKind.ANY_COMPONENT)

    chercher(comp)
    evenements = []
    ev = comp.get_first_component(ICal.ComponentKind.VEVENT_COMPONENT)
    while ev is not None:
        stamp = ev.get_dtstamp()
        statut = ev.get_first_property(ICal.PropertyKind.STATUS_PROPERTY)
        evenements.append({
            "summary": ev.get_summary(),
            "status": statut.get_value_as_string() if statut else None,
            "description": ev.get_description(),
            "uid": ev.get_uid(),
            "dtstart": date_ical(ev.get_dtstart()),
            "dtend": date_ical(ev.get_dtend()),
            "dtstamp": "%s utc=%d" % (stamp.as_ical_string(), 1 if stamp.is_utc() else 0),
        })
        ev = comp.get_next_component(ICal.ComponentKind.VEVENT_COMPONENT)
    prodid = comp.get_first_property(ICal.PropertyKind.PRODID_PROPERTY)
    return {"prodid": prodid.get_prodid() if prodid else None, "evenements": evenements, "erreurs": erreurs}


resultat = {}
for chemin in sys.argv[1:]:
    with open(chemin, "rb") as f:
        octets = f.read()
    resultat[chemin] = {"icalendar": par_icalendar(octets), "libical": par_libical(octets.decode("utf-8"))}
print(json.dumps(resultat, ensure_ascii=False))
