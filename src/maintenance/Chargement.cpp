#include "maintenance/Chargement.h"

#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Progression.h"
#include "maintenance/ArchiveZip.h"
#include "maintenance/CopieBase.h"
#include "maintenance/Sauvegarde.h"
#include "store/DMCommun.h"
#include "store/Reparations.h"
#include "store/VerificationTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace velorin {

namespace {

const QString prefixeErreur = QStringLiteral("Erreur pendant le chargement des données : ");
const QString donneesInchangees = QStringLiteral("Les données n'ont pas été modifiées.");

enum class Genre { Base, Document, Langue, Ignore };

Genre genreEntree(const QString& nom)
{
    // Our backups hold files at their root only; anything else is not ours to restore.
    if (nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\'))) return Genre::Ignore;
    if (nom.contains(QLatin1Char('~')) || nom.contains(QLatin1String("_qsq"), Qt::CaseInsensitive))
        return Genre::Ignore;
    if (nom.compare(DMCommun::nomBase(), Qt::CaseInsensitive) == 0) return Genre::Base;
    const QString suffixe = QFileInfo(nom).suffix().toLower();
    if (suffixe == QLatin1String("rtm") || suffixe == QLatin1String("rtf") || suffixe == QLatin1String("txt"))
        return Genre::Document;
    if (nom.startsWith(QLatin1String("Langue"), Qt::CaseInsensitive) && suffixe == QLatin1String("zip"))
        return Genre::Langue;
    return Genre::Ignore;
}

// The language of Langue_XX.zip: the base name from its eighth character on.
QString langueDe(const QString& nom) { return QFileInfo(nom).completeBaseName().mid(7); }

class Progres {
public:
    explicit Progres(Progression* p) : p_(p) {}
    void demarrer(qint64 total)
    {
        total_ = total;
        if (!p_) return;
        p_->setMaximum(static_cast<int>(total / 1024) + 1);
        p_->setPosition(0);
        p_->traiterEvenements();
    }
    void avancer(qint64 octets)
    {
        fait_ += octets;
        if (!p_) return;
        const int position = static_cast<int>(fait_ / 1024);
        if (position == p_->position()) return;
        p_->setPosition(qMin(position, p_->maximum()));
        p_->traiterEvenements();
    }
    void finir()
    {
        if (p_) p_->setPosition(p_->maximum());
    }

private:
    Progression* p_;
    qint64 total_ = 0;
    qint64 fait_ = 0;
};

// The files moved during the replacement, undone in reverse order on failure.
class Deplacements {
public:
    void deplacer(const QString& de, const QString& vers)
    {
        QDir().mkpath(QFileInfo(vers).absolutePath());
        if (!QFile::rename(de, vers))
            throw Erreur(QStringLiteral("impossible de déplacer %1 vers %2").arg(de, vers));
        faits_.append({de, vers});
    }
    void annuler()
    {
        for (auto it = faits_.crbegin(); it != faits_.crend(); ++it) QFile::rename(it->second, it->first);
        faits_.clear();
    }

private:
    QList<std::pair<QString, QString>> faits_;
};

struct Echec {
    QString raison;
};

void extraireLangue(const QString& archive, const QString& dossier)
{
    ZipLu zip;
    QString erreur;
    const QString nom = QFileInfo(archive).fileName();
    if (!zip.ouvrir(archive, &erreur))
        throw Echec{QStringLiteral("l'archive %1 de la sauvegarde est illisible (%2).").arg(nom, erreur)};
    const QStringList noms = zip.noms();
    for (const QString& n : noms)
        if (!nomEntreeSur(n))
            throw Echec{QStringLiteral("l'archive %1 contient le fichier « %2 » dont le nom sort de son dossier.")
                            .arg(nom, n)};
    QDir().mkpath(dossier);
    for (int i = 0; i < noms.size(); ++i) {
        const QString& n = noms.at(i);
        const bool aExtraire = !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\'));
        const bool lu = aExtraire ? zip.extraire(i, QDir(dossier).filePath(n), &erreur)
                                  : zip.lire(i, [](const char*, qint64) { return true; }, &erreur);
        if (!lu) throw Echec{QStringLiteral("impossible d'extraire « %1 » de %2 : %3.").arg(n, nom, erreur)};
    }
}

} // namespace

ResultatChargement chargerSauvegarde(const QString& archive, const QString& dossierDonnees, Progression* progression)
{
    ResultatChargement resultat;
    const QDir donnees(dossierDonnees);
    Progres progres(progression);
    QTemporaryDir travail(donnees.filePath(QStringLiteral(".chargement-XXXXXX")));
    const QDir nouveau(QDir(travail.path()).filePath(QStringLiteral("nouveau")));
    const QDir ancien(QDir(travail.path()).filePath(QStringLiteral("ancien")));
    try {
        if (!donnees.exists()) throw Echec{QStringLiteral("le dossier des données %1 n'existe pas.").arg(dossierDonnees)};
        if (!travail.isValid())
            throw Echec{QStringLiteral("impossible de créer un dossier de travail dans %1 (%2).")
                            .arg(dossierDonnees, travail.errorString())};
        QDir().mkpath(nouveau.path());

        // 1. The archive and its entry names.
        ZipLu zip;
        QString erreur;
        if (!zip.ouvrir(archive, &erreur))
            throw Echec{QStringLiteral("l'archive %1 est illisible (%2).").arg(QFileInfo(archive).fileName(), erreur)};
        const QStringList noms = zip.noms();
        int indexBase = -1;
        qint64 total = 0;
        for (int i = 0; i < noms.size(); ++i) {
            const QString& nom = noms.at(i);
            if (!nomEntreeSur(nom))
                throw Echec{QStringLiteral("l'archive contient le fichier « %1 » dont le nom sort du dossier des données.")
                                .arg(nom)};
            const Genre genre = genreEntree(nom);
            if (genre == Genre::Base) indexBase = i;
            if (genre == Genre::Langue && !nomLangueValide(langueDe(nom)))
                throw Echec{
                    QStringLiteral("l'archive contient « %1 » dont le nom de langue ne se compose pas que de lettres et de chiffres.")
                        .arg(nom)};
            total += zip.taille(i);
        }
        if (indexBase < 0)
            throw Echec{QStringLiteral("l'archive ne contient pas de base de données (%1).").arg(DMCommun::nomBase())};

        // 2. Every entry read to its end (CRC checked), those we restore extracted aside.
        progres.demarrer(total);
        QStringList documents;
        QStringList langues;
        for (int i = 0; i < noms.size(); ++i) {
            const QString& nom = noms.at(i);
            const Genre genre = genreEntree(nom);
            bool lu;
            if (genre == Genre::Ignore) {
                lu = zip.lire(
                    i,
                    [&](const char*, qint64 n) {
                        progres.avancer(n);
                        return true;
                    },
                    &erreur);
            } else {
                const QString cible = genre == Genre::Base ? DMCommun::nomBase() : nom;
                lu = zip.extraire(i, nouveau.filePath(cible), &erreur, [&](qint64 n) { progres.avancer(n); });
                if (genre == Genre::Document) documents.append(nom);
                if (genre == Genre::Langue) langues.append(nom);
            }
            if (!lu) throw Echec{QStringLiteral("impossible d'extraire « %1 » : %2.").arg(nom, erreur)};
        }
        for (const QString& nom : std::as_const(langues)) {
            extraireLangue(nouveau.filePath(nom), nouveau.filePath(QStringLiteral("Langues/") + langueDe(nom)));
            QFile::remove(nouveau.filePath(nom));
        }
        try {
            verifierIntegrite(nouveau.filePath(DMCommun::nomBase()));
        } catch (const Erreur& e) {
            throw Echec{QStringLiteral("la base de données de l'archive est inutilisable : %1.").arg(e.texte())};
        }

        // 3. The replacement, undone on failure: documents and language files moved aside,
        // the new ones moved in, then the database content replaced by SQLite.
        Deplacements deplacements;
        try {
            const QFileInfoList anciens = donnees.entryInfoList(
                {QStringLiteral("*.rtm"), QStringLiteral("*.rtf"), QStringLiteral("*.txt"), QStringLiteral("Langue*.zip")},
                QDir::Files);
            for (const QFileInfo& f : anciens) {
                const bool remplace = f.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0
                    || documents.contains(f.fileName(), Qt::CaseInsensitive);
                if (remplace && !f.fileName().startsWith(QLatin1Char('.')))
                    deplacements.deplacer(f.absoluteFilePath(), ancien.filePath(f.fileName()));
            }
            for (const QString& nom : std::as_const(documents))
                deplacements.deplacer(nouveau.filePath(nom), donnees.filePath(nom));
            for (const QString& archiveLangue : std::as_const(langues)) {
                const QString langue = langueDe(archiveLangue);
                QString dossierLangues = fichiers::trouverSansCasse(dossierDonnees, QStringLiteral("Langues"));
                if (dossierLangues.isEmpty()) dossierLangues = donnees.filePath(QStringLiteral("Langues"));
                QString cible = fichiers::trouverSansCasse(dossierLangues, langue);
                if (cible.isEmpty()) cible = QDir(dossierLangues).filePath(langue);
                if (!QDir().mkpath(cible)) throw Erreur(QStringLiteral("impossible de créer le dossier %1").arg(cible));
                const QDir dossierCible(cible);
                const QStringList existants = dossierCible.entryList(QDir::Files | QDir::Hidden);
                for (const QString& f : existants)
                    deplacements.deplacer(dossierCible.filePath(f),
                        ancien.filePath(QStringLiteral("Langues/%1/%2").arg(langue, f)));
                const QDir source(nouveau.filePath(QStringLiteral("Langues/") + langue));
                const QStringList nouveaux = source.entryList(QDir::Files | QDir::Hidden);
                for (const QString& f : nouveaux) deplacements.deplacer(source.filePath(f), dossierCible.filePath(f));
            }
            const QString base = fichiers::trouverSansCasse(dossierDonnees, DMCommun::nomBase());
            remplacerContenuBase(nouveau.filePath(DMCommun::nomBase()),
                base.isEmpty() ? donnees.filePath(DMCommun::nomBase()) : base);
        } catch (const std::exception& e) {
            deplacements.annuler();
            throw Echec{texteErreur(e) + QLatin1Char('.')};
        }
    } catch (const Echec& e) {
        resultat.message = prefixeErreur + e.raison + QLatin1Char('\n') + donneesInchangees;
        return resultat;
    }
    progres.finir();
    resultat.reussi = true;
    return resultat;
}

ResultatChargement restaurerSauvegarde(DMCommun& commun, const QString& archive, Progression* progression)
{
    const bool ouverte = commun.base().estOuverte();
    commun.base().fermer();
    const ResultatChargement resultat = chargerSauvegarde(archive, commun.dossierDonnees(), progression);
    if (!resultat.reussi) {
        if (ouverte) commun.setDossierDonnees(commun.dossierDonnees());
        return resultat;
    }
    commun.setDossierDonnees(commun.dossierDonnees());
    if (progression) {
        progression->setLibelle(QStringLiteral("Vérification de la structure des tables...."));
        progression->traiterEvenements();
    }
    Reparations reparations(commun, progression);
    reparations.reparerColGrille();
    VerificationTables(commun).VerifierTables(progression);
    reparations.creerFacturesManquantes();
    reparations.convertirRemarques();
    reparations.convertirRemarquesReservations();
    reparations.rangerDocuments();
    return resultat;
}

} // namespace velorin
