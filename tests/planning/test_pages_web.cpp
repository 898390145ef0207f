// The web pages, the details script and the calendars, written from a small guest house and
// read back by html5lib, python3-icalendar and libical.

#include "PensionWeb.h"

#include "planning/PagesWeb.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// Runs the named helper from the VELORIN_SCRIPTS_WEB folder on the given files and parses its
// standard output as one JSON object. A non-zero exit is reported with its standard error.
// Unparsable output yields an empty object, so later lookups fail visibly.
QJsonObject python(const char* script, const QStringList& fichiers)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_qs,
        QStringList{QStringLiteral(VELORIN_SCRIPTS_WEB "/") + QLatin1String(script)} + fichiers);
    // The wait is limited to 60 000 ms.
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
        // A NUL typed or restored into a name, and the other control characters: dropped.
        {QString(u"Du\0pont\x01\x1b\x7f\x85"_qs) + QChar(0) + u"!\t"_qs, false, u"Dupont!\t"_qs},
        {u"Voir <a href='https://exemple.fr'>le gîte</a>"_qs, true,
            u"Voir <a href='https://exemple.fr'>le g&icirc;te</a>"_qs},
    };
    for (const auto& k : cas) EXPECT_EQ(TexteHtml(k.texte, k.balises), k.attendu) << k.texte.toStdString();
    EXPECT_EQ(CouleurHtml(0x0000FF), u"#FF0000"_qs); // red in the low byte
    // The value is read as 0xBBGGRR: 0x123456 gives red 56, green 34 and blue 12, hence "#563412".
    EXPECT_EQ(CouleurHtml(0x123456), u"#563412"_qs);
    EXPECT_EQ(ChaineJavaScriptHtml(u"O'Brien \\ \"é\" <b>\n"_qs),
        u"\"O&#39;Brien \\\\ &quot;\\u00e9&quot; &lt;b&gt;\\u000a\""_qs);
}

TEST(PagesWeb, LignesICalPlieesEtEchappees)
{
    // CRLF and a lone LF each become one "\n"; backslash, semicolon and comma get a backslash.
    EXPECT_EQ(TexteICal(u"a\\b;c,d\r\ne\nf"_qs), u"a\\\\b\\;c\\,d\\ne\\nf"_qs);
    // 74 ASCII octets then "é" (2 octets): the fold may not split the letter.
    const QByteArray pliee = LigneICal(QString(74, u'x') + u"é"_qs + QString(200, u'y'));
    // Each physical line ends with CRLF; splitting on LF leaves the CR, hence size() − 1 against
    // the 75-octet limit.
    for (const QByteArray& l : pliee.split('\n')) {
        if (l.isEmpty()) continue;
        EXPECT_LE(l.size() - 1, 75) << l.toStdString(); // without its CR
        // A line cut inside the two octets of "é" would not survive the round trip through UTF-8.
        EXPECT_TRUE(QString::fromUtf8(l).toUtf8() == l) << "valid UTF-8 on every physical line";
    }
    // Unfolding removes each CRLF-plus-space, which must give back the text and its final CRLF.
    QByteArray depliee = pliee;
    depliee.replace("\r\n ", "");
    EXPECT_EQ(QString::fromUtf8(depliee), QString(74, u'x') + u"é"_qs + QString(200, u'y') + u"\r\n"_qs);
    // The older naming keeps letter case and turns the slash and the tab into underscores.
    EXPECT_EQ(NomFichierICal(u"A/B\tC"_qs), u"zenda-A_B_C-1-calendar.ics"_qs);
}

// A room's calendar is a public address: plain ASCII, and its own whatever its name.
TEST(PagesWeb, NomsDesFichiersCalendriers)
{
    // Worked rules: the name is lowercased, accents are dropped, Œ/œ becomes oe, and each run of
    // other characters becomes one hyphen, trimmed at both ends. A name left empty becomes
    // "hebergement", and 60 letters are cut to 40. "Suite A/B" and "Suite A_B" both become
    // "suite-a-b" and differ only by the id.
    const struct {
        QString nom;
        int id;
        QString attendu;
    } cas[] = {
        {u"Suite A/B"_qs, 4, u"zenda-suite-a-b-4-calendar.ics"_qs},
        {u"Suite A_B"_qs, 5, u"zenda-suite-a-b-5-calendar.ics"_qs},
        {u"Chambre « Hélène » — côté étang"_qs, 12, u"zenda-chambre-helene-cote-etang-12-calendar.ics"_qs},
        {u"Cœur de l'Œuvre"_qs, 1, u"zenda-coeur-de-l-oeuvre-1-calendar.ics"_qs},
        {u"  !!  "_qs, 7, u"zenda-hebergement-7-calendar.ics"_qs},
        {u"日本"_qs, 8, u"zenda-hebergement-8-calendar.ics"_qs},
        {QString(60, u'a'), 9, u"zenda-"_qs + QString(40, u'a') + u"-9-calendar.ics"_qs},
    };
    for (const auto& k : cas) {
        const QString nom = NomFichierICalNouveau(k.nom, k.id);
        EXPECT_EQ(nom, k.attendu) << k.nom.toStdString();
        // Percent-encoding that leaves '-' and '.' alone must change nothing, so the name can go
        // into an address as it is.
        EXPECT_EQ(QString::fromLatin1(QUrl::toPercentEncoding(nom, "-.")), nom) << "nothing to encode in an address";
        EXPECT_TRUE(EstFichierCalendrier(nom));
    }
    // Names from the older scheme, in any letter case and even with spaces, are still recognised
    // as calendars.
    for (const char* nom : {"zenda-Bleue-1-calendar.ics", "ZENDA-x-1-CALENDAR.ICS", "zenda-Suite A_B-1-calendar.ics"})
        EXPECT_TRUE(EstFichierCalendrier(QString::fromUtf8(nom))) << nom;
    // Names that do not run from "zenda-" to "-calendar.ics" with a part and an id between must
    // not be taken for calendars.
    for (const char* nom :
        {"planning.html", "agenda.ics", "zenda-.ics", "mon-zenda-1-calendar.ics", "zenda-x-calendar.ics.bak"})
        EXPECT_FALSE(EstFichierCalendrier(QString::fromUtf8(nom))) << nom;
}

