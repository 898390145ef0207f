// The web pages, the details script and the calendars of the publication.

#include "planning/PagesWeb.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/NombresFr.h"
#include "planning/LectureDates.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>

namespace velorin {

namespace {

// Entities of the French letters a page names.
QString entite(char32_t c)
{
    // Only these lower-case letters have a named entity; every other non-ASCII character gets an
    // empty string, and TexteHtml then writes a numeric reference.
    switch (c) {
    case U'à': return QStringLiteral("&agrave;");
    case U'â': return QStringLiteral("&acirc;");
    case U'ä': return QStringLiteral("&auml;");
    case U'ç': return QStringLiteral("&ccedil;");
    case U'è': return QStringLiteral("&egrave;");
    case U'é': return QStringLiteral("&eacute;");
    case U'ê': return QStringLiteral("&ecirc;");
    case U'ë': return QStringLiteral("&euml;");
    case U'î': return QStringLiteral("&icirc;");
    case U'ï': return QStringLiteral("&iuml;");
    case U'ô': return QStringLiteral("&ocirc;");
    case U'ö': return QStringLiteral("&ouml;");
    case U'û': return QStringLiteral("&ucirc;");
    case U'ü': return QStringLiteral("&uuml;");
    default: return {};
    }
}

// A control character has no place in a page or a script: a NUL typed or restored into a name
// would be written raw. Tab, CR and LF are handled by the callers.
bool estControle(char32_t c)
{
    // C0 controls other than tab, CR and LF, plus DEL and the C1 range 0x80–0x9F.
    return (c < 0x20 && c != U'\t' && c != U'\r' && c != U'\n') || (c >= 0x7F && c < 0xA0);
}

// Lines of a text file, each ended by CR LF.
class Lignes {
public:
    // Each call adds one line and its CR LF; nothing reaches the device until ecrire.
    void operator()(const QString& ligne)
    {
        texte_ += ligne;
        texte_ += QLatin1String("\r\n");
    }
    // The pages are pure ASCII by construction: Latin-1 keeps them byte for byte.
    bool ecrire(QIODevice& sortie) const
    {
        // toLatin1 would turn any character beyond Latin-1 into '?'; the callers' escaping keeps
        // the text ASCII.
        const QByteArray octets = texte_.toLatin1();
        // A short write counts as failure; the device's own error text is left for the caller to
        // read.
        return sortie.write(octets) == octets.size();
    }

private:
    QString texte_;
};

QString nombre(int valeur)
{
    return QString::number(valeur);
}

// Passe: before today. Libre: no text in the cell. Occupe: the cell has text.
enum class EtatJour { Passe, Libre, Occupe };

struct Jour {
    EtatJour etat = EtatJour::Libre;
    QString texte; // cell text of an occupied day
};

// The page of one build: its rows, options and the writing of each style.
class Page {
public:
    // Keeps references to the options, rooms and context, and pointers into lignes, so all of them
    // must outlive the Page.
    Page(const TOptionsPlanning& options, const TOptionsExportPlan& exportation, const TListeChambres& chambres,
        const TTableEdPlan& lignes, const TContextePage& contexte)
        : options_(options)
        , export_(exportation)
        , chambres_(chambres)
        , contexte_(contexte)
    {
        // Only rows of part 1 are kept; CreerPlanningHtml sets NbChambresParPartie to -1 before
        // building the rows.
        for (const TLigneEdPlan& l : lignes)
            if (l.NumPartie == 1) jours_.push_back(&l);
    }

    // Writes the head, the month script when needed, the legend, the text above, the date line,
    // the body of the chosen style and the text below, all into the buffer; the device gets the
    // whole page in a single write at the end.
    bool ecrire(QIODevice& sortie)
    {
        const int style = export_.Style;
        tete();
        // Only the two styles that show one month at a time need the month selector script.
        if (style == stylesPlanning::AvecSelectionMois || style == stylesPlanning::Detaille) scriptMois();
        out(u"</head>"_qs);
        out(u"<body>"_qs);
        if (export_.AvecLegende && style == stylesPlanning::Detaille) {
            // The detailed planning colours its cells by the kind of day, and names what
            // occupies them: its legend says so.
            out(u"<span class=\"jourferie\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> jour f&eacute;ri&eacute; ou "
                u"vacances<br/>"_qs);
            out(u"<span class=\"jourwe\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> week-end<br/>"_qs);
            out(u"<span class=\"jourrepas\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> jour avec repas<br/>"_qs);
        } else if (export_.AvecLegende) {
            out(u"<span class=\"chambrelibre\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> libre<br/>"_qs);
            out(u"<span class=\"chambreoccupee\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> occup&eacute;<br/>"_qs);
        }
        if (export_.AvecTexte && export_.TexteEnHaut) texteAccompagnement();
        out(u"Planning mis &agrave; jour le "_qs + dates::courte(contexte_.Aujourdhui));
        switch (style) {
        case stylesPlanning::EnColonnes: style0(); break;
        case stylesPlanning::MoisParMois: style1(); break;
        case stylesPlanning::MoisParMoisGlobal: style2(); break;
        case stylesPlanning::ParMoisEnLignes: style3(); break;
        case stylesPlanning::AvecSelectionMois: style4(); break;
        case stylesPlanning::Detaille: style5(); break;
        // An unknown style gives a page with its legend and date line but no planning.
        default: break;
        }
        if (export_.AvecTexte && !export_.TexteEnHaut) texteAccompagnement();
        out(u"</body>"_qs);
        out(u"</html>"_qs);
        return out.ecrire(sortie);
    }

private:
    int nbChambres() const { return static_cast<int>(chambres_.size()); }
    // The room's name, escaped, with its capacity on a second line when the options ask for it.
    QString nom(int n) const
    {
        QString texte = TexteHtml(chambres_.at(n).Nom);
        if (options_.AvecCapacite)
            texte += u"<br/> "_qs + QString::number(chambres_.at(n).Capacite) + u" pers. max."_qs;
        return texte;
    }
    static QString titreMois(const QDate& jour) { return TexteHtml(dates::formater(u"mmmm yyyy"_qs, jour)); }
    QString trait() const { return nombre(export_.EpaisseurTrait); }
    // Strictly before today: today itself is never shown as past.
    bool passe(const QDate& jour) const { return jour < contexte_.Aujourdhui; }
    // Finds a day's row by its offset from the first row, so the rows must be consecutive days in
    // order. With a first row on 01/06, the 3rd maps to index 2; a day outside the rows gives
    // null.
    const TLigneEdPlan* ligne(const QDate& jour) const
    {
        if (jours_.empty()) return nullptr;
        const qint64 i = jours_.front()->Jour.daysTo(jour);
        return i >= 0 && i < static_cast<qint64>(jours_.size()) ? jours_[static_cast<size_t>(i)] : nullptr;
    }
    // A room without a cell in the row reads as free.
    static QString texteCellule(const TLigneEdPlan& l, int n)
    {
        return n < static_cast<int>(l.Cellules.size()) ? l.Cellules[static_cast<size_t>(n)].Texte.toString()
                                                       : QString();
    }
    // A past day is shown as past even when it is occupied.
    Jour jourChambre(const TLigneEdPlan& l, int n) const
    {
        if (passe(l.Jour)) return {EtatJour::Passe, {}};
        const QString texte = texteCellule(l, n);
        return texte.isEmpty() ? Jour{EtatJour::Libre, {}} : Jour{EtatJour::Occupe, texte};
    }
    // Months of the period: from the month of DateDeb while the month starts no later than DateFin.
    QList<QDate> mois() const
    {
        QList<QDate> liste;
        if (!options_.DateDeb.isValid() || !options_.DateFin.isValid()) return liste;
        for (QDate m(options_.DateDeb.year(), options_.DateDeb.month(), 1); m <= options_.DateFin; m = m.addMonths(1))
            liste.append(m);
        return liste;
    }
    // June 2026 gives mois202606; the selector's options and the month divs both use this id,
    // which is how changemois finds each month.
    static QString idMois(const QDate& m) { return u"mois"_qs + nombre(m.year() * 100 + m.month()); }

