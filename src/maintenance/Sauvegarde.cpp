/*
 * Builds a backup archive of a data folder and finds existing backups again. sauvegarder checks
 * the folders and makes a staging folder beside the destination. It puts into that folder either a
 * checked copy of the SQLite database or a pg_dump of the server schema, plus one zip per language
 * sub-folder, and gathers the top-level text files. It then writes the marker file into the data
 * folder, compresses everything into a temporary archive in the staging folder and renames it to
 * the final name. The reading side recognises a backup by its name or its marker entry, takes the
 * day from the marker, and lists the archives of several folders newest first.
 */
#include "maintenance/Sauvegarde.h"

#include "base/ArchiveZip.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Progression.h"
#include "maintenance/CopieBase.h"
#include "maintenance/OutilsPostgres.h"
#include "maintenance/TravauxInterrompus.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velorin {

namespace {

// The database copy and its integrity check come on top of the compression: zlib's fastest
// level keeps a backup within the time of "zip -6" of the same folder (the archive is about
// a tenth larger). libzip would otherwise use level 9, several times slower.
constexpr zip_uint32_t niveauCompression = 1;

// Failures before compression get the preparation prefix and failures from compression or the
// rename get the finalisation prefix, each followed by the reason.
const QString messageAucunFichier = QStringLiteral("Il n'y a pas de fichiers à sauvegarder.");
const QString messagePreparation = QStringLiteral("Erreur pendant la préparation de la sauvegarde : ");
const QString messageFinalisation = QStringLiteral("Impossible de finaliser la sauvegarde : ");

// chemin is the file read from disk, nomEntree its name inside the archive, and dejaCompresse
// makes the entry stored instead of deflated.
struct Fichier {
    QString chemin;
    QString nomEntree;
    bool dejaCompresse = false;
};

// Writes a zip of the given files; the archive takes its name only when complete.
class ZipEcrit {
public:
    // ZIP_TRUNCATE makes any file already at this path be replaced, but only when the archive is
    // closed. A failed open throws with libzip's code and errno turned into text.
    explicit ZipEcrit(const QString& chemin)
    {
        int code = 0;
        zip_ = zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!zip_) throw Erreur(texteErreurZip(code, errno));
    }
    // Runs while zip_ is still set, that is after an exception or a failed fermer, and discards
    // the archive without writing it.
    ~ZipEcrit()
    {
        if (zip_) zip_discard(zip_);
    }
    void ajouter(const Fichier& f)
    {
        // libzip reads the file when the archive is closed, not here, so every source file must
        // stay in place until fermer.
        zip_source_t* source = zip_source_file(zip_, QFile::encodeName(f.chemin).constData(), 0, -1);
        if (!source) throw Erreur(texteErreurZip(zip_get_error(zip_)));
        const zip_int64_t index
            = zip_file_add(zip_, f.nomEntree.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // When the add fails the source still belongs to the caller and is freed here; after a
        // successful add the archive owns it.
        if (index < 0) {
            zip_source_free(source);
            throw Erreur(texteErreurZip(zip_get_error(zip_)));
        }
        // A zip inside the zip gains nothing from a second compression.
        if (f.dejaCompresse)
            zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, niveauCompression);
        // The entry keeps the modification time of its source file, in whole seconds.
        const QFileInfo info(f.chemin);
        zip_file_set_mtime(
            zip_, static_cast<zip_uint64_t>(index), static_cast<time_t>(info.lastModified().toSecsSinceEpoch()), 0);
    }
    // The callback fires at each change of about 0.2 % in libzip's progress. Because this object's
    // address is the state, the object must live until fermer returns.
    void suivre(std::function<void(double)> progres)
    {
        progres_ = std::move(progres);
        zip_register_progress_callback_with_state(zip_, 0.002, &ZipEcrit::rappel, nullptr, this);
    }
    // Compresses everything and renames the finished archive; false with the reason.
    bool fermer(QString* erreur)
    {
        // On success zip_ is cleared so the destructor has nothing to discard. On failure it is
        // kept, so the unfinished archive is dropped when the object is destroyed.
        if (zip_close(zip_) == 0) {
            zip_ = nullptr;
            return true;
        }
        if (erreur) *erreur = texteErreurZip(zip_get_error(zip_));
        return false;
    }

private:
    // Static trampoline that routes libzip's C callback to the stored std::function.
    static void rappel(zip_t*, double fraction, void* etat)
    {
        auto* self = static_cast<ZipEcrit*>(etat);
        if (self->progres_) self->progres_(fraction);
    }
    zip_t* zip_ = nullptr;
    std::function<void(double)> progres_;
};

