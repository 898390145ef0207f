/*
 * Exercises invoicing through facturation(): Facturer builds an invoice from a reservation or from
 * its group, RegrouperReservations and DegrouperReservations tie stays together, SupprimerFacture
 * undoes an invoice, and the start-up repair recreates missing invoices. The fixture makes two
 * rooms, two articles and two hosts, and sets the numbering so that the first invoice of 2026 is
 * FA2026-41. Its helpers book stays with known prices and read back the Factures and FactLig rows.
 * After refused or failing calls, the tests compare snapshots of the tables and the dialogue texts
 * that were shown.
 */
#include "FacturationTest.h"

#include "maintenance/Reparations.h"
#include "reservations/Reservations.h"

using namespace velorin;
using namespace velorin::test;

namespace {

class Factures : public FacturationTest {
protected:
    Factures()
    {
        bleue = chambre("Chambre bleue");
        verte = chambre("Chambre verte");
        diner = article(2, "Dîner", 25);
        litBebe = article(1, "Lit bébé", 15);
        dupont = hote("Dupont", "Jean");
        martin = hote("Martin", "Paul");
        // The counter starts at 41: the first invoice takes 41 and leaves 42, which later tests
        // read through compteur() and as the next number FA2026-42.
        reglerNumerotation(41, "FA<#AAAA#>-<#N#>");
    }

    // Two rooms for three nights (600), two dinners (50), a cot given free (15), a discount of
    // 60: 590 to pay.
    int sejourComplet(int idContact, const QDate& deb)
    {
        // Three nights, from deb to deb + 2 inclusive; each room line counts 3 days.
        const QDate fin = deb.addDays(2);
        // 590 is the sum of the invoice lines: 300 + 300 + 50 − 60. The offered cot does not
        // count.
        const int id = reservation(idContact, deb, fin, 590);
        nuits(id, bleue, deb, fin);
        nuits(id, verte, deb, fin);
        repas(id, diner, deb, 2, 25);
        // The cot is marked as offered, so it appears with its 15 and Offert = 1 but leaves the
        // total at 590.
        service(id, litBebe, "Lit bébé", 1, 15, true);
        remise(id, 60);
        return id;
    }
    // A one-room stay of n nights at 100.
    int sejourSimple(int idContact, const QDate& deb, int n, int idReg = 0)
    {
        // The last night is deb + n − 1, and at 100 a night the price is 100·n; for example, n = 3
        // from 1 July gives nights 1–3 July and 300.
        const int id = reservation(idContact, deb, deb.addDays(n - 1), 100.0 * n, idReg);
        nuits(id, bleue, deb, deb.addDays(n - 1));
        return id;
    }
    QList<QVariantList> lignesFacture(int idFact)
    {
        return lignes("SELECT NumLig, IdReserv, TypePrest, Libelle, NbJours, PrixTotP, Offert FROM FactLig "
                      "WHERE IdFact = ? ORDER BY NumLig",
            {idFact});
    }
    QVariantList facture(int idFact)
    {
        // PrixTotal is rounded in SQL so that a sum of line amounts compares exactly with a
        // literal such as 590.0.
        const QList<QVariantList> l = lignes("SELECT NumFac, DateFact, IdContact, ROUND(PrixTotal, 2), DejaPaye, "
                                             "IdReg, Taux1, Taux2 FROM Factures WHERE Identifiant = ?",
            {idFact});
        // Returns an empty list when no invoice has this identifier, so a missing invoice compares
        // unequal instead of reading from an empty result.
        return l.isEmpty() ? QVariantList() : l.first();
    }

    int bleue = 0;
    int verte = 0;
    int diner = 0;
    int litBebe = 0;
    int dupont = 0;
    int martin = 0;
};

} // namespace

