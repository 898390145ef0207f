/*
 * Resolves the Langues folder under the data folder, a language's subfolder and the files inside
 * it, matching names on disk whatever their case, and reads plain or rich texts from them.
 * dossierLangue checks the code before any path is built. fichierLangue and cheminLangue both
 * start from dossierLangue, and the two readers start from fichierLangue, so a refused code gives
 * empty results all the way through.
 */
#include "billing/DossiersLangues.h"

#include "base/Fichiers.h"
#include "editions/Rtf.h"
#include "settings/TextesDocuments.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace velorin {

std::unique_ptr<QTextDocument> documentDepuis(const QByteArray& octets, const QString& texte)
{
    auto document = std::make_unique<QTextDocument>();
    // RTF is recognised from the raw bytes. Otherwise Qt's guess on the decoded text chooses
    // between HTML and plain text, so texte may be empty when the bytes are RTF.
    if (estRtf(octets))
        lireRtf(octets, *document);
    else if (Qt::mightBeRichText(texte))
        document->setHtml(texte);
    else
        document->setPlainText(texte);
    return document;
}

DossiersLangues::DossiersLangues(DMCommun& commun)
    : commun_(commun)
{
}

QString DossiersLangues::dossierLangues() const
{
    const QString donnees = commun_.dossierDonnees();
    const QString trouve = fichiers::trouverSansCasse(donnees, u"Langues"_qs);
    return trouve.isEmpty() ? QDir(donnees).filePath(u"Langues"_qs) : trouve;
}

QString DossiersLangues::dossierLangue(const QString& langue) const
{
    const QString code = langue.trimmed();
    if (code.isEmpty()) return {};
    // Any character that is not a letter or digit refuses the code, so a dot or a slash can't
    // build a path: "../x" and "FR/x" both give an empty string.
    for (const QChar c : code)
        if (!c.isLetterOrNumber()) return {};
    const QString racine = dossierLangues();
    const QString trouve = fichiers::trouverSansCasse(racine, code);
    return trouve.isEmpty() ? QDir(racine).filePath(code) : trouve;
}

QString DossiersLangues::fichierLangue(const QString& langue, const QString& nom) const
{
    const QString dossier = dossierLangue(langue);
    if (dossier.isEmpty()) return {};
    const QString chemin = fichiers::trouverSansCasse(dossier, nom);
    // The found path is kept only when it names a regular file. A folder, or a path that does not
    // exist, gives an empty string.
    return QFileInfo(chemin).isFile() ? chemin : QString();
}

QString DossiersLangues::cheminLangue(const QString& langue, const QString& nom) const
{
    const QString dossier = dossierLangue(langue);
    if (dossier.isEmpty()) return {};
    const QString existant = fichiers::trouverSansCasse(dossier, nom);
    return existant.isEmpty() ? QDir(dossier).filePath(nom) : existant;
}

QString DossiersLangues::texteLangue(const QString& langue, const QString& nom) const
{
    QString texte;
    const QString chemin = fichierLangue(langue, nom);
    if (chemin.isEmpty() || !lireTextePlat(chemin, texte)) return {};
    return texte;
}

std::unique_ptr<QTextDocument> DossiersLangues::texteRiche(const QString& langue, const QString& nom) const
{
    QFile fichier(fichierLangue(langue, nom));
    if (fichier.fileName().isEmpty() || !fichier.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray octets = fichier.readAll();
    // Decoding is skipped for RTF, whose bytes documentDepuis reads itself.
    auto document = documentDepuis(octets, estRtf(octets) ? QString() : decoderTextePlat(octets));
    // A file holding only blanks counts as missing, just like an absent one.
    if (document->toPlainText().trimmed().isEmpty()) return nullptr;
    return document;
}

} // namespace velorin