    void tete()
    {
        const int style = export_.Style;
        out(u"<html>"_qs);
        out(u"<head>"_qs);
        out(u"<title>Planning des r&eacute;servations</title>"_qs);
        out(u"<style type=\"text/css\">"_qs);
        out(u"<!--"_qs);
        out(u".chambrelibre {background-color : "_qs + export_.CouleurLibre + u";}"_qs);
        out(u".chambreoccupee {background-color : "_qs + export_.CouleurOccupe + u"; text-align:center;}"_qs);
        out(u".titremois {background-color : "_qs + export_.CouleurTitre + u"; width : 100%;}"_qs);
        out(u".titrecol {background-color : #C0C0C0; width:120px}"_qs);
        out(u"body {background-color : "_qs + export_.CouleurFond + u";"_qs);
        out(u"color : "_qs + export_.CouleurTexte + u";}"_qs);
        out(u".titrechambre{background-color : "_qs + export_.CouleurTitre + u"; clear :both;}"_qs);
        out(u".tab {box-shadow: 0px 5px 5px #715500; border-radius: 5px;}"_qs);
        // The selectable style stacks its blocks with a fixed height so the month divs line up
        // beneath them.
        if (style == stylesPlanning::AvecSelectionMois)
            out(u".bloc {display:block; float : left; width:230px; height:260 px; position:relative;} "_qs);
        else
            out(u".bloc {display:block; float:left; width:230px;}"_qs);
        // A month div stays hidden until it is given the visible class, or until changemois shows
        // it.
        out(u".mois{display:none; position: absolute; left:10px; top:260px;}"_qs);
        out(u".visible {display:block;}"_qs);
        out(u".datepassee {background-color : #EBEBEB; color : #B4B4B4; }"_qs);
        out(u"a {text-decoration : none ; color :"_qs + export_.CouleurTexte + u"; }"_qs);
        if (style == stylesPlanning::Detaille) {
            out(u".jourferie {background-color : "_qs + CouleurHtml(contexte_.CouleurFerie) + u";}"_qs);
            out(u".jourwe {background-color : "_qs + CouleurHtml(contexte_.CouleurWeekEnd) + u";}"_qs);
            out(u".jourrepas {background-color : "_qs + CouleurHtml(contexte_.CouleurRepas) + u";}"_qs);
            out(u".detailreserv {border:solid 3px #C0C0C0; float:left;border-radius: 5px; padding-top:10px; "
                u"padding-left : 10px;\tpadding-right:5px;margin-top : 10px; width:95%;}"_qs);
            out(u".affdetail{display:block; width:100%; height:100%;}"_qs);
            out(u".droite {float:right;}"_qs);
            out(u".gauche {float:left;}"_qs);
        }
        out(QString());
        out(u"-->"_qs);
        out(u"</style>"_qs);
    }

    // changemois shows the div whose id is the selected option's value and hides the other months'
    // divs.
    void scriptMois()
    {
        out(u"<script type='text/javascript' language = 'Javascript'>"_qs);
        out(u"<!--"_qs);
        out(u"function afficher(obj){document.getElementById(obj).style.display = \"block\";}"_qs);
        out(u"function cacher(obj){document.getElementById(obj).style.display = \"none\";}"_qs);
        out(u"function changemois(listeMois) {"_qs);
        out(u"for (i=0;i<listeMois.length ;i++) {"_qs);
        out(u"if (i ==listeMois.selectedIndex) { afficher(listeMois.options[i].value);}"_qs);
        out(u"else{cacher(listeMois.options[i].value);}"_qs);
        out(u"}}"_qs);
        out(u"-->"_qs);
        out(u"</script>"_qs);
        // The detailed cells call affres, which is defined in this separate script.
        if (export_.Style == stylesPlanning::Detaille)
            out(u"<script src=\"affdetail.js\" type=\"text/javascript\"></script>"_qs);
    }

    // true lets the owner's text carry its own HTML tags.
    void texteAccompagnement() { out(u"<br/>"_qs + TexteHtml(export_.TexteAccompagnement, true) + u"<br/>"_qs); }

    // One row per day and one column per room.
    void style0()
    {
        const int n = nbChambres();
        out(u"<br/> <table cellpadding=\"2\" cellspacing=\""_qs + trait() + u"\" border=\""_qs + trait()
            + u"\" bordercolor=\""_qs + export_.CouleurCadre + u"\">"_qs);
        out(u"<tr align=\"center\">"_qs);
        out(u"<td>Date</td>"_qs);
        for (int c = 0; c < n; ++c) out(u"<td width=\"60\">"_qs + nom(c) + u"</td>"_qs);
        out(u"</tr>"_qs);
        out(QString());
        // -1 matches no month, so the first row always gets its month title.
        int moisPrecedent = -1;
        for (const TLigneEdPlan* l : jours_) {
            const int moisLigne = l->Jour.year() * 100 + l->Jour.month();
            if (export_.AvecTitres && moisLigne != moisPrecedent)
                out(u"<tr> <td colspan=\""_qs + nombre(n + 1) + u"\" align=\"center\" class=\"titremois\">"_qs
                    + titreMois(l->Jour) + u"</td></tr>"_qs);
            moisPrecedent = moisLigne;
            out(u"<tr>"_qs);
            out(u"<td>"_qs + dates::courte(l->Jour) + u"</td>"_qs);
            for (int c = 0; c < n; ++c) {
                const Jour j = jourChambre(*l, c);
                // An occupied cell shows the first six characters of its text, with the full text
                // as a tooltip.
                if (j.etat == EtatJour::Passe)
                    out(u"<td class=\"datepassee\">&nbsp;</td>"_qs);
                else if (j.etat == EtatJour::Occupe && export_.AvecNoms)
                    out(u"<td class=\"chambreoccupee\"><a href=\"#\" title=\""_qs + TexteHtml(j.texte) + u"\">"_qs
                        + TexteHtml(j.texte.left(6)) + u"</a></td>"_qs);
                else if (j.etat == EtatJour::Occupe)
                    out(u"<td class=\"chambreoccupee\">&nbsp;</td>"_qs);
                else
                    out(u"<td class=\"chambrelibre\">&nbsp;</td>"_qs);
            }
            out(u"</tr>"_qs);
        }
        out(u"</table> <br><br>"_qs);
    }