TEST_F(Factures, LesLignesDunSejourParGenrePuisLibelleEtLeTotalEgalAuPrixDuSejour)
{
    const int id = sejourComplet(dupont, juillet(1));
    // A payment of 100 goes both in the ledger and on the reservation. The invoice takes DejaPaye
    // from the reservation and stamps the ledger row with its number.
    recette(id, 100);
    sql("UPDATE Reservation SET DejaPaye = 100 WHERE Identifiant = ?", {id});

    const TNumeroFacture numero = facturation().Facturer(id, juillet(4));

    ASSERT_EQ(numero.NumFac, "FA2026-41");
    ASSERT_GT(numero.IdFact, 0);
    // Lines are ordered by kind (1 rooms, 2 meals, 3 services, 4 discount), then by label, and
    // numbered from 1.
    EXPECT_EQ(lignesFacture(numero.IdFact),
        (QList<QVariantList>{{1, id, 1, "Chambre bleue", 3, 300.0, 0}, {2, id, 1, "Chambre verte", 3, 300.0, 0},
            {3, id, 2, "Dîner", 2, 50.0, 0}, {4, id, 3, "Lit bébé", 1, 15.0, 1}, {5, id, 4, "Remise", 1, -60.0, 0}}));
    // The stored discount is a line: the invoice comes to the stay's price.
    EXPECT_EQ(facture(numero.IdFact), (QVariantList{"FA2026-41", "2026-07-04", dupont, 590.0, 100.0, 0, 10.0, 20.0}));
    // The reservation points to its invoice, and the ledger row carries the invoice number as its
    // piece reference.
    EXPECT_EQ(valeur("SELECT IdFact FROM Reservation WHERE Identifiant = ?", {id}).toInt(), numero.IdFact);
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec").toString(), "FA2026-41");
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    // The same lines for the contract and the reservation sheet.
    const QList<TLigneFacture> lues = facturation().LignesReservation(id);
    ASSERT_EQ(lues.size(), 5);
    // The 300 room line is split into base and tax at the 10 rate, and the two parts add back up
    // to the price.
    EXPECT_NEAR(lues.at(0).parts.HT1 + lues.at(0).parts.TVA1, 300.0, 1e-9);
    EXPECT_EQ(lues.at(0).Taux1, 10.0);
}

TEST_F(Factures, UneReservationSansHoteNaPasDeLignes)
{
    const int id = sejourSimple(dupont, juillet(1), 2);
    // With contact −1, LignesReservation yields no lines at all.
    sql("UPDATE Reservation SET IdContact = -1 WHERE Identifiant = ?", {id});
    EXPECT_TRUE(facturation().LignesReservation(id).isEmpty());
}

TEST_F(Factures, RedemanderLaFactureGardeNumeroEtDateEtReprendLignesEtPaiements)
{
    const int id = sejourSimple(dupont, juillet(1), 2);
    const TNumeroFacture premiere = facturation().Facturer(id, juillet(3));
    // After the first invoice, a payment and a second room are added, and invoicing again must
    // take in both.
    sql("UPDATE Reservation SET DejaPaye = 80 WHERE Identifiant = ?", {id});
    nuits(id, verte, juillet(1), juillet(2));

    const TNumeroFacture seconde = facturation().Facturer(id, juillet(20));

    // The invoice row and number stay the same and the counter is still 42, so only one number was
    // used. The date stays 3 July although the second request is on 20 July. The total of 400 =
    // 200 + 200 and the DejaPaye of 80 come from the current state.
    EXPECT_EQ(seconde.NumFac, premiere.NumFac);
    EXPECT_EQ(seconde.IdFact, premiere.IdFact);
    EXPECT_EQ(compteur(), 42);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Factures").toInt(), 1);
    EXPECT_EQ(facture(seconde.IdFact), (QVariantList{"FA2026-41", "2026-07-03", dupont, 400.0, 80.0, 0, 10.0, 20.0}));
    EXPECT_EQ(lignesFacture(seconde.IdFact).size(), 2);
}

TEST_F(Factures, UnSejourOffertParBonCadeauEstFactureAuDonateurTantQueLeBonExiste)
{
    const int donateur = hote("Durand", "Anne");
    sql("INSERT INTO BonsCadeau (Identifiant, IdDonateur, IdBenef, NbJours) VALUES (5, ?, ?, 2)", {donateur, martin});
    const int offert = sejourSimple(martin, juillet(1), 2);
    sql("UPDATE Reservation SET IdBonSource = 5 WHERE Identifiant = ?", {offert});
    // While voucher 5 exists, the stay is invoiced to the donor; field 2 of facture() is
    // IdContact.
    EXPECT_EQ(facture(facturation().Facturer(offert, juillet(3)).IdFact).at(2), donateur);

    // Once the voucher row is gone, the same IdBonSource falls back to the guest's own contact.
    sql("DELETE FROM BonsCadeau");
    const int autre = sejourSimple(martin, juillet(10), 2);
    sql("UPDATE Reservation SET IdBonSource = 5 WHERE Identifiant = ?", {autre});
    EXPECT_EQ(facture(facturation().Facturer(autre, juillet(12)).IdFact).at(2), martin);
}

