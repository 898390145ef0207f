// The web pages, the details script and the calendars, written from a small guest house and
// read back by html5lib, python3-icalendar and libical.

#include "PensionWeb.h"

#include "planning/PagesWeb.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

QJsonObject python(const char* script, const QStringList& fichiers)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_qs, QStringList{QStringLiteral(VELORIN_SCRIPTS_WEB "/") + QLatin1String(script)} + fichiers);
    p.waitForFinished(60000);
    const QByteArray sortie = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(sortie).object();
}

} // namespace

TEST(PagesWeb, TexteHtmlEtCouleurs)
{
    const struct {
        QString texte;
        bool balises;
        QString attendu;
    } cas[] = {
        {u""_qs, false, u"&nbsp"_qs},
        {u"O'Brien"_qs, false, u"O&#39;Brien"_qs},
        {u"Zoé \\ \"Bob\" <b>"_qs, false, u"Zo&eacute; \\ &quot;Bob&quot; &lt;b&gt;"_qs},
        {u"a&b\r\nc\nd"_qs, false, u"a&amp;b<br/>c<br/>d"_qs},
        {u"àâäçèéêëîïôöûü"_qs, false,
         u"&agrave;&acirc;&auml;&ccedil;&egrave;&eacute;&ecirc;&euml;&icirc;&iuml;&ocirc;&ouml;&ucirc;&uuml;"_qs},
        {u"Où € 😀"_qs, false, u"O&#249; &#8364; &#128512;"_qs},
        {u"Voir <a href='https://exemple.fr'>le gîte</a>"_qs, true,
         u"Voir <a href='https://exemple.fr'>le g&icirc;te</a>"_qs},
    };
    for (const auto& k : cas) EXPECT_EQ(TexteHtml(k.texte, k.balises), k.attendu) << k.texte.toStdString();
    EXPECT_EQ(CouleurHtml(0x0000FF), u"#FF0000"_qs); // red in the low byte
    EXPECT_EQ(CouleurHtml(0x123456), u"#563412"_qs);
    EXPECT_EQ(ChaineJavaScriptHtml(u"O'Brien \\ \"é\" <b>\n"_qs),
              u"\"O&#39;Brien \\\\ &quot;\\u00e9&quot; &lt;b&gt;\\u000a\""_qs);
}

TEST(PagesWeb, LignesICalPlieesEtEchappees)
{
    EXPECT_EQ(TexteICal(u"a\\b;c,d\r\ne\nf"_qs), u"a\\\\b\\;c\\,d\\ne\\nf"_qs);
    // 74 ASCII octets then "é" (2 octets): the fold may not split the letter.
    const QByteArray pliee = LigneICal(QString(74, u'x') + u"é"_qs + QString(200, u'y'));
    for (const QByteArray& l : pliee.split('\n')) {
        if (l.isEmpty()) continue;
        EXPECT_LE(l.size() - 1, 75) << l.toStdString(); // without its CR
        EXPECT_TRUE(QString::fromUtf8(l).toUtf8() == l) << "valid UTF-8 on every physical line";
    }
    QByteArray depliee = pliee;
    depliee.replace("\r\n ", "");
    EXPECT_EQ(QString::fromUtf8(depliee), QString(74, u'x') + u"é"_qs + QString(200, u'y') + u"\r\n"_qs);
    EXPECT_EQ(NomFichierICal(u"A/B\tC"_qs), u"zenda-A_B_C-1-calendar.ics"_qs);
}