    // A month calendar block, Monday first; etat gives each day of the period.
    template <typename EtatDuJour> void bloc(const QString& titre, const QDate& premier, bool liens, EtatDuJour etat)
    {
        const bool style4 = export_.Style == stylesPlanning::AvecSelectionMois;
        const QString vide = u" <td>&nbsp;</td> "_qs;
        out(u"<div class=\"bloc\">"_qs);
        out(style4 ? u"<table class=\"tab\" border = \"0\" cellspacing=\"1\">"_qs
                   : u"<table class=\"tab\" border = \"0\" cellspacing=\""_qs + trait() + u"\">"_qs);
        out(u"<tr> <td colspan=\"7\" align=\"center\" class=\"titremois\">"_qs + titre + u"</td></tr>"_qs);
        out(u"<tr align=\"center\"> <td>Lun</td><td>Mar</td><td>Mer</td><td>Jeu</td><td>Ven</td><td>Sam</td>"
            u"<td>Dim</td></tr>"_qs);
        // Traced on June 2026, which starts on a Monday: no leading blanks, rows 1–7, 8–14, 15–21,
        // 22–28, then 29–30 closed by five blanks; five weeks, so one filler row is added to match
        // six-week months.
        int semaines = 0;
        bool ouverte = false;
        bool premierJour = true;
        int dernier = 7;
        for (QDate d = premier; d.month() == premier.month(); d = d.addDays(1)) {
            const TLigneEdPlan* l = ligne(d);
            if (!l) continue;
            if (!ouverte) {
                out(u"<tr align=\"center\">"_qs);
                ouverte = true;
                ++semaines;
                // Blanks up to the week day of the first day shown, and only in the first week.
                if (premierJour)
                    for (int k = 1; k < d.dayOfWeek(); ++k) out(vide);
            }
            premierJour = false;
            const Jour j = etat(*l);
            const QString numero = nombre(d.day());
            if (j.etat == EtatJour::Passe)
                out(u"<td class=\"datepassee\">"_qs + numero + u"</td>"_qs);
            else if (j.etat == EtatJour::Occupe && liens)
                out(u"<td class=\"chambreoccupee\"><a href=\"#\" title=\""_qs + TexteHtml(j.texte) + u"\">"_qs + numero
                    + u"</a></td>"_qs);
            else if (j.etat == EtatJour::Occupe)
                out(u"<td class=\"chambreoccupee\">"_qs + numero + u"</td>"_qs);
            else
                out(u"<td class=\"chambrelibre\">"_qs + numero + u"</td>"_qs);
            // The week day of the last day written tells how many blanks close an unfinished week.
            dernier = d.dayOfWeek();
            if (dernier == 7) {
                out(u" </tr>"_qs);
                ouverte = false;
            }
        }
        if (ouverte) {
            // 7 − dernier blanks: ending on a Tuesday (2) adds five.
            for (int k = dernier; k < 7; ++k) out(vide);
            out(u" </tr>"_qs);
        }
        if (semaines < 6)
            out(u"<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
                u"<td>&nbsp;</td></tr>"_qs);
        out(style4 ? u"</table><br><br></div>"_qs : u"</table><br><br> </div>"_qs);
    }

    // Each room gets its own title and one block for every month of the period.
    void style1()
    {
        for (int c = 0; c < nbChambres(); ++c) {
            out(u"<br/> <div class=\"titrechambre\">"_qs + nom(c) + u"</div><br/>"_qs);
            for (const QDate& m : mois())
                bloc(titreMois(m), m, export_.AvecNoms, [&](const TLigneEdPlan& l) { return jourChambre(l, c); });
        }
    }

    // A day shows as occupied only when every room has text; a single free room makes it free. No
    // names are shown, and with no rooms at all every day not past reads as occupied.
    void style2()
    {
        out(u"<br/> <div class=\"titrechambre\">Calendrier global des h&eacute;bergements</div><br>"_qs);
        for (const QDate& m : mois())
            bloc(titreMois(m), m, false, [&](const TLigneEdPlan& l) {
                if (passe(l.Jour)) return Jour{EtatJour::Passe, {}};
                for (int c = 0; c < nbChambres(); ++c)
                    if (texteCellule(l, c).isEmpty()) return Jour{EtatJour::Libre, {}};
                return Jour{EtatJour::Occupe, {}};
            });
    }

    // One table per month: a room per row and a column per day of the month.
    void style3()
    {
        for (const QDate& m : mois()) {
            out(u"<br/><table class=\"tab\" border = \"0\" cellspacing=\""_qs + trait() + u"\">"_qs);
            out(u"<tr> <td colspan=\"32\" align=\"center\" class=\"titrechambre\">"_qs + titreMois(m)
                + u"</td></tr>"_qs);
            // The header row is written across several lines: days 1–28, then 29 to 31 or blanks,
            // for 31 columns; with the name column that makes the title's colspan of 32.
            QString entete = u"<tr align=\"center\"><td class=\"titrechambre\" width=\"150\">Nom chambre</td> "_qs;
            for (int j = 1; j <= 9; ++j) entete += u"<td>"_qs + nombre(j) + u"</td>"_qs;
            out(entete);
            entete.clear();
            for (int j = 10; j <= 19; ++j) entete += u"<td>"_qs + nombre(j) + u"</td>"_qs;
            out(entete);
            entete.clear();
            for (int j = 20; j <= 28; ++j) entete += u"<td>"_qs + nombre(j) + u"</td>"_qs;
            out(entete);
            const int joursMois = m.daysInMonth();
            out(joursMois >= 29 ? u"<td>29</td>"_qs : u"<td>&nbsp;</td>"_qs);
            out(joursMois >= 30 ? u"<td>30</td>"_qs : u"<td>&nbsp;</td>"_qs);
            out(joursMois >= 31 ? u"<td>31</td></tr>"_qs : u"<td>&nbsp;</td></tr>"_qs);
            for (int c = 0; c < nbChambres(); ++c) {
                out(u"<tr align=\"center\"><td class=\"titrechambre\">"_qs + nom(c) + u"</td>"_qs);
                int cellules = 0;
                for (int j = 1; j <= joursMois; ++j) {
                    const TLigneEdPlan* l = ligne(QDate(m.year(), m.month(), j));
                    // The cells of the days that were written come first, and the filler goes at
                    // the end of the row.
                    if (!l) continue; // outside the period: a filler below
                    const Jour jour = jourChambre(*l, c);
                    if (jour.etat == EtatJour::Passe)
                        out(u"<td class=\"datepassee\" width=\"18\">&nbsp;</td>"_qs);
                    else if (jour.etat == EtatJour::Occupe && export_.AvecNoms)
                        out(u"<td class=\"chambreoccupee\" width=\"18\"><a href=\"#\" title=\""_qs
                            + TexteHtml(jour.texte) + u"\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</a></td>"_qs);
                    else if (jour.etat == EtatJour::Occupe)
                        out(u"<td class=\"chambreoccupee\" width=\"18\">&nbsp;</td>"_qs);
                    else
                        out(u"<td class=\"chambrelibre\" width=\"18\">&nbsp;</td>"_qs);
                    ++cellules;
                }
                // Pads every room row to 31 day cells.
                for (; cellules < 31; ++cellules) out(u" <td width=\"18\">&nbsp;</td> "_qs);
                out(u" </tr>"_qs);
            }
            out(u"</table><br><br>"_qs);
        }
    }