TEST_F(Factures, UnGroupeDeDeuxSejoursUneFactureAvecUnEnTeteParSejour)
{
    const int tard = sejourSimple(martin, juillet(10), 2);
    const int tot = sejourSimple(dupont, juillet(1), 3);
    sql("UPDATE Reservation SET DejaPaye = 50 WHERE Identifiant = ?", {tard});

    // The list repeats the shown reservation and names 99, which does not exist. The group is
    // still made from the two real stays.
    const int idReg = facturation().RegrouperReservations(tard, {tot, tard, 99});
    ASSERT_GT(idReg, 0);
    // The group carries the shown stay's contact (martin) and PrixTotal 300 + 200 = 500, with the
    // 50 already paid. Its dates run from 1 July, the first arrival, to 11 July, the last night of
    // the later stay.
    EXPECT_EQ(lignes("SELECT IdContact, PrixTotal, DejaPaye, Acompte, TTC1, Taux1, Taux2, PremDate, DerDate "
                     "FROM Regroupements WHERE Identifiant = ?",
                  {idReg}),
        (QList<QVariantList>{{martin, 500.0, 50.0, 150.0, 500.0, 10.0, 20.0, "2026-07-01", "2026-07-11"}}));
    EXPECT_EQ(lignes("SELECT Identifiant FROM Reservation WHERE IdReg = ? ORDER BY Identifiant", {idReg}),
        (QList<QVariantList>{{tard}, {tot}}));

    const TNumeroFacture numero = facturation().Facturer(tot, juillet(12));

    // Stays follow in arrival order, so tot comes first although it was created second. Each stay
    // opens with a type 0 heading that has no price and whose dates end the day after the last
    // night.
    EXPECT_EQ(lignesFacture(numero.IdFact),
        (QList<QVariantList>{{1, tot, 0, "Séjour du 01/07/2026 au 04/07/2026", 3, QVariant(), 0},
            {2, tot, 1, "Chambre bleue", 3, 300.0, 0},
            {3, tard, 0, "Séjour du 10/07/2026 au 12/07/2026", 2, QVariant(), 0},
            {4, tard, 1, "Chambre bleue", 2, 200.0, 0}}));
    EXPECT_EQ(
        facture(numero.IdFact), (QVariantList{"FA2026-41", "2026-07-12", martin, 500.0, 50.0, idReg, 10.0, 20.0}));
    // The number and the invoice id are written back to the group and to both members.
    EXPECT_EQ(lignes("SELECT NumFac, IdFact FROM Regroupements"), (QList<QVariantList>{{"FA2026-41", numero.IdFact}}));
    EXPECT_EQ(
        lignes("SELECT DISTINCT NumFac, IdFact FROM Reservation"), (QList<QVariantList>{{"FA2026-41", numero.IdFact}}));
}

TEST_F(Factures, RegroupementRefuseOuSansObjetNEcritRien)
{
    const int g = groupe(dupont);
    const int groupee = sejourSimple(dupont, juillet(1), 2, g);
    const int libre = sejourSimple(martin, juillet(5), 2);
    const int autre = sejourSimple(martin, juillet(9), 2);
    const QStringList avant = instantane(tablesSejour());

    // The shown reservation alone, or with reservations that do not exist: no group.
    EXPECT_EQ(facturation().RegrouperReservations(libre, {libre}), 0);
    EXPECT_EQ(facturation().RegrouperReservations(libre, {}), 0);
    EXPECT_EQ(facturation().RegrouperReservations(libre, {libre, 98}), 0);
    // These three calls are refused silently, with no message.
    EXPECT_TRUE(env.dialogues.textes().isEmpty());

    const QString refus = u"Les réservations que vous avez sélectionnées ne peuvent pas être regroupées, car au moins "
                          u"l'une d'elles est déjà regroupée avec d'autres."_qs;
    // Each of these calls involves a stay that is already grouped or a shown reservation that does
    // not exist, and each shows the same text once.
    EXPECT_EQ(facturation().RegrouperReservations(libre, {autre, groupee}), 0);
    EXPECT_EQ(facturation().RegrouperReservations(groupee, {libre}), 0);
    EXPECT_EQ(facturation().RegrouperReservations(97, {libre}), 0);
    EXPECT_EQ(env.dialogues.textes(), (QStringList{refus, refus, refus}));
    // A refused call writes nothing to any of the stay tables.
    EXPECT_EQ(instantane(tablesSejour()), avant);
}