TEST(PagesWeb, StyleEnColonnes)
{
    PensionWeb p;
    TOptionsPlanning o = p.periode("2026-07-01", "2026-07-31");
    o.AvecCapacite = true;
    p.sql("UPDATE prestation SET Nom = '' WHERE Identifiant = ?", {p.verte});
    const QStringList l = p.page(o, PensionWeb::exportation(stylesPlanning::EnColonnes));
    EXPECT_EQ(l.mid(0, 6), (QStringList{u"<html>"_qs, u"<head>"_qs, u"<title>Planning des r&eacute;servations</title>"_qs,
                                       u"<style type=\"text/css\">"_qs, u"<!--"_qs,
                                       u".chambrelibre {background-color : #00FF00;}"_qs}));
    EXPECT_TRUE(l.contains(u"Planning mis &agrave; jour le 10/07/2026"_qs));
    EXPECT_TRUE(l.contains(u"<td width=\"60\">&nbsp<br/> 2 pers. max.</td>"_qs)) << "a room without a name";
    EXPECT_TRUE(l.contains(u"<tr> <td colspan=\"4\" align=\"center\" class=\"titremois\">juillet 2026</td></tr>"_qs));
    const qsizetype jour10 = l.indexOf(u"<td>10/07/2026</td>"_qs);
    ASSERT_GT(jour10, 0);
    // Today is not past: booked (with the guest in the title, escaped), option, free.
    EXPECT_EQ(l.mid(jour10 + 1, 3),
              (QStringList{u"<td class=\"chambreoccupee\"><a href=\"#\" title=\"O&#39;Brien Zo&eacute; \\ &quot;Bob&quot; "
                           u"&lt;b&gt;\">O&#39;Brie</a></td>"_qs,
                           u"<td class=\"chambreoccupee\"><a href=\"#\" title=\"Option Martin Luc\">Option</a></td>"_qs,
                           u"<td class=\"chambreoccupee\"><a href=\"#\" title=\"Option Martin Luc\">Option</a></td>"_qs}));
    const qsizetype jour9 = l.indexOf(u"<td>09/07/2026</td>"_qs);
    EXPECT_EQ(l.mid(jour9 + 1, 3), QStringList(3, u"<td class=\"datepassee\">&nbsp;</td>"_qs)) << "past, booked or not";
    const qsizetype jour11 = l.indexOf(u"<td>11/07/2026</td>"_qs);
    EXPECT_EQ(l.at(jour11 + 2), u"<td class=\"chambrelibre\">&nbsp;</td>"_qs);
    EXPECT_EQ(l.last(), u"</html>"_qs);
}

TEST(PagesWeb, BlocsDeMois)
{
    PensionWeb p;
    p.env.horloge.reglerJour(jour("2026-01-01"));
    // February 2027 starts on a Monday and ends on a Sunday.
    const QStringList l = p.page(p.periode("2027-02-01", "2027-02-28"), PensionWeb::exportation(stylesPlanning::MoisParMois));
    const qsizetype debut = l.indexOf(u"<tr> <td colspan=\"7\" align=\"center\" class=\"titremois\">f&eacute;vrier 2027</td></tr>"_qs);
    ASSERT_GT(debut, 0);
    const qsizetype finBloc = l.indexOf(u"</table><br><br> </div>"_qs, debut);
    const QStringList bloc = l.mid(debut, finBloc - debut);
    EXPECT_EQ(bloc.count(u"<tr align=\"center\">"_qs), 4);
    EXPECT_EQ(bloc.count(u" </tr>"_qs), 4);
    EXPECT_EQ(bloc.count(u" <td>&nbsp;</td> "_qs), 0) << "no leading nor trailing empty cell";
    EXPECT_EQ(bloc.at(2), u"<tr align=\"center\">"_qs);
    EXPECT_EQ(bloc.at(3), u"<td class=\"chambrelibre\">1</td>"_qs);
    EXPECT_EQ(bloc.last(), u"<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
                           u"<td>&nbsp;</td></tr>"_qs);
}

TEST(PagesWeb, StylesGlobalEtParMoisEnLignes)
{
    PensionWeb p;
    // July 2026 begins on a Wednesday: two leading empty cells; the 10th has Bleue booked and
    // the two others on option, so it is occupied for the whole house; the 11th is free.
    QStringList l = p.page(p.periode("2026-07-01", "2026-07-31"), PensionWeb::exportation(stylesPlanning::MoisParMoisGlobal));
    qsizetype i = l.indexOf(u"<tr align=\"center\">"_qs);
    EXPECT_EQ(l.mid(i + 1, 3), (QStringList{u" <td>&nbsp;</td> "_qs, u" <td>&nbsp;</td> "_qs,
                                            u"<td class=\"datepassee\">1</td>"_qs}));
    EXPECT_TRUE(l.contains(u"<td class=\"chambreoccupee\">10</td>"_qs));
    EXPECT_TRUE(l.contains(u"<td class=\"chambrelibre\">11</td>"_qs));
    EXPECT_FALSE(l.join(u""_qs).contains(u"title="_qs)) << "the global calendar has no names";

    // September: 30 days, header's 31st cell empty, still 31 cells per room.
    l = p.page(p.periode("2026-09-01", "2026-09-30"), PensionWeb::exportation(stylesPlanning::ParMoisEnLignes));
    EXPECT_TRUE(l.contains(u"<td>&nbsp;</td></tr>"_qs));
    EXPECT_TRUE(l.contains(u"<td>30</td>"_qs));
    i = l.indexOf(u"<tr align=\"center\"><td class=\"titrechambre\">Bleue</td>"_qs);
    ASSERT_GT(i, 0);
    EXPECT_EQ(l.mid(i + 1, 30), QStringList(30, u"<td class=\"chambrelibre\" width=\"18\">&nbsp;</td>"_qs));
    EXPECT_EQ(l.at(i + 31), u" <td width=\"18\">&nbsp;</td> "_qs);
    EXPECT_EQ(l.at(i + 32), u" </tr>"_qs);
}

