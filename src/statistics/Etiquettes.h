#pragma once

#include "editions/Etat.h"

#include <QList>
#include <QString>

namespace velorin {

// The postal address of a guest as the labels print it.
struct AdresseEtiquette {
    QString Civilite;
    QString Prenom;
    QString Nom;
    QString Adr1;
    QString Adr2;
    QString CodPost;
    QString Ville;
    QString Pays;
};

// How the addresses are printed: sheets of labels, or one envelope per page.
struct TParamEtiquettes {
    bool enveloppes = false;
    int nbL = 3; // labels across
    int nbH = 7; // labels down
    int dimL = 70; // mm: a label's or the envelope's width
    int dimH = 42; // mm: height
    bool pays = false; // the country as last line
};

namespace etiquettes {

// A label's size on A4 from the counts: whole millimetres (3 x 7 gives 70 x 42).
int largeurEtiquette(int nbL);
int hauteurEtiquette(int nbH);
// The envelope's text block: width (half the envelope less 25 mm) and its left offset.
int largeurTexteEnveloppe(int dimL);
int gaucheTexteEnveloppe(int dimL);

// The message that refuses the counts or sizes; empty when they can be printed.
QString verifier(const TParamEtiquettes& param);

// The report "Etiquettes" (document "Adresses") and its data: one data row per row of labels.
Etat etat(const TParamEtiquettes& param);
DonneesEtat donnees(const QList<AdresseEtiquette>& adresses, const TParamEtiquettes& param);

} // namespace etiquettes
} // namespace velorin
