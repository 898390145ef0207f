/*
 * Writes a minimal BIFF worksheet of text cells to a device. EcrivainTableur collects cells
 * between commencer() and terminer(), because the code page of the whole sheet is known only once
 * every text has been seen. terminer() then writes the beginning record, one record per cell and
 * the closing record. ecrireTableur drives it with a title row followed by one row per record.
 */
#include "ui/ExportTableur.h"

#include "base/Erreur.h"
#include "base/Windows1252.h"

#include <QIODevice>

namespace velorin {

namespace {
// Appends a 16-bit value low byte first: 0x0204 gives the bytes 04 02.
void ajouter16(QByteArray& octets, int valeur)
{
    octets.append(char(valeur & 0xFF));
    octets.append(char((valeur >> 8) & 0xFF));
}
} // namespace

EcrivainTableur::EcrivainTableur(QIODevice& sortie)
    : sortie_(sortie)
{
}

void EcrivainTableur::ecrire(const QByteArray& octets)
{
    // A partial write throws with the device's error text.
    if (sortie_.write(octets) != octets.size()) throw Erreur(sortie_.errorString());
}

void EcrivainTableur::commencer()
{
    cellules_.clear();
    unicode_ = false;
}

void EcrivainTableur::cellule(int ligne, int colonne, const QString& texte)
{
    if (ligne < 0 || ligne > 0xFFFF || colonne < 0 || colonne > 0xFFFF)
        throw Erreur(
            QStringLiteral("Le tableau dépasse les %1 lignes ou colonnes que le format permet.").arg(0xFFFF + 1));
    // Once one text needs UTF-16, the flag stays set until commencer(), so later cells skip the
    // scan.
    if (!unicode_)
        for (const char32_t c : texte.toUcs4())
            if (octetWindows1252(c) < 0) {
                unicode_ = true;
                break;
            }
    cellules_.append({ligne, colonne, texte});
}

void EcrivainTableur::terminer()
{
    // Beginning of file: BIFF8 (0x0600) when the texts need UTF-16.
    ecrire(
        unicode_ ? QByteArray::fromHex("090808000006100000000000") : QByteArray::fromHex("090808000000100000000000"));
    for (const Cellule& c : std::as_const(cellules_)) {
        QByteArray contenu;
        if (unicode_) {
            // A BIFF8 record holds at most 8224 bytes: the length, a flag and UTF-16 units.
            QString texte = c.texte;
            // (8224 − 6 − 3) / 2 = 4107 units, which keeps the record body at 6 + 3 + 2 × 4107 =
            // 8223 bytes at most.
            constexpr int maxUnites = (8224 - 6 - 3) / 2;
            if (texte.size() > maxUnites) {
                texte.truncate(maxUnites);
                // Drops a high surrogate left alone by the cut, so half of a pair is never
                // written.
                if (texte.back().isHighSurrogate()) texte.chop(1);
            }
            ajouter16(contenu, int(texte.size()));
            contenu.append(char(1)); // 16-bit characters
            for (const QChar u : std::as_const(texte)) ajouter16(contenu, u.unicode());
        } else {
            QByteArray octets = versWindows1252(c.texte);
            // The record length is 16 bits: a longer text is cut.
            if (octets.size() > 0xFFFF - 8) octets.truncate(0xFFFF - 8);
            ajouter16(contenu, int(octets.size()));
            contenu.append(octets);
        }
        QByteArray enregistrement;
        enregistrement.reserve(10 + contenu.size());
        ajouter16(enregistrement, 0x0204);
        // The length counts everything after the first four bytes. For "abc" in Windows-1252, 5
        // bytes of content give 11, and the whole record is 15 bytes.
        ajouter16(enregistrement, int(contenu.size()) + 6);
        ajouter16(enregistrement, c.ligne);
        ajouter16(enregistrement, c.colonne);
        ajouter16(enregistrement, 0);
        enregistrement.append(contenu);
        ecrire(enregistrement);
    }
    cellules_.clear();
    ecrire(QByteArray::fromHex("0A000000"));
}

void ecrireTableur(QIODevice& sortie, const QStringList& titres, int nombreLignes,
    const std::function<QStringList(int)>& ligne, const std::function<void(int)>& apresLigne)
{
    EcrivainTableur ecrivain(sortie);
    ecrivain.commencer();
    for (int c = 0; c < titres.size(); ++c) ecrivain.cellule(0, c, titres.at(c));
    for (int i = 0; i < nombreLignes; ++i) {
        const QStringList textes = ligne(i);
        for (int c = 0; c < textes.size(); ++c) ecrivain.cellule(i + 1, c, textes.at(c));
        if (apresLigne) apresLigne(i);
    }
    // Nothing reaches the device before this call, so apresLigne tracks the gathering of the rows,
    // not their writing.
    ecrivain.terminer();
}

} // namespace velorin