// Leaves out hidden names, names starting with _qsq, the two excluded databases and the marker.
// The marker is added explicitly after being rewritten, so excluding it here keeps it from
// appearing twice.
bool exclu(const QString& nom)
{
    return nom.startsWith(QLatin1Char('.')) || nom.startsWith(QLatin1String("_qsq"), Qt::CaseInsensitive)
        || nom.compare(QLatin1String("Archives.db"), Qt::CaseInsensitive) == 0
        || nom.compare(QLatin1String("Droits.db"), Qt::CaseInsensitive) == 0
        || nom.compare(fichierMarqueurSauvegarde, Qt::CaseInsensitive) == 0;
}

// An older marker is found without regard to case and removed first, so it cannot stay beside the
// new one under another spelling. The CRLF-separated Date line is what dateSauvegarde reads back.
void ecrireMarqueur(const QString& dossierDonnees, const QDate& jour)
{
    const QString ancien = fichiers::trouverSansCasse(dossierDonnees, fichierMarqueurSauvegarde);
    if (!ancien.isEmpty() && !QFile::remove(ancien))
        throw Erreur(QStringLiteral("impossible de supprimer %1").arg(ancien));
    QFile marqueur(QDir(dossierDonnees).filePath(fichierMarqueurSauvegarde));
    const QByteArray texte = QStringLiteral("[Sauvegarde]\r\nDate=%1\r\n").arg(jour.toString(u"dd/MM/yyyy")).toUtf8();
    if (!marqueur.open(QIODevice::WriteOnly | QIODevice::Truncate) || marqueur.write(texte) != texte.size()
        || !marqueur.flush())
        throw Erreur(QStringLiteral("impossible d'écrire %1").arg(marqueur.fileName()));
}

// One archive per language sub-folder, written into the staging folder.
QList<Fichier> archiverLangues(const QString& dossierDonnees, const QString& dossierTravail)
{
    // No Langues folder, or a file of that name, gives no archives. A sub-folder with an invalid
    // name throws, which stops the whole preparation.
    QList<Fichier> resultat;
    const QString langues = fichiers::trouverSansCasse(dossierDonnees, QStringLiteral("Langues"));
    if (langues.isEmpty() || !QFileInfo(langues).isDir()) return resultat;
    const QStringList sousDossiers = QDir(langues).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& nom : sousDossiers) {
        if (nom.startsWith(QLatin1Char('.'))) continue;
        if (!nomLangueValide(nom))
            throw Erreur(
                QStringLiteral("le nom du dossier de langue « %1 » ne doit contenir que des lettres et des chiffres")
                    .arg(nom));
        // Only the files directly in the sub-folder are zipped, under their bare names. Nested
        // folders are not included.
        const QString nomZip = QStringLiteral("Langue_%1.zip").arg(nom);
        const QString chemin = QDir(dossierTravail).filePath(nomZip);
        {
            // The inner scope destroys the ZipEcrit before the existence check, so a failed close
            // has already been discarded by then.
            ZipEcrit zip(chemin);
            const QDir dossier(QDir(langues).filePath(nom));
            const QStringList noms = dossier.entryList(QDir::Files, QDir::Name);
            for (const QString& f : noms)
                if (!f.startsWith(QLatin1Char('.'))) zip.ajouter({dossier.filePath(f), f, false});
            QString erreur;
            if (!zip.fermer(&erreur)) throw Erreur(erreur);
        }
        // An empty language folder gives no archive from the library: write an empty zip.
        if (!QFileInfo::exists(chemin)) {
            QFile vide(chemin);
            static const char fin[22] = {'P', 'K', 5, 6};
            if (!vide.open(QIODevice::WriteOnly) || vide.write(fin, sizeof fin) != sizeof fin || !vide.flush())
                throw Erreur(QStringLiteral("impossible d'écrire %1").arg(chemin));
        }
        // Marked as already compressed, so the language zip is stored in the backup as is.
        resultat.append({chemin, nomZip, true});
    }
    return resultat;
}