TEST_F(Factures, MontantsDuGroupeCalculesEtStockesQuandIlsNeLontJamaisEte)
{
    const int g = groupe(dupont);
    sejourSimple(dupont, juillet(1), 2, g);
    const int b = sejourSimple(martin, juillet(5), 3, g);
    sql("UPDATE Reservation SET DejaPaye = 120 WHERE Identifiant = ?", {b});

    // The group has no stored amounts yet, so they are computed: 200 + 300 = 500, deposit 150,
    // paid 120, remaining 500 − 120 = 380. They are then stored in Regroupements.
    const TMontantsGroupe montants = facturation().MontantsGroupe(g);

    EXPECT_EQ(montants.PrixTotal, 500.0);
    EXPECT_EQ(montants.Acompte, 150.0);
    EXPECT_EQ(montants.DejaPaye, 120.0);
    EXPECT_EQ(montants.ResteDu, 380.0);
    EXPECT_EQ(
        lignes("SELECT PrixTotal, Acompte, DejaPaye FROM Regroupements"), (QList<QVariantList>{{500.0, 150.0, 120.0}}));
    // An unknown group gives −1 for both the price and the remaining amount.
    EXPECT_EQ(facturation().MontantsGroupe(77).PrixTotal, -1);
    EXPECT_EQ(facturation().MontantsGroupe(77).ResteDu, -1);
}

TEST_F(Factures, SupprimerUneFactureRetireSonNumeroEtLaProchaineDemandeEnDonneUnNouveau)
{
    const int a = sejourSimple(dupont, juillet(1), 2);
    const int b = sejourSimple(martin, juillet(5), 2);
    const int idReg = facturation().RegrouperReservations(a, {b});
    // Ledger payments on both members, to see their piece reference cleared when the invoice is
    // deleted.
    recette(a, 30);
    recette(b, 40);
    const TNumeroFacture numero = facturation().Facturer(a, juillet(7));

    // Deleting removes the invoice and its lines and blanks the number on the members, the group
    // and the ledger rows. The members keep IdFact and IdReg.
    ASSERT_TRUE(facturation().SupprimerFacture(numero.IdFact));

    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Factures").toInt(), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM FactLig").toInt(), 0);
    EXPECT_EQ(lignes("SELECT DISTINCT NumFac, IdFact, IdReg FROM Reservation"),
        (QList<QVariantList>{{"", numero.IdFact, idReg}}));
    EXPECT_EQ(lignes("SELECT DISTINCT RefPiece FROM DepRec"), (QList<QVariantList>{{""}}));
    EXPECT_EQ(valeur("SELECT NumFac FROM Regroupements").toString(), "");

    // The next request takes a fresh number, 42, and a new row, dated 8 July, the date of this
    // request.
    const TNumeroFacture nouveau = facturation().Facturer(b, juillet(8));
    EXPECT_EQ(nouveau.NumFac, "FA2026-42");
    EXPECT_NE(nouveau.IdFact, numero.IdFact);
    EXPECT_EQ(facture(nouveau.IdFact).at(1), "2026-07-08");
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// A stay invoiced on its own, then grouped with another: the group is invoiced only once that
// first invoice is deleted, from whichever member it is asked, so that no stay is on two invoices.
TEST_F(Factures, UnGroupeDontUnMembreEstSurUneAutreFactureNEstPasFacture)
{
    const int facturee = sejourSimple(dupont, juillet(1), 2);
    const TNumeroFacture premiere = facturation().Facturer(facturee, juillet(3));
    ASSERT_EQ(premiere.NumFac, "FA2026-41");
    const int nouvelle = sejourSimple(dupont, juillet(10), 2);
    // The stay that is already invoiced can still join a group; only invoicing the group is
    // refused.
    ASSERT_GT(facturation().RegrouperReservations(nouvelle, {facturee}), 0);
    recette(facturee, 30, 1, premiere.NumFac);
    const QStringList tables{"Reservation", "Regroupements", "Factures", "FactLig", "DepRec", "options"};
    const QStringList avant = instantane(tables);

    // The refusal is the same whichever member the invoice is asked from.
    for (const int depuis : {nouvelle, facturee}) {
        SCOPED_TRACE(depuis);
        env.dialogues.vider();
        EXPECT_TRUE(facturation().Facturer(depuis, juillet(12)).NumFac.isEmpty());
        EXPECT_TRUE(facturation().NumeroterFacture(depuis).NumFac.isEmpty());
        // Facturer and NumeroterFacture each show the message once. It names the conflicting stay,
        // its guest and the invoice it is on.
        EXPECT_EQ(env.dialogues.textes(),
            QStringList(2,
                "Le regroupement ne peut pas être facturé : la réservation du 01/07/2026 au 02/07/2026 - "
                "Jean Dupont figure déjà sur la facture n° FA2026-41. Supprimez d'abord cette facture, "
                "puis facturez à nouveau le regroupement."));
        // options is in the snapshot, so a refused call uses no number from the counter.
        EXPECT_EQ(instantane(tables), avant);
    }

    ASSERT_TRUE(facturation().SupprimerFacture(premiere.IdFact));
    env.dialogues.vider();
    const TNumeroFacture groupe = facturation().Facturer(nouvelle, juillet(12));
    EXPECT_EQ(groupe.NumFac, "FA2026-42");
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    // After the group is invoiced, each stay is on exactly one invoice.
    EXPECT_EQ(lignes("SELECT IdReserv, COUNT(DISTINCT IdFact) FROM FactLig GROUP BY IdReserv ORDER BY IdReserv"),
        (QList<QVariantList>{{facturee, 1}, {nouvelle, 1}}));
    EXPECT_EQ(lignes("SELECT DISTINCT IdFact FROM FactLig"), (QList<QVariantList>{{groupe.IdFact}}));
    // Invoiced again, the group keeps its one invoice.
    EXPECT_EQ(facturation().Facturer(facturee, juillet(13)).NumFac, "FA2026-42");
    EXPECT_EQ(lignes("SELECT Identifiant FROM Factures"), (QList<QVariantList>{{groupe.IdFact}}));
}

