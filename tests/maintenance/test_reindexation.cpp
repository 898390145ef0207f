#include "ArchivesTest.h"

#include "../store/DonneesTest.h"

#include "maintenance/Reindexation.h"
#include "store/Dialecte.h"
#include "store/VerificationTables.h"

using namespace velorin;
using namespace velorin::test;

namespace {

struct Reindexer : DonneesArchives, ::testing::Test {
    Reindexer()
    {
        // Saved layouts of two workstations and a planning printout's work table.
        sql(u"INSERT INTO TaillePos (Ordinateur, Fenetre) VALUES ('POSTE1', 'TFrmPlanning'), ('POSTE2', "
            u"'TFrmClients')"_qs);
        sql(u"INSERT INTO TailleCols (Ordinateur, Fenetre, Grille, NumCol) VALUES ('POSTE1', 'TFrmClients', "
            u"'Grille', 0)"_qs);
        sql(u"CREATE TABLE TmpEdPlan (Jour DATE, Libelle CHAR(40))"_qs);
        sql(u"INSERT INTO TmpEdPlan VALUES ('2024-01-01', 'x')"_qs);
    }
    bool indexComplets() { return !VerificationTables(commun).indexManquants(); }
    int nombreIndex()
    {
        return nombre(surServeurDeTest() ? u"SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema()"_qs
                                         : u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'"_qs);
    }

    Reindexation reindexation{commun};
};

} // namespace

TEST_F(Reindexer, SansCaseCocheeToutResteEtLesIndexSontRefaits)
{
    // A damaged folder: an index lost.
    sql(u"DROP INDEX "_qs
        + dialecte::identifiant(base().moteur(), dialecte::nomIndex(u"Reservation"_qs, u"Reservation_DateDeb"_qs)));
    ASSERT_FALSE(indexComplets());
    const Contenu avant = contenu(base());
    ProgressionTest progression;
    EXPECT_TRUE(reindexation.Reindexer({}, false, &progression));
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join(u'\n').toStdString();
    EXPECT_TRUE(indexComplets());
    EXPECT_EQ(contenu(base()), avant);
    EXPECT_TRUE(progression.libelles.contains(u"Réindexation..."_qs));
}

TEST_F(Reindexer, LesTablesCocheesRepartentVides)
{
    EXPECT_TRUE(reindexation.Reindexer({u"TaillePos"_qs, u"TailleCol"_qs, u"TmpEdPlan"_qs}, false, nullptr));
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join(u'\n').toStdString();
    // Every workstation forgets its layouts and widths; the tables are there again, empty.
    EXPECT_TRUE(base().tableExiste(u"TaillePos"_qs));
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM TaillePos"_qs), 0);
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM TailleCols"_qs), 0);
    // The printout's work table is not described: each printout recreates it.
    EXPECT_FALSE(base().tableExiste(u"TmpEdPlan"_qs));
    EXPECT_GT(nombre(u"SELECT COUNT(*) FROM Reservation"_qs), 1000);
    EXPECT_TRUE(indexComplets());
}

TEST_F(Reindexer, ArreterLaisseChaqueIndex)
{
    const Contenu avant = contenu(base());
    const int index = nombreIndex();
    // The stop is asked while the third table is being handled.
    int questions = 0;
    EXPECT_FALSE(reindexation.Reindexer({u"TaillePos"_qs}, true, nullptr, [&] { return ++questions > 3; }));
    EXPECT_EQ(questions, 4) << "asked between tables, and the work stopped at once";
    EXPECT_TRUE(indexComplets());
    EXPECT_EQ(nombreIndex(), index);
    // Neither the ticked table nor the corrections were reached.
    EXPECT_EQ(contenu(base()), avant);
}

TEST_F(Reindexer, CorrigerLesDonnees)
{
    sql(u"UPDATE Reservation SET IdContact = 777777 WHERE Identifiant = 900001"_qs);
    EXPECT_TRUE(reindexation.Reindexer({}, false, nullptr));
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Contact WHERE Identifiant = 777777"_qs), 0);
    EXPECT_TRUE(reindexation.Reindexer({}, true, nullptr));
    EXPECT_EQ(valeur(u"SELECT Nom FROM Contact WHERE Identifiant = 777777 AND TypeContact = 2"_qs).toString(),
        u"Reserv. 900001"_qs);
    // The invoice references of the reservations follow their invoice lines.
    EXPECT_EQ(valeur(u"SELECT IdFact FROM Reservation WHERE Identifiant = 900004"_qs).toInt(), 990002);
}

TEST_F(Reindexer, UnIndexImpossibleEstSignaleEtLaTableResteEntiere)
{
    // Two bookings of one accommodation on one night: the primary index cannot be rebuilt.
    sql(u"DROP INDEX "_qs + dialecte::identifiant(base().moteur(), dialecte::nomIndex(u"Planning"_qs, QString())));
    sql(u"INSERT INTO Planning (Jour, IdReservation, IdPrest, IdTarif, Etat) SELECT Jour, IdReservation, IdPrest, "
        u"IdTarif, Etat FROM Planning WHERE IdReservation = 900001 LIMIT 1"_qs);
    const Contenu avant = contenu(base());
    const int index = nombreIndex();
    EXPECT_FALSE(reindexation.Reindexer({u"TaillePos"_qs}, false, nullptr));
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().at(0).startsWith(u"Erreur pendant la réindexation des tables : "_qs));
    EXPECT_EQ(contenu(base()), avant) << "the remaining steps do not run";
    EXPECT_EQ(nombreIndex(), index);
}
