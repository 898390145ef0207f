#include "maintenance/Archivage.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Progression.h"
#include "maintenance/CopieBase.h"
#include "maintenance/Sites.h"
#include "maintenance/TransfertServeur.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Droits.h"
#include "store/PendantRequetes.h"
#include "store/VerificationTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace velorin {

namespace {

// The days of a column inside or outside the period bound to :Deb and :Fin.
QString dans(const QString& colonne)
{
    return u"("_qs + colonne + u" >= :Deb AND "_qs + colonne + u" <= :Fin)"_qs;
}
QString hors(const QString& colonne)
{
    return u"("_qs + colonne + u" < :Deb OR "_qs + colonne + u" > :Fin)"_qs;
}

struct Etape {
    QString table;
    QString sql;
};
struct Groupe {
    QString libelle;
    QList<Etape> etapes;
};

// The period rules. A detail record belongs to the period through its master record.
// Mended beyond the plain rules, so that nothing is lost or owed twice:
// - an invoice shared by reservations on both sides of a bound stays in the archive, and
//   leaves the main data (with its lines) only once none of its reservations remains there;
// - the nights removed are exactly those of the reservations removed;
// - an invoice that stays keeps all its lines, in the archive as in the main data;
// - a receipt goes where the reservation or the voucher it pays goes, whatever its date, as
//   the paid amount is the sum of its receipts; an expense, or a receipt of nothing, goes by
//   its date.
QList<Groupe> reglesPeriode(Archivage::Mode mode)
{
    const bool garder = mode == Archivage::Mode::Conserver;
    // The records leaving the folder being trimmed.
    const auto periode = [&](const QString& colonne) { return garder ? hors(colonne) : dans(colonne); };
    const QString bons = u"SELECT Identifiant FROM BonsCadeau WHERE "_qs + periode(u"DateSaisie"_qs);
    const QString reservations = u"SELECT Identifiant FROM Reservation WHERE "_qs + periode(u"DateDeb"_qs);

    QList<Groupe> groupes;
    Groupe bonsCadeau{garder ? u"Archivage des bons cadeaux"_qs : u"Suppression des bons cadeaux archivés"_qs, {}};
    // Run while the reservations and vouchers are still there to say where each receipt goes (a
    // stay's tourist tax received goes with it, as its payments do).
    bonsCadeau.etapes.append({u"DepRec"_qs,
        u"DELETE FROM DepRec WHERE (TypeEcr IN (1, 2) AND IdRef > 0 AND IdRef IN ("_qs + reservations
            + u")) OR (TypeEcr = 1 AND IdRef < 0 AND -IdRef IN ("_qs + bons + u")) OR ("_qs + periode(u"DateEcr"_qs)
            + u" AND NOT (TypeEcr IN (1, 2) AND IdRef > 0 AND IdRef IN (SELECT Identifiant FROM Reservation)) AND NOT "
              u"(TypeEcr = 1 AND IdRef < 0 AND -IdRef IN (SELECT Identifiant FROM BonsCadeau)))"_qs});
    for (const QString& detail : {u"BonCRepas"_qs, u"BonCPrest"_qs, u"BonCHeb"_qs})
        bonsCadeau.etapes.append({detail, u"DELETE FROM "_qs + detail + u" WHERE IdBon IN ("_qs + bons + u")"_qs});
    bonsCadeau.etapes.append({u"BonsCadeau"_qs, u"DELETE FROM BonsCadeau WHERE "_qs + periode(u"DateSaisie"_qs)});
    groupes.append(bonsCadeau);

    Groupe sejours{garder ? u"Archivage des réservations"_qs : u"Suppression des réservations archivées"_qs, {}};
    for (const QString& detail : {u"PrestCompl"_qs, u"Repas"_qs})
        sejours.etapes.append(
            {detail, u"DELETE FROM "_qs + detail + u" WHERE IdReservation IN ("_qs + reservations + u")"_qs});
    sejours.etapes.append(
        {u"ExonerationTaxe"_qs, u"DELETE FROM ExonerationTaxe WHERE IdReserv IN ("_qs + reservations + u")"_qs});
    // An invoice goes from the folder when it has a reservation leaving it and none staying.
    const QString facturePartante = u"EXISTS (SELECT 1 FROM Reservation R WHERE R.NumFac = F.NumFac AND "_qs
        + periode(u"R.DateDeb"_qs) + u") AND NOT EXISTS (SELECT 1 FROM Reservation R WHERE R.NumFac = F.NumFac AND "_qs
        + (garder ? dans(u"R.DateDeb"_qs) : hors(u"R.DateDeb"_qs)) + u")"_qs;
    // The lines of an invoice that stays stay with it.
    sejours.etapes.append({u"FactLig"_qs,
        u"DELETE FROM FactLig WHERE IdReserv IN ("_qs + reservations
            + u") AND NOT EXISTS (SELECT 1 FROM Factures F WHERE "
              u"F.Identifiant = FactLig.IdFact AND EXISTS (SELECT 1 FROM "
              u"Reservation R WHERE R.NumFac = F.NumFac AND "_qs
            + (garder ? dans(u"R.DateDeb"_qs) : hors(u"R.DateDeb"_qs)) + u"))"_qs});
    // The nights of the reservations removed, and no others.
    if (!garder)
        sejours.etapes.append(
            {u"Planning"_qs, u"DELETE FROM Planning WHERE IdReservation IN ("_qs + reservations + u")"_qs});
    sejours.etapes.append({u"Factures"_qs,
        u"DELETE FROM Factures WHERE Identifiant IN (SELECT F.Identifiant FROM "
        u"Factures F WHERE "_qs
            + facturePartante + u")"_qs});
    sejours.etapes.append({u"Reservation"_qs, u"DELETE FROM Reservation WHERE "_qs + periode(u"DateDeb"_qs)});
    groupes.append(sejours);

    Groupe autres{garder ? u"Archivage des autres tables"_qs : u"suppression des autres données archivées"_qs, {}};
    if (garder)
        autres.etapes.append({u"Planning"_qs,
            u"DELETE FROM Planning WHERE NOT EXISTS (SELECT 1 FROM Reservation R "
            u"WHERE R.Identifiant = Planning.IdReservation)"_qs});
    autres.etapes.append({u"PlanRep"_qs, u"DELETE FROM PlanRep WHERE "_qs + periode(u"Jour"_qs)});
    autres.etapes.append({u"JoursFerie"_qs, u"DELETE FROM JoursFerie WHERE "_qs + periode(u"DateDeb"_qs)});
    autres.etapes.append({u"Remarques"_qs, u"DELETE FROM Remarques WHERE "_qs + periode(u"Jour"_qs)});
    groupes.append(autres);
    return groupes;
}

void evenements(Progression* progression)
{
    if (progression) progression->traiterEvenements();
}

// Window events also run inside each long statement of the connection.
std::function<void()> pendant(Progression* progression)
{
    if (!progression) return {};
    return [progression] { progression->traiterEvenements(); };
}

void libelle(Progression* progression, const QString& texte)
{
    if (progression) progression->setLibelle(texte);
}

QString nomStaging()
{
    return u"Velorin.db.copie"_qs;
}

} // namespace