TEST(PagesWeb, StyleEnColonnes)
{
    PensionWeb p;
    // AvecCapacite adds each room's capacity under its name in the header.
    TOptionsPlanning o = p.periode("2026-07-01", "2026-07-31");
    o.AvecCapacite = true;
    // The green room's name is emptied, so its header cell holds only "&nbsp" and the capacity.
    p.sql("UPDATE prestation SET Nom = '' WHERE Identifiant = ?", {p.verte});
    const QStringList l = p.page(o, PensionWeb::exportation(stylesPlanning::EnColonnes));
    EXPECT_EQ(l.mid(0, 6),
        (QStringList{u"<html>"_qs, u"<head>"_qs, u"<title>Planning des r&eacute;servations</title>"_qs,
            u"<style type=\"text/css\">"_qs, u"<!--"_qs, u".chambrelibre {background-color : #00FF00;}"_qs}));
    // The fixture's clock stands on 10 July 2026; that day splits past days from the others below.
    EXPECT_TRUE(l.contains(u"Planning mis &agrave; jour le 10/07/2026"_qs));
    EXPECT_TRUE(l.contains(u"<td width=\"60\">&nbsp<br/> 2 pers. max.</td>"_qs)) << "a room without a name";
    EXPECT_TRUE(l.contains(u"<tr> <td colspan=\"4\" align=\"center\" class=\"titremois\">juillet 2026</td></tr>"_qs));
    // After each date cell come the rooms' cells, one per room, in header order.
    const qsizetype jour10 = l.indexOf(u"<td>10/07/2026</td>"_qs);
    ASSERT_GT(jour10, 0);
    // Today is not past: booked (with the guest in the title, escaped), option, free.
    EXPECT_EQ(l.mid(jour10 + 1, 3),
        (QStringList{u"<td class=\"chambreoccupee\"><a href=\"#\" title=\"O&#39;Brien Zo&eacute; \\ &quot;Bob&quot; "
                     u"&lt;b&gt;\">O&#39;Brie</a></td>"_qs,
            u"<td class=\"chambreoccupee\"><a href=\"#\" title=\"Option Martin Luc\">Option</a></td>"_qs,
            u"<td class=\"chambreoccupee\"><a href=\"#\" title=\"Option Martin Luc\">Option</a></td>"_qs}));
    // Every room is marked past on 9 July, booked or not.
    const qsizetype jour9 = l.indexOf(u"<td>09/07/2026</td>"_qs);
    EXPECT_EQ(l.mid(jour9 + 1, 3), QStringList(3, u"<td class=\"datepassee\">&nbsp;</td>"_qs)) << "past, booked or not";
    const qsizetype jour11 = l.indexOf(u"<td>11/07/2026</td>"_qs);
    // The second room's cell on the 11th.
    EXPECT_EQ(l.at(jour11 + 2), u"<td class=\"chambrelibre\">&nbsp;</td>"_qs);
    EXPECT_EQ(l.last(), u"</html>"_qs);
}

TEST(PagesWeb, BlocsDeMois)
{
    PensionWeb p;
    // The clock is moved to 1 January 2026 so that no day of February 2027 is past and day 1 gets
    // the free class.
    p.env.horloge.reglerJour(jour("2026-01-01"));
    // February 2027 starts on a Monday and ends on a Sunday.
    const QStringList l
        = p.page(p.periode("2027-02-01", "2027-02-28"), PensionWeb::exportation(stylesPlanning::MoisParMois));
    // The block runs from the month's title row to the first closing table line after it.
    const qsizetype debut
        = l.indexOf(u"<tr> <td colspan=\"7\" align=\"center\" class=\"titremois\">f&eacute;vrier 2027</td></tr>"_qs);
    ASSERT_GT(debut, 0);
    const qsizetype finBloc = l.indexOf(u"</table><br><br> </div>"_qs, debut);
    const QStringList bloc = l.mid(debut, finBloc - debut);
    // 28 days from Monday to Sunday fill four weeks exactly, so there are four rows and no padding
    // cells.
    EXPECT_EQ(bloc.count(u"<tr align=\"center\">"_qs), 4);
    EXPECT_EQ(bloc.count(u" </tr>"_qs), 4);
    EXPECT_EQ(bloc.count(u" <td>&nbsp;</td> "_qs), 0) << "no leading nor trailing empty cell";
    // Past the title and the line after it, the first week row opens and its first cell is the
    // 1st.
    EXPECT_EQ(bloc.at(2), u"<tr align=\"center\">"_qs);
    EXPECT_EQ(bloc.at(3), u"<td class=\"chambrelibre\">1</td>"_qs);
    // The block ends with one row of seven empty cells.
    EXPECT_EQ(bloc.last(),
        u"<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
        u"<td>&nbsp;</td></tr>"_qs);
}