TEST(PagesWeb, PlanningDetailleEtScript)
{
    PensionWeb p;
    TOptionsPlanning o = p.periode("2026-07-01", "2026-08-31");
    o.Observations = true;
    QStringList l = p.page(o, PensionWeb::exportation(stylesPlanning::Detaille));
    EXPECT_TRUE(l.contains(u"<script src=\"affdetail.js\" type=\"text/javascript\"></script>"_qs));
    EXPECT_TRUE(l.contains(u"<option value=\"mois202607\">juillet 2026</option>"_qs));
    EXPECT_TRUE(l.contains(u"<div class=\"mois visible\" id=\"mois202607\">"_qs));
    EXPECT_TRUE(l.contains(u"<div class=\"mois\" id=\"mois202608\">"_qs));
    EXPECT_TRUE(l.contains(u"<td align=\"center\" class=\"titrecol\">Observations</td>"_qs));
    EXPECT_TRUE(l.contains(u"<td >Feu d&#39;artifice &lt;14&gt;</td>"_qs));
    EXPECT_TRUE(l.contains(u"<td >"_qs + u"<a class=\"affdetail\" href=\"#\" onclick=\"affres(%1)\">"_qs.arg(p.sejour1)));
    EXPECT_TRUE(l.contains(u"<td class=\"jourrepas\"> <a class=\"affdetail\" href=\"#\" onclick=\"affres(%1)\">"_qs.arg(p.sejour1)));
    EXPECT_TRUE(l.contains(u"<tr align=\"left\"> <td>mer 01/07</td>"_qs));
    EXPECT_FALSE(l.join(u""_qs).contains(u"datepassee\""_qs)) << "style 5 marks no past day";

    QByteArray script = lireFichier(p.fichier(u"affdetail.js"_qs));
    EXPECT_TRUE(ascii(script));
    QStringList js = lignesTexte(script);
    EXPECT_EQ(js.first(), u"function affres(id){"_qs);
    EXPECT_EQ(js.at(1), u"document.getElementById('nom').innerHTML=\" \";"_qs);
    EXPECT_TRUE(js.contains(u"if (id==%1) { "_qs.arg(p.sejour1)));
    EXPECT_TRUE(js.contains(u"document.getElementById('prenom').innerHTML=\"Zo\\u00e9 \\\\ &quot;Bob&quot; &lt;b&gt;\";"_qs));
    EXPECT_TRUE(js.contains(u"document.getElementById('datedep').innerHTML=\"11/07/2026\";"_qs));
    EXPECT_TRUE(js.contains(u"document.getElementById('tel').innerHTML=\"01 02 03\";"_qs));
    EXPECT_EQ(js.last(), u"}"_qs);

    // Anonymous: links call affres(-1) and the script publishes no guest.
    o.Anonyme = true;
    l = p.page(o, PensionWeb::exportation(stylesPlanning::Detaille));
    EXPECT_FALSE(l.join(u""_qs).contains(u"affres(%1)"_qs.arg(p.sejour1)));
    EXPECT_TRUE(l.contains(u"R&eacute;serv&eacute;</a></td>"_qs));
    js = lignesTexte(lireFichier(p.fichier(u"affdetail.js"_qs)));
    EXPECT_EQ(js.size(), 10);
    EXPECT_FALSE(js.join(u""_qs).contains(u"Brien"_qs));
}