Archivage::Archivage(DMCommun& commun, AccesDonnees& acces)
    : commun_(commun)
    , acces_(acces)
{
}

QString Archivage::dossierArchive(const QString& dossierProgramme, int identifiant)
{
    return QDir(dossierProgramme)
        .filePath(u"Archives/Arch-"_qs + QStringLiteral("%1").arg(identifiant, 5, 10, QLatin1Char('0')));
}

QString Archivage::nomSauvegardeAvant(int identifiant, const QDate& jour)
{
    return u"AvantArch-"_qs + QStringLiteral("%1").arg(identifiant, 5, 10, QLatin1Char('0')) + u"-"_qs
        + jour.toString(u"yyyyMMdd"_qs) + u".zip"_qs;
}

bool Archivage::PeriodeArchivable(const QDate& debut, const QDate& fin)
{
    return operationSignalee(commun_.services().dialogues, u"Erreur lors de la lecture des archives"_qs, false, [&] {
        return !commun_.baseArchives()
                    .valeur(u"SELECT 1 FROM Archives WHERE DateDeb = ? AND DateFin = ?"_qs,
                        {dialecte::valeurDate(debut), dialecte::valeurDate(fin)})
                    .isValid();
    });
}

int Archivage::NouvelleArchive()
{
    return acces_.NouvelIdentifiant(DMCommun::tableArchives());
}