// The schema of the server in pg_dump's custom format (already compressed), read back once
// so that a dump the restore could not read is not taken for a backup.
void sauvegarderSchema(const ParamServeur& serveur, const QString& dump, const std::function<void()>& pendant)
{
    // The quoted pattern matches case-sensitively, so the name is lowered before it is quoted for
    // pg_dump.
    const QString schema = serveur.schema.toLower();
    executerOutilPostgres(QStringLiteral("pg_dump"),
        {QStringLiteral("--format=custom"), QStringLiteral("--schema=\"%1\"").arg(schema),
            QStringLiteral("--file=") + dump},
        serveur, delaiOutilLong, pendant);
    // The dump is listed back with the short timeout. The dump is rejected unless its table of
    // contents has an entry for the schema.
    const QByteArray liste = executerOutilPostgres(
        QStringLiteral("pg_restore"), {QStringLiteral("--list"), dump}, serveur, delaiOutilCourt);
    if (!liste.contains(" SCHEMA - " + schema.toUtf8() + ' '))
        throw Erreur(QStringLiteral("le schéma %1 n'existe pas sur le serveur").arg(schema));
}

} // namespace

// Returns empty parameters when the data folder is not on a server. Otherwise it prefers the
// parameters of the open base when that base is on a server, and falls back to those in
// commun.info().
ParamServeur serveurDesDonnees(DMCommun& commun)
{
    if (!commun.donneesSurServeur(commun.dossierDonnees())) return {};
    return commun.base().estOuverte() && commun.base().surServeur() ? commun.base().serveur() : commun.info().serveur();
}