    // The option values are the month div ids; the first month is shown when the page opens,
    // through ouvrirMois.
    void selecteurMois()
    {
        const bool style4 = export_.Style == stylesPlanning::AvecSelectionMois;
        out(style4
                ? u"<div align=\"right\"><select name=\"chambre1\" onchange=\"changemois(this)\">"_qs
                : u"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<select name=\"chambre1\" onchange=\"changemois(this)\" "
                  u"align=\"right\">"_qs);
        for (const QDate& m : mois())
            out(u"<option value=\""_qs + idMois(m) + u"\">"_qs + titreMois(m) + u"</option>"_qs);
        out(style4 ? u"</select></div><br><br>"_qs : u"</select> <br><br>"_qs);
    }
    // Only the first month's div starts visible; changemois switches the others.
    void ouvrirMois(const QDate& m, bool premier)
    {
        out((premier ? u"<div class=\"mois visible\" id=\""_qs : u"<div class=\"mois\" id=\""_qs) + idMois(m)
            + u"\">"_qs);
    }

    // Each month div holds one block per room; the selector shows one month at a time.
    void style4()
    {
        selecteurMois();
        bool premier = true;
        for (const QDate& m : mois()) {
            ouvrirMois(m, premier);
            premier = false;
            for (int c = 0; c < nbChambres(); ++c)
                bloc(nom(c), m, export_.AvecNoms, [&](const TLigneEdPlan& l) { return jourChambre(l, c); });
            out(u"</div>"_qs);
        }
    }

    // The span ids of the details panel are the field names EcrireDetailReservations fills: eight
    // with contact details, or only the arrival, departure and number of guests.
    void style5()
    {
        selecteurMois();
        if (export_.AvecCoordonnees)
            out(u"<div class=\"detailreserv\"><center>D&eacute;tails de la r&eacute;servation :</center><br> <div "
                u"class=\"gauche\">Nom : <span id=\"nom\">&nbsp;</span> </div> <div class=\"droite\">Pr&eacute;nom : "
                u"<span "
                u"id=\"prenom\">&nbsp;</span></div><br> <div class=\"gauche\">Date arriv&eacute;e : <span "
                u"id=\"datearr\">&nbsp;</span> </div> <div class=\"droite\">Date D&eacute;part : <span "
                u"id=\"datedep\">&nbsp;</span> </div><br> <div class=\"gauche\">T&eacute;l : <span "
                u"id=\"tel\">&nbsp;</span> "
                u"</div> <div class=\"droite\">Mail : <span id=\"mail\">&nbsp;</span> </div><br> <div "
                u"class=\"gauche\">Prix "
                u"total : <span id=\"prixtot\">&nbsp;</span> </div> <div class=\"droite\">Nbre de personnes : <span "
                u"id=\"nbpers\">&nbsp;</span> </div><br> &nbsp;<br></div>"_qs);
        else
            // Public page: when the stay is, and for how many, never who or at what price.
            out(u"<div class=\"detailreserv\"><center>D&eacute;tails de la r&eacute;servation :</center><br> <div "
                u"class=\"gauche\">Date arriv&eacute;e : <span id=\"datearr\">&nbsp;</span> </div> <div "
                u"class=\"droite\">Date D&eacute;part : <span id=\"datedep\">&nbsp;</span> </div><br> <div "
                u"class=\"gauche\">Nbre de personnes : <span id=\"nbpers\">&nbsp;</span> </div><br> &nbsp;<br></div>"_qs);
        const int n = nbChambres();
        bool premier = true;
        for (const QDate& m : mois()) {
            ouvrirMois(m, premier);
            premier = false;
            out(u"<table class=\"tab\" border = \"1\" cellspacing=\"1\">"_qs);
            out(u"<tr> <td align=\"center\" class=\"titrecol\"> Date </td>"_qs);
            for (int c = 0; c < n; ++c) out(u"<td align=\"center\" class=\"titrecol\">"_qs + nom(c) + u"</td>"_qs);
            if (options_.Observations)
                out(u"<td align=\"center\" class=\"titrecol\">"_qs + TexteHtml(u"Observations"_qs) + u"</td>"_qs);
            out(u"</tr> "_qs);
            for (QDate d = m; d.month() == m.month(); d = d.addDays(1)) {
                const TLigneEdPlan* l = ligne(d);
                if (!l) continue;
                out(u"<tr align=\"left\"> <td>"_qs + TexteHtml(dates::formater(u"ddd dd/mm"_qs, d)) + u"</td>"_qs);
                for (int c = 0; c < n; ++c) {
                    // Indexed directly, so each row here must hold a cell for every room.
                    const TCelluleEdPlan& cellule = l->Cellules[static_cast<size_t>(c)];
                    QString debut;
                    switch (cellule.CoulJour) {
                    case typesJour::Ferie: debut = u"<td class=\"jourferie\"> "_qs; break;
                    case typesJour::WeekEnd: debut = u"<td class=\"jourwe\"> "_qs; break;
                    case typesJour::AvecRepas: debut = u"<td class=\"jourrepas\"> "_qs; break;
                    default: debut = u"<td >"_qs; break;
                    }
                    // Clicking a cell calls affres with its reservation's identifier, which fills
                    // the details panel.
                    out(debut + u"<a class=\"affdetail\" href=\"#\" onclick=\"affres("_qs + nombre(cellule.IdRes)
                        + u")\">"_qs);
                    out(TexteHtml(cellule.Texte.toString()) + u"</a></td>"_qs);
                }
                // The Observations column reads cell n, the one after the last room.
                if (options_.Observations) out(u"<td >"_qs + TexteHtml(texteCellule(*l, n)) + u"</td>"_qs);
                out(u"</tr>"_qs);
            }
            out(u"</table>&nbsp;<br><br></div>"_qs);
        }
    }

