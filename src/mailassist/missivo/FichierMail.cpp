/*
 * Finds and reads the hand-off file Velorin writes for the assistant. fichierMailAOuvrir picks its
 * path from the environment variable or from the "Donnees" folder, and trouverFichierMail matches
 * the file name whatever its case. lireFichierMail then parses the file's sections into a
 * MessagePrepare. Each value passes through valeurLue, which undoes the quoting and escapes
 * applied to values that would not read back as written.
 */
#include "FichierMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace missivo {

namespace {
// Velorin writes a value that would not read back as written (line breaks, spaces at its
// ends, a leading quote) between quotes with backslash escapes; anything else is as is.
QString valeurLue(const QString& brut)
{
    const QString nette = brut.trimmed();
    // A value shorter than two characters, or not opening with a quote, is returned untouched,
    // spaces included.
    if (nette.size() < 2 || nette.front() != QLatin1Char('"')) return brut;
    QString texte;
    for (qsizetype i = 1; i < nette.size(); ++i) {
        const QChar c = nette.at(i);
        // The first unescaped quote must end the value; with text after it, as in "a"b, the value
        // was not quoted and the raw text is kept.
        if (c == QLatin1Char('"')) return i == nette.size() - 1 ? texte : brut;
        if (c != QLatin1Char('\\') || i + 1 >= nette.size()) {
            texte += c;
            continue;
        }
        const QChar e = nette.at(++i);
        if (e == QLatin1Char('n'))
            texte += QLatin1Char('\n');
        else if (e == QLatin1Char('r'))
            texte += QLatin1Char('\r');
        else if (e == QLatin1Char('t'))
            texte += QLatin1Char('\t');
        else if (e == QLatin1Char('u') && i + 4 < nette.size()) {
            bool ok = false;
            const ushort code = nette.mid(i + 1, 4).toUShort(&ok, 16);
            if (ok) {
                texte += QChar(code);
                i += 4;
            } else {
                texte += e;
            }
        } else
            texte += e;
    }
    // Reached when no closing quote was found: the value is taken as written.
    return brut;
}
} // namespace

QString trouverFichierMail(const QString& dossier)
{
    const QDir d(dossier);
    for (const QString& nom : d.entryList(QDir::Files | QDir::Hidden))
        if (nom.compare(QLatin1String("FicMail.ini"), Qt::CaseInsensitive) == 0) return d.filePath(nom);
    return {};
}

QString fichierMailAOuvrir(const QString& dossierProgramme)
{
    const QString donne = qEnvironmentVariable(variableFichierMail);
    if (!donne.isEmpty()) {
        if (QFileInfo(donne).isFile()) return donne;
        // A path whose name differs only by case, as on the Windows side.
        return trouverFichierMail(QFileInfo(donne).absolutePath());
    }
    const QDir programme(dossierProgramme);
    // The folder is created when missing, but the file may still be absent, which gives an empty
    // path.
    programme.mkpath(QStringLiteral("Donnees"));
    return trouverFichierMail(programme.filePath(QStringLiteral("Donnees")));
}

std::optional<MessagePrepare> lireFichierMail(const QString& chemin)
{
    QFile fichier(chemin);
    // An empty path, as returned when no file was found, gives nothing.
    if (chemin.isEmpty() || !fichier.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray octets = fichier.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texte = utf8.decode(octets);
    // Written by an older program in the Windows code page: read as Latin-1, the closest Qt has.
    if (utf8.hasError()) texte = QString::fromLatin1(octets);
    // A leading byte order mark would otherwise stick to the first section header and hide it.
    if (texte.startsWith(QChar(0xFEFF))) texte.remove(0, 1);

    MessagePrepare message;
    QString section;
    for (QString ligne : texte.split(QLatin1Char('\n'))) {
        if (ligne.endsWith(QLatin1Char('\r'))) ligne.chop(1);
        const QString nette = ligne.trimmed();
        // Section names are compared in lower case, so [Mail] and [MAIL] both match.
        if (nette.startsWith(QLatin1Char('[')) && nette.endsWith(QLatin1Char(']'))) {
            section = nette.mid(1, nette.size() - 2).trimmed().toLower();
            continue;
        }
        // Only the first "=" splits, so "objet=a=b" gives the value "a=b".
        const qsizetype egal = ligne.indexOf(QLatin1Char('='));
        if (egal < 0) continue;
        const QString cle = ligne.left(egal).trimmed().toLower();
        // Keys starting with ";" are comment lines and are skipped.
        if (cle.isEmpty() || cle.startsWith(QLatin1Char(';'))) continue;
        const QString valeur = valeurLue(ligne.mid(egal + 1));
        if (section == QLatin1String("mail")) {
            if (cle == QLatin1String("destinataire"))
                message.destinataire = valeur;
            else if (cle == QLatin1String("objet"))
                message.objet = valeur;
            else if (cle == QLatin1String("fichier"))
                message.fichier = valeur;
        } else if (section == QLatin1String("corps")) {
            // Every key=value line of [corps] adds its value as a body line, whatever its key;
            // lines without "=" add nothing.
            message.lignesCorps.append(valeur);
        }
    }
    return message;
}

} // namespace missivo
