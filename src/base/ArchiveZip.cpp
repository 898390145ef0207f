/*
 * Wraps the libzip reader for read-only access to an archive and turns libzip's error codes into
 * French messages. The other ZipLu members use the handle that ouvrir stores, so they expect a
 * successful ouvrir first; the destructor discards that handle. The streaming lire passes an entry
 * to a callback block by block. The in-memory lire and extraire are built on it; extraire adds an
 * output file, a progress callback and an optional bound on the size that taille reports.
 * nomEntreeSur and nomLangueValide check names before they are used as paths.
 */
#include "base/ArchiveZip.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <cerrno>
#include <cstring>

namespace velorin {

namespace {
// Folds several errno values into three short French reasons; for example ENOSPC, EFBIG and EDQUOT
// all give "disque plein". Any other code falls back to the C library's text in the local
// encoding.
QString raisonSysteme(int code)
{
    switch (code) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return QStringLiteral("disque plein");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("accès refusé");
    case ENOENT: return QStringLiteral("fichier introuvable");
    default: return QString::fromLocal8Bit(std::strerror(code));
    }
}
} // namespace

// Maps a libzip error code to a French sentence. Several codes share one text: the three
// encryption and password codes all read as an unsupported encrypted archive. An unknown code
// shows its number.
QString texteErreurZip(int codeZip, int codeSysteme)
{
    QString texte;
    switch (codeZip) {
    case ZIP_ER_OK: texte = QStringLiteral("pas d'erreur"); break;
    case ZIP_ER_MULTIDISK: texte = QStringLiteral("archive sur plusieurs disques non prise en charge"); break;
    case ZIP_ER_RENAME: texte = QStringLiteral("impossible de renommer le fichier temporaire"); break;
    case ZIP_ER_CLOSE: texte = QStringLiteral("impossible de fermer l'archive"); break;
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL: texte = QStringLiteral("erreur de positionnement dans le fichier"); break;
    case ZIP_ER_READ: texte = QStringLiteral("erreur de lecture"); break;
    case ZIP_ER_WRITE: texte = QStringLiteral("erreur d'écriture"); break;
    case ZIP_ER_CRC: texte = QStringLiteral("somme de contrôle (CRC) incorrecte"); break;
    case ZIP_ER_NOENT: texte = QStringLiteral("fichier introuvable"); break;
    case ZIP_ER_EXISTS: texte = QStringLiteral("le fichier existe déjà"); break;
    case ZIP_ER_OPEN: texte = QStringLiteral("impossible d'ouvrir le fichier"); break;
    case ZIP_ER_TMPOPEN: texte = QStringLiteral("impossible de créer le fichier temporaire"); break;
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: texte = QStringLiteral("données compressées invalides"); break;
    case ZIP_ER_MEMORY: texte = QStringLiteral("mémoire insuffisante"); break;
    case ZIP_ER_COMPNOTSUPP: texte = QStringLiteral("méthode de compression non prise en charge"); break;
    case ZIP_ER_EOF: texte = QStringLiteral("fin de fichier prématurée (archive tronquée)"); break;
    case ZIP_ER_NOZIP: texte = QStringLiteral("ce n'est pas une archive zip"); break;
    case ZIP_ER_INCONS: texte = QStringLiteral("archive incohérente ou tronquée"); break;
    case ZIP_ER_REMOVE: texte = QStringLiteral("impossible de supprimer le fichier"); break;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: texte = QStringLiteral("archive chiffrée non prise en charge"); break;
    case ZIP_ER_CANCELLED: texte = QStringLiteral("opération annulée"); break;
    default: texte = QStringLiteral("erreur de l'archive zip (%1)").arg(codeZip); break;
    }
    // The system reason is added only for error kinds that libzip ties to a system error, and only
    // when a code was given; with codeSysteme 0 the text stays bare.
    if (codeSysteme != 0 && zip_error_get_sys_type(codeZip) == ZIP_ET_SYS)
        texte += QStringLiteral(" (%1)").arg(raisonSysteme(codeSysteme));
    return texte;
}

QString texteErreurZip(const zip_error_t* erreur)
{
    // Splits the libzip error object into its two codes, so both overloads give the same wording.
    return texteErreurZip(zip_error_code_zip(erreur), zip_error_code_system(erreur));
}

bool ZipLu::ouvrir(const QString& chemin, QString* erreur)
{
    int code = 0;
    // ZIP_CHECKCONS makes opening also check the archive's consistency, so a damaged archive is
    // rejected here rather than on a later read.
    zip_ = zip_open(QFile::encodeName(chemin).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (zip_) return true;
    // errno is read only for open and read failures, where the failing system call set it; for
    // other codes it would be unrelated, so it is not shown.
    if (erreur) *erreur = texteErreurZip(code, code == ZIP_ER_OPEN || code == ZIP_ER_READ ? errno : 0);
    return false;
}

ZipLu::~ZipLu()
{
    // zip_discard closes without writing anything back; a ZipLu whose ouvrir failed holds null and
    // frees nothing.
    if (zip_) zip_discard(zip_);
}

QStringList ZipLu::noms() const
{
    QStringList liste;
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // ZIP_FL_ENC_GUESS lets libzip convert names stored in another encoding to UTF-8. An entry
        // whose name cannot be read still gets an empty string, so list positions keep matching
        // entry indexes.
        const char* nom = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        liste.append(nom ? QString::fromUtf8(nom) : QString());
    }
    return liste;
}

