/*
 * Restores a backup zip into the data folder. Every entry name and declared size is checked first,
 * then the entries to restore are extracted into a "nouveau" subfolder of a work folder, and the
 * database is checked or the server dump prepared. After that, documents and language files are
 * swapped with the current ones through a journaled list of moves, and the database is replaced. A
 * refusal before that swap leaves the data untouched, and a failure during it undoes the moves in
 * reverse order. reprendreChargementInterrompu reads the journal left by a killed run and undoes
 * its moves unless the database replacement had already been committed. restaurerSauvegarde wraps
 * the load: it closes the database, reopens it afterwards, then verifies and repairs it.
 */
#include "maintenance/Chargement.h"

#include "base/ArchiveZip.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Progression.h"
#include "maintenance/ChargementServeur.h"
#include "maintenance/CopieBase.h"
#include "maintenance/Reparations.h"
#include "maintenance/Sauvegarde.h"
#include "maintenance/TravauxInterrompus.h"
#include "store/DMCommun.h"
#include "store/DescriptionStructures.h"
#include "store/VerificationTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace velorin {

namespace {

// These two strings frame every refusal: the message returned is this prefix, the Echec's reason,
// a line break and the sentence below.
const QString prefixeErreur = QStringLiteral("Erreur pendant le chargement des données : ");
const QString donneesInchangees = QStringLiteral("Les données n'ont pas été modifiées.");

// What a backup entry becomes: the local database, the server dump, a document, a language
// archive, or an entry read only for its check.
enum class Genre { Base, Dump, Document, Langue, Ignore };

// The tests run in order, so a name rejected early is never matched later. For example,
// "Lettre.RTF" gives suffix "rtf" and so Document, "Langue_EN.zip" gives Langue, and "LangueX.txt"
// gives Document because the suffix test comes before the Langue test.
Genre genreEntree(const QString& nom)
{
    // Our backups hold files at their root only; anything else is not ours to restore.
    if (nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\'))) return Genre::Ignore;
    // A tilde or "_qsq" in any case makes the entry ignored even with a document suffix, e.g.
    // "~Lettre.rtf".
    if (nom.contains(QLatin1Char('~')) || nom.contains(QLatin1String("_qsq"), Qt::CaseInsensitive))
        return Genre::Ignore;
    // Case-insensitive, so the entry may differ in case from the data folder's database file.
    if (nom.compare(DMCommun::nomBase(), Qt::CaseInsensitive) == 0) return Genre::Base;
    if (nom.compare(entreeDumpServeur, Qt::CaseInsensitive) == 0) return Genre::Dump;
    const QString suffixe = QFileInfo(nom).suffix().toLower();
    if (suffixe == QLatin1String("rtm") || suffixe == QLatin1String("rtf") || suffixe == QLatin1String("txt"))
        return Genre::Document;
    if (nom.startsWith(QLatin1String("Langue"), Qt::CaseInsensitive) && suffixe == QLatin1String("zip"))
        return Genre::Langue;
    return Genre::Ignore;
}

// The language of Langue_XX.zip: the base name from its eighth character on.
QString langueDe(const QString& nom)
{
    // "Langue_" is seven characters long, so "Langue_EN.zip" gives completeBaseName "Langue_EN"
    // and then "EN". No underscore is checked, so "LangueXYZ.zip" gives "YZ".
    return QFileInfo(nom).completeBaseName().mid(7);
}

// Converts byte counts into a Progression counted in kibibytes. Every method tolerates a null
// progression and then only keeps the counts.
class Progres {
public:
    explicit Progres(Progression* p)
        : p_(p)
    {
    }
    void demarrer(qint64 total)
    {
        total_ = total;
        if (!p_) return;
        // One is added so that an empty archive still gets a maximum of 1. For example, 5000 bytes
        // gives 4 + 1 = 5.
        p_->setMaximum(static_cast<int>(total / 1024) + 1);
        p_->setPosition(0);
        p_->traiterEvenements();
    }
    void avancer(qint64 octets)
    {
        fait_ += octets;
        if (!p_) return;
        const int position = static_cast<int>(fait_ / 1024);
        // Nothing is repainted until a whole kibibyte has been crossed, so small reads do not each
        // process events.
        if (position == p_->position()) return;
        // Clamped, because the bytes counted can pass the total that was computed from the
        // declared sizes.
        p_->setPosition(qMin(position, p_->maximum()));
        p_->traiterEvenements();
    }
    void finir()
    {
        if (p_) p_->setPosition(p_->maximum());
    }
    // SQLite's full check of the restored database reads all of it: said on the label, the
    // bar busy while it runs, the window repainting.
    template <typename F> void verifier(F&& verification)
    {
        // Without a progression, the check still runs, but with an empty callback.
        if (!p_) {
            verification(std::function<void()>());
            return;
        }
        // The maximum is saved here and restored after the check, with the position set to it, so
        // the bar ends full.
        const int maximum = p_->maximum();
        p_->setLibelle(QStringLiteral("Vérification de l'intégrité de la base de données restaurée...."));
        p_->setMaximum(0);
        p_->traiterEvenements();
        Progression* p = p_;
        // The lambda captures the Progression pointer, so the check can repaint the window at its
        // own pace.
        verification(std::function<void()>([p] { p->traiterEvenements(); }));
        p_->setMaximum(maximum);
        p_->setPosition(maximum);
        p_->traiterEvenements();
    }

private:
    Progression* p_;
    qint64 total_ = 0;
    qint64 fait_ = 0;
};

// Names of two files in the work folder: the journal of moves, and the schema cookie recorded
// before the local replacement. Both are read back by reprendreChargementInterrompu.
const QString fichierDeplacements = QStringLiteral("deplacements");
const QString fichierVersionBase = QStringLiteral("base");
// In place of the schema cookie: the database is replaced whole, by a move.
const QByteArray marqueRemplacementEntier = QByteArrayLiteral("entier");

// The files moved during the replacement, undone in reverse order on failure. Each move is
// written to a journal first, so that a run killed midway can be undone at the next start.
class Deplacements {
public:
    // The journal file is opened lazily, in append mode, at the first move.
    explicit Deplacements(const QString& journal)
        : journal_(journal)
    {
    }
    void deplacer(const QString& de, const QString& vers)
    {
        // The destination's parent folder is created first, for example ancien/Langues/<language>
        // for a language file moved aside.
        QDir().mkpath(QFileInfo(vers).absolutePath());
        // One line per move, "from<TAB>to<LF>" in UTF-8, which is the format
        // reprendreChargementInterrompu splits on.
        const QByteArray ligne = (de + QLatin1Char('\t') + vers + QLatin1Char('\n')).toUtf8();
        if (!journal_.isOpen() && !journal_.open(QIODevice::WriteOnly | QIODevice::Append))
            throw Erreur(QStringLiteral("impossible d'écrire %1").arg(journal_.fileName()));
        // The line is written and flushed before the rename, so a run killed right after the
        // rename still finds that move in the journal.
        if (journal_.write(ligne) != ligne.size() || !journal_.flush())
            throw Erreur(QStringLiteral("impossible d'écrire %1").arg(journal_.fileName()));
        // A failed rename throws after its line was logged. Recovery only undoes a move whose
        // destination exists and whose source does not, so such a line is left alone.
        if (!QFile::rename(de, vers)) throw Erreur(QStringLiteral("impossible de déplacer %1 vers %2").arg(de, vers));
        // A move is recorded for annuler only once the rename has succeeded.
        faits_.append({de, vers});
    }
    // The moves belong with the data now in place: neither undone nor taken up at the next start.
    void valider()
    {
        // Once the journal is removed, reprendreChargementInterrompu finds nothing to open and
        // returns at once.
        journal_.close();
        journal_.remove();
        faits_.clear();
    }
    void annuler()
    {
        // Moves are undone in reverse order. If an old document went to "ancien" and a new one
        // then took its name, the new one leaves first and the old one then returns to a free
        // name. Rename failures are not checked.
        for (auto it = faits_.crbegin(); it != faits_.crend(); ++it) QFile::rename(it->second, it->first);
        faits_.clear();
    }

private:
    QFile journal_;
    QList<std::pair<QString, QString>> faits_;
};

// A refusal with its reason. chargerSauvegarde catches it at its end and turns it into the
// returned message instead of letting it propagate.
struct Echec {
    QString raison;
};

QString enMio(qint64 octets)
{
    // Rounds up to whole mebibytes: 0 gives "0", 1 byte gives "1", and 1 MiB plus one byte gives
    // "2".
    return QString::number((octets + 1024 * 1024 - 1) / (1024 * 1024));
}

// The room an archive's entries declare, checked before anything is written: a few kilobytes
// of compressed data may declare gigabytes.
class Budget {
public:
    Budget(const LimitesChargement& limites, const QString& dossier)
        : limites_(limites)
    {
        // A negative espaceLibre means measuring the data folder's disk. A negative result from
        // either source turns the disk-space test below off.
        libre_ = limites.espaceLibre >= 0 ? limites.espaceLibre : QStorageInfo(dossier).bytesAvailable();
    }
    // The entries of one archive (the backup or one of its language archives).
    void ajouter(const ZipLu& zip, const QString& nomArchive)
    {
        const QStringList noms = zip.noms();
        // Entry counts add up across the backup and each language archive added later, and the cap
        // applies to that sum.
        entrees_ += noms.size();
        if (entrees_ > limites_.plafondEntrees)
            throw Echec{QStringLiteral(
                "l'archive %1 contient plus de %2 fichiers, ce n'est pas une sauvegarde de ce programme.")
                            .arg(nomArchive)
                            .arg(limites_.plafondEntrees)};
        for (int i = 0; i < noms.size(); ++i) {
            const qint64 taille = zip.taille(i);
            // Written as taille > plafond - total_ so the sum cannot overflow. For example, with a
            // cap of 100 and 90 already counted, an entry of 20 gives 20 > 10 and is refused. A
            // negative (unknown) size is refused too.
            if (taille < 0 || taille > limites_.plafondOctets - total_)
                throw Echec{QStringLiteral(
                    "l'archive %1 se décompresserait en plus de %2 Mo, ce n'est pas une sauvegarde de ce programme.")
                                .arg(nomArchive, enMio(limites_.plafondOctets))};
            total_ += taille;
        }
        // Extracted aside, then the database copied page by page into its place: twice the
        // room, and a margin for the rest of the system.
        const qint64 marge = 64 * 1024 * 1024;
        // Checked again at each call with the running total. For example, 1 GiB declared needs 2
        // GiB plus 64 MiB free.
        if (libre_ >= 0 && 2 * total_ + marge > libre_)
            throw Echec{QStringLiteral("la place libre sur le disque des données (%1 Mo) ne suffit pas pour "
                                       "décompresser l'archive (%2 Mo nécessaires).")
                            .arg(enMio(libre_), enMio(2 * total_ + marge))};
    }
    qint64 total() const { return total_; }

private:
    LimitesChargement limites_;
    qint64 libre_ = -1;
    qint64 total_ = 0;
    int entrees_ = 0;
};

// Extracts one entry, never writing more than it declared.
bool extraireBorne(const ZipLu& zip, int index, const QString& fichier, QString* erreur,
    const std::function<void(qint64)>& avance = {})
{
    return zip.extraire(index, fichier, erreur, avance, true);
}

// Unpacks one language archive that was itself extracted from the backup. Every name is checked
// before any size is counted, and the budget is the one already holding the backup's entries.
void extraireLangue(const QString& archive, const QString& dossier, Budget& budget)
{
    ZipLu zip;
    QString erreur;
    const QString nom = QFileInfo(archive).fileName();
    if (!zip.ouvrir(archive, &erreur))
        throw Echec{QStringLiteral("l'archive %1 de la sauvegarde est illisible (%2).").arg(nom, erreur)};
    const QStringList noms = zip.noms();
    for (const QString& n : noms)
        if (!nomEntreeSur(n))
            throw Echec{
                QStringLiteral("l'archive %1 contient le fichier « %2 » dont le nom sort de son dossier.").arg(nom, n)};
    budget.ajouter(zip, nom);
    QDir().mkpath(dossier);
    for (int i = 0; i < noms.size(); ++i) {
        const QString& n = noms.at(i);
        // Only root-level files land in the language folder. Nested entries are read to their end
        // and their data dropped, so a damaged one still fails.
        const bool aExtraire = !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\'));
        const bool lu = aExtraire ? extraireBorne(zip, i, QDir(dossier).filePath(n), &erreur)
                                  : zip.lire(
                                      i, [](const char*, qint64) { return true; }, &erreur);
        if (!lu) throw Echec{QStringLiteral("impossible d'extraire « %1 » de %2 : %3.").arg(n, nom, erreur)};
    }
}

} // namespace

// reussi is set only at the two success returns. After a refusal, message holds the reason and
// objetsRetires is empty.
ResultatChargement chargerSauvegarde(
    const QString& archive, const QString& dossierDonnees, Progression* progression, const LimitesChargement& limites)
{
    ResultatChargement resultat;
    const QDir donnees(dossierDonnees);
    Progres progres(progression);
    // The work folder sits inside the data folder and holds "nouveau" (the extracted files),
    // "ancien" (the files moved aside), the journal and the schema cookie file.
    DossierTravail travail(dossierDonnees, DossierTravail::prefixeChargement());
    const QDir nouveau(QDir(travail.path()).filePath(QStringLiteral("nouveau")));
    const QDir ancien(QDir(travail.path()).filePath(QStringLiteral("ancien")));
    try {
        // Each check before step 3 throws Echec, so the data folder is not changed by it.
        if (!donnees.exists())
            throw Echec{QStringLiteral("le dossier des données %1 n'existe pas.").arg(dossierDonnees)};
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
        // Whether a server is active decides which database entry is restored: the dump on a
        // server, the local database file otherwise.
        const bool surServeur = limites.serveur.actif();
        int indexBase = -1;
        int indexDump = -1;
        qint64 total = 0;
        // First pass: every name is checked before anything is extracted, and the declared sizes
        // are summed for the progress bar. If several entries match the database name, the last
        // one found counts.
        for (int i = 0; i < noms.size(); ++i) {
            const QString& nom = noms.at(i);
            if (!nomEntreeSur(nom))
                throw Echec{
                    QStringLiteral("l'archive contient le fichier « %1 » dont le nom sort du dossier des données.")
                        .arg(nom)};
            const Genre genre = genreEntree(nom);
            if (genre == Genre::Base) indexBase = i;
            if (genre == Genre::Dump) indexDump = i;
            if (genre == Genre::Langue && !nomLangueValide(langueDe(nom)))
                throw Echec{QStringLiteral(
                    "l'archive contient « %1 » dont le nom de langue ne se compose pas que de lettres et de chiffres.")
                                .arg(nom)};
            total += zip.taille(i);
        }
        // Cases: on a server, a backup with only the local database is refused with the way round;
        // without a server, only a dump is refused; a backup with both uses the one that matches;
        // with neither, the test below refuses it.
        if (surServeur && indexDump < 0 && indexBase >= 0)
            throw Echec{QStringLiteral(
                "cette sauvegarde vient d'une installation dont les données sont dans le dossier des données (%1), "
                "elle ne peut pas être chargée telle quelle sur le serveur de données. Chargez-la sur un poste sans "
                "serveur, puis utilisez « Transférer les données vers le serveur ».")
                            .arg(DMCommun::nomBase())};
        if (!surServeur && indexDump >= 0 && indexBase < 0)
            throw Echec{QStringLiteral("cette sauvegarde vient d'une installation dont les données sont sur un serveur "
                                       "PostgreSQL, elle ne peut être chargée que sur une telle installation.")};
        if (surServeur ? indexDump < 0 : indexBase < 0)
            throw Echec{QStringLiteral("l'archive ne contient pas de base de données (%1).")
                            .arg(surServeur ? entreeDumpServeur : DMCommun::nomBase())};
        // The size budget is checked against the whole backup before any byte is written.
        Budget budget(limites, dossierDonnees);
        budget.ajouter(zip, QFileInfo(archive).fileName());

        // 2. Every entry read to its end (CRC checked), those we restore extracted aside.
        progres.demarrer(total);
        QStringList documents;
        QStringList langues;
        for (int i = 0; i < noms.size(); ++i) {
            const QString& nom = noms.at(i);
            Genre genre = genreEntree(nom);
            // The database of the other kind of installation is only read for its check.
            if ((genre == Genre::Base && surServeur) || (genre == Genre::Dump && !surServeur)) genre = Genre::Ignore;
            bool lu;
            if (genre == Genre::Ignore) {
                // Read for its check only, and no further than it declared.
                const qint64 declaree = zip.taille(i);
                qint64 lus = 0;
                lu = zip.lire(
                    i,
                    [&](const char*, qint64 n) {
                        lus += n;
                        if (lus > declaree) {
                            erreur = QStringLiteral("« %1 » est plus long que l'archive ne l'annonce").arg(nom);
                            return false;
                        }
                        progres.avancer(n);
                        return true;
                    },
                    &erreur);
            } else {
                // The database and the dump are extracted under their canonical names whatever
                // case the entry had. Documents and language archives keep their entry name.
                const QString cible = genre == Genre::Base ? DMCommun::nomBase()
                    : genre == Genre::Dump                 ? entreeDumpServeur
                                                           : nom;
                lu = extraireBorne(zip, i, nouveau.filePath(cible), &erreur, [&](qint64 n) { progres.avancer(n); });
                if (genre == Genre::Document) documents.append(nom);
                if (genre == Genre::Langue) langues.append(nom);
            }
            if (!lu) throw Echec{QStringLiteral("impossible d'extraire « %1 » : %2.").arg(nom, erreur)};
        }
        // Each language archive is unpacked into nouveau/Langues/<language>, and the zip itself is
        // then deleted from nouveau, so only the folders are moved into place.
        for (const QString& nom : std::as_const(langues)) {
            extraireLangue(nouveau.filePath(nom), nouveau.filePath(QStringLiteral("Langues/") + langueDe(nom)), budget);
            QFile::remove(nouveau.filePath(nom));
        }
        // Declared outside the try so that step 3 can call remplacer on the prepared dump.
        std::unique_ptr<RestaurationServeur> restauration;
        try {
            if (surServeur) {
                restauration = std::make_unique<RestaurationServeur>(limites.serveur, travail.path());
                progres.verifier([&](const std::function<void()>& pendant) {
                    resultat.objetsRetires
                        = restauration->preparer(nouveau.filePath(entreeDumpServeur), limites.tablesConnues, pendant);
                });
            } else {
                progres.verifier([&](const std::function<void()>& pendant) {
                    verifierIntegrite(nouveau.filePath(DMCommun::nomBase()), pendant);
                });
                // The objects reported here are kept in the result, and restaurerSauvegarde traces
                // them after verification.
                resultat.objetsRetires
                    = retirerDeclencheursEtVues(nouveau.filePath(DMCommun::nomBase()), limites.tablesConnues);
            }
        } catch (const Erreur& e) {
            // A check failure becomes a refusal, still before step 3, so the data folder is
            // untouched.
            throw Echec{QStringLiteral("la base de données de l'archive est inutilisable : %1.").arg(e.texte())};
        }

        // 3. The replacement, undone on failure: documents and language files moved aside,
        // the new ones moved in, then the database content replaced by SQLite.
        Deplacements deplacements(QDir(travail.path()).filePath(fichierDeplacements));
        try {
            // The current .rtm, .rtf and Langue*.zip files are all moved aside, but a .txt only
            // when the backup brings one of the same name (case-insensitive). For example, with
            // "Aide.txt" and "Lettre.rtf" present and only "Lettre.rtf" in the backup, Aide.txt
            // stays.
            const QFileInfoList anciens
                = donnees.entryInfoList({QStringLiteral("*.rtm"), QStringLiteral("*.rtf"), QStringLiteral("*.txt"),
                                            QStringLiteral("Langue*.zip")},
                    QDir::Files);
            for (const QFileInfo& f : anciens) {
                const bool remplace = f.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0
                    || documents.contains(f.fileName(), Qt::CaseInsensitive);
                // Files whose name starts with a dot, such as a kept damaged database, are never
                // moved.
                if (remplace && !f.fileName().startsWith(QLatin1Char('.')))
                    deplacements.deplacer(f.absoluteFilePath(), ancien.filePath(f.fileName()));
            }
            // The new documents come in only after the old ones have left, so their names are
            // free.
            for (const QString& nom : std::as_const(documents))
                deplacements.deplacer(nouveau.filePath(nom), donnees.filePath(nom));
            for (const QString& archiveLangue : std::as_const(langues)) {
                const QString langue = langueDe(archiveLangue);
                // Folders are looked up case-insensitively, so an existing "langues/en" is reused
                // rather than a second folder being created beside it. Only the languages brought
                // by the backup are touched.
                QString dossierLangues = fichiers::trouverSansCasse(dossierDonnees, QStringLiteral("Langues"));
                if (dossierLangues.isEmpty()) dossierLangues = donnees.filePath(QStringLiteral("Langues"));
                QString cible = fichiers::trouverSansCasse(dossierLangues, langue);
                if (cible.isEmpty()) cible = QDir(dossierLangues).filePath(langue);
                if (!QDir().mkpath(cible)) throw Erreur(QStringLiteral("impossible de créer le dossier %1").arg(cible));
                const QDir dossierCible(cible);
                const QStringList existants = dossierCible.entryList(QDir::Files | QDir::Hidden);
                // Every existing file of that language, hidden files included, goes to
                // ancien/Langues/<language> before the new ones are moved in.
                for (const QString& f : existants)
                    deplacements.deplacer(
                        dossierCible.filePath(f), ancien.filePath(QStringLiteral("Langues/%1/%2").arg(langue, f)));
                const QDir source(nouveau.filePath(QStringLiteral("Langues/") + langue));
                const QStringList nouveaux = source.entryList(QDir::Files | QDir::Hidden);
                for (const QString& f : nouveaux) deplacements.deplacer(source.filePath(f), dossierCible.filePath(f));
            }
            // The server path ends here. etape(false) and etape(true) bracket the replacement, and
            // the journal is dropped right after the commit. If remplacer throws, the catch below
            // undoes the moves.
            if (restauration) {
                // One transaction of the server; once committed, the documents moved stay.
                if (limites.etape) limites.etape(false);
                restauration->remplacer();
                deplacements.valider();
                if (limites.etape) limites.etape(true);
                progres.finir();
                resultat.reussi = true;
                return resultat;
            }
            // The existing file is found case-insensitively, and the default name is used when
            // there is none.
            QString base = fichiers::trouverSansCasse(dossierDonnees, DMCommun::nomBase());
            if (base.isEmpty()) base = donnees.filePath(DMCommun::nomBase());
            // A file that does not read as a database (damaged, cut short) cannot have its
            // content replaced: it is replaced whole, and kept aside under a hidden name.
            const bool entier = QFileInfo::exists(base) && !baseLisible(base);
            // The schema cookie before: a changed one says, after a kill, that the
            // replacement was committed.
            QFile version(QDir(travail.path()).filePath(fichierVersionBase));
            // The mark is written and flushed before etape(false) and before any change, so a run
            // killed during the replacement finds it.
            const QByteArray avant = entier ? marqueRemplacementEntier : QByteArray::number(versionSchema(base));
            if (!version.open(QIODevice::WriteOnly) || version.write(avant) != avant.size() || !version.flush())
                throw Erreur(QStringLiteral("impossible d'écrire %1").arg(version.fileName()));
            version.close();
            if (limites.etape) limites.etape(false);
            if (entier) {
                const QFileInfo ancienne(base);
                // The kept copy gets a hidden name built from the base name and its last-modified
                // time, and "-2", "-3" and so on are appended until the name is unused.
                QString garde = donnees.filePath(
                    QStringLiteral(".%1-endommage-%2.db")
                        .arg(ancienne.completeBaseName(), ancienne.lastModified().toString(u"yyyyMMdd-HHmmss"_qs)));
                for (int n = 2; QFileInfo::exists(garde); ++n)
                    garde = donnees.filePath(
                        QStringLiteral(".%1-endommage-%2-%3.db")
                            .arg(ancienne.completeBaseName(), ancienne.lastModified().toString(u"yyyyMMdd-HHmmss"_qs))
                            .arg(n));
                // Its journals would be played back into the new file.
                for (const QString& suffixe :
                    {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
                    if (QFileInfo::exists(base + suffixe)) deplacements.deplacer(base + suffixe, garde + suffixe);
                deplacements.deplacer(base, garde);
                // The last move: once done, the replacement is committed.
                deplacements.deplacer(nouveau.filePath(DMCommun::nomBase()), base);
                resultat.baseEndommageeGardee = garde;
            } else {
                remplacerContenuBase(nouveau.filePath(DMCommun::nomBase()), base);
            }
            if (limites.etape) limites.etape(true);
        } catch (const std::exception& e) {
            deplacements.annuler();
            throw Echec{texteErreur(e) + QLatin1Char('.')};
        }
    } catch (const Echec& e) {
        // objetsRetires is cleared so a failed load traces nothing.
        resultat.message = prefixeErreur + e.raison + QLatin1Char('\n') + donneesInchangees;
        resultat.objetsRetires.clear();
        return resultat;
    }
    progres.finir();
    resultat.reussi = true;
    return resultat;
}

// Recovery for a work folder left by a killed load. Without a journal there is nothing to undo.
// Otherwise it decides from the cookie file whether the database replacement was committed, and
// undoes the moves only when it was not. The server path never writes the cookie file, so a
// journal left by it is always undone.
void reprendreChargementInterrompu(const QString& travail, const QString& dossierDonnees)
{
    const QDir dossier(travail);
    QFile journal(dossier.filePath(fichierDeplacements));
    if (!journal.open(QIODevice::ReadOnly)) return;
    QFile version(dossier.filePath(fichierVersionBase));
    if (version.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const QByteArray marque = version.readAll().trimmed();
        // A non-numeric mark leaves ok false, so no comparison is made and the moves are undone.
        const int avant = marque.toInt(&ok);
        QString base = fichiers::trouverSansCasse(dossierDonnees, DMCommun::nomBase());
        if (base.isEmpty()) base = QDir(dossierDonnees).filePath(DMCommun::nomBase());
        // Replaced whole: committed once the new file has left the work folder.
        if (marque == marqueRemplacementEntier) {
            if (!QFileInfo::exists(dossier.filePath(QStringLiteral("nouveau/") + DMCommun::nomBase()))
                && QFileInfo::exists(base))
                return;
        } else {
            try {
                // Committed: the documents moved belong with the new database.
                if (ok && versionSchema(base) != avant) return;
            } catch (const std::exception&) {
                // An unreadable database here keeps the moved documents in place.
                return; // unreadable now: better leave the documents than guess
            }
        }
    }
    // Lines are replayed newest first. The empty piece after the last newline fails the two-path
    // test and is skipped.
    const QList<QByteArray> lignes = journal.readAll().split('\n');
    for (auto it = lignes.crbegin(); it != lignes.crend(); ++it) {
        const QStringList chemins = QString::fromUtf8(*it).split(QLatin1Char('\t'));
        if (chemins.size() != 2) continue;
        const QString& de = chemins.at(0);
        const QString& vers = chemins.at(1);
        // Only a move that was done and not yet undone is reversed. A logged but failed rename, or
        // one already reversed, is left alone.
        if (QFileInfo::exists(vers) && !QFileInfo::exists(de)) {
            // The source folder is recreated first, since it may have been removed after the move,
            // for example a language folder.
            QDir().mkpath(QFileInfo(de).absolutePath());
            QFile::rename(vers, de);
        }
    }
}

namespace {
// The tables of the schema description, and the planning printout's work table, which each
// printout creates with its own columns. Empty when the description cannot be read: the
// verification that follows the load then says why.
QStringList tablesDecrites(const QString& dossierProgramme)
{
    // Any failure while reading the description gives an empty list rather than a partial one.
    QStringList tables;
    try {
        const QString dossier = VerificationTables::dossierStructures(dossierProgramme);
        if (!DescriptionStructures::presente(dossier)) return tables;
        DescriptionStructures description;
        description.charger(dossier);
        QSqlQuery requete = description.base().executer(QStringLiteral(
            "SELECT DISTINCT trim(NomTable) FROM ChampDescription WHERE trim(coalesce(NomTable, '')) <> ''"));
        while (requete.next()) tables.append(requete.value(0).toString());
    } catch (const std::exception&) {
        return {};
    }
    // TmpEdPlan is added only when the description gave tables, so an empty list still means it
    // could not be read.
    if (!tables.isEmpty()) tables.append(QStringLiteral("TmpEdPlan"));
    return tables;
}
} // namespace

// The database is closed so its file can be replaced. After a failure it is reopened on the same
// folder only if it was open before, while a success always reopens it. The server settings and
// the known tables are passed on to the loader.
ResultatChargement restaurerSauvegarde(DMCommun& commun, const QString& archive, Progression* progression)
{
    LimitesChargement limites;
    limites.tablesConnues = tablesDecrites(commun.dossierProgramme());
    limites.serveur = serveurDesDonnees(commun);
    const bool ouverte = commun.base().estOuverte();
    commun.base().fermer();
    const ResultatChargement resultat = chargerSauvegarde(archive, commun.dossierDonnees(), progression, limites);
    if (!resultat.reussi) {
        if (ouverte) commun.setDossierDonnees(commun.dossierDonnees());
        return resultat;
    }
    commun.setDossierDonnees(commun.dossierDonnees());
    if (progression) {
        progression->setLibelle(QStringLiteral("Vérification de la structure des tables...."));
        progression->traiterEvenements();
    }
    // The column-grid repair runs before VerifierTables, and the remaining repairs run after the
    // tracing, on the verified tables.
    Reparations reparations(commun, progression);
    reparations.reparerColGrille();
    VerificationTables(commun).VerifierTables(progression);
    // After the verification, which gives the restored database its trace table.
    for (const QString& objet : resultat.objetsRetires)
        commun.TracerEvenement(QStringLiteral("Retiré de la sauvegarde chargée : ") + objet);
    if (!resultat.baseEndommageeGardee.isEmpty())
        commun.TracerEvenement(QStringLiteral("Base illisible remplacée, gardée sous ")
            + QFileInfo(resultat.baseEndommageeGardee).fileName());
    reparations.creerFacturesManquantes();
    reparations.convertirRemarques();
    reparations.convertirRemarquesReservations();
    reparations.rangerDocuments();
    return resultat;
}

} // namespace velorin