TEST(PagesWeb, StylesGlobalEtParMoisEnLignes)
{
    PensionWeb p;
    // July 2026 begins on a Wednesday: two leading empty cells; the 10th has Bleue booked and
    // the two others on option, so it is occupied for the whole house; the 11th is free.
    QStringList l
        = p.page(p.periode("2026-07-01", "2026-07-31"), PensionWeb::exportation(stylesPlanning::MoisParMoisGlobal));
    // The first week row: Monday and Tuesday are padding, and the 1st is past relative to 10 July.
    qsizetype i = l.indexOf(u"<tr align=\"center\">"_qs);
    EXPECT_EQ(l.mid(i + 1, 3),
        (QStringList{u" <td>&nbsp;</td> "_qs, u" <td>&nbsp;</td> "_qs, u"<td class=\"datepassee\">1</td>"_qs}));
    EXPECT_TRUE(l.contains(u"<td class=\"chambreoccupee\">10</td>"_qs));
    EXPECT_TRUE(l.contains(u"<td class=\"chambrelibre\">11</td>"_qs));
    // A title attribute would carry a guest's name.
    EXPECT_FALSE(l.join(u""_qs).contains(u"title="_qs)) << "the global calendar has no names";

    // September: 30 days, header's 31st cell empty, still 31 cells per room.
    l = p.page(p.periode("2026-09-01", "2026-09-30"), PensionWeb::exportation(stylesPlanning::ParMoisEnLignes));
    // The header's cell for a 31st day is left empty in a 30-day month.
    EXPECT_TRUE(l.contains(u"<td>&nbsp;</td></tr>"_qs));
    EXPECT_TRUE(l.contains(u"<td>30</td>"_qs));
    i = l.indexOf(u"<tr align=\"center\"><td class=\"titrechambre\">Bleue</td>"_qs);
    ASSERT_GT(i, 0);
    // Bleue's row: 30 free days of width 18, then a padding cell for the 31st, then the row's end.
    EXPECT_EQ(l.mid(i + 1, 30), QStringList(30, u"<td class=\"chambrelibre\" width=\"18\">&nbsp;</td>"_qs));
    EXPECT_EQ(l.at(i + 31), u" <td width=\"18\">&nbsp;</td> "_qs);
    EXPECT_EQ(l.at(i + 32), u" </tr>"_qs);
}

TEST(PagesWeb, PlanningDetailleEtScript)
{
    PensionWeb p;
    TOptionsPlanning o = p.periode("2026-07-01", "2026-08-31");
    // Observations adds a column showing each stay's observation text, checked escaped below.
    o.Observations = true;
    QStringList l = p.page(o, PensionWeb::exportation(stylesPlanning::Detaille));
    EXPECT_TRUE(l.contains(u"<script src=\"affdetail.js\" type=\"text/javascript\"></script>"_qs));
    // Each month is a list option whose value is "mois" plus year and month; only the first
    // month's div starts visible.
    EXPECT_TRUE(l.contains(u"<option value=\"mois202607\">juillet 2026</option>"_qs));
    EXPECT_TRUE(l.contains(u"<div class=\"mois visible\" id=\"mois202607\">"_qs));
    EXPECT_TRUE(l.contains(u"<div class=\"mois\" id=\"mois202608\">"_qs));
    EXPECT_TRUE(l.contains(u"<td align=\"center\" class=\"titrecol\">Observations</td>"_qs));
    EXPECT_TRUE(l.contains(u"<td >Feu d&#39;artifice &lt;14&gt;</td>"_qs));
    // The guest's cell links to affres with the stay's id, which the script below answers.
    EXPECT_TRUE(
        l.contains(u"<td >"_qs + u"<a class=\"affdetail\" href=\"#\" onclick=\"affres(%1)\">"_qs.arg(p.sejour1)));
    EXPECT_TRUE(l.contains(
        u"<td class=\"jourrepas\"> <a class=\"affdetail\" href=\"#\" onclick=\"affres(%1)\">"_qs.arg(p.sejour1)));
    EXPECT_TRUE(l.contains(u"<tr align=\"left\"> <td>mer 01/07</td>"_qs));
    EXPECT_FALSE(l.join(u""_qs).contains(u"datepassee\""_qs)) << "style 5 marks no past day";
    // Its legend names the colours its cells are painted with: the kinds of day.
    EXPECT_TRUE(l.contains(u"<span class=\"jourwe\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> week-end<br/>"_qs));
    EXPECT_TRUE(
        l.contains(u"<span class=\"jourrepas\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> jour avec repas<br/>"_qs));
    EXPECT_FALSE(l.join(u""_qs).contains(u"<span class=\"chambrelibre\">"_qs)) << "no class the table does not use";

    // With names only, the details show when and for how many, never who or at what price.
    QByteArray script = lireFichier(p.fichier(u"affdetail.js"_qs));
    EXPECT_TRUE(ascii(script));
    QStringList js = lignesTexte(script);
    EXPECT_EQ(js.first(), u"function affres(id){"_qs);
    // The first line resets the first panel field; without contact details that field is datearr,
    // with them it is nom.
    EXPECT_EQ(js.at(1), u"document.getElementById('datearr').innerHTML=\" \";"_qs);
    EXPECT_TRUE(js.contains(u"if (id==%1) { "_qs.arg(p.sejour1)));
    EXPECT_TRUE(js.contains(u"document.getElementById('datearr').innerHTML=\"08/07/2026\";"_qs));
    // datedep shows the departure day, 12/07, not the last night.
    EXPECT_TRUE(js.contains(u"document.getElementById('datedep').innerHTML=\"12/07/2026\";"_qs))
        << "the day of departure";
    EXPECT_TRUE(js.contains(u"document.getElementById('nbpers').innerHTML=\"3\";"_qs));
    // No trace of the guest's name, phone, e-mail or price, nor of the ids of those panel fields,
    // may reach the public script.
    for (const char* secret : {"Brien", "Zo", "01 02", "zoe@", "1 234", "'nom'", "'tel'", "'mail'", "'prixtot'"})
        EXPECT_FALSE(script.contains(secret)) << secret;
    // The page must not even hold empty panel fields for the contact details.
    for (const char* champ : {"\"nom\"", "\"tel\"", "\"mail\"", "\"prixtot\""})
        EXPECT_FALSE(l.join(u""_qs).contains(QLatin1String(champ))) << "no empty field of the panel: " << champ;
    EXPECT_TRUE(l.join(u""_qs).contains(u"id=\"nbpers\""_qs));

    // With the owner's explicit choice, the whole details.
    TOptionsExportPlan complet = PensionWeb::exportation(stylesPlanning::Detaille);
    complet.AvecCoordonnees = true;
    l = p.page(o, complet);
    EXPECT_TRUE(l.join(u""_qs).contains(u"<span id=\"tel\">"_qs));
    script = lireFichier(p.fichier(u"affdetail.js"_qs));
    EXPECT_TRUE(ascii(script));
    js = lignesTexte(script);
    EXPECT_EQ(js.at(1), u"document.getElementById('nom').innerHTML=\" \";"_qs);
    EXPECT_TRUE(
        js.contains(u"document.getElementById('prenom').innerHTML=\"Zo\\u00e9 \\\\ &quot;Bob&quot; &lt;b&gt;\";"_qs));
    EXPECT_TRUE(js.contains(u"document.getElementById('datedep').innerHTML=\"12/07/2026\";"_qs));
    EXPECT_TRUE(js.contains(u"document.getElementById('tel').innerHTML=\"01 02 03\";"_qs));
    EXPECT_EQ(js.last(), u"}"_qs);

    // The other styles do not read the script: it names nobody, whatever the choices.
    complet.Style = stylesPlanning::EnColonnes;
    // Writing a page in another style rewrites the script without any per-stay branch, so a
    // detailed one from before does not stay published.
    p.page(o, complet);
    EXPECT_FALSE(lireFichier(p.fichier(u"affdetail.js"_qs)).contains("if (id=="));

    // Anonymous: links call affres(-1) and the script publishes no guest.
    o.Anonyme = true;
    // Anonymous pages show "Réservé" and no longer link to the stay.
    l = p.page(o, PensionWeb::exportation(stylesPlanning::Detaille));
    EXPECT_FALSE(l.join(u""_qs).contains(u"affres(%1)"_qs.arg(p.sejour1)));
    EXPECT_TRUE(l.contains(u"R&eacute;serv&eacute;</a></td>"_qs));
    js = lignesTexte(lireFichier(p.fichier(u"affdetail.js"_qs)));
    // The anonymous script shrinks to five lines.
    EXPECT_EQ(js.size(), 5);
    EXPECT_FALSE(js.join(u""_qs).contains(u"Brien"_qs));
}

