#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTextDocument;

namespace velorin {

class DMCommun;

// The language folders of the data folder (Langues/FR, Langues/EN…) the documents' templates and
// texts are read from, found whatever the case of their names on disk.
class DossiersLangues {
public:
    explicit DossiersLangues(DMCommun& commun);

    // Langues of the data folder, as it is spelt on disk when it exists.
    QString dossierLangues() const;
    // The folder of a language (found ignoring case, else spelt as given); empty when the code is
    // empty or holds anything but letters and digits, so that it never leaves Langues.
    QString dossierLangue(const QString& langue) const;
    // A file of the language folder found ignoring case; empty when there is none.
    QString fichierLangue(const QString& langue, const QString& nom) const;
    // Where a file of the language folder is written: the existing one, else the name as spelt.
    QString cheminLangue(const QString& langue, const QString& nom) const;
    // The plain text nom of the language; empty when missing.
    QString texteLangue(const QString& langue, const QString& nom) const;
    // The rich text nom of the language; nothing when missing or empty.
    std::unique_ptr<QTextDocument> texteRiche(const QString& langue, const QString& nom) const;

private:
    DMCommun& commun_;
};

// A rich text as it is stored: RTF, Qt's HTML or plain text.
std::unique_ptr<QTextDocument> documentDepuis(const QByteArray& octets, const QString& texte);

} // namespace velorin
