// The registration numbers of the guest house: SIREN, SIRET and intra-EU VAT number.

#include "settings/Immatriculation.h"

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::immatriculation;

namespace {

// Each kind of number: well formed, a wrong key, a wrong length, letters; blanks between the
// groups never matter.
TEST(Immatriculation, FormeEtCleDesNumeros)
{
    enum class Genre { Siren, Siret, NumTVA };
    struct Cas {
        Genre genre;
        const char* saisie;
        Defaut attendu;
    };
    const Cas cas[] = {
        {Genre::Siren, "123456782", Defaut::Aucun},
        {Genre::Siren, "123 456 782", Defaut::Aucun},
        {Genre::Siren, "732 829 320", Defaut::Aucun},
        {Genre::Siren, "123456789", Defaut::Cle},
        {Genre::Siren, "12345678", Defaut::Longueur},
        {Genre::Siren, "1234567820", Defaut::Longueur},
        {Genre::Siren, "", Defaut::Longueur},
        {Genre::Siren, "12345678A", Defaut::Caracteres},
        {Genre::Siren, "123-456-782", Defaut::Caracteres},

        {Genre::Siret, "12345678200010", Defaut::Aucun},
        {Genre::Siret, "123 456 782 00010", Defaut::Aucun},
        {Genre::Siret, "123\u00a0456\u00a0782\u00a000028", Defaut::Aucun},
        {Genre::Siret, "12345678200011", Defaut::Cle},
        // The establishment's key holds but the SIREN's does not.
        {Genre::Siret, "12345678900007", Defaut::Cle},
        {Genre::Siret, "1234567820001", Defaut::Longueur},
        {Genre::Siret, "123456782000100", Defaut::Longueur},
        {Genre::Siret, "123456782", Defaut::Longueur},
        {Genre::Siret, "1234567820001O", Defaut::Caracteres},
        // La Poste's establishments: the sum of the digits is a multiple of 5.
        {Genre::Siret, "35600000000001", Defaut::Aucun},
        {Genre::Siret, "35600000000002", Defaut::Cle},

        {Genre::NumTVA, "FR11123456782", Defaut::Aucun},
        {Genre::NumTVA, "fr 11 123 456 782", Defaut::Aucun},
        {Genre::NumTVA, "FR44732829320", Defaut::Aucun},
        {Genre::NumTVA, "FR12123456782", Defaut::Cle},
        {Genre::NumTVA, "FR00123456789", Defaut::Cle}, // the SIREN's own key is wrong
        {Genre::NumTVA, "FR1112345678", Defaut::Longueur},
        {Genre::NumTVA, "FR111234567820", Defaut::Longueur},
        {Genre::NumTVA, "DE11123456782", Defaut::Caracteres},
        {Genre::NumTVA, "FRAB123456782", Defaut::Caracteres},
        {Genre::NumTVA, "11123456782", Defaut::Caracteres},
    };
    for (const Cas& c : cas) {
        const QString saisie = QString::fromUtf8(c.saisie);
        const Defaut obtenu = c.genre == Genre::Siren ? controleSiren(saisie)
            : c.genre == Genre::Siret                 ? controleSiret(saisie)
                                                      : controleNumTVA(saisie);
        EXPECT_EQ(obtenu, c.attendu) << c.saisie;
    }
    EXPECT_EQ(cleTVA("123456782"), 11);
    EXPECT_EQ(cleTVA("404833048"), 83);
    // A key under 10 is written on two digits.
    EXPECT_EQ(cleTVA("100000207"), 3);
    EXPECT_EQ(controleNumTVA("FR03100000207"), Defaut::Aucun);
    EXPECT_EQ(controleNumTVA("FR3100000207"), Defaut::Longueur);
}

// The messages of the guest house's details: none for an empty or valid number, the reason
// otherwise, the expected VAT number when only its key is wrong, and a VAT number that names
// another SIREN than the SIRET's.
TEST(Immatriculation, MessagesDesCoordonnees)
{
    EXPECT_EQ(erreurSiret(""), "");
    EXPECT_EQ(erreurSiret("  "), "");
    EXPECT_EQ(erreurSiret("123 456 782"), "");
    EXPECT_EQ(erreurSiret("123 456 782 00010"), "");
    EXPECT_TRUE(erreurSiret("123 456 789").startsWith(u"Le numéro SIREN « 123 456 789 » n'est pas valide"_qs));
    EXPECT_TRUE(erreurSiret("1234").contains(u"doit compter 14 chiffres (ou 9 chiffres pour un numéro SIREN"_qs));
    EXPECT_TRUE(erreurSiret("SIRET 123").contains(u"ne doit contenir que des chiffres"_qs));

    EXPECT_EQ(erreurNumTVA("", "123 456 782 00010"), "");
    EXPECT_EQ(erreurNumTVA("FR11123456782", "123 456 782 00010"), "");
    EXPECT_EQ(erreurNumTVA("FR11123456782", ""), "");
    // A SIRET refused on its own is reported for itself, not through the VAT number.
    EXPECT_EQ(erreurNumTVA("FR11123456782", "123"), "");
    EXPECT_EQ(erreurNumTVA("FR12123456782"),
        u"La clé du numéro de TVA intracommunautaire « FR12123456782 » ne correspond pas à son numéro SIREN : pour "
        u"le SIREN 123456782, le numéro est FR11123456782."_qs);
    EXPECT_TRUE(erreurNumTVA("FR33100000207").endsWith(u"le numéro est FR03100000207."_qs));
    EXPECT_TRUE(erreurNumTVA("FR44732829320", "12345678200010")
                    .contains(u"ne correspond pas au numéro SIRET : il doit contenir le numéro SIREN 123 456 782."_qs));
    EXPECT_TRUE(erreurNumTVA("FR 11").contains(u"doit s'écrire FR, suivi de sa clé de deux chiffres"_qs));

    EXPECT_EQ(formaterSiret("12345678200010"), "123 456 782 00010");
    EXPECT_EQ(formaterSiret("123456782"), "123 456 782");
    EXPECT_EQ(formaterSiret(" 12-34 "), "12-34");
    EXPECT_EQ(libelleSiret("123 456 782"), "SIREN");
    EXPECT_EQ(libelleSiret("123 456 782 00010"), "SIRET");
}

} // namespace