TEST_F(Factures, DegrouperRetireLaFactureDuGroupeEtLeNumeroDesMembresPasDesRecettes)
{
    const int a = sejourSimple(dupont, juillet(1), 2);
    const int b = sejourSimple(martin, juillet(5), 2);
    const int seule = sejourSimple(martin, juillet(20), 2);
    facturation().RegrouperReservations(b, {a});
    recette(a, 30);
    const TNumeroFacture numero = facturation().Facturer(b, juillet(7));
    const TNumeroFacture autre = facturation().Facturer(seule, juillet(22));

    // Ungrouping deletes the group row and the group's invoice with its lines, and leaves the
    // other invoice alone. It clears IdReg and NumFac on the members, while IdFact keeps the old
    // id and the ledger row keeps its piece reference.
    ASSERT_TRUE(facturation().DegrouperReservations(a));

    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Regroupements").toInt(), 0);
    EXPECT_EQ(lignes("SELECT Identifiant FROM Factures"), (QList<QVariantList>{{autre.IdFact}}));
    EXPECT_EQ(lignes("SELECT DISTINCT IdFact FROM FactLig"), (QList<QVariantList>{{autre.IdFact}}));
    EXPECT_EQ(lignes("SELECT Identifiant, IdReg, NumFac, IdFact FROM Reservation ORDER BY Identifiant"),
        (QList<QVariantList>{
            {a, 0, "", numero.IdFact}, {b, 0, "", numero.IdFact}, {seule, 0, "FA2026-42", autre.IdFact}}));
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec").toString(), numero.NumFac);
    // Without a group, nothing to do.
    EXPECT_TRUE(facturation().DegrouperReservations(a));
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
}

TEST_F(Factures, UnePanneDansLaFactureNeLaissePasDeNumero)
{
    const int id = sejourSimple(dupont, juillet(1), 2);
    // From here on, inserts into FactLig fail with the text "disque plein".
    panne("INSERT", "FactLig");
    // options holds the numbering counter, so the snapshot also checks that the failed invoice did
    // not use a number.
    const QStringList avant = instantane({"Reservation", "Factures", "FactLig", "options"});

    EXPECT_TRUE(facturation().Facturer(id, juillet(3)).NumFac.isEmpty());

    EXPECT_EQ(instantane({"Reservation", "Factures", "FactLig", "options"}), avant);
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"Erreur lors de la création de la facture : disque plein"_qs});
}