    const TOptionsPlanning& options_;
    const TOptionsExportPlan& export_;
    const TListeChambres& chambres_;
    const TContextePage& contexte_;
    std::vector<const TLigneEdPlan*> jours_;
    Lignes out;
};

} // namespace

// Escapes text into pure ASCII HTML: CR or CR LF becomes a single <br/>, markup characters become
// entities unless balisesPermises, controls are dropped, and non-ASCII letters become named or
// numeric references. An empty text gives a non-breaking space so the cell still shows.
QString TexteHtml(const QString& texte, bool balisesPermises)
{
    if (texte.isEmpty()) return QStringLiteral("&nbsp");
    QString resultat;
    resultat.reserve(texte.size() + 16);
    // Working on code points makes a character beyond the BMP a single numeric reference rather
    // than two surrogates: é gives &eacute;, € gives &#8364;.
    const QList<uint> points = texte.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points.at(i);
        switch (c) {
        case U'\r': resultat += QLatin1String("<br/>"); continue;
        case U'\n':
            // A lone LF (a text file written elsewhere) still starts a line.
            if (i == 0 || points.at(i - 1) != U'\r') resultat += QLatin1String("<br/>");
            continue;
        case U'&': resultat += QLatin1String("&amp;"); continue;
        // Even when tags are allowed, '&' is still escaped but the apostrophe is kept raw.
        case U'\'': resultat += balisesPermises ? QStringLiteral("'") : QStringLiteral("&#39;"); continue;
        case U'<':
        case U'>':
        case U'"':
            if (!balisesPermises) {
                resultat += c == U'<' ? QLatin1String("&lt;")
                    : c == U'>'       ? QLatin1String("&gt;")
                                      : QLatin1String("&quot;");
                continue;
            }
            break;
        default: break;
        }
        // Tab falls through and is written as it is.
        if (estControle(c)) continue;
        if (c < 0x80) {
            resultat += QChar(static_cast<char16_t>(c));
            continue;
        }
        const QString nomme = entite(c);
        resultat += nomme.isEmpty() ? u"&#"_qs + QString::number(c) + u";"_qs : nomme;
    }
    return resultat;
}

QString ChaineJavaScriptHtml(const QString& texte)
{
    QString html;
    for (const QChar c : texte) {
        switch (c.unicode()) {
        case u'&': html += QLatin1String("&amp;"); break;
        case u'<': html += QLatin1String("&lt;"); break;
        case u'>': html += QLatin1String("&gt;"); break;
        case u'"': html += QLatin1String("&quot;"); break;
        case u'\'': html += QLatin1String("&#39;"); break;
        default: html += c;
        }
    }
    QString resultat = QStringLiteral("\"");
    for (const QChar c : html) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            resultat += QLatin1String("\\\\");
        else if (u >= 0x20 && u < 0x7F)
            resultat += c;
        else
            resultat += QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
    }
    return resultat + u"\""_qs;
}

// The inverse of texteICal: backslash, semicolon and comma are escaped, and CR, LF or CR LF each
// become one \n. a,b followed by CR LF and c gives a\,b\nc.
QString TexteICal(const QString& texte)
{
    QString resultat;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        switch (c.unicode()) {
        case u'\\': resultat += QLatin1String("\\\\"); break;
        case u';': resultat += QLatin1String("\\;"); break;
        case u',': resultat += QLatin1String("\\,"); break;
        case u'\r':
            resultat += QLatin1String("\\n");
            if (i + 1 < texte.size() && texte.at(i + 1) == u'\n') ++i;
            break;
        case u'\n': resultat += QLatin1String("\\n"); break;
        default:
            // Other control characters are not allowed in a TEXT value.
            if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
                resultat += c;
            else if (c == u'\t')
                resultat += c;
        }
    }
    return resultat;
}

// Folds one content line into pieces of at most 75 octets, CR LF included after each; every
// continuation starts with a space that counts toward its 75. 100 ASCII bytes give 75, then a
// space and the remaining 25.
QByteArray LigneICal(const QString& ligne)
{
    const QByteArray octets = ligne.toUtf8();
    QByteArray resultat;
    qsizetype debut = 0;
    qsizetype limite = 75; // the first line; the others begin with their folding space
    while (octets.size() - debut > limite) {
        qsizetype fin = debut + limite;
        while (fin > debut && (static_cast<unsigned char>(octets.at(fin)) & 0xC0) == 0x80) --fin;
        resultat += octets.mid(debut, fin - debut);
        resultat += "\r\n ";
        debut = fin;
        limite = 74;
    }
    resultat += octets.mid(debut);
    resultat += "\r\n";
    return resultat;
}

// Only '/' and controls become '_'; every other character of the name is kept. FichiersCalendriers
// keeps this name for a room whose file already exists in the data folder.
QString NomFichierICal(const QString& nomHebergement)
{
    QString nom = nomHebergement;
    for (QChar& c : nom)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'_';
    return u"zenda-"_qs + nom + u"-1-calendar.ics"_qs;
}

bool EcrirePlanningHtml(QIODevice& sortie, const TOptionsPlanning& options, const TOptionsExportPlan& export_,
    const TListeChambres& chambres, const TTableEdPlan& lignes, const TContextePage& contexte)
{
    return Page(options, export_, chambres, lignes, contexte).ecrire(sortie);
}

