#include "ui/ExportTableur.h"

#include "base/Erreur.h"
#include "base/Windows1252.h"

#include <QIODevice>

namespace velorin {

namespace {
void ajouter16(QByteArray& octets, int valeur)
{
    octets.append(char(valeur & 0xFF));
    octets.append(char((valeur >> 8) & 0xFF));
}
} // namespace

EcrivainTableur::EcrivainTableur(QIODevice& sortie) : sortie_(sortie) {}

void EcrivainTableur::ecrire(const QByteArray& octets)
{
    if (sortie_.write(octets) != octets.size()) throw Erreur(sortie_.errorString());
}

void EcrivainTableur::commencer()
{
    static const QByteArray debut = QByteArray::fromHex("090808000000100000000000");
    ecrire(debut);
}

void EcrivainTableur::cellule(int ligne, int colonne, const QString& texte)
{
    if (ligne < 0 || ligne > 0xFFFF || colonne < 0 || colonne > 0xFFFF)
        throw Erreur(QStringLiteral("Le tableau dépasse les %1 lignes ou colonnes que le format permet.").arg(0xFFFF + 1));
    QByteArray contenu = versWindows1252(texte);
    // The record length is 16 bits: a longer text is cut.
    if (contenu.size() > 0xFFFF - 8) contenu.truncate(0xFFFF - 8);
    QByteArray enregistrement;
    enregistrement.reserve(12 + contenu.size());
    ajouter16(enregistrement, 0x0204);
    ajouter16(enregistrement, int(contenu.size()) + 8);
    ajouter16(enregistrement, ligne);
    ajouter16(enregistrement, colonne);
    ajouter16(enregistrement, 0);
    ajouter16(enregistrement, int(contenu.size()));
    enregistrement.append(contenu);
    ecrire(enregistrement);
}

void EcrivainTableur::terminer()
{
    static const QByteArray fin = QByteArray::fromHex("0A000000");
    ecrire(fin);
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
    ecrivain.terminer();
}

} // namespace velorin