// Every style, read as a browser reads it: the guest is text, never an element.
TEST(PagesWeb, PagesLuesParHtml5lib)
{
    PensionWeb p;
    QStringList fichiers;
    // Each style writes planning.html; it is copied under a name of its own because the next style
    // overwrites it.
    for (int style = 0; style <= stylesPlanning::Detaille; ++style) {
        TOptionsPlanning o = p.periode("2026-07-01", "2026-07-31");
        o.Observations = style == stylesPlanning::Detaille;
        TOptionsExportPlan e = PensionWeb::exportation(style);
        // The owner's text holds a real link and a CRLF; it must be kept as markup while the
        // guest's name is not.
        e.AvecTexte = true;
        e.TexteAccompagnement = u"Réservez : <a href=\"https://exemple.fr\">notre site</a>\r\nMerci !"_qs;
        p.page(o, e);
        const QString copie = p.fichier(u"style%1.html"_qs.arg(style));
        QFile::copy(p.fichier(u"planning.html"_qs), copie);
        fichiers << copie;
    }
    // One Python run reads every page; its result is keyed by each file's path.
    const QJsonObject resultat = python("lire_pages.py", fichiers);
    for (int style = 0; style <= stylesPlanning::Detaille; ++style) {
        SCOPED_TRACE(style);
        const QJsonObject page = resultat.value(fichiers.at(style)).toObject();
        const QJsonArray elements = page.value(u"elements"_qs).toArray();
        // The guest's name contains "<b>": a b element would mean the name was injected as markup.
        EXPECT_FALSE(elements.contains(u"b"_qs)) << "no element injected by a name";
        EXPECT_TRUE(elements.contains(u"a"_qs));
        QStringList vus;
        for (const auto& v : page.value(u"titres"_qs).toArray()) vus << v.toString();
        for (const auto& v : page.value(u"textes"_qs).toArray()) vus << v.toString();
        // The styles whose cells carry the guest's name, as a title or as text.
        if (style == stylesPlanning::EnColonnes || style == stylesPlanning::MoisParMois
            || style == stylesPlanning::ParMoisEnLignes || style == stylesPlanning::AvecSelectionMois) {
            EXPECT_TRUE(vus.contains(p.guest)) << vus.join(u" | "_qs).toStdString();
        }
        if (style == stylesPlanning::Detaille) {
            // In the detailed style the name follows a line break, so its text starts with "\n".
            EXPECT_TRUE(vus.contains(u"\n"_qs + p.guest)) << vus.join(u" | "_qs).toStdString();
            EXPECT_TRUE(vus.contains(u"Feu d'artifice <14>"_qs));
        }
        EXPECT_TRUE(vus.contains(u"notre site"_qs)) << "the owner's link works";
    }
}