ResultatSauvegarde sauvegarder(const DescriptionSauvegarde& description, Progression* progression)
{
    ResultatSauvegarde resultat;
    const QDir donnees(description.dossierDonnees);
    QDir destination(description.dossierDestination);
    // The intended path is filled in before any check, so the caller has it even when the backup
    // fails.
    resultat.fichier = destination.filePath(description.nomArchive);

    QList<Fichier> liste;
    // Kept alive until the end, because the copies it holds are read only when the archive is
    // closed.
    std::unique_ptr<DossierTravail> travail;
    qint64 tailleBase = 0;
    try {
        if (!donnees.exists())
            throw Erreur(QStringLiteral("le dossier des données %1 n'existe pas").arg(description.dossierDonnees));
        if (!destination.exists() && !QDir().mkpath(destination.absolutePath()))
            throw Erreur(QStringLiteral("impossible de créer le dossier %1").arg(destination.absolutePath()));
        // Staging beside the archive: the copies then take no room in the data folder.
        travail = std::make_unique<DossierTravail>(destination.absolutePath(), DossierTravail::prefixeSauvegarde());
        if (!travail->isValid())
            throw Erreur(QStringLiteral("impossible de créer un dossier de travail dans %1 (%2)")
                             .arg(destination.absolutePath(), travail->errorString()));

        // Without a server, the database file is looked up without regard to case. When there is
        // neither a server nor a file, the backup holds only the other files.
        const QString base = description.serveur.actif()
            ? QString()
            : fichiers::trouverSansCasse(description.dossierDonnees, QStringLiteral("Velorin.db"));
        if (description.serveur.actif()) {
            const QString dump = QDir(travail->path()).filePath(entreeDumpServeur);
            std::function<void()> pendant;
            if (progression) pendant = [progression] { progression->traiterEvenements(); };
            sauvegarderSchema(description.serveur, dump, pendant);
            tailleBase = QFileInfo(dump).size();
            // A custom-format dump is already compressed, so it is stored; the SQLite copy is
            // deflated.
            liste.append({dump, entreeDumpServeur, true});
        } else if (!base.isEmpty()) {
            const QString copie = QDir(travail->path()).filePath(QStringLiteral("Velorin.db"));
            // The window keeps repainting while SQLite copies and checks the database.
            std::function<void()> pendant;
            if (progression) pendant = [progression] { progression->traiterEvenements(); };
            // The integrity check runs on the copy, so the live database is not read a second
            // time.
            copierBaseCoherente(base, copie, pendant);
            verifierIntegrite(copie, pendant);
            tailleBase = QFileInfo(copie).size();
            liste.append({copie, QStringLiteral("Velorin.db"), false});
        }
        const QStringList motifs{QStringLiteral("*.rtm"), QStringLiteral("*.rtf"), QStringLiteral("*.txt")};
        // Only the top level of the data folder is searched, and the patterns and sort ignore
        // case.
        const QFileInfoList autres = donnees.entryInfoList(motifs, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& f : autres)
            if (!exclu(f.fileName())) liste.append({f.absoluteFilePath(), f.fileName(), false});
        liste.append(archiverLangues(description.dossierDonnees, travail->path()));
        // This check comes before the marker is added, so a folder with nothing else gives no
        // archive and its marker is left untouched.
        if (liste.isEmpty()) {
            resultat.message = messageAucunFichier;
            return resultat;
        }
        // The data folder itself is changed here; a failure to write the marker aborts the backup
        // like any other preparation error.
        ecrireMarqueur(description.dossierDonnees, description.jour);
        liste.append({donnees.filePath(fichierMarqueurSauvegarde), fichierMarqueurSauvegarde, false});
    } catch (const std::exception& e) {
        resultat.message = messagePreparation + texteErreur(e);
        return resultat;
    }

    // The bar follows kibibytes: the database copy already made, then the compression.
    qint64 total = 0;
    // total includes the database copy, so its size is counted twice: once as already done, once
    // during compression.
    for (const Fichier& f : liste) total += QFileInfo(f.chemin).size();
    // For example, a 50 MiB copy and 10 MiB of other files give total = 60 MiB and maximum =
    // 112,641 KiB, with apresCopie = 51,200. A compression fraction of 0.5 then sets the position
    // to 51,200 + 30,720 = 81,920. The + 1 keeps the maximum above zero when everything is under 1
    // KiB.
    const int maximum = static_cast<int>((tailleBase + total) / 1024) + 1;
    const int apresCopie = static_cast<int>(tailleBase / 1024);
    if (progression) {
        progression->setMaximum(maximum);
        progression->setPosition(apresCopie);
        progression->traiterEvenements();
    }
    try {
        // Written in the work folder, where a killed run leaves its temporary files, then
        // renamed over any older archive of that name.
        const QString enCours = QDir(travail->path()).filePath(QStringLiteral("archive.zip"));
        ZipEcrit zip(enCours);
        for (const Fichier& f : liste) zip.ajouter(f);
        if (progression)
            zip.suivre([&](double fraction) {
                progression->setPosition(apresCopie + static_cast<int>(fraction * (maximum - apresCopie)));
                progression->traiterEvenements();
            });
        QString erreur;
        // On failure the destructor of zip discards the archive, and no partial file takes the
        // final name.
        if (!zip.fermer(&erreur)) {
            resultat.message = messageFinalisation + erreur;
            return resultat;
        }
        if (std::rename(QFile::encodeName(enCours).constData(), QFile::encodeName(resultat.fichier).constData()) != 0) {
            resultat.message = messageFinalisation
                + QStringLiteral("impossible de renommer l'archive en %1 (%2)")
                      .arg(resultat.fichier, QString::fromLocal8Bit(std::strerror(errno)));
            return resultat;
        }
    } catch (const std::exception& e) {
        resultat.message = messageFinalisation + texteErreur(e);
        return resultat;
    }
    // The only path that sets reussie; every earlier return leaves a message instead.
    if (progression) progression->setPosition(maximum);
    resultat.reussie = true;
    return resultat;
}

