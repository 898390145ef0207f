#include "store/DMCommun.h"
#include "store/DossierCommande.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Secrets.h"
#include "store/DecisionVerification.h"
#include "store/Droits.h"
#include "store/Endommagement.h"
#include "store/ErreursSql.h"
#include "store/TemoinOuverture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace velorin {

namespace {
QString avecSeparateur(const QString& dossier)
{
    QString d = QDir::cleanPath(QDir(dossier).absolutePath());
    if (!d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
    return d;
}
} // namespace

DMCommun::DMCommun(Services services, const QString& dossierProgramme)
    : services_(services)
    , dossierProgramme_(avecSeparateur(dossierProgramme))
    , info_(dossierProgramme_)
{
}

namespace {
QString dossierCommande;

// Why the database cannot be worked on, or empty: checked only when the marker of this
// workstation says its last run did not end by itself, since the check reads every page.
QString pagesIllisibles(BaseDonnees& base, const QString& dossier, const QString& poste)
{
    if (!QFile::exists(TemoinOuverture(dossier, poste).fichier())) return {};
    QString rapport = controleRapide(base);
    if (rapport.isEmpty()) return {};
    // Damaged indexes are rebuilt from their tables' rows; a damaged table is not repaired.
    try {
        base.executer(QStringLiteral("REINDEX"));
    } catch (const std::exception&) {
    }
    rapport = controleRapide(base);
    if (rapport.isEmpty()) return {};
    return u"certaines de ses pages ne peuvent plus être lues, et le programme ne peut pas les réparer."_qs;
}
} // namespace

void imposerDossierDonnees(const QString& dossier)
{
    dossierCommande = dossier;
}

void DMCommun::creer()
{
    remplacerStructures();
    try {
        // SQLite has a single file format: nothing to settle for the table-creation level.
        utilisateurTrace_.clear();
        lireFrequence();
        choisirDossierDonnees();
        if (!dossierDonnees_.isEmpty()) {
            ouvrirDonnees();
        } else {
            TracerEtAfficher(
                u"Le dossier des données n'a pas été correctement initialisé, le programme va s'arrêter."_qs);
            terminaisonDemandee_ = true;
        }
    } catch (const std::exception& e) {
        TracerEtAfficher(u"Erreur pendant l'initialisation des données (module commun) : "_qs + texteErreur(e)
            + u"\n"_qs + u"Le programme va se fermer."_qs);
        terminaisonDemandee_ = true;
        // The program closes: nothing else may try the data folder and add its own messages.
        donneesInutilisables_ = true;
        base_.fermer();
    }
}

void DMCommun::ouvrirDonnees()
{
    if (!dossierInscriptible() || disquePlein()) return;
    if (donneesSurServeur(dossierDonnees_)) {
        setDossierDonnees(dossierDonnees_);
        if (!baseUtilisable(true, 0)) return;
        LireCouleurs();
        ouvrirBaseArchives();
        return;
    }
    const QFileInfo avant(fichierBase());
    if (avant.exists() && !avant.isWritable()) {
        arreterSansDonnees(u"Le fichier de données "_qs + QDir::toNativeSeparators(avant.absoluteFilePath())
            + u" est en lecture seule : le programme ne pourrait pas y enregistrer vos données."_qs + u"\n"_qs
            + u"Vérifiez les droits sur ce fichier, puis relancez le programme."_qs + u"\n"_qs
            + u"Le programme va se fermer."_qs);
        return;
    }
    setDossierDonnees(dossierDonnees_);
    if (!baseUtilisable(avant.exists(), avant.exists() ? avant.size() : 0)) return;
    LireCouleurs();
    ouvrirBaseArchives();
}

bool DMCommun::reprendreApresChargement()
{
    terminaisonDemandee_ = false;
    donneesInutilisables_ = false;
    baseARemplacer_ = false;
    baseIllisible_ = false;
    messageBase_.clear();
    try {
        ouvrirDonnees();
    } catch (const std::exception& e) {
        TracerEtAfficher(u"Erreur pendant l'initialisation des données (module commun) : "_qs + texteErreur(e)
            + u"\n"_qs + u"Le programme va se fermer."_qs);
        terminaisonDemandee_ = true;
        donneesInutilisables_ = true;
        base_.fermer();
    }
    return !donneesInutilisables_;
}

bool DMCommun::disquePlein()
{
    // Under this, the start itself (its checks, the trace) could not be written whole, and
    // every save would fail midway.
    const qint64 minimum = 8 * 1024 * 1024;
    const qint64 libre = services_.plateforme.espaceLibre(dossierDonnees_);
    if (libre < 0 || libre >= minimum) return false;
    arreterSansDonnees(u"Le disque du dossier de données "_qs + QDir::toNativeSeparators(dossierDonnees_)
        + u" est plein (il y reste "_qs + QString::number(libre / 1024)
        + u" Ko) : le programme ne pourrait pas y enregistrer vos données."_qs + u"\n"_qs
        + u"Libérez de la place sur ce disque, puis relancez le programme."_qs + u"\n"_qs
        + u"Le programme va se fermer."_qs);
    return true;
}

bool DMCommun::dossierInscriptible()
{
    // A missing folder is created by setDossierDonnees, which reports its own failure.
    if (!QFileInfo(dossierDonnees_).isDir()) return true;
    QTemporaryFile essai(QDir(dossierDonnees_).filePath(QStringLiteral(".essai-ecriture-XXXXXX")));
    if (essai.open()) return true;
    arreterSansDonnees(u"Le dossier de données "_qs + QDir::toNativeSeparators(dossierDonnees_)
        + u" n'est pas accessible en écriture : le programme ne pourrait pas y enregistrer vos données."_qs + u"\n"_qs
        + u"Vérifiez les droits sur ce dossier, puis relancez le programme."_qs + u"\n"_qs
        + u"Le programme va se fermer."_qs);
    return false;
}

bool DMCommun::baseUtilisable(bool existait, qint64 taille)
{
    if (base_.surServeur()) {
        // The server keeps its own pages sound; what is left to see is a database emptied.
        if (!base_.tables().isEmpty() || VerifIni(dossierDonnees_).version().isEmpty()) return true;
        const QString constat = u"La base de données "_qs + base_.fichier()
            + u" est vide, alors que ce dossier de données contenait des tables (version "_qs
            + VerifIni(dossierDonnees_).version() + u")."_qs;
        if (services_.dialogues.questionNonParDefaut(constat + u"\n"_qs
                + u"Si elle a été vidée par erreur, répondez Non et remettez en place votre dernière sauvegarde."_qs
                + u"\n"_qs + u"Voulez-vous créer des tables vides et commencer avec une base neuve ?"_qs))
            return true;
        base_.fermer();
        terminaisonDemandee_ = true;
        donneesInutilisables_ = true;
        return false;
    }
    const QString fichier = QDir::toNativeSeparators(fichierBase());
    // The first statement reads the file's header and its table list: a file that is not a
    // database, or one cut short, fails here, before anything is written into it.
    QSqlQuery lecture(base_.db());
    if (!lecture.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !lecture.next()) {
        const QSqlError erreur = lecture.lastError();
        const int code = erreur.nativeErrorCode().toInt() & 0xff;
        // SQLITE_CORRUPT, SQLITE_NOTADB
        if (code != 11 && code != 26) throw Erreur(texteErreurSql(erreur));
        const QString raison
            = code == 26 ? u"ce n'est pas une base de données"_qs : u"son contenu est abîmé ou tronqué"_qs;
        const QString etat = u"Le fichier de données "_qs + fichier + u" est endommagé et ne peut pas être lu ("_qs
            + raison + u")."_qs + u"\n"_qs + u"Il n'a pas été modifié."_qs;
        if (chargementPropose_) {
            remplacerBase(etat, true);
            return false;
        }
        arreterSansDonnees(etat + u" Remplacez-le par votre dernière sauvegarde (dossier Sauvegardes "_qs
            + u"du programme), puis relancez le programme."_qs + u"\n"_qs + u"Le programme va se fermer."_qs);
        return false;
    }
    const bool vide = lecture.value(0).toInt() == 0;
    lecture.finish();
    if (!vide) {
        // After a run of this workstation that did not end by itself (a crash, a power cut, a
        // stop on a damaged page), every page is read once before anything else reads the file.
        const QString constat = pagesIllisibles(base_, dossierDonnees_, nomPoste());
        if (!constat.isEmpty()) {
            const QString etat = u"Le fichier de données "_qs + fichier + u" est endommagé : "_qs + constat;
            if (chargementPropose_) {
                remplacerBase(etat, true);
                return false;
            }
            arreterSansDonnees(etat + u" Remplacez-le par votre dernière sauvegarde (dossier Sauvegardes "_qs
                + u"du programme), puis relancez le programme."_qs + u"\n"_qs + u"Le programme va se fermer."_qs);
            return false;
        }
    }

    // An empty file where verif.ini says tables were verified: the data may have been lost
    // (a failed copy, a disk error). Nothing is created without the owner's word.
    const QString version = VerifIni(dossierDonnees_).version();
    if (!vide || taille > 0 || version.isEmpty()) return true;
    const QString etat = existait ? u"est vide"_qs : u"est absent"_qs;
    const QString constat = u"Le fichier de données "_qs + fichier + u" "_qs + etat
        + u", alors que ce dossier de données contenait des tables (version "_qs + version + u")."_qs;
    // No by default: a blind Enter must not start the owner on empty tables.
    if (services_.dialogues.questionNonParDefaut(constat + u"\n"_qs
            + u"S'il a été effacé ou vidé par erreur, répondez Non et remettez en place votre dernière sauvegarde "_qs
            + u"(dossier Sauvegardes du programme)."_qs + u"\n"_qs
            + u"Voulez-vous créer des tables vides et commencer avec un fichier de données neuf ?"_qs))
        return true;
    // The file SQLite created on opening goes again, so that the folder is left as it was.
    if (!existait) {
        base_.fermer();
        QFile::remove(fichierBase());
    }
    if (chargementPropose_) {
        remplacerBase(constat, false);
        return false;
    }
    base_.fermer();
    terminaisonDemandee_ = true;
    donneesInutilisables_ = true;
    return false;
}

void DMCommun::remplacerBase(const QString& constat, bool illisible)
{
    baseIllisible_ = illisible;
    base_.fermer();
    terminaisonDemandee_ = true;
    donneesInutilisables_ = true;
    baseARemplacer_ = true;
    messageBase_ = constat;
}

void DMCommun::ouvrirBaseArchives()
{
    dossierPrincipal_ = dossierDonnees_;
    baseArchives_.ouvrir(QDir(dossierPrincipal_).filePath(nomBaseArchives()));
}

void DMCommun::arreterSansDonnees(const QString& message)
{
    // Closed first: neither the trace nor anything else writes into what is being reported.
    base_.fermer();
    terminaisonDemandee_ = true;
    donneesInutilisables_ = true;
    services_.dialogues.erreur(message);
}

void DMCommun::remplacerStructures()
{
    const QString structures = QDir(dossierProgramme_).filePath(QStringLiteral("StructuresTables"));
    const QString nouv = fichiers::trouverSansCasse(structures, QStringLiteral("Nouv"));
    if (nouv.isEmpty() || !QFileInfo(nouv).isDir()) return;
    try {
        fichiers::viderDossier(structures);
        fichiers::copierFichiers(nouv, structures);
        fichiers::viderDossier(nouv);
        if (!QDir(structures).rmdir(QFileInfo(nouv).fileName()))
            throw Erreur(QStringLiteral("Impossible de supprimer le dossier %1").arg(nouv));
    } catch (const std::exception& e) {
        services_.dialogues.erreur(
            u"Erreur pendant la mise en place de la nouvelle structures de tables : "_qs + u"\n"_qs + texteErreur(e));
    }
}

void DMCommun::lireFrequence()
{
    periodeMs_ = info_.frequence() * 1000;
}

void DMCommun::choisirDossierDonnees()
{
    reseau_ = droits::installationReseau(dossierProgramme_);
    if (!dossierCommande.isEmpty()) {
        dossierDonnees_ = QDir(dossierCommande).absolutePath();
    } else if (reseau_) {
        partagerFichiersCrees();
        dossierDonnees_ = dossierDonneesReseau(info_, services_.dialogues);
    } else {
        // The default folder keeps the case it was created with.
        const QString existant = fichiers::trouverSansCasse(dossierProgramme_, QStringLiteral("Donnees"));
        dossierDonnees_ = existant.isEmpty() ? dossierProgramme_ + QStringLiteral("Donnees") : existant;
    }
    if (!dossierDonnees_.isEmpty()) dossierDonnees_ = QDir::cleanPath(dossierDonnees_);
    dossierServeur_ = dossierDonnees_;
}

bool DMCommun::donneesSurServeur(const QString& dossier) const
{
    return !dossier.isEmpty() && QDir::cleanPath(dossier) == dossierServeur_ && info_.serveurActif();
}

void DMCommun::ouvrirBase()
{
    if (donneesSurServeur(dossierDonnees_))
        base_.ouvrirServeur(info_.serveur());
    else
        base_.ouvrir(fichierBase());
}

QString DMCommun::fichierBase() const
{
    return QDir(dossierDonnees_).filePath(nomBase());
}

void DMCommun::AffecterDossier()
{
    try {
        const bool ouverte = base_.estOuverte()
            && (donneesSurServeur(dossierDonnees_) ? base_.surServeur() : base_.fichier() == fichierBase());
        if (!ouverte) ouvrirBase();
    } catch (const std::exception& e) {
        services().dialogues.erreur(u"Erreur pendant l'affectation du dossier "_qs + dossierDonnees()
            + u" aux tables : "_qs + u"\n"_qs + texteErreur(e));
    }
}

void DMCommun::setDossierDonnees(const QString& dossier)
{
    const QString propre = QDir::cleanPath(dossier);
    if (!QDir().mkpath(propre)) throw Erreur(QStringLiteral("Impossible de créer le dossier %1").arg(propre));
    dossierDonnees_ = propre;
    // Without a start-up choice (tools, tests), the first folder opened is the workstation's.
    if (dossierServeur_.isEmpty()) dossierServeur_ = propre;
    ouvrirBase();
}

BaseDonnees& DMCommun::baseDeTable(const QString& table)
{
    return table.compare(tableArchives(), Qt::CaseInsensitive) == 0 ? baseArchives_ : base_;
}

QString DMCommun::nomPoste() const
{
    const QString nom = services_.plateforme.nomOrdinateur().trimmed();
    if (nom.isEmpty()) return QStringLiteral("Ordinateur Inconnu");
    return nom.left(15);
}

void DMCommun::LireCouleurs()
{
    couleurs_ = disposition().LireCouleurs();
}

bool DMCommun::EnregistrerCouleurs(const TCouleurs& valeurs)
{
    // The screens take the new colours only once they are stored.
    if (!disposition().EnregistrerCouleurs(valeurs)) return false;
    couleurs_ = valeurs;
    return true;
}

void DMCommun::TracerEvenement(const QString& message)
{
    try {
        if (!base_.estOuverte() || !base_.tableExiste(QStringLiteral("Trace"))) return;
        const QDateTime maintenant = services_.horloge.maintenant();
        base_.executer(QStringLiteral("INSERT INTO Trace (DateEvmt, HeureEvmt, Ordinateur, Utilisat, Evenement) "
                                      "VALUES (?, ?, ?, ?, ?)"),
            {maintenant.date().toString(Qt::ISODate), dates::formater(u"hh:nn"_qs, maintenant), nomPoste(),
                utilisateurTrace_, message.left(100)});
    } catch (const std::exception&) {
        // The trace never stops what it records.
    }
}

void DMCommun::TracerEtAfficher(const QString& message)
{
    TracerEvenement(message);
    services_.dialogues.erreur(message);
}

} // namespace velorin