// Writes one function, affres(id): it first blanks every field, then runs one if block per
// reservation that fills them. The fields are those of the panel style5 writes for the same
// avecCoordonnees.
bool EcrireDetailReservations(QIODevice& sortie, const QList<TDetailReservation>& reservations, bool avecCoordonnees)
{
    static const char* const tous[] = {"nom", "prenom", "datearr", "datedep", "nbpers", "tel", "mail", "prixtot"};
    static const char* const publics[] = {"datearr", "datedep", "nbpers"};
    const QList<const char*> champs = avecCoordonnees ? QList<const char*>(std::begin(tous), std::end(tous))
                                                      : QList<const char*>(std::begin(publics), std::end(publics));
    Lignes out;
    out(u"function affres(id){"_qs);
    for (const char* champ : champs)
        out(u"document.getElementById('"_qs + QLatin1String(champ) + u"').innerHTML=\" \";"_qs);
    for (const TDetailReservation& r : reservations) {
        out(u"if (id=="_qs + nombre(r.Identifiant) + u") { "_qs);
        // Every value is built even when only the public fields are written; a stay whose last
        // night is 15/06 shows a departure of 16/06. Phone and fax share one field, joined by a
        // space.
        const QHash<QString, QString> valeurs{{u"nom"_qs, r.Nom}, {u"prenom"_qs, r.Prenom},
            {u"datearr"_qs, dates::courte(r.DateDeb)},
            // The guest leaves the day after the last night.
            {u"datedep"_qs, dates::courte(r.DateFin.addDays(1))}, {u"nbpers"_qs, nombre(r.NbPers)},
            {u"tel"_qs, r.Tel + u" "_qs + r.Fax}, {u"mail"_qs, r.Mail},
            {u"prixtot"_qs, nombres::formater(u"# ### ##0.00"_qs, r.PrixTotal)}};
        for (const char* champ : champs)
            out(u"document.getElementById('"_qs + QLatin1String(champ) + u"').innerHTML="_qs
                + ChaineJavaScriptHtml(valeurs.value(QLatin1String(champ))) + u";"_qs);
        out(u"} "_qs);
    }
    out(u"}"_qs);
    return out.ecrire(sortie);
}

// Merges consecutive nights of one reservation in one state into a single event whose Depart is
// exclusive; the nights must come sorted by day. Nights 10, 11 and 12 of reservation 7 give one
// event from the 10th to the 13th; a gap or a change of state starts a new event.
QList<TEvenementCalendrier> EvenementsCalendrier(const QList<TNuitCalendrier>& nuits)
{
    QList<TEvenementCalendrier> evenements;
    for (const TNuitCalendrier& n : nuits) {
        if (!evenements.isEmpty()) {
            TEvenementCalendrier& e = evenements.last();
            // Depart equal to this night's day means the night directly follows the event.
            if (e.IdReservation == n.IdReservation && e.Etat == n.Etat && e.Depart == n.Jour) {
                e.Depart = n.Jour.addDays(1);
                continue;
            }
        }
        evenements.append({n.IdReservation, n.Etat, n.Jour, n.Jour.addDays(1)});
    }
    return evenements;
}

// From the first of the current month to the last day of the month n months ahead, n clamped to
// the allowed range: 15/03/2026 with 6 months gives 01/03/2026 to 30/09/2026.
THorizonCalendriers HorizonCalendriers(const QDate& aujourdhui, int mois)
{
    const int n = std::clamp(mois, horizonCalendriersMin, horizonCalendriersMax);
    const QDate dernier = aujourdhui.addMonths(n);
    return {
        QDate(aujourdhui.year(), aujourdhui.month(), 1), QDate(dernier.year(), dernier.month(), dernier.daysInMonth())};
}

// Builds an ASCII slug: ligatures and ß spelled out, NFKD with its combining marks dropped, lower
// case, each run of other characters turned into one dash, never a leading or trailing dash, at
// most 40 characters. L'Étable (2) gives l-etable-2 before the identifier; a name with no ASCII
// letter or digit gives hebergement.
QString NomFichierICalNouveau(const QString& nomHebergement, int identifiant)
{
    QString texte = nomHebergement;
    texte.replace(u"œ"_qs, u"oe"_qs).replace(u"Œ"_qs, u"oe"_qs).replace(u"æ"_qs, u"ae"_qs).replace(u"Æ"_qs, u"ae"_qs);
    texte.replace(u"ß"_qs, u"ss"_qs);
    QString nom;
    bool separation = false;
    for (const QChar c : texte.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing) continue; // the accent of a decomposed letter
        const char16_t u = c.toLower().unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            if (separation && !nom.isEmpty()) nom += u'-';
            separation = false;
            nom += QChar(u);
            // The cut at 40 characters can fall inside a word.
            if (nom.size() >= 40) break;
        } else {
            separation = true;
        }
    }
    if (nom.isEmpty()) nom = u"hebergement"_qs;
    return u"zenda-"_qs + nom + u"-"_qs + nombre(identifiant) + u"-calendar.ics"_qs;
}

// 6 characters of prefix and 13 of suffix make 19, so a match needs at least one character between
// them; case is ignored and a path is refused.
bool EstFichierCalendrier(const QString& nomFichier)
{
    return nomFichier.size() > 19 && nomFichier.startsWith(u"zenda-"_qs, Qt::CaseInsensitive)
        && nomFichier.endsWith(u"-calendar.ics"_qs, Qt::CaseInsensitive) && !nomFichier.contains(u'/');
}

// Builds the whole file in memory, every line folded, then writes it at once. Each event is
// all-day, with DTEND exclusive and one DTSTAMP shared by all. Arrival 10/06/2026 of reservation
// 42 gives the UID D2026-06-10T000000U00000042@ followed by the host's site, which stays the same
// as long as the arrival does.
bool EcrireCalendrierICal(QIODevice& sortie, const QString& nomHebergement,
    const QList<TEvenementCalendrier>& evenements, const TContexteICal& contexte)
{
    QByteArray texte;
    const auto ligne = [&](const QString& l) { texte += LigneICal(l); };
    ligne(u"BEGIN:VCALENDAR"_qs);
    ligne(u"METHOD:PUBLISH"_qs);
    ligne(u"PRODID:-//Velorin//Zenda-"_qs + TexteICal(nomHebergement) + u"//FR"_qs);
    ligne(u"CALSCALE:GREGORIAN"_qs);
    ligne(u"VERSION:2.0"_qs);
    ligne(u"X-WR-CALNAME:"_qs + TexteICal(nomHebergement));
    const QString horodatage = contexte.Maintenant.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_qs);
    for (const TEvenementCalendrier& e : evenements) {
        // What the nights are, never who holds them: the file is public.
        QString resume = u"Réservé"_qs;
        // Any state other than closed or option is published as reserved and confirmed.
        QString statut = u"CONFIRMED"_qs;
        if (e.Etat == EtatReservation::Fermee) {
            resume = u"Fermé"_qs;
        } else if (e.Etat == EtatReservation::Option) {
            resume = u"Option"_qs;
            statut = u"TENTATIVE"_qs;
        }
        ligne(u"BEGIN:VEVENT"_qs);
        ligne(u"DTSTART;VALUE=DATE:"_qs + e.Arrivee.toString(u"yyyyMMdd"_qs));
        ligne(u"DTSTAMP:"_qs + horodatage);
        ligne(u"UID:D"_qs + e.Arrivee.toString(u"yyyy-MM-dd"_qs) + u"T000000U"_qs
            + QStringLiteral("%1").arg(e.IdReservation, 8, 10, QLatin1Char('0')) + u"@"_qs
            + TexteICal(contexte.SiteHote));
        ligne(u"SUMMARY:"_qs + resume);
        ligne(u"STATUS:"_qs + statut);
        ligne(u"DTEND;VALUE=DATE:"_qs + e.Depart.toString(u"yyyyMMdd"_qs));
        ligne(u"END:VEVENT"_qs);
    }
    ligne(u"END:VCALENDAR"_qs);
    return sortie.write(texte) == texte.size();
}