// The calendars platforms import: the whole horizon whatever the page's period, each stay and
// closure whole, nothing of the guests.
TEST(PagesWeb, CalendriersLusParIcalendarEtLibical)
{
    PensionWeb p;
    // 09:30:15 at UTC+2 is 07:30:15 UTC, the DTSTAMP expected from both libraries below.
    p.env.horloge.regler(QDateTime(jour("2026-07-10"), QTime(9, 30, 15), QTimeZone(3600 * 2)));
    // The slash in "A/B" becomes a hyphen in the file name checked below.
    p.sql("UPDATE prestation SET Nom = 'A/B' WHERE Identifiant = ?", {p.verte});
    // Crossing the horizon's start (1 July) and its end (31 January 2028, 18 months ahead).
    const int avant = p.reservation(
        {.contact = p.martin, .debut = jour("2026-06-28"), .fin = jour("2026-07-02"), .hebergements = {p.verte}});
    // With no contact and etat 0, the entry is published as a closure ("Fermé"), not a stay.
    const int apres = p.reservation(
        {.contact = -1, .debut = jour("2028-01-25"), .fin = jour("2028-02-10"), .etat = 0, .hebergements = {p.bleue}});
    // Starts on 12 February 2028, after the horizon's end, so it is left out until the horizon
    // grows.
    const int horsHorizon = p.reservation(
        {.contact = p.martin, .debut = jour("2028-02-12"), .fin = jour("2028-02-14"), .hebergements = {p.bleue}});
    TOptionsPlanning o = p.periode("2026-07-01", "2026-07-31"); // the page's period: not the calendars'
    o.Anonyme = true;
    // On failure, the dialogue texts explain why.
    ASSERT_TRUE(PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options()).CreerCalendriersICal(o))
        << p.env.dialogues.textes().join(u"\n"_qs).toStdString();

    const QList<TFichierCalendrier> publies
        = PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options()).FichiersCalendriers(false);
    // One calendar per room, listed here with Bleue first and the green room second.
    ASSERT_EQ(publies.size(), 3);
    EXPECT_EQ(publies.at(0).Fichier, u"zenda-bleue-%1-calendar.ics"_qs.arg(p.bleue));
    EXPECT_EQ(publies.at(1).Fichier, u"zenda-a-b-%1-calendar.ics"_qs.arg(p.verte));
    QStringList fichiers;
    for (const TFichierCalendrier& f : publies) fichiers << p.fichier(f.Fichier);
    for (const QString& f : fichiers) {
        const QByteArray octets = lireFichier(f);
        ASSERT_FALSE(octets.isEmpty()) << f.toStdString();
        EXPECT_EQ(QString::fromUtf8(octets).toUtf8(), octets) << "valid UTF-8";
        // No line, once split, may exceed 75 octets.
        for (const QString& ligne : lignesTexte(octets)) EXPECT_LE(ligne.toUtf8().size(), 75) << ligne.toStdString();
        // Neither guest data nor DESCRIPTION or EMAIL properties may appear in any calendar.
        for (const char* personnel :
            {"Brien", "Martin", "Zo", "zoe@exemple.fr", "01 02", "1234", "DESCRIPTION", "EMAIL", "Resa"})
            EXPECT_FALSE(octets.contains(personnel)) << f.toStdString() << ": " << personnel;
    }
    const QJsonObject lu = python("lire_calendriers.py", fichiers);
    // The events that the named library read from file i.
    const auto evenements = [&](int i, const char* lib) {
        return lu.value(fichiers.at(i))
            .toObject()
            .value(QLatin1String(lib))
            .toObject()
            .value(u"evenements"_qs)
            .toArray();
    };
    const auto uid = [&](const char* debut, int id) {
        return u"D%1T000000U%2@velorin.invalid"_qs.arg(QLatin1String(debut)).arg(id, 8, 10, QLatin1Char('0'));
    };
    struct Attendu {
        int fichier;
        QString resume;
        QString statut;
        QString debut;
        QString fin;
        QString uid;
    };
    const QString reserve = u"Réservé"_qs, ferme = u"Fermé"_qs, option = u"Option"_qs;
    const QString ferme_ = u"CONFIRMED"_qs, provisoire = u"TENTATIVE"_qs;
    // dtend is exclusive: the stay before the horizon ends with fin 2026-07-02, so its dtend is
    // 07-03. The closure ending 2028-02-10 gets 02-11.
    const Attendu attendus[] = {
        {0, ferme, ferme_, u"2026-07-04"_qs, u"2026-07-06"_qs, uid("2026-07-04", p.fermeture)},
        {0, reserve, ferme_, u"2026-07-08"_qs, u"2026-07-12"_qs, uid("2026-07-08", p.sejour1)},
        // The next stay begins on the day the first one ends: two events.
        {0, reserve, ferme_, u"2026-07-12"_qs, u"2026-07-14"_qs, uid("2026-07-12", p.sejour2)},
        // A closure crossing the horizon's end: whole, to its real end.
        {0, ferme, ferme_, u"2028-01-25"_qs, u"2028-02-11"_qs, uid("2028-01-25", apres)},
        // A stay crossing the horizon's start: from its real arrival.
        {1, reserve, ferme_, u"2026-06-28"_qs, u"2026-07-03"_qs, uid("2026-06-28", avant)},
        {1, option, provisoire, u"2026-07-10"_qs, u"2026-07-11"_qs, uid("2026-07-10", p.optionResa)},
        {2, option, provisoire, u"2026-07-10"_qs, u"2026-07-11"_qs, uid("2026-07-10", p.optionResa)},
        // Beyond the page's period: whole.
        {2, reserve, ferme_, u"2026-07-30"_qs, u"2026-08-04"_qs, uid("2026-07-30", p.fin)},
    };
    for (const char* lib : {"icalendar", "libical"}) {
        SCOPED_TRACE(lib);
        // The events are compared position by position, so the order in which they are written
        // matters, not only the set.
        for (int f = 0; f < 3; ++f) {
            QList<const Attendu*> ici;
            for (const Attendu& a : attendus)
                if (a.fichier == f) ici << &a;
            const QJsonArray evs = evenements(f, lib);
            ASSERT_EQ(evs.size(), ici.size()) << f;
            for (int i = 0; i < ici.size(); ++i) {
                const QJsonObject ev = evs.at(i).toObject();
                EXPECT_EQ(ev.value(u"summary"_qs).toString(), ici.at(i)->resume);
                EXPECT_EQ(ev.value(u"status"_qs).toString(), ici.at(i)->statut);
                EXPECT_EQ(ev.value(u"dtstart"_qs).toString(), ici.at(i)->debut);
                EXPECT_EQ(ev.value(u"dtend"_qs).toString(), ici.at(i)->fin);
                EXPECT_EQ(ev.value(u"uid"_qs).toString(), ici.at(i)->uid);
                EXPECT_TRUE(ev.value(u"description"_qs).isNull()) << "no description at all";
                // The same instant, 07:30:15 UTC, is rendered in each library's own format.
                const QString horodatage = QLatin1String(lib) == QLatin1String("icalendar")
                    ? u"2026-07-10T07:30:15+00:00"_qs
                    : u"20260710T073015Z utc=1"_qs;
                EXPECT_EQ(ev.value(u"dtstamp"_qs).toString(), horodatage);
            }
        }
        EXPECT_EQ(
            lu.value(fichiers.at(2)).toObject().value(QLatin1String(lib)).toObject().value(u"prodid"_qs).toString(),
            u"-//Velorin//Zenda-"_qs + p.nomLong + u"//FR"_qs);
    }
    for (const QString& f : fichiers)
        EXPECT_TRUE(lu.value(f).toObject().value(u"libical"_qs).toObject().value(u"erreurs"_qs).toArray().isEmpty());
    // With the default horizon, the stay of 12 February 2028 is not published.
    EXPECT_FALSE(lireFichier(fichiers.at(0)).contains(uid("2028-02-12", horsHorizon).toUtf8())) << "beyond the horizon";

    // A longer horizon reaches it; a deleted room's calendar leaves the data folder, an unrelated
    // file stays.
    ASSERT_TRUE(p.velorin.options().ecrireOption(u"HorizonCalendriers"_qs, 20));
    ecrireFichier(p.fichier(u"zenda-Ancienne-1-calendar.ics"_qs), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    ecrireFichier(p.fichier(u"agenda.ics"_qs), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    ASSERT_TRUE(PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options()).CreerCalendriersICal(o));
    EXPECT_TRUE(lireFichier(fichiers.at(0)).contains(uid("2028-02-12", horsHorizon).toUtf8()));
    // The old-scheme file matches the calendar naming but belongs to no current room, so it is
    // removed; agenda.ics does not match and stays.
    EXPECT_FALSE(QFile::exists(p.fichier(u"zenda-Ancienne-1-calendar.ics"_qs)));
    EXPECT_TRUE(QFile::exists(p.fichier(u"agenda.ics"_qs)));
}