// Every style, read as a browser reads it: the guest is text, never an element.
TEST(PagesWeb, PagesLuesParHtml5lib)
{
    PensionWeb p;
    QStringList fichiers;
    for (int style = 0; style <= stylesPlanning::Detaille; ++style) {
        TOptionsPlanning o = p.periode("2026-07-01", "2026-07-31");
        o.Observations = style == stylesPlanning::Detaille;
        TOptionsExportPlan e = PensionWeb::exportation(style);
        e.AvecTexte = true;
        e.TexteAccompagnement = u"Réservez : <a href=\"https://exemple.fr\">notre site</a>\r\nMerci !"_qs;
        p.page(o, e);
        const QString copie = p.fichier(u"style%1.html"_qs.arg(style));
        QFile::copy(p.fichier(u"planning.html"_qs), copie);
        fichiers << copie;
    }
    const QJsonObject resultat = python("lire_pages.py", fichiers);
    for (int style = 0; style <= stylesPlanning::Detaille; ++style) {
        SCOPED_TRACE(style);
        const QJsonObject page = resultat.value(fichiers.at(style)).toObject();
        const QJsonArray elements = page.value(u"elements"_qs).toArray();
        EXPECT_FALSE(elements.contains(u"b"_qs)) << "no element injected by a name";
        EXPECT_TRUE(elements.contains(u"a"_qs));
        QStringList vus;
        for (const auto& v : page.value(u"titres"_qs).toArray()) vus << v.toString();
        for (const auto& v : page.value(u"textes"_qs).toArray()) vus << v.toString();
        if (style == stylesPlanning::EnColonnes || style == stylesPlanning::MoisParMois ||
            style == stylesPlanning::ParMoisEnLignes || style == stylesPlanning::AvecSelectionMois) {
            EXPECT_TRUE(vus.contains(p.guest)) << vus.join(u" | "_qs).toStdString();
        }
        if (style == stylesPlanning::Detaille) {
            EXPECT_TRUE(vus.contains(u"\n"_qs + p.guest)) << vus.join(u" | "_qs).toStdString();
            EXPECT_TRUE(vus.contains(u"Feu d'artifice <14>"_qs));
        }
        EXPECT_TRUE(vus.contains(u"notre site"_qs)) << "the owner's link works";
    }
}

