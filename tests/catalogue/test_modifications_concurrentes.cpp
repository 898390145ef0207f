// Two workstations edit the same record of an edit screen: the second save is refused
// instead of undoing the first.

#include "CatalogueTest.h"

#include "catalogue/LignesTable.h"
#include "reservations/Contacts.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

using namespace velorin;
using namespace velorin::test;

namespace {

// A second workstation: its own DMCommun and DMVelorin built from the fixture's services,
// programme and data folder, so its reads and saves reach the same database as the fixture's own
// velorin.
struct AutrePoste {
    explicit AutrePoste(DonneesTest& test)
        : commun{test.env.services(), test.env.programme()}
    {
        // The data folder is set before ChargerOptions is called, so options are loaded only once
        // the folder is known.
        commun.setDossierDonnees(test.env.donnees());
        velorin.options().ChargerOptions();
    }
    DMCommun commun;
    // Declared after commun, which it takes by reference; members are built in declaration order,
    // so commun already exists here.
    DMVelorin velorin{commun};
};

struct ModificationsConcurrentes : ::testing::Test, CatalogueTest {
    // Reads the stored row afresh by Identifiant, bypassing both workstations; a missing row only
    // fails the expectation, and the test goes on with whatever record the query gives.
    QSqlRecord ligne(const QString& table, int identifiant)
    {
        QSqlQuery requete = base().executer(u"SELECT * FROM %1 WHERE Identifiant = ?"_qs.arg(table), {identifiant});
        EXPECT_TRUE(requete.next());
        return requete.record();
    }
};

// Common tail of the refusal message; each case expects its own phrase, then " : ", then this
// text.
const QString refus = u"ces données ont été modifiées sur un autre poste depuis leur ouverture. Vos changements ne "
                      u"sont pas enregistrés : elles sont affichées à nouveau telles qu'elles sont enregistrées."_qs;

} // namespace

// For each of three tables, A and B read the same row; B saves first, A's stale save must be
// refused and leave B's row intact, and a save after rereading must succeed.
TEST_F(ModificationsConcurrentes, LaSecondeSauvegardeDUnEnregistrementLuAvantLaPremiereEstRefusee)
{
    const int chambre = hebergement(u"Chambre bleue"_qs, 80);
    const int saison = typeTarif(u"Haute saison"_qs, jour(2026, 6, 1), jour(2026, 8, 31));
    const int prix = tarif(chambre, saison, 90.91, 9.09, 100);
    AutrePoste b(*this);

    struct Cas {
        const char* nom;
        QString table;
        int identifiant;
        QString colonne;
        // Wraps the save method of the matching table so the loop body stays the same for every
        // case.
        std::function<bool(DMVelorin&, QSqlRecord&)> enregistrer;
        QString phrase;
    };
    const QList<Cas> cas{
        {"accommodation", u"prestation"_qs, chambre, u"Nom"_qs,
            [](DMVelorin& v, QSqlRecord& l) { return v.catalogue().EnregistrerPrestation(l); },
            u"Erreur lors de l'enregistrement d'une prestation"_qs},
        {"tariff type", u"TypeTarif"_qs, saison, u"Nom"_qs,
            [](DMVelorin& v, QSqlRecord& l) { return v.tarification().EnregistrerTypeTarif(l); },
            u"Erreur lors de l'enregistrement d'un type de tarif"_qs},
        {"tariff", u"Tarifs"_qs, prix, u"Prix"_qs,
            [](DMVelorin& v, QSqlRecord& l) { return v.tarification().EnregistrerTarif(l); },
            u"Erreur lors de l'enregistrement d'un tarif"_qs},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Emptied for each case so the message comparison below only sees what this case produced.
        env.dialogues.vider();
        QSqlRecord a = ligne(c.table, c.identifiant);
        QSqlRecord lueParB = ligne(c.table, c.identifiant);
        // Nom columns take a text; the tariff case writes a price, and TTC1 is set to the same
        // amount alongside it.
        const bool texte = c.colonne == u"Nom"_qs;
        lueParB.setValue(c.colonne, texte ? QVariant(u"Écrit par B"_qs) : QVariant(120.0));
        if (!texte) {
            lueParB.setValue(u"TTC1"_qs, 120.0);
        }
        // An ASSERT inside the loop ends the whole test; the joined messages explain why B's save
        // failed.
        ASSERT_TRUE(c.enregistrer(b.velorin, lueParB)) << messages().join(u"\n"_qs).toStdString();
        // Snapshot of the row as B left it, compared after A's refused save.
        const QSqlRecord apresB = ligne(c.table, c.identifiant);

        a.setValue(c.colonne, texte ? QVariant(u"Écrit par A"_qs) : QVariant(150.0));
        if (!texte) a.setValue(u"TTC1"_qs, 150.0);
        // A's record was read before B's save, so it carries the older version and the save must
        // return false.
        EXPECT_FALSE(c.enregistrer(velorin, a));
        EXPECT_EQ(messages(), QStringList{c.phrase + u" : "_qs + refus});
        EXPECT_TRUE(lignes::memesValeurs(ligne(c.table, c.identifiant), apresB));

        // Read again, A's change is saved.
        env.dialogues.vider();
        // A fresh read carries B's version, so A's change now goes through.
        QSqlRecord relue = ligne(c.table, c.identifiant);
        relue.setValue(c.colonne, texte ? QVariant(u"Écrit par A"_qs) : QVariant(150.0));
        if (!texte) relue.setValue(u"TTC1"_qs, 150.0);
        EXPECT_TRUE(c.enregistrer(velorin, relue)) << messages().join(u"\n"_qs).toStdString();
        EXPECT_EQ(ligne(c.table, c.identifiant).value(c.colonne), relue.value(c.colonne));
        // relue is passed by non-const reference, so a successful save leaves it holding the
        // stored version.
        EXPECT_TRUE(lignes::memeVersion(ligne(c.table, c.identifiant), relue)) << "the record holds the new counter";
    }
}

TEST_F(ModificationsConcurrentes, UnContactEnregistreSurUnAutrePosteNEstPasEcrase)
{
    const int id = contact(2, u"Martin"_qs);
    AutrePoste b(*this);
    // Both workstations open the same contact before either saves.
    TContact a = velorin.contacts().ModifierContact(2, id);
    TContact lueParB = b.velorin.contacts().ModifierContact(2, id);
    lueParB.Tel = u"01 02 03 04 05"_qs;
    ASSERT_TRUE(b.velorin.contacts().EnregistrerContact(lueParB));

    a.Ville = u"Lyon"_qs;
    EXPECT_FALSE(velorin.contacts().EnregistrerContact(a));
    EXPECT_EQ(messages(),
        QStringList{u"Erreur lors de la mise à jour d'un contact : le contact a été modifié sur un "
                    u"autre poste depuis son ouverture. Vos changements ne sont pas enregistrés : "
                    u"il est affiché à nouveau tel qu'il est enregistré."_qs});
    // Only B's save reached the table: its phone number is there, Ville is still null and NumModif
    // reads 1.
    EXPECT_EQ(lignes(u"SELECT Tel, Ville, NumModif FROM Contact"_qs),
        (QList<QVariantList>{{u"01 02 03 04 05"_qs, QVariant(), 1}}));
}
