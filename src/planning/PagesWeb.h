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

class DMVelorin;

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
    bool ApresEnvoi = false;
    QString SiteAOuvrir;
    QString ProgAOuvrir;
};

// Text for a page, in pure ASCII so that it reads right whatever charset the web server
// announces: an empty text gives "&nbsp", CR gives "<br/>", LF is dropped, "&" and the accented
// letters of French take their entities, any other non-ASCII character a numeric reference.
// Names, cell texts and remarks come from the guests: "<", ">", the double quote and the
// apostrophe are escaped too, so no text can open an element or close an attribute. The
// accompanying text is the owner's own: balisesPermises keeps its tags, so a link written
// there works.
QString TexteHtml(const QString& texte, bool balisesPermises = false);
// "#RRGGBB" of a colour setting.
inline QString CouleurHtml(int couleur) { return couleurs::versHtml(couleur); }

// A JavaScript string literal (with its double quotes) holding texte escaped for innerHTML,
// in pure ASCII.
QString ChaineJavaScriptHtml(const QString& texte);

// A TEXT value of a calendar (RFC 5545 3.3.11): backslash, semicolon, comma and line breaks
// escaped.
QString TexteICal(const QString& texte);
// Folds one content line at 75 octets, never inside a UTF-8 character, and ends every
// physical line with CR LF.
QByteArray LigneICal(const QString& ligne);

// The calendar file of one accommodation; characters a file name cannot hold become "_".
QString NomFichierICal(const QString& nomHebergement);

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
bool EcrireDetailReservations(QIODevice& sortie, const QList<TDetailReservation>& reservations);

struct TContexteICal {
    QString NomHote;
    QString SiteHote; // already replaced by the default host name when empty
    QDateTime Maintenant;
    QHash<int, QString> Mails; // guest's mail address by reservation
};
// Calendar of accommodation colonne (0-based) of the period table.
bool EcrireCalendrierICal(QIODevice& sortie, const QString& nomHebergement, int colonne, const TTableEdPlan& lignes,
                          const TContexteICal& contexte);

// Host name of the calendar UIDs when the guest house's record has no web site.
inline const QString hoteParDefaut = QStringLiteral("velorin.invalid");

// The files of the web publication, written in the data folder. Each file is written aside
// and takes the place of the previous one only when complete: a failure (a full disk) shows
// a French message and leaves the previous files whole.
class PagesWeb {
public:
    explicit PagesWeb(DMVelorin& velorin);

    // Builds the period table, writes FichierHtml, then the details script.
    bool CreerPlanningHtml(const TOptionsPlanning& options, const TOptionsExportPlan& export_);
    // The details script of the reservations beginning in the period; an anonymous page
    // publishes no guest at all.
    bool CreerDetailReservations(const QDate& debut, const QDate& fin, bool anonyme);
    // One calendar per accommodation, always with names.
    bool CreerCalendriersICal(const TOptionsPlanning& options);

    static QString fichierPlanning() { return QStringLiteral("planning.html"); }
    static QString fichierDetail() { return QStringLiteral("affdetail.js"); }

private:
    // Writes one file of the data folder through ecrire; false after a message.
    template <typename Ecriture>
    bool ecrireFichier(const QString& chemin, Ecriture ecrire);
    QList<TDetailReservation> reservationsDebutant(const QDate& debut, const QDate& fin);

    DMVelorin& velorin_;
};

} // namespace velorin