// Each room's calendar keeps its address: a room that published under the old name keeps it,
// two rooms whose names differ only by punctuation get two files, a renamed room keeps its own.
TEST(PagesWeb, NomsDesCalendriersGardes)
{
    PensionWeb p;
    p.sql("UPDATE prestation SET Nom = 'Suite A/B' WHERE Identifiant = ?", {p.bleue});
    p.sql("UPDATE prestation SET Nom = 'Suite A_B' WHERE Identifiant = ?", {p.verte});
    // Published by an earlier version: the first room wrote this file.
    ecrireFichier(p.fichier(u"zenda-Suite A_B-1-calendar.ics"_qs), "ancien");
    // A third calendar, named from the long name under the older scheme, must be rewritten under
    // the same name.
    ecrireFichier(p.fichier(NomFichierICal(p.nomLong)), "ancien");
    ASSERT_TRUE(PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options()).CreerCalendriersICal({}));
    QList<TFichierCalendrier> f
        = PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options()).FichiersCalendriers(false);
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f.at(0).Fichier, u"zenda-Suite A_B-1-calendar.ics"_qs);
    EXPECT_EQ(f.at(1).Fichier, u"zenda-suite-a-b-%1-calendar.ics"_qs.arg(p.verte));
    EXPECT_EQ(f.at(2).Fichier, NomFichierICal(p.nomLong));
    // The two suites no longer share one file.
    EXPECT_NE(lireFichier(p.fichier(f.at(0).Fichier)), lireFichier(p.fichier(f.at(1).Fichier)));
    EXPECT_TRUE(lireFichier(p.fichier(f.at(2).Fichier)).startsWith("BEGIN:VCALENDAR")) << "rewritten in place";

    p.sql("UPDATE prestation SET Nom = 'Chambre du Roi' WHERE Identifiant = ?", {p.verte});
    // A new room reuses the old name "Suite A_B" and gets a new-scheme name carrying its own id.
    const int nouvelle = p.hebergement(u"Suite A_B"_qs, 4);
    ASSERT_TRUE(PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options()).CreerCalendriersICal({}));
    const QList<TFichierCalendrier> g
        = PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options()).FichiersCalendriers(false);
    ASSERT_EQ(g.size(), 4);
    // The renamed green room keeps the address it already had.
    EXPECT_EQ(g.at(1).Fichier, f.at(1).Fichier) << "renamed, same address";
    EXPECT_EQ(g.at(3).Fichier, u"zenda-suite-a-b-%1-calendar.ics"_qs.arg(nouvelle));
    // Every listed calendar must exist on disk after the run.
    for (const TFichierCalendrier& c : g) EXPECT_TRUE(QFile::exists(p.fichier(c.Fichier))) << c.Fichier.toStdString();
}