// ---------------------------------------------------------------- files of the data folder

PagesWeb::PagesWeb(DMCommun& commun, AccesDonnees& acces, GestionOptions& options)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
{
}

// QSaveFile replaces the target only on commit, so any failure leaves the previous file in place;
// the error is shown to the user and false is returned.
template <typename Ecriture> bool PagesWeb::ecrireFichier(const QString& chemin, Ecriture ecrire)
{
    QSaveFile fichier(chemin);
    QString erreur;
    if (!fichier.open(QIODevice::WriteOnly)) {
        erreur = fichier.errorString();
    } else if (!ecrire(fichier)) {
        erreur = fichier.errorString();
        fichier.cancelWriting();
    } else if (!fichier.commit()) {
        erreur = fichier.errorString();
    }
    // erreur stays null only when the opening, the writing and the commit all succeeded.
    if (erreur.isNull()) return true;
    commun_.services().dialogues.erreur(u"Impossible d'écrire le fichier "_qs + QDir::toNativeSeparators(chemin)
        + u" (le fichier précédent est conservé) : "_qs + erreur);
    return false;
}

bool PagesWeb::CreerPlanningHtml(const TOptionsPlanning& options, const TOptionsExportPlan& export_)
{
    DMCommun& commun = commun_;
    TOptionsPlanning o = options;
    o.NbChambresParPartie = -1;
    TListeChambres chambres;
    TTableEdPlan lignes;
    if (!DonneesPlanning(commun_, acces_, options_).CreerTableEditionPlanning(o, chambres, &lignes)) return false;
    TContextePage contexte;
    contexte.Aujourdhui = commun.services().horloge.aujourdhui();
    contexte.CouleurFerie = commun.couleurs()[7];
    contexte.CouleurWeekEnd = commun.couleurs()[8];
    contexte.CouleurRepas = commun.couleurs()[9];
    // Without a chosen path, the page goes to the data folder.
    const QString chemin = export_.FichierHtml.isEmpty() ? QDir(commun.dossierDonnees()).filePath(fichierPlanning())
                                                         : export_.FichierHtml;
    if (!ecrireFichier(
            chemin, [&](QIODevice& d) { return EcrirePlanningHtml(d, o, export_, chambres, lignes, contexte); }))
        return false;
    // Only the detailed planning reads the script: the other styles leave it without guests.
    const bool detaille = export_.Style == stylesPlanning::Detaille;
    // The script covers the page's own period. It holds no reservation when the options ask for
    // anonymity or the style is not the detailed one, and contact details only in the detailed
    // style with AvecCoordonnees.
    return CreerDetailReservations(o.DateDeb, o.DateFin, o.Anonyme || !detaille, detaille && export_.AvecCoordonnees);
}

// Reservations whose arrival lies between debut and fin inclusive, with their contact, ordered by
// identifier; a stay that began before debut is not listed.
QList<TDetailReservation> PagesWeb::reservationsDebutant(const QDate& debut, const QDate& fin)
{
    QList<TDetailReservation> liste;
    QSqlQuery requete = commun_.base().executer(
        QStringLiteral("SELECT R.Identifiant, C.Nom, C.Prenom, R.DateDeb, R.DateFin, R.NbPers, C.Tel, C.Fax, C.Mail, "
                       "R.PrixTotal FROM Reservation R INNER JOIN Contact C ON R.IdContact = C.Identifiant "
                       "WHERE R.DateDeb >= ? AND R.DateDeb <= ? ORDER BY R.Identifiant"),
        {dialecte::valeurDate(debut), dialecte::valeurDate(fin)});
    while (requete.next()) {
        TDetailReservation r;
        r.Identifiant = requete.value(0).toInt();
        r.Nom = requete.value(1).toString();
        r.Prenom = requete.value(2).toString();
        r.DateDeb = lecture::date(requete.value(3));
        r.DateFin = lecture::date(requete.value(4));
        r.NbPers = requete.value(5).toInt();
        r.Tel = requete.value(6).toString();
        r.Fax = requete.value(7).toString();
        r.Mail = requete.value(8).toString();
        r.PrixTotal = requete.value(9).toDouble();
        liste.append(r);
    }
    return liste;
}

bool PagesWeb::CreerDetailReservations(const QDate& debut, const QDate& fin, bool anonyme, bool avecCoordonnees)
{
    QList<TDetailReservation> reservations;
    try {
        // With anonyme nothing is read, but the script is still written, so affres exists and only
        // clears the fields.
        if (!anonyme) reservations = reservationsDebutant(debut, fin);
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(
            u"Erreur lors de la création du fichier "_qs + fichierDetail() + u" : "_qs + texteErreur(e));
        return false;
    }
    return ecrireFichier(QDir(commun_.dossierDonnees()).filePath(fichierDetail()),
        [&](QIODevice& d) { return EcrireDetailReservations(d, reservations, avecCoordonnees); });
}

THorizonCalendriers PagesWeb::horizon()
{
    return HorizonCalendriers(commun_.services().horloge.aujourdhui(), options_.lire().HorizonCalendriers);
}