QList<TArchive> Archivage::ListeArchives()
{
    return operationSignalee(
        commun_.services().dialogues, u"Erreur lors de la lecture des archives"_qs, QList<TArchive>(), [&] {
            QList<TArchive> liste;
            QSqlQuery requete
                = commun_.baseArchives().executer(u"SELECT Identifiant, DateDeb, DateFin, Nom, DateArch FROM Archives "
                                                  u"ORDER BY Identifiant"_qs);
            while (requete.next())
                liste.append({requete.value(0).toInt(), dialecte::lireDate(requete.value(1)),
                    dialecte::lireDate(requete.value(2)), requete.value(3).toString(),
                    dialecte::lireDate(requete.value(4))});
            return liste;
        });
}

// ---------------------------------------------------------------- creation

int Archivage::CreerArchive(
    const QString& nom, bool supprimer, Progression* progression, const QDate& debut, const QDate& fin, int identifiant)
{
    Dialogues& dialogues = commun_.services().dialogues;
    libelle(progression, u"Archivage en cours...."_qs);
    if (progression) {
        progression->setMaximum(5);
        progression->setPosition(0);
    }
    evenements(progression);

    if (identifiant <= 0) identifiant = NouvelleArchive();
    if (identifiant <= 0) return 0;
    // The screen may hold the data folder closed while it is open.
    if (!commun_.base().estOuverte()) commun_.AffecterDossier();
    if (!commun_.base().estOuverte()) return 0;

    const QString dossier = dossierArchive(commun_.dossierProgramme(), identifiant);
    const bool nouveauDossier = !QFileInfo::exists(dossier);
    try {
        if (!QDir().mkpath(dossier)) throw Erreur(u"Impossible de créer le dossier "_qs + dossier);
        libelle(progression, u"Copie des données"_qs);
        copierBase(dossier, progression);
        if (progression) progression->setPosition(1);
        evenements(progression);
        copierDonnees(dossier, progression);
        finirBase(dossier, debut, fin, progression);
    } catch (const std::exception& e) {
        // Nothing is registered and the main data is untouched.
        QFile::remove(QDir(dossier).filePath(nomStaging()));
        if (nouveauDossier) {
            QDir d(dossier);
            for (const QString& fichier : d.entryList(QDir::Files)) d.remove(fichier);
            QDir().rmdir(dossier);
        }
        dialogues.erreur(u"La copie de la base de données dans le dossier d'archive a échoué, l'archivage est "
                         u"abandonné et les données principales n'ont pas été modifiées : "_qs
            + texteErreur(e));
        return 0;
    }

    try {
        commun_.baseArchives().executer(
            u"INSERT INTO Archives (Identifiant, DateDeb, DateFin, Nom, DateArch) VALUES (?, ?, ?, ?, ?)"_qs,
            {identifiant, dialecte::valeurDate(debut), dialecte::valeurDate(fin), nom.left(50),
                dialecte::valeurDate(commun_.services().horloge.aujourdhui())});
    } catch (const std::exception& e) {
        dialogues.erreur(u"Erreur lors de l'enregistrement de l'archive : "_qs + texteErreur(e));
        return 0;
    }

    if (supprimer) {
        try {
            LimiterAPeriode(Mode::Supprimer, commun_.base(), debut, fin, progression);
        } catch (const std::exception& e) {
            dialogues.erreur(u"Erreur pendant la suppression des données archivées, les données principales n'ont "
                             u"pas été modifiées : "_qs
                + texteErreur(e));
            return identifiant;
        }
        // The main data shrinks by what left it. Another workstation reading it at this moment
        // keeps the file from being rewritten: it then keeps its size, its data trimmed all
        // the same.
        try {
            const PendantRequetes evenementsPendant(commun_.base(), pendant(progression));
            commun_.base().executer(u"VACUUM"_qs);
        } catch (const std::exception&) {
        }
    }
    if (progression) progression->setPosition(progression->maximum());
    dialogues.information(u"L'archivage des données est terminé."_qs);
    return identifiant;
}