TEST(PagesWeb, UnEchecDEcritureGardeLeFichierPrecedent)
{
    // A device that fails part-way, standing in for a full disk.
    class Plein : public QBuffer {
    protected:
        // Refuses any write that would take the buffer beyond 100 bytes, returning −1 as a device
        // error.
        qint64 writeData(const char* data, qint64 n) override
        {
            return size() + n > 100 ? -1 : QBuffer::writeData(data, n);
        }
    };
    PensionWeb p;
    TListeChambres chambres;
    TTableEdPlan table;
    const TOptionsPlanning o = p.periode("2026-07-01", "2026-07-31");
    // The table is built once and handed to the page writer below.
    ASSERT_TRUE(p.planning.CreerTableEditionPlanning(o, chambres, &table));
    Plein plein;
    plein.open(QIODevice::WriteOnly);
    // Both writers must report the device failure instead of returning success.
    EXPECT_FALSE(EcrirePlanningHtml(plein, o, PensionWeb::exportation(0), chambres, table, {}));
    EXPECT_FALSE(EcrireCalendrierICal(plein, u"Bleue"_qs, {{1, 3, jour("2026-07-01"), jour("2026-07-05")}}, {}));

    // A planning.html that cannot be replaced (a folder stands in its place) leaves the
    // script of the previous publication whole and says why.
    ecrireFichier(p.fichier(u"affdetail.js"_qs), "ancien");
    // A folder at the page's path makes replacing planning.html fail.
    QDir().mkpath(p.fichier(u"planning.html"_qs));
    EXPECT_FALSE(PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options())
                     .CreerPlanningHtml(o, PensionWeb::exportation(5)));
    // The page's failure must leave the previous affdetail.js untouched.
    EXPECT_EQ(lireFichier(p.fichier(u"affdetail.js"_qs)), "ancien");
    // Exactly one message is shown, naming the file that could not be written.
    ASSERT_EQ(p.env.dialogues.textes().size(), 1);
    EXPECT_TRUE(p.env.dialogues.textes().first().startsWith(u"Impossible d'écrire le fichier "_qs));
}

// ---------------------------------------------------------------- in a real browser

namespace {

// The test is skipped when no browser exists at this path.
const QString chromium = u"/usr/bin/chromium"_qs;

// Headless Chromium on one page of the data folder, started at once and waited for by fini().
class Navigateur {
public:
    // The browser starts in the constructor. profil_ is declared before processus_, so the
    // temporary profile exists at start. The process is destroyed before its profile directory.
    Navigateur(const QString& page, const QStringList& arguments)
    {
        // Separate channels keep the dumped DOM on standard output and the errors apart.
        processus_.setProcessChannelMode(QProcess::SeparateChannels);
        processus_.start(chromium,
            QStringList{u"--headless"_qs, u"--no-sandbox"_qs, u"--disable-gpu"_qs, u"--no-first-run"_qs,
                u"--user-data-dir="_qs + profil_.path()}
                + arguments + QStringList{QUrl::fromLocalFile(page).toString()});
    }
    // The standard output once the browser has ended.
    QByteArray fini()
    {
        // A timeout or a non-zero exit is reported, but the output read so far is still returned.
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
    // The copy sits in the data folder beside affdetail.js, so the page's script reference still
    // resolves.
    const QString copie = p.fichier(nom);
    QByteArray octets = lireFichier(p.fichier(u"planning.html"_qs));
    const qsizetype fin = octets.lastIndexOf("</body>");
    EXPECT_GT(fin, 0);
    // The visitor's code is inserted before the last </body>. visibles() lists the month divs that
    // are displayed and have height. The result goes through unescape(encodeURIComponent(...))
    // because btoa accepts only single-byte characters.
    octets.insert(fin,
        "<script>\r\nfunction visibles(){return Array.from(document.querySelectorAll('div.mois'))"
        ".filter(function(d){return getComputedStyle(d).display!='none' && d.offsetHeight>0;})"
        ".map(function(d){return d.id;});}\r\nvar vu={};\r\n"
            + visiteur.toUtf8()
            + "\r\ndocument.body.setAttribute('data-vu', btoa(unescape(encodeURIComponent("
              "JSON.stringify(vu)))));\r\n</script>\r\n");
    ecrireFichier(copie, octets);
    return copie;
}

QJsonObject vuParLeVisiteur(const QByteArray& dom)
{
    // Only the base-64 alphabet is captured; a missing attribute fails the check and yields an
    // empty object.
    static const QRegularExpression attribut(u"data-vu=\"([A-Za-z0-9+/=]*)\""_qs);
    const QRegularExpressionMatch m = attribut.match(QString::fromUtf8(dom));
    EXPECT_TRUE(m.hasMatch()) << dom.right(2000).toStdString();
    return QJsonDocument::fromJson(QByteArray::fromBase64(m.captured(1).toLatin1())).object();
}

// A value that is not an array gives an empty list.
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
    // Records the visible months and the list's values, then selects the second entry (August) and
    // fires change, as a user's choice would.
    const QString choisirAout
        = u"var liste=document.getElementsByName('chambre1')[0];\r\n"
          "vu.avant=visibles(); vu.mois=Array.from(liste.options).map(function(x){return x.value;});\r\n"
          "liste.selectedIndex=1; liste.dispatchEvent(new Event('change'));\r\n"
          "vu.apres=visibles();"_qs;