bool estSauvegarde(const QString& archive)
{
    // A matching base name is accepted without opening the file. Any other zip must open and
    // contain the marker entry.
    if (QFileInfo(archive).completeBaseName().compare(baseMarqueurSauvegarde, Qt::CaseInsensitive) == 0) return true;
    ZipLu zip;
    return zip.ouvrir(archive, nullptr) && zip.chercher(fichierMarqueurSauvegarde) >= 0;
}

QDate dateSauvegarde(const QString& archive)
{
    ZipLu zip;
    if (!zip.ouvrir(archive, nullptr)) return {};
    const int index = zip.chercher(fichierMarqueurSauvegarde);
    QByteArray contenu;
    // Gives an invalid date when the archive does not open, has no marker, has a marker larger
    // than 64 KiB, or cannot be read.
    if (index < 0 || zip.taille(index) > 64 * 1024 || !zip.lire(index, contenu, nullptr)) return {};
    // The Date key may stand on any line, in any case, with spaces around the equals sign. A day
    // that does not exist in its month still gives an invalid QDate.
    static const QRegularExpression date(QStringLiteral("^\\s*Date\\s*=\\s*(\\d{2}/\\d{2}/\\d{4})"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const auto trouve = date.match(QString::fromUtf8(contenu));
    return trouve.hasMatch() ? QDate::fromString(trouve.captured(1), u"dd/MM/yyyy") : QDate();
}

QString SauvegardeTrouvee::texteMoment() const
{
    // The time is shown only when sauvegardesDuDossier could trust the file's time.
    return moment.toString(avecHeure ? u"dd/MM/yyyy HH:mm"_qs : u"dd/MM/yyyy"_qs);
}

QList<SauvegardeTrouvee> sauvegardesDuDossier(const QString& dossier)
{
    QList<SauvegardeTrouvee> resultat;
    if (dossier.isEmpty()) return resultat;
    const QFileInfoList zips
        = QDir(dossier).entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& zip : zips) {
        // Every top-level zip is tested, which may mean opening each one.
        if (!estSauvegarde(zip.absoluteFilePath())) continue;
        // The marker holds the day; the time is the archive's, written when the backup ended,
        // unless the file was touched on another day since (a copy).
        const QDateTime ecrite = zip.lastModified();
        // A marker without a usable date falls back to the file's modification day.
        QDate date = dateSauvegarde(zip.absoluteFilePath());
        if (!date.isValid()) date = ecrite.date();
        SauvegardeTrouvee trouvee;
        trouvee.fichier = zip.absoluteFilePath();
        // For example, a marker day D on a file last modified two days later (a copy) gives D at
        // 00:00 with no time shown.
        trouvee.avecHeure = date == ecrite.date();
        trouvee.moment = QDateTime(date, trouvee.avecHeure ? ecrite.time() : QTime(0, 0));
        trouvee.taille = zip.size();
        resultat.append(trouvee);
    }
    return resultat;
}

QList<SauvegardeTrouvee> sauvegardesRecentes(const QStringList& dossiers)
{
    QList<SauvegardeTrouvee> resultat;
    QStringList vus;
    for (const QString& dossier : dossiers) {
        if (dossier.isEmpty()) continue;
        // canonicalPath is empty for a missing folder, which is then skipped. Two spellings of one
        // folder resolve to the same path, so its backups are listed once.
        const QString propre = QDir(dossier).canonicalPath();
        if (propre.isEmpty() || vus.contains(propre)) continue;
        vus.append(propre);
        resultat += sauvegardesDuDossier(propre);
    }
    // Newest moment first, and equal moments by newer file time. The stable sort keeps folder
    // order for full ties.
    std::stable_sort(resultat.begin(), resultat.end(), [](const SauvegardeTrouvee& a, const SauvegardeTrouvee& b) {
        if (a.moment != b.moment) return a.moment > b.moment;
        return QFileInfo(a.fichier).lastModified() > QFileInfo(b.fichier).lastModified();
    });
    return resultat;
}

} // namespace velorin
