#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct zip;
typedef struct zip zip_t;
struct zip_error;
typedef struct zip_error zip_error_t;

namespace velorin {

// French text of a zip library error (the system's reason added when there is one).
QString texteErreurZip(const zip_error_t* erreur);
QString texteErreurZip(int codeZip, int codeSysteme = 0);

// A zip archive opened for reading; closed by the destructor.
class ZipLu {
public:
    // Opens the archive, checking its central directory; false with a French reason otherwise.
    bool ouvrir(const QString& chemin, QString* erreur);
    ~ZipLu();
    ZipLu() = default;
    ZipLu(const ZipLu&) = delete;
    ZipLu& operator=(const ZipLu&) = delete;

    // Entry names, in the archive's order.
    QStringList noms() const;
    qint64 taille(int index) const;
    // Index of the entry of that name without regard to letter case, or -1.
    int chercher(const QString& nom) const;
    // Reads the whole entry, its CRC checked at its end; each block goes to ecrire, which
    // returns false to stop (a write error). False with a French reason otherwise.
    bool lire(int index, const std::function<bool(const char*, qint64)>& ecrire, QString* erreur) const;
    // Reads a whole small entry into memory.
    bool lire(int index, QByteArray& contenu, QString* erreur) const;
    // Extracts an entry into a file (created or replaced); avance receives each block's size.
    // With borne, an entry that gives more bytes than its declared size fails (and its file is
    // removed): the declared sizes were what the room was checked on.
    bool extraire(int index, const QString& fichier, QString* erreur, const std::function<void(qint64)>& avance = {},
        bool borne = false) const;

private:
    zip_t* zip_ = nullptr;
};

// True when an entry name stays inside the folder it is extracted into: not absolute, no
// drive, no ".." part.
bool nomEntreeSur(const QString& nom);

// True for a language name of Langue_<name>.zip: letters and digits only, so that the
// language folder it names is always a plain sub-folder of Langues.
bool nomLangueValide(const QString& nom);

} // namespace velorin