    p.page(o, PensionWeb::exportation(stylesPlanning::AvecSelectionMois));
    // This browser runs while the next pages are written, which does not disturb it, since it
    // reads its own copy.
    Navigateur style4(pageAvecVisiteur(p, u"style4.html"_qs, choisirAout), {u"--dump-dom"_qs});

    // The public details panel (dates and persons), then the whole one the owner may choose.
    const QString cliquer
        = u"\r\nvar lien=document.querySelector('#mois202607 a[onclick=\"affres(%1)\"]');\r\n"
          "vu.lien=!!lien; if (lien) lien.click();\r\n"
          "vu.panneau={}; ['nom','prenom','datearr','datedep','nbpers','tel','mail','prixtot'].forEach("
          "function(c){var e=document.getElementById(c); if (!e) return; vu.panneau[c]=e.textContent; "
          "if (e.children.length) vu.injecte=true;});"_qs.arg(p.sejour1);
    p.page(o, PensionWeb::exportation(stylesPlanning::Detaille));
    Navigateur public_(pageAvecVisiteur(p, u"style5public.html"_qs, choisirAout + cliquer), {u"--dump-dom"_qs});
    const QByteArray domPublic = public_.fini(); // read before its script is written again below
    TOptionsExportPlan complet = PensionWeb::exportation(stylesPlanning::Detaille);
    complet.AvecCoordonnees = true;
    // Rewriting the page with contact details also rewrites affdetail.js, which is why the public
    // DOM was read first.
    p.page(o, complet);
    const QString detaille = pageAvecVisiteur(p, u"style5.html"_qs, choisirAout + cliquer);
    Navigateur style5(detaille, {u"--dump-dom"_qs});
    const QString image = p.fichier(u"style5.png"_qs);
    // A screenshot of the detailed page at 900×700 for the colour check below.
    Navigateur photo(p.fichier(u"planning.html"_qs),
        {u"--screenshot="_qs + image, u"--window-size=900,700"_qs, u"--hide-scrollbars"_qs});

    // 50 marks the public detailed page; its DOM was already collected.
    for (auto [navigateur, style] : {std::pair{&style4, 4}, std::pair{&style5, 5}, std::pair{&public_, 50}}) {
        SCOPED_TRACE(style);
        const QJsonObject vu = vuParLeVisiteur(style == 50 ? domPublic : navigateur->fini());
        EXPECT_EQ(textes(vu.value(u"mois"_qs)), QStringList({u"mois202607"_qs, u"mois202608"_qs}));
        EXPECT_EQ(textes(vu.value(u"avant"_qs)), QStringList{u"mois202607"_qs});
        EXPECT_EQ(textes(vu.value(u"apres"_qs)), QStringList{u"mois202608"_qs});
        if (style == 50) {
            EXPECT_TRUE(vu.value(u"lien"_qs).toBool());
            const QJsonObject panneau = vu.value(u"panneau"_qs).toObject();
            // QJsonObject sorts its keys, and the public panel must hold only these three fields.
            EXPECT_EQ(panneau.keys(), (QStringList{u"datearr"_qs, u"datedep"_qs, u"nbpers"_qs}));
            EXPECT_EQ(panneau.value(u"datearr"_qs).toString(), u"08/07/2026"_qs);
            EXPECT_EQ(panneau.value(u"datedep"_qs).toString(), u"12/07/2026"_qs);
            EXPECT_EQ(panneau.value(u"nbpers"_qs).toString(), u"3"_qs);
        }
        if (style == 5) {
            EXPECT_TRUE(vu.value(u"lien"_qs).toBool());
            const QJsonObject panneau = vu.value(u"panneau"_qs).toObject();
            EXPECT_EQ(panneau.value(u"nom"_qs).toString(), u"O'Brien"_qs);
            EXPECT_EQ(panneau.value(u"prenom"_qs).toString(), u"Zoé \\ \"Bob\" <b>"_qs);
            EXPECT_EQ(panneau.value(u"datearr"_qs).toString(), u"08/07/2026"_qs);
            EXPECT_EQ(panneau.value(u"datedep"_qs).toString(), u"12/07/2026"_qs);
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
    // Pixels are counted by colour, with the alpha byte masked off.
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) ++couleurs[png.pixel(x, y) & 0xFFFFFF];
    // More than 20 colours means something was painted.
    EXPECT_GT(couleurs.size(), 20) << "a blank picture";
    // The column titles' grey (C0C0C0) and the week-end colour each need more than 50 pixels.
    for (QRgb c : {QRgb(0xC0C0C0), QRgb(weekEnd.toUInt(nullptr, 16))})
        EXPECT_GT(couleurs.value(c), 50) << QString::number(c, 16).toStdString();
}