TEST(PagesWeb, CalendriersLusParIcalendarEtLibical)
{
    PensionWeb p;
    p.env.horloge.regler(QDateTime(jour("2026-07-10"), QTime(9, 30, 15), QTimeZone(3600 * 2)));
    p.sql("UPDATE prestation SET Nom = 'A/B' WHERE Identifiant = ?", {p.verte});
    TOptionsPlanning o = p.periode("2026-07-01", "2026-07-31");
    o.Anonyme = true; // forced off for the calendars
    ASSERT_TRUE(PagesWeb(p.velorin).CreerCalendriersICal(o)) << p.env.dialogues.textes().join(u"\n"_qs).toStdString();

    const QStringList fichiers{p.fichier(NomFichierICal(u"Bleue"_qs)), p.fichier(u"zenda-A_B-1-calendar.ics"_qs),
                               p.fichier(NomFichierICal(p.nomLong))};
    for (const QString& f : fichiers) {
        const QByteArray octets = lireFichier(f);
        ASSERT_FALSE(octets.isEmpty()) << f.toStdString();
        EXPECT_EQ(QString::fromUtf8(octets).toUtf8(), octets) << "valid UTF-8";
        for (const QString& ligne : lignesTexte(octets)) EXPECT_LE(ligne.toUtf8().size(), 75) << ligne.toStdString();
    }
    const QJsonObject lu = python("lire_calendriers.py", fichiers);
    const auto evenements = [&](int i, const char* lib) {
        return lu.value(fichiers.at(i)).toObject().value(QLatin1String(lib)).toObject().value(u"evenements"_qs).toArray();
    };
    const auto uid = [&](const char* debut, int id) {
        return u"D%1T000000U%2@velorin.invalid"_qs.arg(QLatin1String(debut)).arg(id, 8, 10, QLatin1Char('0'));
    };
    struct Attendu {
        int fichier;
        QString resume;
        QString debut;
        QString fin;
        QString uid;
    };
    const Attendu attendus[] = {
        {0, u"Reservation Velorin - Fermée - Resa Id : %1"_qs.arg(p.fermeture), u"2026-07-04"_qs, u"2026-07-06"_qs,
         uid("2026-07-04", p.fermeture)},
        {0, u"Reservation Velorin - "_qs + p.guest + u" - Resa Id : %1"_qs.arg(p.sejour1), u"2026-07-08"_qs,
         u"2026-07-12"_qs, uid("2026-07-08", p.sejour1)},
        // The next stay begins on the day the first one ends: two events.
        {0, u"Reservation Velorin - Martin Luc - Resa Id : %1"_qs.arg(p.sejour2), u"2026-07-12"_qs, u"2026-07-14"_qs,
         uid("2026-07-12", p.sejour2)},
        {1, u"Reservation Velorin - Option Martin Luc - Resa Id : %1"_qs.arg(p.optionResa), u"2026-07-10"_qs,
         u"2026-07-11"_qs, uid("2026-07-10", p.optionResa)},
        {2, u"Reservation Velorin - Option Martin Luc - Resa Id : %1"_qs.arg(p.optionResa), u"2026-07-10"_qs,
         u"2026-07-11"_qs, uid("2026-07-10", p.optionResa)},
        // Reaching the period's last day: ends the day after it.
        {2, u"Reservation Velorin - "_qs + p.guest + u" - Resa Id : %1"_qs.arg(p.fin), u"2026-07-30"_qs,
         u"2026-08-01"_qs, uid("2026-07-30", p.fin)},
    };
    for (const char* lib : {"icalendar", "libical"}) {
        SCOPED_TRACE(lib);
        for (int f = 0; f < 3; ++f) {
            QList<const Attendu*> ici;
            for (const Attendu& a : attendus)
                if (a.fichier == f) ici << &a;
            const QJsonArray evs = evenements(f, lib);
            ASSERT_EQ(evs.size(), ici.size()) << f;
            for (int i = 0; i < ici.size(); ++i) {
                const QJsonObject ev = evs.at(i).toObject();
                EXPECT_EQ(ev.value(u"summary"_qs).toString(), ici.at(i)->resume);
                EXPECT_EQ(ev.value(u"dtstart"_qs).toString(), ici.at(i)->debut);
                EXPECT_EQ(ev.value(u"dtend"_qs).toString(), ici.at(i)->fin);
                EXPECT_EQ(ev.value(u"uid"_qs).toString(), ici.at(i)->uid);
                const QString horodatage = QLatin1String(lib) == QLatin1String("icalendar")
                    ? u"2026-07-10T07:30:15+00:00"_qs
                    : u"20260710T073015Z utc=1"_qs;
                EXPECT_EQ(ev.value(u"dtstamp"_qs).toString(), horodatage);
            }
        }
        EXPECT_EQ(evenements(0, lib).at(1).toObject().value(u"description"_qs).toString(),
                  u"NAME:"_qs + p.guest + u"\nEMAIL: zoe@exemple.fr"_qs);
        EXPECT_EQ(lu.value(fichiers.at(2)).toObject().value(QLatin1String(lib)).toObject().value(u"prodid"_qs).toString(),
                  u"-//Gîte des Prés//Zenda-"_qs + p.nomLong + u"-1//EN"_qs);
    }
    for (const QString& f : fichiers)
        EXPECT_TRUE(lu.value(f).toObject().value(u"libical"_qs).toObject().value(u"erreurs"_qs).toArray().isEmpty());
}

