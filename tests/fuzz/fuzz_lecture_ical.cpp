// libFuzzer target of the iCalendar reader: every calendar comes from the internet. Besides
// the sanitizers' findings, a calendar read as valid must hold readable events.

#include "planning/LectureICal.h"

#include <QByteArray>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    static const QTimeZone paris("Europe/Paris");
    const QByteArray octets = QByteArray::fromRawData(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const velorin::CalendrierLu lu = velorin::lireICal(octets, paris);
    if (lu.valide == !lu.erreur.isEmpty()) std::abort();
    for (const velorin::EvenementICal& e : lu.evenements)
        if (!e.DateDeb.isValid() || !e.DateFin.isValid() || e.DateFin < e.DateDeb || e.UID.isEmpty()) std::abort();
    return 0;
}
