#pragma once

#include "planning/DonneesPlanning.h"
#include "planning/TypesPlanning.h"
#include "store/Disposition.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class QIODevice;

namespace velorin {

class DMCommun;
class AccesDonnees;
class GestionOptions;

// The publishing styles: a page in six presentations, or one calendar per accommodation.
namespace stylesPlanning {
inline constexpr int EnColonnes = 0;
inline constexpr int MoisParMois = 1;
inline constexpr int MoisParMoisGlobal = 2;
inline constexpr int ParMoisEnLignes = 3;
inline constexpr int AvecSelectionMois = 4;
inline constexpr int Detaille = 5;
inline constexpr int ICal = 6;
inline constexpr int nombre = 7;
} // namespace stylesPlanning

// The publishing options.
struct TOptionsExportPlan {
    int Style = 0;
    bool AvecLegende = false;
    bool AvecTexte = false;
    bool AvecTitres = false;
    bool TexteEnHaut = false;
    int EpaisseurTrait = 0;
    QString TexteAccompagnement; // lines separated by CR LF
    QString CouleurLibre;
    QString CouleurOccupe;
    QString CouleurTitre;
    QString CouleurFond;
    QString CouleurTexte;
    QString CouleurCadre;
    QString FichierHtml; // empty for the calendars
    bool AvecNoms = false;
    // The details panel of the detailed planning shows the guest's name, phone, e-mail and
    // price: a choice of its own, since the page is public (with names only, it shows the
    // dates and the number of persons).
    bool AvecCoordonnees = false;
    bool ApresEnvoi = false;
    QString SiteAOuvrir;
    QString ProgAOuvrir;
};

// Text for a page, in pure ASCII so that it reads right whatever charset the web server
// announces: an empty text gives "&nbsp", CR gives "<br/>", LF is dropped, "&" and the accented
// letters of French take their entities, any other non-ASCII character a numeric reference;
// control characters (a NUL typed or restored into a name) are dropped.
// Names, cell texts and remarks come from the guests: "<", ">", the double quote and the
// apostrophe are escaped too, so no text can open an element or close an attribute. The
// accompanying text is the owner's own: balisesPermises keeps its tags, so a link written
// there works.
QString TexteHtml(const QString& texte, bool balisesPermises = false);
// "#RRGGBB" of a colour setting.
inline QString CouleurHtml(int couleur)
{
    return couleurs::versHtml(couleur);
}

// A JavaScript string literal (with its double quotes) holding texte escaped for innerHTML,
// in pure ASCII.
QString ChaineJavaScriptHtml(const QString& texte);

// A TEXT value of a calendar (RFC 5545 3.3.11): backslash, semicolon, comma and line breaks
// escaped.
QString TexteICal(const QString& texte);
// Folds one content line at 75 octets, never inside a UTF-8 character, and ends every
// physical line with CR LF.
QByteArray LigneICal(const QString& ligne);

// The calendar file name earlier versions gave an accommodation (characters a file name cannot
// hold became "_"). A room that published under it keeps it: a platform subscribed to its address
// must not lose it.
QString NomFichierICal(const QString& nomHebergement);
// The calendar file name of a room that never published: ASCII letters, digits and hyphens only,
// so that it is a clean public address, and the room's identifier, so that two rooms whose
// names differ only by punctuation ("Suite A/B", "Suite A_B") never share a file.
QString NomFichierICalNouveau(const QString& nomHebergement, int identifiant);
// A calendar file of this program ("zenda-…-calendar.ics", whatever the case): the only files a
// publication removes when their room no longer publishes.
bool EstFichierCalendrier(const QString& nomFichier);

// One reservation of the details script.
struct TDetailReservation {
    int Identifiant = 0;
    QString Nom;
    QString Prenom;
    QDate DateDeb;
    QDate DateFin;
    int NbPers = 0;
    QString Tel;
    QString Fax;
    QString Mail;
    double PrixTotal = 0;
};

// What the writers need besides the period table.
struct TContextePage {
    QDate Aujourdhui;
    int CouleurFerie = 0; // colour settings 7, 8, 9 (style 5)
    int CouleurWeekEnd = 0;
    int CouleurRepas = 0;
};

// The writers, on any device (every line ends with CR LF). They return false when the device
// refused a write.
bool EcrirePlanningHtml(QIODevice& sortie, const TOptionsPlanning& options, const TOptionsExportPlan& export_,
    const TListeChambres& chambres, const TTableEdPlan& lignes, const TContextePage& contexte);
// With avecCoordonnees the panel's name, first name, phone, e-mail and price are filled;
// without, only the dates and the number of persons (the page then has no other field).
bool EcrireDetailReservations(QIODevice& sortie, const QList<TDetailReservation>& reservations, bool avecCoordonnees);

// One published run of nights: what a platform needs to block them, and nothing of the guest.
struct TEvenementCalendrier {
    int IdReservation = -1;
    int Etat = 0; // EtatReservation::Fermee, Option or Reserve
    QDate Arrivee; // first night
    QDate Depart; // the day after the last night
    bool operator==(const TEvenementCalendrier&) const = default;
};
// One night of an accommodation's planning.
struct TNuitCalendrier {
    QDate Jour;
    int IdReservation = -1;
    int Etat = 0;
};
// The events of one accommodation's nights, given in day order: consecutive nights of one
// reservation in one state make one event.
QList<TEvenementCalendrier> EvenementsCalendrier(const QList<TNuitCalendrier>& nuits);

struct TContexteICal {
    QString SiteHote; // already replaced by the default host name when empty
    QDateTime Maintenant;
};
// The calendar of one accommodation: "Réservé", "Option" (tentative) or "Fermé" for each event.
bool EcrireCalendrierICal(QIODevice& sortie, const QString& nomHebergement,
    const QList<TEvenementCalendrier>& evenements, const TContexteICal& contexte);

// The span every published calendar covers, whatever the page's period: from the first day of
// the current month to the end of the month mois months ahead. A platform reads a night
// missing from the calendar as free.
struct THorizonCalendriers {
    QDate debut;
    QDate fin;
};
THorizonCalendriers HorizonCalendriers(const QDate& aujourdhui, int mois);
inline constexpr int horizonCalendriersMin = 18;
inline constexpr int horizonCalendriersMax = 36;

// One accommodation's calendar file.
struct TFichierCalendrier {
    int IdPrest = 0;
    QString NomHebergement;
    QString Fichier; // empty when the room has never had its calendar created
};

// Host name of the calendar UIDs when the guest house's record has no web site.
inline const QString hoteParDefaut = QStringLiteral("velorin.invalid");

// The files of the web publication, written in the data folder. Each file is written aside
// and takes the place of the previous one only when complete: a failure (a full disk) shows
// a French message and leaves the previous files whole.
class PagesWeb {
public:
    PagesWeb(DMCommun& commun, AccesDonnees& acces, GestionOptions& options);