TEST(PagesWeb, UnEchecDEcritureGardeLeFichierPrecedent)
{
    // A device that fails part-way, standing in for a full disk.
    class Plein : public QBuffer {
    protected:
        qint64 writeData(const char* data, qint64 n) override
        {
            return size() + n > 100 ? -1 : QBuffer::writeData(data, n);
        }
    };
    PensionWeb p;
    TListeChambres chambres;
    TTableEdPlan table;
    const TOptionsPlanning o = p.periode("2026-07-01", "2026-07-31");
    ASSERT_TRUE(p.planning.CreerTableEditionPlanning(o, chambres, &table));
    Plein plein;
    plein.open(QIODevice::WriteOnly);
    EXPECT_FALSE(EcrirePlanningHtml(plein, o, PensionWeb::exportation(0), chambres, table, {}));
    EXPECT_FALSE(EcrireCalendrierICal(plein, u"Bleue"_qs, 0, table, {}));

    // A planning.html that cannot be replaced (a folder stands in its place) leaves the
    // script of the previous publication whole and says why.
    ecrireFichier(p.fichier(u"affdetail.js"_qs), "ancien");
    QDir().mkpath(p.fichier(u"planning.html"_qs));
    EXPECT_FALSE(PagesWeb(p.velorin).CreerPlanningHtml(o, PensionWeb::exportation(5)));
    EXPECT_EQ(lireFichier(p.fichier(u"affdetail.js"_qs)), "ancien");
    ASSERT_EQ(p.env.dialogues.textes().size(), 1);
    EXPECT_TRUE(p.env.dialogues.textes().first().startsWith(u"Impossible d'écrire le fichier "_qs));
}

// ---------------------------------------------------------------- in a real browser

namespace {

const QString chromium = u"/usr/bin/chromium"_qs;

// Headless Chromium on one page of the data folder, started at once and waited for by fini().
class Navigateur {
public:
    Navigateur(const QString& page, const QStringList& arguments)
    {
        processus_.setProcessChannelMode(QProcess::SeparateChannels);
        processus_.start(chromium, QStringList{u"--headless"_qs, u"--no-sandbox"_qs, u"--disable-gpu"_qs,
                                               u"--no-first-run"_qs, u"--user-data-dir="_qs + profil_.path()} +
                                       arguments + QStringList{QUrl::fromLocalFile(page).toString()});
    }
    // The standard output once the browser has ended.
    QByteArray fini()
    {
        EXPECT_TRUE(processus_.waitForFinished(60000)) << "Chromium ne s'est pas terminé";
        EXPECT_EQ(processus_.exitCode(), 0) << processus_.readAllStandardError().toStdString();
        return processus_.readAllStandardOutput();
    }

private:
    QTemporaryDir profil_;
    QProcess processus_;
};

// A copy of the page just written, beside its script, ending with a script of the test that
// acts as a visitor would and leaves what it saw, as JSON in base 64, in the body's "data-vu".
QString pageAvecVisiteur(PensionWeb& p, const QString& nom, const QString& visiteur)
{
    const QString copie = p.fichier(nom);
    QByteArray octets = lireFichier(p.fichier(u"planning.html"_qs));
    const qsizetype fin = octets.lastIndexOf("</body>");
    EXPECT_GT(fin, 0);
    octets.insert(fin, "<script>\r\nfunction visibles(){return Array.from(document.querySelectorAll('div.mois'))"
                       ".filter(function(d){return getComputedStyle(d).display!='none' && d.offsetHeight>0;})"
                       ".map(function(d){return d.id;});}\r\nvar vu={};\r\n" +
                           visiteur.toUtf8() +
                           "\r\ndocument.body.setAttribute('data-vu', btoa(unescape(encodeURIComponent("
                           "JSON.stringify(vu)))));\r\n</script>\r\n");
    ecrireFichier(copie, octets);
    return copie;
}

QJsonObject vuParLeVisiteur(const QByteArray& dom)
{
    static const QRegularExpression attribut(u"data-vu=\"([A-Za-z0-9+/=]*)\""_qs);
    const QRegularExpressionMatch m = attribut.match(QString::fromUtf8(dom));
    EXPECT_TRUE(m.hasMatch()) << dom.right(2000).toStdString();
    return QJsonDocument::fromJson(QByteArray::fromBase64(m.captured(1).toLatin1())).object();
}

QStringList textes(const QJsonValue& v)
{
    QStringList liste;
    for (const auto& e : v.toArray()) liste << e.toString();
    return liste;
}

} // namespace