void Archivage::copierBase(const QString& dossier, Progression* progression)
{
    // SQLite writes a consistent copy even while another workstation writes: never a raw
    // copy of the file. It is trimmed aside and takes its name only once complete.
    const QString copie = QDir(dossier).filePath(nomStaging());
    if (QFileInfo::exists(copie) && !QFile::remove(copie)) throw Erreur(u"Impossible de supprimer "_qs + copie);
    if (commun_.base().surServeur()) {
        // An archive is a data folder of its own, whatever holds the main data: the server's
        // schema is written into a file beside, with the proof that every table is the same on
        // both sides, and that file takes the copy's name.
        const QString exportation = QDir(dossier).filePath(u"Export"_qs);
        QDir(exportation).removeRecursively();
        try {
            const BilanTransfert bilan = TransfertServeur(commun_.dossierProgramme(), progression)
                                             .exporterVersSQLite(commun_.base().serveur(), exportation);
            if (!bilan.effectue)
                throw Erreur(u"la copie diffère des données du serveur pour les tables "_qs
                    + bilan.tablesDifferentes().join(u", "_qs));
            if (!QFile::rename(QDir(exportation).filePath(DMCommun::nomBase()), copie))
                throw Erreur(u"Impossible de renommer la copie des données du serveur"_qs);
        } catch (...) {
            QDir(exportation).removeRecursively();
            throw;
        }
        QDir(exportation).removeRecursively();
        return;
    }
    copierBaseCoherente(commun_.fichierBase(), copie, pendant(progression));
}

void Archivage::finirBase(const QString& dossier, const QDate& debut, const QDate& fin, Progression* progression)
{
    const QString copie = QDir(dossier).filePath(nomStaging());
    {
        BaseDonnees archive;
        archive.ouvrir(copie);
        LimiterAPeriode(Mode::Conserver, archive, debut, fin, progression);
        // The copy keeps only its period: it shrinks to it.
        const PendantRequetes evenementsPendant(archive, pendant(progression));
        archive.executer(u"VACUUM"_qs);
    }
    const QString finale = QDir(dossier).filePath(DMCommun::nomBase());
    if (QFileInfo::exists(finale) && !QFile::remove(finale)) throw Erreur(u"Impossible de remplacer "_qs + finale);
    if (!QFile::rename(copie, finale)) throw Erreur(u"Impossible de renommer "_qs + copie);
}

