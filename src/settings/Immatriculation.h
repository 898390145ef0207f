#pragma once

#include <QString>

namespace velorin::immatriculation {

// The registration numbers a French invoice carries: SIREN (9 digits), SIRET (the SIREN and a
// 5-digit establishment number) and the intra-EU VAT number ("FR", a 2-digit key, the SIREN).
// Blanks between the groups of digits are allowed when typed; the checks read the rest.

enum class Defaut {
    Aucun, // the number is well formed
    Longueur, // not the expected number of characters
    Caracteres, // something else than digits where digits are expected
    Cle, // the digits do not match their key
};

// The number without its blanks (ordinary and non-breaking), in capitals.
QString compacter(const QString& saisie);

// Luhn key of SIREN and SIRET numbers; SIRET numbers of La Poste (SIREN 356 000 000) are
// checked by the sum of their digits, a multiple of 5.
Defaut controleSiren(const QString& saisie);
Defaut controleSiret(const QString& saisie);
// "FR" + key + SIREN, the key being (12 + 3 × (SIREN mod 97)) mod 97 on two digits.
Defaut controleNumTVA(const QString& saisie);
// The key of the VAT number of a SIREN (9 digits).
int cleTVA(const QString& siren);

// The French message of a number typed on the guest house's details, empty when it is
// acceptable (an empty field is). The SIRET field takes a SIRET, or a SIREN alone.
QString erreurSiret(const QString& saisie);
// The VAT number must also name the SIREN of the SIRET field when both are given.
QString erreurNumTVA(const QString& saisie, const QString& siret = {});

// Printed forms: "123 456 782 00010", "123 456 782", "FR 11 123456782" stays as typed.
QString formaterSiret(const QString& saisie);
// "SIRET" or "SIREN" by the length of the number.
QString libelleSiret(const QString& saisie);

} // namespace velorin::immatriculation
