/*
 * Turns the bytes of an iCalendar feed into events, each with a first and a last night, or into an
 * invalid result that carries a French reason. lignesDepliees splits and unfolds the raw bytes,
 * decoder turns each logical line into text, and analyser splits it into name, parameters and
 * value. lireICal then follows the BEGIN/END nesting to gather each VEVENT's properties and each
 * VTIMEZONE's observances, keyed by TZID. Dates are read only after the whole VCALENDAR has
 * closed, through LecteurDates, which brings every moment to the local zone before taking its day.
 * A last pass gives shared UIDs their start day and drops exact repeats, so each sync sees one
 * stable identity per event.
 */
#include "planning/LectureICal.h"

#include "base/DatesFr.h"
#include "base/Windows1252.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace velorin {

namespace {

// A logical line after unfolding, still as raw bytes; numero lets error messages point at the
// file's own line.
struct Ligne {
    QByteArray octets;
    int numero = 0; // of its first physical line
};

// Folded lines are joined on their bytes, before decoding: platforms fold at 75 octets, which
// may cut a UTF-8 character in two.
QList<Ligne> lignesDepliees(const QByteArray& octets)
{
    QList<Ligne> lignes;
    int numero = 0;
    // A UTF-8 byte-order mark is skipped, so the first line can still be compared with
    // BEGIN:VCALENDAR.
    qsizetype debut = octets.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (debut < octets.size()) {
        qsizetype fin = octets.indexOf('\n', debut);
        if (fin < 0) fin = octets.size();
        QByteArrayView ligne(octets.constData() + debut, fin - debut);
        debut = fin + 1;
        // Every physical line is counted, blank and continuation ones included, so numero matches
        // the file as a text editor shows it.
        ++numero;
        // Only the CR of a CR LF is dropped; a file with bare LF endings reads the same.
        if (ligne.endsWith('\r')) ligne.chop(1);
        // Only the first space or tab is the fold marker and is removed; the rest of the line is
        // glued to the previous logical line. A leading indented line with nothing before it is
        // kept as a line of its own.
        if ((ligne.startsWith(' ') || ligne.startsWith('\t')) && !lignes.isEmpty()) {
            lignes.last().octets += ligne.sliced(1);
            continue;
        }
        // Blank lines are dropped, but only after the fold test, so a folded line made of a single
        // space adds nothing and is not mistaken for a new line.
        if (ligne.trimmed().isEmpty()) continue;
        lignes.append({ligne.toByteArray(), numero});
    }
    return lignes;
}

// Decodes one logical line: ASCII as is, else strict UTF-8, else Windows-1252, so a feed in either
// encoding reads without a declared charset.
QString decoder(const QByteArray& octets)
{
    // Most lines are plain ASCII, read as they are.
    if (std::all_of(octets.cbegin(), octets.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(octets);
    // Stateless: each line is decoded on its own, with nothing carried over from the line before.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8(octets);
    if (!utf8.hasError()) return texte;
    return depuisWindows1252(octets);
}

// One content line split up; valeur is everything after the separating colon, untrimmed and with
// its TEXT escapes still in place.
struct Propriete {
    QString nom; // upper case
    QHash<QString, QString> parametres; // upper-case names, quotes removed
    QString valeur;
};

// Splits NAME;PARAM=v;PARAM="x;y":value. For example DTSTART;TZID="Europe/Paris":20260610T140000
// gives the name DTSTART, the parameter TZID set to Europe/Paris and the value 20260610T140000.
std::optional<Propriete> analyser(const QString& ligne)
{
    Propriete p;
    qsizetype i = 0;
    const qsizetype n = ligne.size();
    while (i < n && ligne[i] != u';' && ligne[i] != u':') ++i;
    p.nom = ligne.left(i).trimmed().toUpper();
    while (i < n && ligne[i] == u';') {
        // i moves past the ';' onto the first character of the parameter's name.
        const qsizetype debut = ++i;
        while (i < n && ligne[i] != u'=' && ligne[i] != u';' && ligne[i] != u':') ++i;
        const QString nom = ligne.mid(debut, i - debut).trimmed().toUpper();
        QString valeur;
        // A parameter without '=' is kept with an empty value.
        if (i < n && ligne[i] == u'=') {
            ++i;
            bool guillemets = false;
            // Inside double quotes, ';' and ':' belong to the value; the quotes themselves are not
            // kept.
            while (i < n && (guillemets || (ligne[i] != u';' && ligne[i] != u':'))) {
                if (ligne[i] == u'"')
                    guillemets = !guillemets;
                else
                    valeur += ligne[i];
                ++i;
            }
        }
        // A parameter given twice keeps its last value, since QHash::insert replaces.
        p.parametres.insert(nom, valeur);
    }
    // No colon after the parameters, or no name, means the line is not a property.
    if (i >= n || ligne[i] != u':' || p.nom.isEmpty()) return std::nullopt;
    // The value runs from the first colon outside quotes to the end, so colons inside it are kept.
    p.valeur = ligne.mid(i + 1);
    return p;
}

// Wall-clock times of a described zone are compared as written: held as UTC, so that the
// guest house's own zone never moves one that falls in its summer-time gap.
QDateTime heureMurale(const QDate& jour, const QTime& heure)
{
    // Tagging a wall-clock time as UTC makes comparisons plain arithmetic on the written numbers,
    // with no gap or overlap adjustment.
    return QDateTime(jour, heure, Qt::UTC);
}

// One STANDARD or DAYLIGHT part of a VTIMEZONE: from its start (and each year again when it
// has a yearly rule by month and week day), local time is UTC + decalageVers.
struct Observance {
    // An unreadable DTSTART leaves this invalid.
    QDateTime debut; // wall-clock, as written (heureMurale)
    // Seconds east of UTC after the change.
    int decalageVers = 0;
    // Seconds east of UTC before the change; only the first observance's value is used, as the
    // offset before any known change.
    int decalageDepuis = 0;
    int mois = 0; // BYMONTH of a yearly rule; 0: no rule
    int rang = 0; // of BYDAY: 1..5, or -1 for the last
    // Same numbering as QDate::dayOfWeek, so jourDeRegle can compare the two directly.
    int jourSemaine = 0; // 1 Monday .. 7 Sunday
};

// Reads +HHMM or +HHMMSS as seconds: -0430 gives -(4×3600 + 30×60) = -16200. Anything unreadable
// gives 0, that is UTC.
int lireDecalage(const QString& texte)
{
    static const QRegularExpression forme(QStringLiteral("^([+-])(\\d\\d)(\\d\\d)(\\d\\d)?$"));
    const auto m = forme.match(texte.trimmed());
    if (!m.hasMatch()) return 0;
    // Without seconds the fourth group is empty and toInt gives 0.
    const int secondes = m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60 + m.captured(4).toInt();
    return m.captured(1) == u"-" ? -secondes : secondes;
}

// The day a yearly BYMONTH/BYDAY rule falls on in a given year, or an invalid date when the month
// or week day is out of range or the rank lies past the month's end.
QDate jourDeRegle(int annee, const Observance& o)
{
    if (!QDate(annee, o.mois, 1).isValid() || o.jourSemaine < 1 || o.jourSemaine > 7) return {};
    // Positive rank: the first matching week day of the month, then whole weeks on. In March 2026
    // the first Sunday is the 1st, so rank 2 gives the 8th.
    if (o.rang > 0) {
        QDate jour(annee, o.mois, 1);
        while (jour.dayOfWeek() != o.jourSemaine) jour = jour.addDays(1);
        jour = jour.addDays(7 * (o.rang - 1));
        // A fifth week day that spills into the next month means the rule makes no change that
        // year.
        return jour.month() == o.mois ? jour : QDate();
    }
    // Any other rank counts back from the month's last day: for the last Sunday of March 2026, the
    // 31st is a Tuesday, so stepping back gives the 29th.
    QDate jour = QDate(annee, o.mois, 1).addMonths(1).addDays(-1);
    if (!jour.isValid()) return {};
    while (jour.dayOfWeek() != o.jourSemaine) jour = jour.addDays(-1);
    return jour;
}

// The observances of one VTIMEZONE, used for a TZID that neither the system nor the Windows name
// table knows.
struct FuseauDecrit {
    QList<Observance> observances;

    // The offset in force at a local time: that of the latest change at or before it.
    int decalage(const QDateTime& local) const
    {
        std::optional<QDateTime> dernier;
        // Before any known change the zone is on the first observance's "from" offset; a
        // description with no observance gives UTC.
        int resultat = observances.isEmpty() ? 0 : observances.first().decalageDepuis;
        const auto retenir = [&](const QDateTime& moment, int decalageVers) {
            // Strictly later only: of two changes at the same moment, the first one met is kept.
            if (moment <= local && (!dernier || moment > *dernier)) {
                dernier = moment;
                resultat = decalageVers;
            }
        };
        for (const Observance& o : observances) {
            // Without a yearly rule an observance is a single change at its own DTSTART.
            if (o.mois == 0) {
                retenir(o.debut, o.decalageVers);
                continue;
            }
            // A yearly rule falls at most once a year, so its latest occurrence at or before the
            // time asked lies in that year or the one before.
            for (int annee = local.date().year() - 1; annee <= local.date().year(); ++annee) {
                const QDate jour = jourDeRegle(annee, o);
                if (!jour.isValid()) continue;
                const QDateTime moment = heureMurale(jour, o.debut.time());
                // Occurrences before the observance's own DTSTART have not started yet.
                if (moment >= o.debut) retenir(moment, o.decalageVers);
            }
        }
        return resultat;
    }
};

QString entreGuillemets(const QString& texte)
{
    return u"« "_qs + texte + u" »"_qs;
}

// Holds a reference to the VTIMEZONE hash, which must outlive it; local is the zone every moment
// is brought to.
struct LecteurDates {
    const QHash<QString, FuseauDecrit>& fuseaux;
    QTimeZone local;

    // A DATE or DATE-TIME value; nullopt when it cannot be read. seulementDate tells a day
    // from a moment.
    std::optional<QDateTime> lire(const Propriete& p, bool& seulementDate) const
    {
        // yyyyMMdd, or yyyyMMddTHHmmss with a final Z for UTC; read digit by digit: a feed holds
        // thousands of dates.
        const QString v = p.valeur.trimmed();
        // Returns -1 as soon as a character is not a digit; callers check the length first, so the
        // indices always lie inside v.
        const auto nombre = [&v](qsizetype debut, qsizetype taille) {
            int n = 0;
            for (qsizetype i = debut; i < debut + taille; ++i) {
                const char16_t c = v.at(i).unicode();
                if (c < u'0' || c > u'9') return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        // Only three shapes are accepted: 8 characters for a date, 15 for a local date-time, 16
        // for a UTC one ending in Z.
        if (v.size() != 8 && v.size() != 15 && v.size() != 16) return std::nullopt;
        const QDate jour(nombre(0, 4), nombre(4, 2), nombre(6, 2));
        // A year with a non-digit gives -1, which QDate accepts as a year before the era; checking
        // all eight digits rejects it.
        if (!jour.isValid() || nombre(0, 8) < 0) return std::nullopt;
        seulementDate = v.size() == 8;
        // A DATE is midnight of that day and is never moved to another zone, so its day stays as
        // written.
        if (seulementDate) return QDateTime(jour, QTime(0, 0));
        if (v.at(8) != u'T' || (v.size() == 16 && v.at(15) != u'Z')) return std::nullopt;
        const int h = nombre(9, 2);
        const int mi = nombre(11, 2);
        const int se = nombre(13, 2);
        if (h < 0 || mi < 0 || se < 0) return std::nullopt;
        const QTime heure(h, mi, se);
        // QTime rejects an hour of 24 or more and minutes or seconds of 60 or more.
        if (!heure.isValid()) return std::nullopt;
        // A UTC moment is converted before its day is taken: 20260610T230000Z read in a zone at
        // UTC+2 falls on the 11th.
        if (v.size() == 16) return QDateTime(jour, heure, Qt::UTC).toTimeZone(local);
        const QString tzid = p.parametres.value(QStringLiteral("TZID")).trimmed();
        // A floating time is built in the machine's local time and is not converted to local.
        if (tzid.isEmpty()) return QDateTime(jour, heure); // floating: the guest house's own time
        QTimeZone fuseau(tzid.toUtf8());
        if (!fuseau.isValid()) {
            // A Windows zone name is tried through its default IANA equivalent.
            const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid.toUtf8());
            if (!iana.isEmpty()) fuseau = QTimeZone(iana);
        }
        if (fuseau.isValid()) return QDateTime(jour, heure, fuseau).toTimeZone(local);
        // Neither the system nor the Windows table knows the name: the file's own VTIMEZONE
        // offsets are used.
        const auto decrit = fuseaux.constFind(tzid);
        if (decrit != fuseaux.cend()) {
            // The offset is looked up at the written wall-clock time, then applied as a
            // fixed-offset zone.
            const int decalage = decrit->decalage(heureMurale(jour, heure));
            return QDateTime(jour, heure, QTimeZone(decalage)).toTimeZone(local);
        }
        // An unknown zone without a description keeps the time as written, in the machine's local
        // time.
        return QDateTime(jour, heure);
    }
};

// DURATION: PnW, or PnDTnHnMnS (each part optional); nullopt when unreadable or negative.
std::optional<qint64> lireDuree(const QString& texte)
{
    // The optional leading '+' is the only sign allowed, so a negative duration fails the match.
    // P1DT12H gives 86400 + 43200 = 129600 seconds; a bare P or PT matches with every part empty
    // and gives 0.
    static const QRegularExpression forme(
        QStringLiteral("^\\+?P(?:(\\d+)W)?(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?)?$"));
    const auto m = forme.match(texte.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // Beyond a hundred million of any unit the sum would overflow; no event lasts that long.
    for (int i = 1; i <= 5; ++i)
        if (m.capturedLength(i) > 8) return std::nullopt;
    // With at most eight digits per part, the largest sum (99999999 weeks of 604800 seconds) still
    // fits in a qint64.
    return m.captured(1).toLongLong() * 7 * 86400 + m.captured(2).toLongLong() * 86400
        + m.captured(3).toLongLong() * 3600 + m.captured(4).toLongLong() * 60 + m.captured(5).toLongLong();
}

// The properties of one top-level VEVENT, kept as read until the dates can be interpreted; ligne
// is that of its BEGIN.
struct EvenementBrut {
    int ligne = 0;
    QList<Propriete> proprietes;
    // The first property with that name; later repeats of it are ignored.
    const Propriete* trouver(const char* nom) const
    {
        for (const Propriete& p : proprietes)
            if (p.nom == QLatin1String(nom)) return &p;
        return nullptr;
    }
};

} // namespace

// A backslash yields the character after it, except n or N, which yield a newline; a backslash at
// the very end is kept. a\,b\nc becomes "a,b", a line break, then "c".
QString texteICal(const QString& valeur)
{
    QString texte;
    texte.reserve(valeur.size());
    for (qsizetype i = 0; i < valeur.size(); ++i) {
        const QChar c = valeur[i];
        if (c != u'\\' || i + 1 == valeur.size()) {
            texte += c;
            continue;
        }
        const QChar suivant = valeur[++i];
        texte += (suivant == u'n' || suivant == u'N') ? QChar(u'\n') : suivant;
    }
    return texte;
}

CalendrierLu lireICal(const QByteArray& octets, const QTimeZone& fuseauLocal)
{
    CalendrierLu resultat;
    // Clears whatever was gathered, so an invalid result never carries a partial list of events.
    const auto echec = [&](const QString& raison) {
        resultat.valide = false;
        resultat.erreur = raison;
        resultat.evenements.clear();
        resultat.remarques.clear();
        return resultat;
    };
    const QList<Ligne> lignes = lignesDepliees(octets);
    if (lignes.isEmpty()) return echec(u"le calendrier reçu est vide"_qs);
    // Only the first logical line decides whether the content is an HTML page or some other
    // non-calendar.
    const QByteArray premiere = lignes.first().octets.trimmed().toUpper();
    if (premiere.startsWith('<'))
        return echec(u"l'adresse a renvoyé une page web et non un calendrier (une page de connexion ?)"_qs);
    if (premiere != "BEGIN:VCALENDAR") return echec(u"le fichier reçu n'est pas un calendrier iCalendar"_qs);

    QHash<QString, FuseauDecrit> fuseaux;
    QList<EvenementBrut> evenements;
    // The stack of open component names, outermost first.
    QStringList composants;
    // These hold the time zone, observance and event being filled; each is reset at its own BEGIN.
    FuseauDecrit fuseau;
    QString nomFuseau;
    Observance observance;
    EvenementBrut evenement;
    bool fin = false;
    for (const Ligne& l : lignes) {
        auto propriete = analyser(decoder(l.octets));
        // A line without a colon or a name, for example, is skipped without failing the file.
        if (!propriete) continue; // not a property: ignored, as the standard asks of what it does not know
        Propriete& p = *propriete;
        // Taken before BEGIN or END changes the stack, so at an END it is still the component
        // being closed.
        const QString courant = composants.isEmpty() ? QString() : composants.last();
        if (p.nom == u"BEGIN") {
            const QString nom = p.valeur.trimmed().toUpper();
            composants.append(nom);
            if (nom == u"VEVENT") evenement = {l.numero, {}};
            if (nom == u"VTIMEZONE") {
                fuseau = {};
                nomFuseau.clear();
            }
            if (nom == u"STANDARD" || nom == u"DAYLIGHT") observance = {};
            continue;
        }
        if (p.nom == u"END") {
            const QString nom = p.valeur.trimmed().toUpper();
            // An END must close the innermost open component, or the whole file is refused.
            if (composants.isEmpty() || composants.last() != nom)
                return echec(u"le calendrier est mal formé (ligne %1)"_qs.arg(l.numero));
            composants.removeLast();
            // Only events directly inside the VCALENDAR are kept.
            if (nom == u"VEVENT" && composants.size() == 1 && composants.first() == u"VCALENDAR")
                evenements.append(std::move(evenement));
            // A VTIMEZONE without a TZID is dropped; a TZID given twice keeps its last
            // description.
            if (nom == u"VTIMEZONE" && !nomFuseau.isEmpty()) fuseaux.insert(nomFuseau, fuseau);
            if ((nom == u"STANDARD" || nom == u"DAYLIGHT") && courant == nom) fuseau.observances.append(observance);
            // fin is set only when the outermost VCALENDAR closes; any lines after it are still
            // read.
            if (nom == u"VCALENDAR" && composants.isEmpty()) fin = true;
            continue;
        }
        // Properties of a component nested in an event, such as an alarm, are not kept, because
        // courant is then that component.
        if (courant == u"VEVENT") {
            evenement.proprietes.append(std::move(p));
        } else if (courant == u"VTIMEZONE" && p.nom == u"TZID") {
            nomFuseau = p.valeur.trimmed();
        } else if (courant == u"STANDARD" || courant == u"DAYLIGHT") {
            if (p.nom == u"DTSTART") {
                const QString v = p.valeur.trimmed();
                // The first eight characters are the date and the six after the 'T' the time, read
                // as wall-clock; an unreadable value gives an invalid moment.
                observance.debut = heureMurale(QDate::fromString(v.left(8), QStringLiteral("yyyyMMdd")),
                    QTime::fromString(v.mid(9, 6), QStringLiteral("HHmmss")));
            } else if (p.nom == u"TZOFFSETTO")
                observance.decalageVers = lireDecalage(p.valeur);
            else if (p.nom == u"TZOFFSETFROM")
                observance.decalageDepuis = lireDecalage(p.valeur);
            else if (p.nom == u"RRULE") {
                static const QRegularExpression mois(QStringLiteral("BYMONTH=(\\d+)"));
                // An optional signed one-digit rank, then a week day; only the first day listed in
                // BYDAY is taken.
                static const QRegularExpression jour(QStringLiteral("BYDAY=([+-]?\\d)?(MO|TU|WE|TH|FR|SA|SU)"));
                const auto m = mois.match(p.valeur);
                const auto j = jour.match(p.valeur);
                // Without both parts, or with a month outside 1–12, the observance stays a single
                // change at its DTSTART.
                if (m.hasMatch() && j.hasMatch() && m.captured(1).toInt() >= 1 && m.captured(1).toInt() <= 12) {
                    static const QStringList jours{
                        u"MO"_qs, u"TU"_qs, u"WE"_qs, u"TH"_qs, u"FR"_qs, u"SA"_qs, u"SU"_qs};
                    observance.mois = m.captured(1).toInt();
                    // A week day with no rank is read as its first occurrence in the month.
                    observance.rang = j.captured(1).isEmpty() ? 1 : j.captured(1).toInt();
                    // A rank of 0 or of -2 or below is read as the month's last such week day.
                    if (observance.rang == 0 || observance.rang < -1) observance.rang = -1;
                    observance.jourSemaine = int(jours.indexOf(j.captured(2))) + 1;
                }
            }
        }
    }
    // A file cut off before its final END:VCALENDAR is refused rather than read in part.
    if (!fin) return echec(u"le calendrier reçu est incomplet (il manque sa fin)"_qs);

    // Dates are read only now, once every VTIMEZONE is known, wherever the zones appear in the
    // file.
    const LecteurDates dates{fuseaux, fuseauLocal};
    for (const EvenementBrut& e : evenements) {
        EvenementICal ev;
        if (const Propriete* p = e.trouver("SUMMARY")) ev.Resume = texteICal(p->valeur);
        if (const Propriete* p = e.trouver("DESCRIPTION")) ev.Description = texteICal(p->valeur);
        // Any status other than CANCELLED leaves annule false.
        if (const Propriete* p = e.trouver("STATUS")) ev.annule = p->valeur.trimmed().toUpper() == u"CANCELLED";
        const QString nom = ev.Resume.isEmpty() ? u"sans titre"_qs : ev.Resume;
        const Propriete* debut = e.trouver("DTSTART");
        if (!debut)
            return echec(
                u"l'événement %1 n'a pas de date de début (ligne %2)"_qs.arg(entreGuillemets(nom)).arg(e.ligne));
        bool debutJour = false;
        const auto momentDebut = dates.lire(*debut, debutJour);
        if (!momentDebut)
            return echec(u"la date %1 de l'événement %2 est illisible (ligne %3)"_qs
                             .arg(entreGuillemets(debut->valeur.trimmed()), entreGuillemets(nom))
                             .arg(e.ligne));
        std::optional<QDateTime> momentFin;
        if (const Propriete* p = e.trouver("DTEND")) {
            bool finJour = false;
            momentFin = dates.lire(*p, finJour);
            if (!momentFin)
                return echec(u"la date %1 de l'événement %2 est illisible (ligne %3)"_qs
                                 .arg(entreGuillemets(p->valeur.trimmed()), entreGuillemets(nom))
                                 .arg(e.ligne));
        } else if (const Propriete* d = e.trouver("DURATION")) {
            const auto duree = lireDuree(d->valeur);
            if (!duree)
                return echec(u"la durée %1 de l'événement %2 est illisible (ligne %3)"_qs
                                 .arg(entreGuillemets(d->valeur.trimmed()), entreGuillemets(nom))
                                 .arg(e.ligne));
            // A DURATION counts only when there is no DTEND.
            momentFin = momentDebut->addSecs(*duree);
        }
        // An end equal to the start passes and makes one night.
        if (momentFin && *momentFin < *momentDebut)
            return echec(u"l'événement %1 du %2 finit avant de commencer (ligne %3)"_qs
                             .arg(entreGuillemets(nom), dates::courte(momentDebut->date()))
                             .arg(e.ligne));
        // Traced: DTSTART 20260610 with DTEND 20260616 gives nights from the 10th to the 15th; a
        // timed event from 10/06 15:00 to 11/06 10:00 gives max(10th, 10th), a single night on the
        // 10th.
        ev.DateDeb = momentDebut->date();
        // The end is exclusive: a stay ending on the 16th has its last night on the 15th. No
        // end, or an end on the first day, is one night.
        ev.DateFin = momentFin ? std::max(ev.DateDeb, momentFin->date().addDays(-1)) : ev.DateDeb;
        if (const Propriete* p = e.trouver("UID")) ev.UID = p->valeur.trimmed();
        // With no UID, the identity is built from the nights and the summary, so it stays the same
        // from one sync to the next as long as those do not change.
        if (ev.UID.isEmpty())
            ev.UID = u"sans-uid:"_qs + ev.DateDeb.toString(Qt::ISODate) + u":"_qs + ev.DateFin.toString(Qt::ISODate)
                + u":"_qs + ev.Resume;
        // An overridden occurrence shares its series' UID; appending its RECURRENCE-ID keeps the
        // two apart.
        if (const Propriete* p = e.trouver("RECURRENCE-ID")) ev.UID += u"#"_qs + p->valeur.trimmed();
        // Recurrence rules are not expanded; a remark tells the owner so.
        if (e.trouver("RRULE") || e.trouver("RDATE"))
            resultat.remarques.append(u"L'événement %1 du %2 se répète : seule sa première occurrence est lue."_qs.arg(
                entreGuillemets(nom), dates::courte(ev.DateDeb)));
        resultat.evenements.append(ev);
    }

    // A UID should name one event; some feeds repeat it. Each repeated one is then known by its
    // start too, so that every sync pairs the same event with the same reservation.
    QHash<QString, int> occurrences;
    // UIDs are counted before any suffix is added.
    for (const EvenementICal& ev : std::as_const(resultat.evenements)) ++occurrences[ev.UID];
    QSet<QString> vus;
    QList<EvenementICal> distincts;
    for (EvenementICal& ev : resultat.evenements) {
        // Two events with UID abc starting on 10/06 and 20/06 become abc@20260610 and
        // abc@20260620; two with the same UID and the same start get the same name, and the second
        // is dropped with a remark.
        if (occurrences.value(ev.UID) > 1) ev.UID += u"@"_qs + ev.DateDeb.toString(u"yyyyMMdd"_qs);
        if (vus.contains(ev.UID)) {
            resultat.remarques.append(
                u"L'événement %1 du %2 figure deux fois dans le calendrier : il n'est lu qu'une fois."_qs.arg(
                    entreGuillemets(ev.Resume.isEmpty() ? u"sans titre"_qs : ev.Resume), dates::courte(ev.DateDeb)));
            continue;
        }
        vus.insert(ev.UID);
        distincts.append(std::move(ev));
    }
    // The events keep the order in which they first appeared.
    resultat.evenements = std::move(distincts);
    resultat.valide = true;
    return resultat;
}

} // namespace velorin
