/*
 * Tests the commission types: the rules checked before a type is stored, the refusal to delete a
 * type that reservations use, and two unsaved new types given the same name. The fixture stores
 * one percentage type named "Agence"; each case resets the table to it so results do not depend on
 * earlier cases. Validation is checked twice, through TypeComBeforePost on a copy and through
 * EnregistrerTypeCom, and both must show the same single message.
 */
#include "CommissionsTest.h"

#include "catalogue/Catalogue.h"

using namespace velorin;
using namespace velorin::test;

namespace {

class TypesCommission : public CommissionsTest {
protected:
    // A type computed as 10 % of the reservation, kept by every test as the existing type other
    // names are compared with.
    TypesCommission() { agence = typeCom("Agence", ModeCalcCom::PourcentageReservation, 10); }
    int agence = 0;
};

} // namespace

TEST_F(TypesCommission, ReglesDeChaqueEnregistrement)
{
    const QString doublon = "Il existe déjà un calcul de commission portant ce nom. \nVous devez donner un autre nom.";
    const QString pourcentage = "Le pourcentage doit être compris entre 0 et 100.";
    struct Cas {
        const char* libelle;
        // Mode and value of a type may be left unset, as the last case does.
        TTypeCom type; // Identifiant 0: a new type
        QString message; // empty: stored
        // Expected stored type; its Identifiant is replaced by the real one before comparing.
        TTypeCom stocke;
    };
    const QList<Cas> lesCas{
        {"nom vide", {0, "   ", 2, 10}, "Vous devez donner un nom.", {}},
        {"nom d'un autre type", {0, "Agence", 2, 10}, doublon, {}},
        {"nom d'un autre type, casse et blancs près", {0, " AGENCE ", 2, 10}, doublon, {}},
        {"son propre nom", {1, "Agence", 3, 12.5}, {}, {1, "Agence", 3, 12.5}},
        {"pourcentage des nuitées à 120", {0, "Guide", 3, 120}, pourcentage, {}},
        {"pourcentage de la réservation négatif", {0, "Guide", 4, -1}, pourcentage, {}},
        {"pourcentage à 100", {0, "Guide", 4, 100}, {}, {2, "Guide", 4, 100}},
        {"montant fixe de 120", {0, "Guide", 2, 120}, {}, {2, "Guide", 2, 120}},
        {"mode et valeur vides", {0, "Libre", std::nullopt, std::nullopt}, {}, {2, "Libre", 0, 0}},
    };
    // Every case starts from the fixture's type alone, with its name and values restored, so a
    // case that renamed it does not affect the next.
    for (const Cas& cas : lesCas) {
        sql("DELETE FROM TypeCom WHERE Identifiant <> ?", {agence});
        sql("UPDATE TypeCom SET Nom = 'Agence', ModeCalc = 4, ValeurCalc = 10");
        env.dialogues.vider();
        const QList<QVariantList> avant = typesStockes();
        TTypeCom type = cas.type;
        // A new type gets its identifier before being checked, as an edit screen would have one.
        if (type.Identifiant == 0) type.Identifiant = commissions().CreerTypeCom();
        ASSERT_GT(type.Identifiant, 0) << cas.libelle;
        TTypeCom verifie = type;
        // Validation alone, on a copy, so the saved type starts from the case's values.
        EXPECT_EQ(commissions().TypeComBeforePost(verifie), cas.message.isEmpty()) << cas.libelle;
        EXPECT_EQ(env.dialogues.textes(), cas.message.isEmpty() ? QStringList() : QStringList{cas.message})
            << cas.libelle;
        env.dialogues.vider();
        EXPECT_EQ(commissions().EnregistrerTypeCom(type), cas.message.isEmpty()) << cas.libelle;
        EXPECT_EQ(env.dialogues.textes(), cas.message.isEmpty() ? QStringList() : QStringList{cas.message})
            << cas.libelle;
        if (cas.message.isEmpty()) {
            TTypeCom attendu = cas.stocke;
            attendu.Identifiant = type.Identifiant;
            // The type is updated in place on save: here unset mode and value come back as 0 and
            // 0.
            EXPECT_EQ(type, attendu) << cas.libelle;
            EXPECT_EQ(commissions().ModifierTypeCom(type.Identifiant), attendu) << cas.libelle;
        } else {
            // A refused type leaves the table exactly as it was.
            EXPECT_EQ(typesStockes(), avant) << cas.libelle << ": nothing written";
        }
    }
}

TEST_F(TypesCommission, UnTypeUtiliseNEstPasSupprime)
{
    const int guide = typeCom("Guide", ModeCalcCom::FixeParNuit, 2.5);
    const int dupont = hote("Dupont", "Jean");
    // 17 weekly reservations of two days, each using the fixture's type.
    for (int i = 0; i < 17; ++i)
        avecCommission(dupont, QDate(2026, 1, 1).addDays(7 * i), QDate(2026, 1, 3).addDays(7 * i), agence, 300, 30);

    EXPECT_FALSE(velorin.catalogue().PeutSupprimer(suppression::TypeCom, agence));
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    const QStringList lignesMessage = env.dialogues.textes().first().split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lignesMessage.first(),
        "Le type de commission ne peut pas être supprimé car il est utilisé dans la ou les réservations suivantes : ");
    EXPECT_EQ(lignesMessage.at(1), "- du 01/01/2026 au 03/01/2026");
    // The message lists 15 reservations, from the first one, and counts the other 17 − 15 = 2.
    EXPECT_EQ(lignesMessage.filter("- du ").size(), 15);
    EXPECT_EQ(lignesMessage.last(), "et 2 autres réservations");

    // Deleting without the check, as a list opened before the reservations were saved would.
    env.dialogues.vider();
    // SupprimerTypeCom makes the same check itself, so a used type is still kept and still
    // readable afterwards.
    EXPECT_FALSE(commissions().SupprimerTypeCom(agence));
    EXPECT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(commissions().ModifierTypeCom(agence).has_value());

    env.dialogues.vider();
    // The type no reservation uses is deleted without a message, leaving only the fixture's type.
    EXPECT_TRUE(commissions().SupprimerTypeCom(guide));
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
    EXPECT_EQ(typesStockes(), (QList<QVariantList>{{agence, "Agence", 4, 10.0}}));
}

TEST_F(TypesCommission, DeuxPostesNeStockentPasLeMemeNom)
{
    // Two edit screens opened at once on new types: the second save sees the first.
    TTypeCom premier{commissions().CreerTypeCom(), "Guide", 2, 5};
    // Both identifiers are taken before either type is saved.
    TTypeCom second{commissions().CreerTypeCom(), "guide", 1, 2};
    EXPECT_NE(premier.Identifiant, second.Identifiant);
    EXPECT_TRUE(commissions().EnregistrerTypeCom(premier));
    // The second name differs only in case, so it counts as a duplicate of the first one saved.
    EXPECT_FALSE(commissions().EnregistrerTypeCom(second));
    // Only the fixture's type and the first new one are stored.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM TypeCom").toInt(), 2);
}