qint64 ZipLu::taille(int index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    // A failed stat and a size that libzip does not report both give 0, so callers cannot tell
    // either case from an empty entry.
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return 0;
    return static_cast<qint64>(st.size);
}

int ZipLu::chercher(const QString& nom) const
{
    const zip_int64_t i = zip_name_locate(zip_, nom.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    // A name that is not in the archive gives a negative index from libzip, reported as -1.
    return i < 0 ? -1 : static_cast<int>(i);
}

bool ZipLu::lire(int index, const std::function<bool(const char*, qint64)>& ecrire, QString* erreur) const
{
    zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!f) {
        if (erreur) *erreur = texteErreurZip(zip_get_error(zip_));
        return false;
    }
    // One 256 KiB block is reused for every read. Qt::Uninitialized skips clearing it, since only
    // the first lus bytes of each read are passed on.
    QByteArray tampon(256 * 1024, Qt::Uninitialized);
    bool reussi = true;
    for (;;) {
        const zip_int64_t lus = zip_fread(f, tampon.data(), static_cast<zip_uint64_t>(tampon.size()));
        if (lus < 0) {
            if (erreur) *erreur = texteErreurZip(zip_file_get_error(f));
            reussi = false;
            break;
        }
        // Zero bytes read means the entry has ended.
        if (lus == 0) break;
        // A false from the callback stops the read without setting erreur: the callback keeps its
        // own reason, as extraire does.
        if (!ecrire(tampon.constData(), lus)) {
            reussi = false;
            break;
        }
    }
    // Reached on every path after a successful open, so the entry handle is released even after an
    // error.
    zip_fclose(f);
    return reussi;
}

bool ZipLu::lire(int index, QByteArray& contenu, QString* erreur) const
{
    // Cleared first, so on failure contenu holds only the bytes read before the error.
    contenu.clear();
    return lire(
        index,
        [&contenu](const char* d, qint64 n) {
            contenu.append(d, n);
            return true;
        },
        erreur);
}

bool ZipLu::extraire(
    int index, const QString& fichier, QString* erreur, const std::function<void(qint64)>& avance, bool borne) const
{
    // -1 turns the bound check off. With borne, taille's 0 for an unknown size makes any non-empty
    // block exceed the bound.
    const qint64 declaree = borne ? taille(index) : -1;
    qint64 ecrits = 0;
    QFile sortie(fichier);
    if (!sortie.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (erreur) *erreur = QStringLiteral("impossible de créer %1 (%2)").arg(fichier, raisonSysteme(errno));
        return false;
    }
    QString erreurEcriture;
    const bool lu = lire(
        index,
        [&](const char* d, qint64 n) {
            // Example: declared size 1000, then blocks of 800 and 300. The first block passes
            // (800); the second would reach 1100, so it stops the read before any of it is
            // written.
            if (declaree >= 0 && ecrits + n > declaree) {
                erreurEcriture = QStringLiteral("« %1 » est plus long que l'archive ne l'annonce")
                                     .arg(QFileInfo(fichier).fileName());
                return false;
            }
            ecrits += n;
            if (sortie.write(d, n) == n) {
                if (avance) avance(n);
                return true;
            }
            // errno is read right after the failed write, so it still holds that write's cause.
            erreurEcriture = QStringLiteral("écriture impossible dans %1 (%2)").arg(fichier, raisonSysteme(errno));
            return false;
        },
        erreur);
    // Flushed only after a complete read, so a buffered write failure is still reported before the
    // file is closed.
    if (lu && !sortie.flush())
        erreurEcriture = QStringLiteral("écriture impossible dans %1 (%2)").arg(fichier, raisonSysteme(errno));
    sortie.close();
    // A write or bound error replaces any text that lire set, since it is the actual cause of the
    // stop.
    if (!erreurEcriture.isEmpty() && erreur) *erreur = erreurEcriture;
    // Only bounded extractions delete the partial file; without borne, a failed extraction leaves
    // what was already written.
    if (declaree >= 0 && !(lu && erreurEcriture.isEmpty())) sortie.remove();
    return lu && erreurEcriture.isEmpty();
}

bool nomEntreeSur(const QString& nom)
{
    if (nom.isEmpty()) return false;
    QString n = nom;
    // Backslashes count as separators too, so "a\..\b" becomes "a/../b" and its ".." part is
    // caught.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/'))) return false;
    // A colon in second place marks a drive such as "C:".
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':')) return false;
    const auto parties = n.split(QLatin1Char('/'));
    for (const QString& p : parties)
        if (p == QLatin1String("..")) return false;
    return true;
}

bool nomLangueValide(const QString& nom)
{
    // Built once, on first use. The + rejects an empty name, and the classes admit only ASCII
    // letters and digits.
    static const QRegularExpression lettresChiffres(QStringLiteral("^[A-Za-z0-9]+$"));
    return lettresChiffres.match(nom).hasMatch();
}

} // namespace velorin
