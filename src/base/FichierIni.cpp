/*
 * Reads and writes INI-style settings files while keeping comments, blank lines and unknown lines
 * as they were. lire parses the whole file into a Contenu made of sections; each line holds either
 * a key and its value or its untouched raw text. enregistrer writes that model back with CRLF line
 * ends. Each read helper parses the file again, and each write or erase helper goes through
 * modifier, which reads, applies one change and rewrites the whole file. Keys and values that
 * would not survive a round trip are written quoted, with backslash escapes.
 */
#include "base/FichierIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velorin {

namespace {
// Section and key names are compared without regard to case, so "Options" and "OPTIONS" are one
// section.
bool memeNom(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A text written plain unless reading it back would change it: line breaks and other control
// characters, spaces at either end (trimmed on reading), a leading quote, and for a key an
// '=' or a leading '[' or ';'. Such a text is written between quotes with backslash escapes.
bool aProteger(const QString& texte, bool cle)
{
    // An empty text is written as nothing, which reads back as empty.
    if (texte.isEmpty()) return false;
    if (texte.front().isSpace() || texte.back().isSpace() || texte.front() == QLatin1Char('"')) return true;
    if (cle
        && (texte.contains(QLatin1Char('=')) || texte.front() == QLatin1Char('[') || texte.front() == QLatin1Char(';')))
        return true;
    for (const QChar c : texte)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

QString proteger(const QString& texte, bool cle)
{
    if (!aProteger(texte, cle)) return texte;
    QString resultat = QStringLiteral("\"");
    for (const QChar c : texte) {
        switch (c.unicode()) {
        case '\\': resultat += QStringLiteral("\\\\"); break;
        case '"': resultat += QStringLiteral("\\\""); break;
        case '\n': resultat += QStringLiteral("\\n"); break;
        case '\r': resultat += QStringLiteral("\\r"); break;
        case '\t': resultat += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator)
                resultat += QStringLiteral("\\u%1").arg(static_cast<int>(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                resultat += c;
        }
    }
    return resultat + QLatin1Char('"');
}

// Reads a quoted text starting at debut (on its opening quote); fin receives the position
// after the closing quote. False when the quotes are not closed.
bool lireProtege(const QString& ligne, qsizetype debut, QString& texte, qsizetype& fin)
{
    texte.clear();
    for (qsizetype i = debut + 1; i < ligne.size(); ++i) {
        const QChar c = ligne.at(i);
        if (c == QLatin1Char('"')) {
            fin = i + 1;
            return true;
        }
        // A backslash as the line's last character is kept literally.
        if (c != QLatin1Char('\\') || i + 1 >= ligne.size()) {
            texte += c;
            continue;
        }
        const QChar e = ligne.at(++i);
        if (e == QLatin1Char('n'))
            texte += QLatin1Char('\n');
        else if (e == QLatin1Char('r'))
            texte += QLatin1Char('\r');
        else if (e == QLatin1Char('t'))
            texte += QLatin1Char('\t');
        else if (e == QLatin1Char('u') && i + 4 < ligne.size()) {
            bool ok = false;
            // The four digits must exist and be valid hex; otherwise the u is kept and the digits
            // are read as ordinary text.
            const ushort code = ligne.mid(i + 1, 4).toUShort(&ok, 16);
            if (ok) {
                texte += QChar(code);
                i += 4;
            } else {
                texte += e;
            }
        } else
            texte += e;
    }
    return false;
}

// A value as read: a quoted value is unescaped; anything else (as older versions and other
// programs write) is taken trimmed.
QString lireValeur(const QString& brut)
{
    const QString nette = brut.trimmed();
    if (nette.size() >= 2 && nette.front() == QLatin1Char('"')) {
        QString texte;
        qsizetype fin = 0;
        // The quoted form is used only when its closing quote ends the value: "a" b is kept
        // trimmed, quotes and all.
        if (lireProtege(nette, 0, texte, fin) && fin == nette.size()) return texte;
    }
    return nette;
}
} // namespace

QString FichierIni::valeurEcrite(const QString& valeur)
{
    return proteger(valeur, false);
}

QString FichierIni::valeurLue(const QString& brut)
{
    return lireValeur(brut);
}

FichierIni::FichierIni(QString chemin)
    : chemin_(std::move(chemin))
{
}

bool FichierIni::existe() const
{
    return QFileInfo::exists(chemin_);
}

FichierIni::Contenu FichierIni::lire() const
{
    Contenu contenu;
    contenu.sections_.append(Contenu::Section{});
    QFile fichier(chemin_);
    if (!fichier.open(QIODevice::ReadOnly)) return contenu;
    QByteArray octets = fichier.readAll();
    // A UTF-8 byte order mark is dropped so it does not stick to the first key or header.
    if (octets.startsWith("\xEF\xBB\xBF")) octets.remove(0, 3);
    const QStringList lignes = QString::fromUtf8(octets).split(QLatin1Char('\n'));
    for (int i = 0; i < lignes.size(); ++i) {
        QString brut = lignes.at(i);
        if (brut.endsWith(QLatin1Char('\r'))) brut.chop(1);
        // A file that ends with a newline splits into a final empty piece, which is skipped so
        // each save does not add another blank line.
        if (i == lignes.size() - 1 && brut.isEmpty()) break;
        const QString texte = brut.trimmed();
        if (texte.startsWith(QLatin1Char('[')) && texte.endsWith(QLatin1Char(']'))) {
            // Every line after a header belongs to that section until the next header; lines
            // before the first header go to the unnamed section 0.
            contenu.sections_.append(Contenu::Section{texte.mid(1, texte.size() - 2).trimmed(), {}});
            continue;
        }
        if (texte.startsWith(QLatin1Char('"'))) {
            // A quoted key, which may hold '='.
            const qsizetype debut = brut.indexOf(QLatin1Char('"'));
            QString cle;
            qsizetype fin = 0;
            if (lireProtege(brut, debut, cle, fin) && !cle.isEmpty()) {
                const qsizetype egal = brut.indexOf(QLatin1Char('='), fin);
                // Only blanks may separate the closing quote from '='; any other quoted line is
                // kept as raw text.
                if (egal >= 0 && brut.mid(fin, egal - fin).trimmed().isEmpty()) {
                    contenu.sections_.last().lignes.append({cle, lireValeur(brut.mid(egal + 1)), brut});
                    continue;
                }
            }
            contenu.sections_.last().lignes.append({{}, {}, brut});
            continue;
        }
        const qsizetype egal = brut.indexOf(QLatin1Char('='));
        // egal > 0 keeps a line that starts with '=' as raw text, and so are ';' comments, even
        // ones that contain '='.
        if (egal > 0 && !texte.startsWith(QLatin1Char(';'))) {
            contenu.sections_.last().lignes.append({brut.left(egal).trimmed(), lireValeur(brut.mid(egal + 1)), brut});
        } else {
            contenu.sections_.last().lignes.append({{}, {}, brut});
        }
    }
    return contenu;
}

bool FichierIni::enregistrer(const Contenu& contenu)
{
    QString texte;
    for (int s = 0; s < contenu.sections_.size(); ++s) {
        const auto& section = contenu.sections_.at(s);
        // Section 0 has no header, so text before the first header is written back without one.
        if (s > 0) texte += QLatin1Char('[') + section.nom + QStringLiteral("]\r\n");
        for (const auto& ligne : section.lignes) {
            // Keyed lines are rebuilt from their key and value, so "a = b" is saved as "a=b"; only
            // keyless lines keep their raw text.
            texte += ligne.cle.isEmpty() ? ligne.brut
                                         : proteger(ligne.cle, true) + QLatin1Char('=') + proteger(ligne.valeur, false);
            texte += QStringLiteral("\r\n");
        }
    }
    // The folder is created first, so a new settings file can be saved where its folder does not
    // exist yet.
    QDir().mkpath(QFileInfo(chemin_).absolutePath());
    // Written aside then renamed, so that another program never reads half a file.
    QSaveFile fichier(chemin_);
    if (!fichier.open(QIODevice::WriteOnly)) return false;
    fichier.write(texte.toUtf8());
    return fichier.commit();
}

bool FichierIni::modifier(const std::function<void(Contenu&)>& changements)
{
    // A file that exists but cannot be read is left alone: writing the change alone would
    // replace every other key of it.
    if (existe() && !QFileInfo(chemin_).isReadable()) return false;
    {
        QFile essai(chemin_);
        if (existe() && !essai.open(QIODevice::ReadOnly)) return false;
    }
    // For a file that does not exist yet, lire gives just the empty unnamed section, and the
    // change starts from nothing.
    Contenu contenu = lire();
    changements(contenu);
    return enregistrer(contenu);
}

FichierIni::Contenu::Section* FichierIni::Contenu::trouver(const QString& section)
{
    // Starts at 1, so the unnamed leading section is never returned; with duplicate sections, the
    // first match wins.
    for (int s = 1; s < sections_.size(); ++s)
        if (memeNom(sections_[s].nom, section)) return &sections_[s];
    return nullptr;
}

const FichierIni::Contenu::Section* FichierIni::Contenu::trouver(const QString& section) const
{
    // Reuses the non-const search, which itself changes nothing.
    return const_cast<Contenu*>(this)->trouver(section);
}

QString FichierIni::Contenu::valeur(const QString& section, const QString& cle, bool* trouve) const
{
    // trouve tells a missing key from one whose value is empty; when a key repeats, the first line
    // wins.
    if (trouve) *trouve = false;
    const Section* s = trouver(section);
    if (!s) return {};
    for (const auto& ligne : s->lignes) {
        if (!ligne.cle.isEmpty() && memeNom(ligne.cle, cle)) {
            if (trouve) *trouve = true;
            return ligne.valeur;
        }
    }
    return {};
}

QStringList FichierIni::Contenu::cles(const QString& section) const
{
    QStringList resultat;
    if (const Section* s = trouver(section))
        for (const auto& ligne : s->lignes)
            if (!ligne.cle.isEmpty()) resultat.append(ligne.cle);
    return resultat;
}

void FichierIni::Contenu::ecrire(const QString& section, const QString& cle, const QString& valeur)
{
    Section* s = trouver(section);
    if (!s) {
        sections_.append(Section{section, {}});
        // A missing section is appended at the end of the file.
        s = &sections_.last();
    }
    for (auto& ligne : s->lignes) {
        if (!ligne.cle.isEmpty() && memeNom(ligne.cle, cle)) {
            // Only the first matching line is updated; later duplicates keep their values.
            ligne.valeur = valeur;
            return;
        }
    }
    // New keys go after the last key, before trailing blank lines.
    qsizetype position = s->lignes.size();
    // Example: with lines a=1, blank, blank, position goes from 3 to 1 and the new key lands right
    // after a=1. A comment line stops the walk, since it is not blank.
    while (
        position > 0 && s->lignes.at(position - 1).cle.isEmpty() && s->lignes.at(position - 1).brut.trimmed().isEmpty())
        --position;
    // brut stays empty because enregistrer rebuilds keyed lines from their key and value.
    s->lignes.insert(position, {cle, valeur, {}});
}

void FichierIni::Contenu::effacerCle(const QString& section, const QString& cle)
{
    // Removes every line with that key, not just the first.
    if (Section* s = trouver(section))
        s->lignes.removeIf([&](const Ligne& l) { return !l.cle.isEmpty() && memeNom(l.cle, cle); });
}

void FichierIni::Contenu::effacerSection(const QString& section)
{
    // Walks backward so that removing a section does not shift the ones still to check; starting
    // at 1 spares the unnamed section.
    for (int s = sections_.size() - 1; s >= 1; --s)
        if (memeNom(sections_[s].nom, section)) sections_.removeAt(s);
}

QString FichierIni::lireTexte(const QString& section, const QString& cle, const QString& defaut) const
{
    bool trouve = false;
    // Each call reads the whole file again, so changes made by another program are seen.
    const QString valeur = lire().valeur(section, cle, &trouve);
    return trouve ? valeur : defaut;
}

int FichierIni::lireEntier(const QString& section, const QString& cle, int defaut) const
{
    bool ok = false;
    // A missing key yields an empty text, which fails toInt, so defaut is returned.
    const int valeur = lireTexte(section, cle).toInt(&ok);
    return ok ? valeur : defaut;
}

bool FichierIni::lireBooleen(const QString& section, const QString& cle, bool defaut) const
{
    const QString texte = lireTexte(section, cle).trimmed();
    bool ok = false;
    // Any number counts, nonzero as true, so "2" is true. Otherwise "true" or "false" in any case
    // are accepted, and anything else gives defaut.
    const int valeur = texte.toInt(&ok);
    if (ok) return valeur != 0;
    if (memeNom(texte, QStringLiteral("true"))) return true;
    if (memeNom(texte, QStringLiteral("false"))) return false;
    return defaut;
}

bool FichierIni::cleExiste(const QString& section, const QString& cle) const
{
    bool trouve = false;
    lire().valeur(section, cle, &trouve);
    return trouve;
}

QStringList FichierIni::cles(const QString& section) const
{
    return lire().cles(section);
}

bool FichierIni::ecrireTexte(const QString& section, const QString& cle, const QString& valeur)
{
    return modifier([&](Contenu& c) { c.ecrire(section, cle, valeur); });
}

bool FichierIni::ecrireEntier(const QString& section, const QString& cle, int valeur)
{
    return ecrireTexte(section, cle, QString::number(valeur));
}

bool FichierIni::ecrireBooleen(const QString& section, const QString& cle, bool valeur)
{
    // Booleans are stored as 1 or 0, which lireBooleen reads back through toInt.
    return ecrireTexte(section, cle, valeur ? QStringLiteral("1") : QStringLiteral("0"));
}

bool FichierIni::effacerCle(const QString& section, const QString& cle)
{
    return modifier([&](Contenu& c) { c.effacerCle(section, cle); });
}

bool FichierIni::effacerSection(const QString& section)
{
    return modifier([&](Contenu& c) { c.effacerSection(section); });
}

} // namespace velorin