void Archivage::copierDonnees(const QString& dossier, Progression* progression)
{
    // The other files of the data folder, pattern by pattern; a file that cannot be copied
    // is left out and the others still go. The archive register and the installation record
    // stay out of archives.
    const QDir source(commun_.dossierDonnees());
    const QStringList motifs{u"*.db"_qs, u"*.mb"_qs, u"*.rtm"_qs, u"*.txt"_qs, u"*.rtf"_qs};
    for (int i = 0; i < motifs.size(); ++i) {
        for (const QString& fichier : source.entryList({motifs.at(i)}, QDir::Files)) {
            if (fichier.compare(DMCommun::nomBase(), Qt::CaseInsensitive) == 0
                || fichier.compare(DMCommun::nomBaseArchives(), Qt::CaseInsensitive) == 0
                || fichier.compare(droits::nomFichier, Qt::CaseInsensitive) == 0)
                continue;
            const QString cible = QDir(dossier).filePath(fichier);
            QFile::remove(cible);
            QFile::copy(source.filePath(fichier), cible);
        }
        if (progression) progression->setPosition(i + 1);
        evenements(progression);
    }
}

void Archivage::LimiterAPeriode(
    Mode mode, BaseDonnees& base, const QDate& debut, const QDate& fin, Progression* progression)
{
    const QList<Groupe> groupes = reglesPeriode(mode);
    int nombre = 0;
    for (const Groupe& g : groupes) nombre += static_cast<int>(g.etapes.size());
    const QVariantMap bornes{{u":Deb"_qs, dialecte::valeurDate(debut)}, {u":Fin"_qs, dialecte::valeurDate(fin)}};

    const PendantRequetes evenementsPendant(base, pendant(progression));
    Transaction transaction(base);
    int fait = 0;
    for (const Groupe& groupe : groupes) {
        libelle(progression, groupe.libelle);
        if (progression) {
            progression->setMaximum(nombre);
            progression->setPosition(fait);
        }
        evenements(progression);
        for (const Etape& etape : groupe.etapes) {
            // A table an older folder lacks has nothing to trim.
            if (base.tableExiste(etape.table)) base.executer(etape.sql, bornes);
            if (progression) progression->setPosition(++fait);
            evenements(progression);
        }
    }
    transaction.valider();
    if (progression) progression->setPosition(progression->maximum());
}

// ---------------------------------------------------------------- opening, leaving, deleting

bool Archivage::ConsulterArchive(const TArchive& archive, Progression* progression)
{
    Dialogues& dialogues = commun_.services().dialogues;
    const QString dossier = dossierArchive(commun_.dossierProgramme(), archive.Identifiant);
    // Opening a missing database would create it empty: a lost archive is said so instead.
    if (!QFileInfo(dossier).isDir() || !QFileInfo::exists(QDir(dossier).filePath(DMCommun::nomBase()))) {
        dialogues.erreur(u"Impossible de consulter l'archive \""_qs + archive.Nom + u"\" : son dossier "_qs + dossier
            + u" ou sa base de données n'existe plus."_qs);
        return false;
    }
    if (!Sites::changerDossier(commun_, dossier, u"Erreur lors de l'ouverture de l'archive"_qs)) return false;
    commun_.setArchivesAffichees(true, archive.DateDeb, archive.DateFin);
    // An archive made by an older version takes the current table structures.
    VerificationTables(commun_).VerifierTables(progression);
    return true;
}

bool Archivage::RevenirDonneesPrincipales()
{
    if (!Sites::changerDossier(
            commun_, commun_.dossierDonneesPrincipal(), u"Erreur lors du retour aux données principales"_qs))
        return false;
    commun_.setArchivesAffichees(false);
    return true;
}

bool Archivage::SupprimerArchive(const TArchive& archive)
{
    return operationSignalee(
        commun_.services().dialogues, u"Erreur lors de la suppression de l'archive"_qs, false, [&] {
            const QString dossier = dossierArchive(commun_.dossierProgramme(), archive.Identifiant);
            QDir d(dossier);
            if (d.exists()) {
                for (const QString& fichier : d.entryList(QDir::Files | QDir::Hidden)) d.remove(fichier);
                // A folder still holding a sub-folder stays.
                QDir().rmdir(dossier);
            }
            commun_.baseArchives().executer(u"DELETE FROM Archives WHERE Identifiant = ?"_qs, {archive.Identifiant});
            return true;
        });
}

} // namespace velorin