TEST_F(Factures, LEnregistrementEtLaSuppressionDunMembreRecalculentLeGroupe)
{
    const int b = sejourSimple(martin, juillet(5), 3);
    const int c = sejourSimple(martin, juillet(9), 1);
    TReservation r;
    r.IdContact = dupont;
    r.DateDeb = juillet(1);
    r.DateFin = juillet(2);
    r.Etat = EtatReservation::Reserve;
    // One night in the blue room at 100, split as 90.91 base plus 9.09 tax.
    r.hebergements.append({bleue, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
    // The reservation total is 200, that is 181.82 + 18.18.
    r.montants = {181.82, 0, 18.18, 0, 200, 0, 200};
    r.Acompte = 60;
    ASSERT_TRUE(velorin.reservations().EnregistrerReservation(r));
    const int idReg = facturation().RegrouperReservations(r.Identifiant, {b, c});
    const auto totalGroupe = [&] { return valeur("SELECT PrixTotal FROM Regroupements").toDouble(); };
    // 600 = 200 + 300 (b) + 100 (c).
    EXPECT_EQ(totalGroupe(), 600.0);

    r = velorin.reservations().ChargerReservation(r.Identifiant);
    r.montants.Total = 250;
    ASSERT_TRUE(velorin.reservations().EnregistrerReservation(r));
    // Saving a member recomputes the stored group total: 250 + 300 + 100 = 650.
    EXPECT_EQ(totalGroupe(), 650.0);

    ASSERT_TRUE(velorin.reservations().SupprimerReservation(c));
    // Deleting c removes its 100, leaving 550.
    EXPECT_EQ(totalGroupe(), 550.0);

    // A failing recomputation fails the save, which leaves everything as it was.
    panne("UPDATE", "Regroupements");
    const QStringList avant = instantane(tablesSejour());
    r.montants.Total = 300;
    EXPECT_FALSE(velorin.reservations().EnregistrerReservation(r));
    EXPECT_EQ(instantane(tablesSejour()), avant);
    EXPECT_EQ(
        env.dialogues.textes(), QStringList{u"Erreur lors de l'enregistrement d'une réservation : disque plein"_qs});
    // b is still in the group after the failed save.
    EXPECT_EQ(valeur("SELECT IdReg FROM Reservation WHERE Identifiant = ?", {b}).toInt(), idReg);
}

// ---------------------------------------------------------------------------------------------
// Start-up repair

TEST_F(Factures, AuDemarrageChaqueReservationNumeroteeOuChaqueGroupeRecoitSaFacture)
{
    const int g = groupe(martin);
    const int tard = sejourSimple(dupont, juillet(20), 2);
    const int membreTard = sejourSimple(martin, juillet(10), 3, g);
    const int membreTot = sejourSimple(martin, juillet(1), 2, g);
    const int sansNumero = sejourSimple(dupont, juillet(25), 1);
    // tard has a number and points to invoice 12, which does not exist. The group's members share
    // the number F-2 but have no invoice, and sansNumero has no number.
    sql("UPDATE Reservation SET NumFac = 'F-1', IdFact = 12 WHERE Identifiant = ?", {tard});
    sql("UPDATE Reservation SET NumFac = 'F-2' WHERE IdReg = ?", {g});
    Reparations reparations(commun, nullptr, &facturation());

    // A fault on the second invoice: none stays, and the next start does the whole again.
    panne("INSERT", "FactLig", "disque plein", "NEW.IdReserv = " + QString::number(tard));
    reparations.creerFacturesManquantes();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Factures").toInt(), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM FactLig").toInt(), 0);
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{u"Erreur pendant la mise à jour de la table des factures : disque plein"_qs});
    retirerPanne("FactLig");

    reparations.creerFacturesManquantes();

    // Identifiers follow creation order, group first. tard's stale IdFact 12 becomes 2. The dates
    // are 3 July and 22 July, each the day after the last night of membreTot and of tard.
    EXPECT_EQ(lignes("SELECT Identifiant, NumFac, DateFact, IdContact, IdReg, PrixTotal FROM Factures "
                     "ORDER BY Identifiant"),
        (QList<QVariantList>{{1, "F-2", "2026-07-03", martin, g, 500.0}, {2, "F-1", "2026-07-22", dupont, 0, 200.0}}));
    EXPECT_EQ(lignes("SELECT Identifiant, IdFact FROM Reservation ORDER BY Identifiant"),
        (QList<QVariantList>{{tard, 2}, {membreTard, 1}, {membreTot, 1}, {sansNumero, 0}}));
    // The group's invoice has one heading line for each of its two members.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM FactLig WHERE IdFact = 1 AND TypePrest = 0").toInt(), 2);

    // Only on an empty table.
    sql("UPDATE Reservation SET NumFac = 'F-3' WHERE Identifiant = ?", {sansNumero});
    // F-3 is left without an invoice, since invoices already exist.
    reparations.creerFacturesManquantes();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Factures").toInt(), 2);
}