    // Builds the period table, writes FichierHtml, then the details script.
    bool CreerPlanningHtml(const TOptionsPlanning& options, const TOptionsExportPlan& export_);
    // The details script of the reservations beginning in the period; an anonymous page
    // publishes no guest at all, and only avecCoordonnees publishes who they are.
    bool CreerDetailReservations(const QDate& debut, const QDate& fin, bool anonyme, bool avecCoordonnees = false);
    // One calendar per accommodation over the horizon of the options record (the dates of
    // options are not used), each stay and closure whole even where it crosses the horizon's
    // ends. Calendar files of rooms that no longer exist are removed from the data folder.
    bool CreerCalendriersICal(const TOptionsPlanning& options);

    // The calendar file of each accommodation, in catalogue order. With attribuer, a room
    // without one is given its name (kept from then on); without, its Fichier stays empty.
    QList<TFichierCalendrier> FichiersCalendriers(bool attribuer);
    // The horizon of the options record, from today.
    THorizonCalendriers horizon();
    // The published nights of one accommodation over the horizon, stays and closures crossing
    // its ends read whole.
    QList<TNuitCalendrier> nuitsPubliees(int idPrest, const THorizonCalendriers& horizon);

    static QString fichierPlanning() { return QStringLiteral("planning.html"); }
    static QString fichierDetail() { return QStringLiteral("affdetail.js"); }

private:
    // Writes one file of the data folder through ecrire; false after a message.
    template <typename Ecriture> bool ecrireFichier(const QString& chemin, Ecriture ecrire);
    QList<TDetailReservation> reservationsDebutant(const QDate& debut, const QDate& fin);

    DMCommun& commun_;
    AccesDonnees& acces_;
    GestionOptions& options_;
};

} // namespace velorin