// One entry per room with its published file name. With attribuer, every room lacking a name gets
// one inside a transaction; without it, such a room has an empty Fichier.
QList<TFichierCalendrier> PagesWeb::FichiersCalendriers(bool attribuer)
{
    BaseDonnees& base = commun_.base();
    TListeChambres chambres;
    DonneesPlanning(commun_, acces_, options_).ChargerListeHebergements(chambres);
    const auto lire = [&] {
        QHash<int, QString> noms;
        QSqlQuery q = base.executer(QStringLiteral("SELECT IdPrest, NomFichier FROM CalendrierPublie"));
        while (q.next()) noms.insert(q.value(0).toInt(), q.value(1).toString());
        return noms;
    };
    QHash<int, QString> noms = lire();
    const bool manquant = std::any_of(
        chambres.cbegin(), chambres.cend(), [&](const TMoisChambre& c) { return noms.value(c.Identifiant).isEmpty(); });
    if (attribuer && manquant) {
        // Under the write lock: two workstations publishing at once give a room one name.
        Transaction transaction(base);
        // Read again inside the transaction, so names written meanwhile by another workstation are
        // taken into account.
        noms = lire();
        QSet<QString> pris;
        // Names are compared in lower case, as EstFichierCalendrier ignores case.
        for (const QString& n : std::as_const(noms)) pris.insert(n.toLower());
        const QDir dossier(commun_.dossierDonnees());
        for (const TMoisChambre& c : std::as_const(chambres)) {
            if (!noms.value(c.Identifiant).isEmpty()) continue;
            // A room that published under the name of earlier versions keeps it.
            QString nom = NomFichierICal(c.Nom);
            // The old name is kept only when that file exists and no other room holds it;
            // otherwise the new form is used.
            if (!dossier.exists(nom) || pris.contains(nom.toLower())) {
                nom = NomFichierICalNouveau(c.Nom, c.Identifiant);
                // chopped(13) removes the 13 characters of the suffix; a taken suffix such as
                // suite-3 then becomes suite-3-2, suite-3-3 and so on until the name is free.
                const QString racine = nom.chopped(13); // without "-calendar.ics"
                for (int k = 2; pris.contains(nom.toLower()); ++k)
                    nom = racine + u"-"_qs + nombre(k) + u"-calendar.ics"_qs;
            }
            // Deleting first replaces any row the room already had with an empty name.
            base.executer(QStringLiteral("DELETE FROM CalendrierPublie WHERE IdPrest = ?"), {c.Identifiant});
            base.executer(QStringLiteral("INSERT INTO CalendrierPublie (IdPrest, NomFichier) VALUES (?, ?)"),
                {c.Identifiant, nom});
            noms.insert(c.Identifiant, nom);
            pris.insert(nom.toLower());
        }
        transaction.valider();
    }
    QList<TFichierCalendrier> fichiers;
    for (const TMoisChambre& c : std::as_const(chambres))
        fichiers.append({c.Identifiant, c.Nom, noms.value(c.Identifiant)});
    return fichiers;
}

// The room's published nights (closed, option or reserved) within the horizon, sorted by day; only
// nights tied to an existing reservation are read.
QList<TNuitCalendrier> PagesWeb::nuitsPubliees(int idPrest, const THorizonCalendriers& h)
{
    BaseDonnees& base = commun_.base();
    const auto etatPublie = [](int etat) {
        return etat == EtatReservation::Fermee || etat == EtatReservation::Option || etat == EtatReservation::Reserve;
    };
    QList<TNuitCalendrier> nuits;
    QSqlQuery q = base.executer(QStringLiteral("SELECT P.Jour, P.IdReservation, P.Etat FROM Planning P "
                                               "INNER JOIN Reservation R ON R.Identifiant = P.IdReservation "
                                               "WHERE P.IdPrest = ? AND P.Jour >= ? AND P.Jour <= ? ORDER BY P.Jour"),
        {idPrest, dialecte::valeurDate(h.debut), dialecte::valeurDate(h.fin)});
    while (q.next()) {
        const TNuitCalendrier n{lecture::date(q.value(0)), q.value(1).toInt(), q.value(2).toInt()};
        if (n.Jour.isValid() && etatPublie(n.Etat)) nuits.append(n);
    }
    // A stay or closure crossing an end of the horizon is published whole, with its real
    // arrival and departure: its nights beyond the end are read too, as long as they follow.
    const auto prolonger = [&](const TNuitCalendrier& bord, bool avant) {
        QList<TNuitCalendrier> suite;
        QSqlQuery s = base.executer(avant
                ? QStringLiteral("SELECT Jour, Etat FROM Planning WHERE IdPrest = ? AND IdReservation = ? AND Jour < ? "
                                 "ORDER BY Jour DESC")
                : QStringLiteral("SELECT Jour, Etat FROM Planning WHERE IdPrest = ? AND IdReservation = ? AND Jour > ? "
                                 "ORDER BY Jour"),
            {idPrest, bord.IdReservation, dialecte::valeurDate(bord.Jour)});
        QDate attendu = bord.Jour.addDays(avant ? -1 : 1);
        while (s.next()) {
            const QDate jour = lecture::date(s.value(0));
            if (jour != attendu || s.value(1).toInt() != bord.Etat) break;
            suite.append({jour, bord.IdReservation, bord.Etat});
            attendu = attendu.addDays(avant ? -1 : 1);
        }
        return suite;
    };
    // Extended only when the first night falls exactly on the horizon's start, and below only when
    // the last falls on its end.
    if (!nuits.isEmpty() && nuits.first().Jour == h.debut) {
        const QList<TNuitCalendrier> avant = prolonger(nuits.first(), true);
        // The nights come back in descending order, so prepending them one by one leaves the list
        // in ascending order.
        for (const TNuitCalendrier& n : avant) nuits.prepend(n);
    }
    if (!nuits.isEmpty() && nuits.last().Jour == h.fin) nuits.append(prolonger(nuits.last(), false));
    return nuits;
}

// Reads the host's site, assigns file names and gathers every room's events before writing
// anything, so a database error writes no file. The files are then written one by one, the first
// failure stopping the rest, and finally calendars of rooms no longer listed are removed.
bool PagesWeb::CreerCalendriersICal([[maybe_unused]] const TOptionsPlanning& options)
{
    DMCommun& commun = commun_;
    TContexteICal contexte;
    contexte.Maintenant = commun.services().horloge.maintenant();
    const QDir dossier(commun.dossierDonnees());
    QList<TFichierCalendrier> fichiers;
    QList<QList<TEvenementCalendrier>> evenements;
    try {
        QSqlQuery hote = commun.base().executer(
            QStringLiteral("SELECT Site FROM Contact WHERE TypeContact = ? ORDER BY Identifiant"), {0});
        // The site comes from the first contact of type 0.
        if (hote.next()) contexte.SiteHote = hote.value(0).toString().trimmed();
        fichiers = FichiersCalendriers(true);
        const THorizonCalendriers h = horizon();
        for (const TFichierCalendrier& f : std::as_const(fichiers))
            evenements.append(EvenementsCalendrier(nuitsPubliees(f.IdPrest, h)));
    } catch (const std::exception& e) {
        commun.services().dialogues.erreur(u"Erreur lors de la création des calendriers : "_qs + texteErreur(e));
        return false;
    }
    if (contexte.SiteHote.isEmpty()) contexte.SiteHote = hoteParDefaut;
    QSet<QString> ecrits;
    for (qsizetype i = 0; i < fichiers.size(); ++i) {
        const TFichierCalendrier& f = fichiers.at(i);
        if (!ecrireFichier(dossier.filePath(f.Fichier),
                [&](QIODevice& d) { return EcrireCalendrierICal(d, f.NomHebergement, evenements.at(i), contexte); }))
            return false;
        // Kept in lower case, so the clean-up below keeps any file that differs from a written one
        // only by case.
        ecrits.insert(f.Fichier.toLower());
    }
    // The calendar of a room that no longer exists would go on telling platforms its old nights.
    for (const QString& nom : dossier.entryList(QDir::Files))
        if (EstFichierCalendrier(nom) && !ecrits.contains(nom.toLower())) QFile::remove(dossier.filePath(nom));
    return true;
}

} // namespace velorin