// Styles 4 and 5 opened in Chromium: the month chosen in the page's list shows its division
// alone; in style 5 a click on a stay fills the details panel with the guest as text; a picture
// of style 5 shows the planning's colours. The three browsers run side by side.
TEST(PagesWeb, DansChromium)
{
    if (!QFileInfo::exists(chromium)) GTEST_SKIP() << "Chromium absent (" << chromium.toStdString() << ")";
    PensionWeb p;
    const TOptionsPlanning o = p.periode("2026-07-01", "2026-08-31");
    const QString choisirAout = u"var liste=document.getElementsByName('chambre1')[0];\r\n"
                                "vu.avant=visibles(); vu.mois=Array.from(liste.options).map(function(x){return x.value;});\r\n"
                                "liste.selectedIndex=1; liste.dispatchEvent(new Event('change'));\r\n"
                                "vu.apres=visibles();"_qs;

    p.page(o, PensionWeb::exportation(stylesPlanning::AvecSelectionMois));
    Navigateur style4(pageAvecVisiteur(p, u"style4.html"_qs, choisirAout), {u"--dump-dom"_qs});

    p.page(o, PensionWeb::exportation(stylesPlanning::Detaille));
    const QString detaille = pageAvecVisiteur(p, u"style5.html"_qs,
        choisirAout + u"\r\nvar lien=document.querySelector('#mois202607 a[onclick=\"affres(%1)\"]');\r\n"
                       "vu.lien=!!lien; if (lien) lien.click();\r\n"
                       "vu.panneau={}; ['nom','prenom','datearr','datedep','nbpers','tel','mail','prixtot'].forEach("
                       "function(c){var e=document.getElementById(c); vu.panneau[c]=e.textContent; "
                       "if (e.children.length) vu.injecte=true;});"_qs.arg(p.sejour1));
    Navigateur style5(detaille, {u"--dump-dom"_qs});
    const QString image = p.fichier(u"style5.png"_qs);
    Navigateur photo(p.fichier(u"planning.html"_qs), {u"--screenshot="_qs + image, u"--window-size=900,700"_qs,
                                                     u"--hide-scrollbars"_qs});

    for (auto [navigateur, style] : {std::pair{&style4, 4}, std::pair{&style5, 5}}) {
        SCOPED_TRACE(style);
        const QJsonObject vu = vuParLeVisiteur(navigateur->fini());
        EXPECT_EQ(textes(vu.value(u"mois"_qs)), QStringList({u"mois202607"_qs, u"mois202608"_qs}));
        EXPECT_EQ(textes(vu.value(u"avant"_qs)), QStringList{u"mois202607"_qs});
        EXPECT_EQ(textes(vu.value(u"apres"_qs)), QStringList{u"mois202608"_qs});
        if (style == 5) {
            EXPECT_TRUE(vu.value(u"lien"_qs).toBool());
            const QJsonObject panneau = vu.value(u"panneau"_qs).toObject();
            EXPECT_EQ(panneau.value(u"nom"_qs).toString(), u"O'Brien"_qs);
            EXPECT_EQ(panneau.value(u"prenom"_qs).toString(), u"Zoé \\ \"Bob\" <b>"_qs);
            EXPECT_EQ(panneau.value(u"datearr"_qs).toString(), u"08/07/2026"_qs);
            EXPECT_EQ(panneau.value(u"datedep"_qs).toString(), u"11/07/2026"_qs);
            EXPECT_EQ(panneau.value(u"nbpers"_qs).toString(), u"3"_qs);
            EXPECT_EQ(panneau.value(u"tel"_qs).toString(), u"01 02 03"_qs);
            EXPECT_EQ(panneau.value(u"mail"_qs).toString(), u"zoe@exemple.fr"_qs);
            EXPECT_FALSE(vu.value(u"injecte"_qs).toBool()) << "no element made from the guest's name";
        }
    }

    // The picture: the column titles' grey and the week-ends' colour of the page are painted.
    QString weekEnd;
    for (const QString& l : lignesTexte(lireFichier(p.fichier(u"planning.html"_qs))))
        if (l.startsWith(u".jourwe {background-color : #"_qs)) weekEnd = l.mid(29, 6);
    ASSERT_EQ(weekEnd.size(), 6);
    photo.fini();
    QImage png(image);
    ASSERT_FALSE(png.isNull());
    QHash<QRgb, int> couleurs;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) ++couleurs[png.pixel(x, y) & 0xFFFFFF];
    EXPECT_GT(couleurs.size(), 20) << "a blank picture";
    for (QRgb c : {QRgb(0xC0C0C0), QRgb(weekEnd.toUInt(nullptr, 16))})
        EXPECT_GT(couleurs.value(c), 50) << QString::number(c, 16).toStdString();
}
