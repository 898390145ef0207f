/*
 * Checks the gift-voucher service BonsCadeau without any screen. It covers building and pricing
 * voucher lines, validating a typed voucher form, saving, reading and deleting with concurrent and
 * failing writes, converting a voucher into a reservation, and the SQL that filters the voucher
 * list. The fixture sets today to 1 March 2026 and creates two rooms at 80 and 100, four articles,
 * a donor and a beneficiary. nouveauBon builds lines in memory only. bonEnregistre adds dinners
 * and the free flowers, prices the voucher, saves it and returns its id. Failure tests compare
 * instantane snapshots of tablesBon taken before and after to prove nothing was written.
 */
#include "FacturationTest.h"

#include "billing/BonsCadeau.h"
#include "catalogue/Catalogue.h"

using namespace velorin;
using namespace velorin::test;

namespace {

class BonsCadeauTest : public FacturationTest {
protected:
    BonsCadeauTest()
    {
        env.horloge.reglerJour(QDate(2026, 3, 1));
        bleue = chambre("Chambre bleue", 80);
        verte = chambre("Chambre verte", 100);
        demiPension = article(3, "Demi-pension", 30);
        diner = article(2, "Dîner", 25);
        // The tests below show how the flags differ: the picnic basket is counted per night and
        // per person (6 for 3 nights and 2 persons), and the flowers are offered with a quantity
        // of 1.
        panier = article(1, "Panier pique-nique", 12, true, true);
        fleurs = article(1, "Bouquet", 20, false, false, false, true);
        donateur = hote("Durand", "Anne");
        benef = hote("Leroy", "Marc");
        // Clears what setup produced, so each test sees only its own dialogs.
        env.dialogues.vider();
    }

    BonsCadeau& bons() { return velorin.bonsCadeau(); }

    // A voucher for benef from Anne Durand: the rooms for n nights at their own price, 2 persons,
    // valid until the end of the year.
    TBonCadeau nouveauBon(QList<int> chambres, int n = 3)
    {
        TBonCadeau bon;
        bon.IdDonateur = donateur;
        bon.IdBenef = benef;
        bon.NbJours = n;
        bon.NbPers = 2;
        bon.DateValid = QDate(2026, 12, 31);
        bon.Remarque = QStringLiteral("Pour ses 40 ans");
        for (const int c : chambres) {
            TLigneBonCadeau l;
            l.IdPrest = c;
            l.IdTarif = -1;
            bon.lignes.append(l);
        }
        return bon;
    }
    int bonEnregistre(QList<int> chambres, int n = 3)
    {
        TBonCadeau bon = nouveauBon(chambres, n);
        // With true, one dinner line is added per night, which gives three lines for the default
        // three nights, as the read-back test counts.
        bons().AjouterRepasBonC(bon, diner, true);
        bons().AjouterPrestBonC(bon, fleurs);
        // The voucher is priced before it is saved. The new id is read from the voucher once
        // EnregistrerBonCadeau has filled it.
        bons().CalculerPrixBonC(bon);
        EXPECT_TRUE(bons().EnregistrerBonCadeau(bon)) << env.dialogues.textes().join("\n").toStdString();
        return bon.Identifiant;
    }
    static QStringList tablesBon()
    {
        // The snapshot covers the stay tables plus the four voucher tables, so a conversion or a
        // save is fully compared.
        QStringList t = tablesSejour();
        t << "BonsCadeau"
          << "BonCHeb"
          << "BonCRepas"
          << "BonCPrest";
        return t;
    }

    int bleue = 0;
    int verte = 0;
    int demiPension = 0;
    int diner = 0;
    int panier = 0;
    int fleurs = 0;
    int donateur = 0;
    int benef = 0;
};

// ---------------------------------------------------------------------------------------------
// Lines and price

TEST_F(BonsCadeauTest, DemiPensionDeuxNuitsDeuxPersonnesUneLigneParJourEtLePrixLesCompte)
{
    TBonCadeau bon = nouveauBon({bleue}, 2);
    bons().AjouterRepasBonC(bon, diner, 1, 4);
    // Only half-board lines remain afterwards, one per night, each for the 2 persons at 30, which
    // makes 60 per line. The dinner added just before is not among them.
    bons().RepasDemiPension(bon);
    const QList<TLigneBonCadeau> repas = bon.lignesDeGenre(GenreLigneBonC::Repas);
    ASSERT_EQ(repas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(repas[i].IdPrest, demiPension);
        EXPECT_EQ(repas[i].NumJour, i + 1);
        EXPECT_EQ(repas[i].Qte, 2);
        EXPECT_DOUBLE_EQ(repas[i].PrixTot, 60);
    }
    const TPrixBonC prix = bons().CalculerPrixBonC(bon);
    // Two nights at 80 and four half-board covers at 30.
    EXPECT_DOUBLE_EQ(prix.montants.Total, 280);
    EXPECT_DOUBLE_EQ(bon.montants.Total, 280);
    // DontTVA equals the sum of both VAT amounts, and HT1 plus TVA1 matches TTC1 within a cent of
    // rounding.
    EXPECT_NEAR(prix.DontTVA, prix.montants.TVA1 + prix.montants.TVA2, 1e-9);
    EXPECT_NEAR(prix.montants.HT1 + prix.montants.TVA1, prix.montants.TTC1, 0.011);
    // Nothing has been paid, so the amount due equals the total.
    EXPECT_DOUBLE_EQ(prix.ResteDu, 280);
}

TEST_F(BonsCadeauTest, PrestationParNuitEtParPersonneEtPrestationOfferteHorsDuPrix)
{
    TBonCadeau bon = nouveauBon({bleue}, 3);
    EXPECT_EQ(bons().AjouterPrestBonC(bon, panier).Qte, 6);
    const TLigneBonCadeau offerte = bons().AjouterPrestBonC(bon, fleurs);
    EXPECT_TRUE(offerte.Offert);
    EXPECT_EQ(offerte.Qte, 1);
    // 6 baskets at 12 make 72, and the offered flowers add nothing. The stay adds 3 nights at 80,
    // which is 240.
    EXPECT_DOUBLE_EQ(BonsCadeau::TotauxPrestBonC(bon).Total, 72);
    EXPECT_DOUBLE_EQ(bons().CalculerPrixBonC(bon).montants.Total, 240 + 72);

    // A meal added for one day goes on the first day without one, then the last.
    bons().AjouterRepasBonC(bon, diner, false);
    bons().AjouterRepasBonC(bon, diner, 2, 1);
    bons().AjouterRepasBonC(bon, diner, false);
    bons().AjouterRepasBonC(bon, diner, false);
    QList<int> jours;
    for (const TLigneBonCadeau& l : bon.lignesDeGenre(GenreLigneBonC::Repas)) jours << l.NumJour;
    EXPECT_EQ(jours, (QList<int>{1, 2, 3, 3}));

    TLigneBonCadeau vide;
    vide.Qte = 0;
    vide.PrixUnit = 12.5;
    // The before-post hooks set PrixTot to Qte × PrixUnit: 0 × 12.5 gives 0, and 3 × 12.5 gives
    // 37.5.
    BonsCadeau::BonCPrestBeforePost(vide);
    EXPECT_DOUBLE_EQ(vide.PrixTot, 0);
    vide.Qte = 3;
    BonsCadeau::BonCRepasBeforePost(vide);
    EXPECT_DOUBLE_EQ(vide.PrixTot, 37.5);
}

// ---------------------------------------------------------------------------------------------
// Validation

TEST_F(BonsCadeauTest, ValidationDonneToutesLesRaisons)
{
    // Each case changes one valid base form. Its reasons are expected in the exact order
    // RaisonsRefusBonC produces them.
    struct Cas {
        const char* nom;
        std::function<void(TSaisieBonC&)> changer;
        QStringList raisons;
    };
    const auto hebergement = [](const QString& tarif, const QString& prix) {
        return TSaisieBonC::Hebergement{QStringLiteral("Chambre bleue"), tarif, prix};
    };
    const QList<Cas> cas{
        {"valide", [](TSaisieBonC&) {}, {}},
        {"nuits vides valent 1", [](TSaisieBonC& s) { s.NbJours.clear(); }, {}},
        {"nuits nulles", [](TSaisieBonC& s) { s.NbJours = "0"; },
            {"- le nombre de jours doit être plus grand que zéro."}},
        {"nuits non numériques", [](TSaisieBonC& s) { s.NbJours = "trois"; },
            {"- le nombre de jours indiqué n'est pas numérique."}},
        {"validité trop proche", [](TSaisieBonC& s) { s.DateValid = QDate(2026, 3, 3); },
            {"- la date de fin de validité est trop proche de la date actuelle, par rapport au nombre de jours."}},
        {"sans validité", [](TSaisieBonC& s) { s.DateValid = QDate(); },
            {" - vous devez renseigner une date de fin de validité."}},
        {"sans donateur ni bénéficiaire, sans hébergement, personnes non numériques",
            [](TSaisieBonC& s) {
                s.NomDonateur.clear();
                s.PrenomDonateur.clear();
                s.NomBenef.clear();
                s.PrenomBenef.clear();
                s.hebergements.clear();
                s.NbPers = "deux";
            },
            {"- vous devez renseigner le nom ou le prénom du donateur.",
                "- vous devez renseigner le nom ou le prénom du bénéficiaire.",
                "- Vous devez sélectionner au moins un hébergement",
                "- Le nombre de personnes indiqué n'est pas numérique."}},
        {"tarifs et prix des hébergements",
            [&](TSaisieBonC& s) {
                s.hebergements
                    = {hebergement("", "240"), hebergement("Tarif simple", ""), hebergement("Tarif simple", "abc")};
            },
            {"- Vous n'avez pas sélectionné de tarif pour l'hébergement Chambre bleue",
                "- Le prix du tarif pour l'hébergement Chambre bleue est indéfini.",
                "- Le prix indiqué pour l'hébergement Chambre bleue n'est pas numérique."}},
        {"payé et arrhes au-delà du prix",
            [](TSaisieBonC& s) {
                // "1 000,50" is read with a space as thousands separator and a comma as decimal
                // mark, which is above the 240 total. The arrhes of 300 are also above it.
                s.DejaPaye = "1 000,50";
                s.Acompte = "300";
            },
            {"- Le montant déjà payé ne peut pas être supérieur au prix total.",
                "- Le montant des arrhes ne peut pas être supérieur au prix total."}},
        {"payé et arrhes non numériques",
            [](TSaisieBonC& s) {
                s.DejaPaye = "x";
                s.Acompte = "y";
            },
            {"- Le prix déjà payé n'est pas numérique.", "- Le prix des arrhes n'est pas numérique."}},
    };
    for (const Cas& c : cas) {
        TSaisieBonC s;
        s.NbJours = "3";
        s.NbPers = "2";
        s.DateValid = QDate(2026, 3, 4);
        // The lowercase names still resolve to the donor created in the fixture, as the id checks
        // below show.
        s.NomDonateur = "durand";
        s.PrenomDonateur = "anne";
        s.NomBenef = "Leroy";
        s.PrenomBenef = "Marc";
        s.hebergements = {hebergement("Tarif simple", "240,00")};
        s.Prix = "240,00";
        s.Acompte = "";
        s.DejaPaye = "";
        c.changer(s);
        EXPECT_EQ(bons().RaisonsRefusBonC(s), c.raisons) << c.nom;
        // Contact ids are checked only for accepted forms, where the names were resolved.
        if (c.raisons.isEmpty()) {
            EXPECT_EQ(s.IdDonateur, donateur) << c.nom;
            EXPECT_EQ(s.IdBenef, benef) << c.nom;
        }
    }
    // Reasons are joined with "\n" after the heading.
    EXPECT_EQ(BonsCadeau::MessageRefusBonC({"- a", "- b"}),
        "Le bon cadeau ne peut pas être enregistré pour les raisons suivantes : \n- a\n- b");
}

TEST_F(BonsCadeauTest, ContactInconnuCreeOuRefuse)
{
    TSaisieBonC s;
    s.NbJours = "1";
    s.DateValid = QDate(2026, 6, 1);
    s.NomDonateur = "Nouveau";
    s.NomBenef = "Leroy";
    s.PrenomBenef = "Marc";
    s.hebergements = {{"Chambre bleue", "Tarif simple", "80"}};
    s.Prix = "80";
    QStringList demandes;
    // Called once the user agrees to create the contact. It receives whether the contact is the
    // donor and its name, and returns the new id, 77.
    s.creerContact = [&](bool donneur, const QString& nom, const QString&) {
        demandes << (donneur ? "donateur " : "bénéficiaire ") + nom;
        return 77;
    };
    env.dialogues.reponses.enqueue(true);
    EXPECT_TRUE(bons().RaisonsRefusBonC(s).isEmpty());
    EXPECT_EQ(s.IdDonateur, 77);
    EXPECT_EQ(demandes, QStringList{"donateur Nouveau"});
    EXPECT_EQ(env.dialogues.questions(), QStringList{"Ce contact n'existe pas, voulez-vous le créer ?"});

    env.dialogues.reponses.enqueue(false);
    // The form is unchanged and this time the question is refused, which gives a single reason.
    EXPECT_EQ(bons().RaisonsRefusBonC(s), QStringList{"- Vous avez renoncé à créer le contact inconnu"});
}

// ---------------------------------------------------------------------------------------------
// Saving, reading, deleting

TEST_F(BonsCadeauTest, EnregistrerPuisRelireGardeLesLignesEtLePayeDuRegistre)
{
    // Lines another workstation is entering are never removed by a save.
    sql("INSERT INTO BonCRepas (Identifiant, IdBon, IdPrest, NumJour, Qte) VALUES (900, -1, ?, 1, 1), "
        "(901, -5, ?, 1, 1)",
        {diner, diner});
    // Rows with a negative IdBon stand for lines still being typed elsewhere. The check after the
    // second save expects both to remain.
    const int id = bonEnregistre({bleue, verte});
    // Payments refer to a voucher by its negative id, and LireBonCadeau takes DejaPaye from the
    // ledger.
    recette(-id, 100);
    TBonCadeau bon = bons().LireBonCadeau(id);
    EXPECT_EQ(bon.NomDonateur, "Durand");
    EXPECT_EQ(bon.PrenomBenef, "Marc");
    EXPECT_EQ(bon.DateSaisie, QDate(2026, 3, 1));
    EXPECT_DOUBLE_EQ(bon.DejaPaye, 100);
    EXPECT_EQ(bon.lignesDeGenre(GenreLigneBonC::Hebergement).size(), 2);
    EXPECT_EQ(bon.lignesDeGenre(GenreLigneBonC::Repas).size(), 3);
    EXPECT_EQ(bon.lignesDeGenre(GenreLigneBonC::Repas).first().Nom, "Dîner");
    ASSERT_EQ(bon.lignesDeGenre(GenreLigneBonC::Prestation).size(), 1);
    EXPECT_TRUE(bon.lignesDeGenre(GenreLigneBonC::Prestation).first().Offert);
    // 3 × 80 + 3 × 100 + 3 dinners for 2 at 25; the flowers are free.
    EXPECT_DOUBLE_EQ(bon.montants.Total, 690);

    // A save replaces the lines; a stale paid amount from the screen is not taken.
    bon.lignes.removeIf([&](const TLigneBonCadeau& l) { return l.IdPrest == verte; });
    // The DejaPaye held in memory is ignored by the save, and the stored value stays 100.
    bon.DejaPaye = 0;
    bons().CalculerPrixBonC(bon);
    ASSERT_TRUE(bons().EnregistrerBonCadeau(bon));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM BonCHeb WHERE IdBon = ?", {id}).toInt(), 1);
    EXPECT_EQ(valeur("SELECT DejaPaye FROM BonsCadeau WHERE Identifiant = ?", {id}).toDouble(), 100);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM BonCRepas WHERE IdBon < 0").toInt(), 2);
    // Once the green room is removed, 3 × 80 plus the 150 of dinners gives 390.
    EXPECT_EQ(bons().LireBonCadeau(id).montants.Total, 390);

    const TBonCadeau absent = bons().LireBonCadeau(4242);
    // An unknown id returns a voucher whose Identifiant is -1.
    EXPECT_EQ(absent.Identifiant, -1);
}

TEST_F(BonsCadeauTest, DeuxPostesSurLeMemeBonLeSecondEstRefuse)
{
    const int id = bonEnregistre({bleue, verte});
    // Both copies are read from the same stored state. Each save by poste1 succeeds over its own
    // previous save, while poste2 still holds the older state and is refused.
    TBonCadeau poste1 = bons().LireBonCadeau(id);
    TBonCadeau poste2 = bons().LireBonCadeau(id);
    poste1.Remarque = "Anniversaire";
    ASSERT_TRUE(bons().EnregistrerBonCadeau(poste1));
    // The first workstation saves again over its own save.
    poste1.Remarque = "Anniversaire de mariage";
    ASSERT_TRUE(bons().EnregistrerBonCadeau(poste1));

    env.dialogues.vider();
    poste2.Remarque = "Noël";
    poste2.lignes.removeIf([&](const TLigneBonCadeau& l) { return l.IdPrest == verte; });
    EXPECT_FALSE(bons().EnregistrerBonCadeau(poste2));
    EXPECT_TRUE(env.dialogues.textes().join("\n").contains("le bon cadeau a été modifié sur un autre poste"))
        << env.dialogues.textes().join("\n").toStdString();
    const TBonCadeau stocke = bons().LireBonCadeau(id);
    EXPECT_EQ(stocke.Remarque, "Anniversaire de mariage");
    EXPECT_EQ(stocke.lignesDeGenre(GenreLigneBonC::Hebergement).size(), 2);
}

TEST_F(BonsCadeauTest, UnePanneEnCoursDEnregistrementLaisseToutCommeAvant)
{
    const int id = bonEnregistre({bleue});
    const QStringList avant = instantane(tablesBon());
    // Makes the INSERT into BonCPrest fail. The save writes several tables, and the snapshot check
    // shows every table back as it was.
    panne("INSERT", "BonCPrest");
    TBonCadeau bon = bons().LireBonCadeau(id);
    bon.NbJours = 5;
    // The duplicated line and the new night count make the save rewrite lines, so it reaches the
    // failing insert.
    bon.lignes.append(bon.lignes.first());
    bons().CalculerPrixBonC(bon);
    EXPECT_FALSE(bons().EnregistrerBonCadeau(bon));
    EXPECT_TRUE(env.dialogues.contient("Erreur lors de l'enregistrement d'un bon cadeau : "));
    EXPECT_EQ(instantane(tablesBon()), avant);
}

TEST_F(BonsCadeauTest, SupprimerUnBonPayeGardeSesRecettes)
{
    const int id = bonEnregistre({bleue});
    recette(-id, 50);
    // Deletion removes the voucher and all three kinds of lines, but the payment keeps IdRef -id.
    ASSERT_TRUE(bons().SupprimerBonCadeau(id));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM BonsCadeau").toInt(), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM BonCHeb").toInt() + valeur("SELECT COUNT(*) FROM BonCRepas").toInt()
            + valeur("SELECT COUNT(*) FROM BonCPrest").toInt(),
        0);
    EXPECT_EQ(valeur("SELECT IdRef FROM DepRec WHERE Montant = 50").toInt(), -id);
}

TEST_F(BonsCadeauTest, UneChambreOuUnTypeDeTarifDunBonOuvertNePeutPasEtreSupprime)
{
    sql("INSERT INTO TypeTarif (Identifiant, Nom, NbJours, AvecRepas) VALUES (7, 'Week-end', 2, 0)");
    TBonCadeau bon = nouveauBon({bleue});
    // The room line refers to tariff type 7, which makes that type as undeletable as the room.
    bon.lignes.first().IdTarif = 7;
    ASSERT_TRUE(bons().EnregistrerBonCadeau(bon));
    EXPECT_FALSE(velorin.catalogue().PeutSupprimer(suppression::Prestation, bleue));
    EXPECT_TRUE(env.dialogues.contient("il figure dans un bon cadeau"));
    EXPECT_FALSE(velorin.catalogue().PeutSupprimer(suppression::TypeTarif, 7));
    // The green room appears in no voucher, so it can be deleted.
    EXPECT_TRUE(velorin.catalogue().PeutSupprimer(suppression::Prestation, verte));
}

// ---------------------------------------------------------------------------------------------
// Conversion

TEST_F(BonsCadeauTest, TroisNuitsAPartirDu10MaiAvecPaiementsTVAEtNumeroDuBon)
{
    // Sets the counter to 41 with a number-only format. The check after invoicing expects the
    // counter to still be 41.
    reglerNumerotation(41, "FA<#N#>");
    const int id = bonEnregistre({bleue});
    // The voucher has already been invoiced as FA40, and the stay's invoice must reuse that
    // number.
    sql("UPDATE BonsCadeau SET NumFac = 'FA40' WHERE Identifiant = ?", {id});
    recette(-id, 100);
    recette(-id, 50);
    const TBonCadeau bon = bons().LireBonCadeau(id);

    // Starting on 10 May, 3 nights give DateDeb 10 and DateFin 12, three planning days and three
    // meal days for 2 persons. The 150 paid moves to the reservation, the voucher's DejaPaye drops
    // to 0, and both payments are re-pointed with RefPiece FA40.
    const int res = bons().BonVersReservation(id, QDate(2026, 5, 10));
    ASSERT_GT(res, 0) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(lignes("SELECT DateDeb, DateFin, IdContact, Etat, IdBonSource, NumFac, DejaPaye, NbPers FROM Reservation "
                     "WHERE Identifiant = ?",
                  {res}),
        (QList<QVariantList>{{"2026-05-10", "2026-05-12", benef, EtatReservation::Reserve, id, "FA40", 150.0, 2}}));
    EXPECT_EQ(lignes("SELECT Jour FROM Planning WHERE IdReservation = ? ORDER BY Jour", {res}),
        (QList<QVariantList>{{"2026-05-10"}, {"2026-05-11"}, {"2026-05-12"}}));
    EXPECT_EQ(lignes("SELECT Jour, Nombre FROM Repas WHERE IdReservation = ? ORDER BY Jour", {res}),
        (QList<QVariantList>{{"2026-05-10", 2}, {"2026-05-11", 2}, {"2026-05-12", 2}}));
    EXPECT_EQ(lignes("SELECT Nom, Qte, Offert FROM PrestCompl WHERE IdReservation = ?", {res}),
        (QList<QVariantList>{{"Bouquet", 1, 1}}));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM DepRec WHERE IdRef = ? AND RefPiece = 'FA40'", {res}).toInt(), 2);
    EXPECT_EQ(lignes("SELECT IdReservDest, DateDebRes, DejaPaye FROM BonsCadeau WHERE Identifiant = ?", {id}),
        (QList<QVariantList>{{res, "2026-05-10", 0.0}}));
    EXPECT_TRUE(bons().LireBonCadeau(id).transforme());
    EXPECT_TRUE(valeur("SELECT Remarque FROM Reservation WHERE Identifiant = ?", {res})
                    .toString()
                    .endsWith("réservation issue du Bon cadeau de Anne Durand"));

    // The stay's invoice: to the donor, under the voucher's number, with the voucher's VAT.
    const TNumeroFacture numero = facturation().Facturer(res, QDate(2026, 5, 13));
    EXPECT_EQ(numero.NumFac, "FA40");
    const QVariantList f = lignes("SELECT IdContact, ROUND(PrixTotal, 2), ROUND(TVA1 + TVA2, 2), DejaPaye FROM "
                                  "Factures WHERE Identifiant = ?",
        {numero.IdFact})
                               .value(0);
    // The invoice goes to the donor, with the voucher's total and VAT and the 150 already paid.
    EXPECT_EQ(f, (QVariantList{donateur, bon.montants.Total, round2(bon.montants.TVA1 + bon.montants.TVA2), 150.0}));
    EXPECT_GT(bon.montants.TVA1, 0);
    EXPECT_EQ(compteur().toInt(), 41);

    // Once only.
    const QStringList apres = instantane(tablesBon());
    env.dialogues.vider();
    // A second conversion returns -1 with an error message, and nothing changes.
    EXPECT_EQ(bons().BonVersReservation(id, QDate(2026, 6, 1)), -1);
    EXPECT_TRUE(env.dialogues.contient("Erreur lors de la transformation d'un bon cadeau en réservation : "));
    EXPECT_EQ(instantane(tablesBon()), apres);
    // Nor changed afterwards.
    TBonCadeau perime = bon;
    perime.NbPers = 4;
    // A converted voucher can no longer be saved, even from a copy read before.
    EXPECT_FALSE(bons().EnregistrerBonCadeau(perime));
    EXPECT_EQ(instantane(tablesBon()), apres);
}

TEST_F(BonsCadeauTest, ConflitSansDateEtPanneLaissentLeBonIntact)
{
    const int id = bonEnregistre({bleue, verte});
    recette(-id, 80);
    // Another guest holds the green room on 11 May, which conflicts with a stay starting 10 May.
    const int autre = reservation(hote("Petit", "Luc"), QDate(2026, 5, 11), QDate(2026, 5, 11));
    nuits(autre, verte, QDate(2026, 5, 11), QDate(2026, 5, 11));
    const QStringList avant = instantane(tablesBon());

    // Without a start date, the conversion stops with a single message and returns -1.
    EXPECT_EQ(bons().BonVersReservation(id, QDate()), -1);
    EXPECT_EQ(
        env.dialogues.textes(), QStringList{"Vous devez tout d'abord choisir la date de début de la réservation."});
    env.dialogues.vider();
    EXPECT_EQ(bons().BonVersReservation(id, QDate(2026, 5, 10)), -1);
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Le bon cadeau ne peut pas être transformé en réservation pour les raisons suivantes : \r\n"
                    "L'hébergement Chambre verte est déjà pré-réservé ou réservé par un autre hôte le 11/05/2026"});
    EXPECT_EQ(instantane(tablesBon()), avant);

    // A fault at the last step takes everything back.
    env.dialogues.vider();
    // Makes the final update of IdReservDest fail. The reservation rows written before it are
    // taken back too.
    panne("UPDATE OF IdReservDest", "BonsCadeau", "panne");
    EXPECT_EQ(bons().BonVersReservation(id, QDate(2026, 6, 10)), -1);
    EXPECT_TRUE(env.dialogues.contient("Erreur lors de la transformation d'un bon cadeau en réservation : "));
    EXPECT_EQ(instantane(tablesBon()), avant);
}

// The conversion follows the reservation's own rules, checked under its write lock: every
// reason at once, nothing written, nothing asked.
TEST_F(BonsCadeauTest, LaTransformationSuitLesReglesDeLaReservation)
{
    const int id = bonEnregistre({bleue, verte});
    const int autre = reservation(hote("Petit", "Luc"), QDate(2026, 5, 11), QDate(2026, 5, 12));
    nuits(autre, verte, QDate(2026, 5, 11), QDate(2026, 5, 11));
    nuits(autre, bleue, QDate(2026, 5, 12), QDate(2026, 5, 12));
    const QString entete = "Le bon cadeau ne peut pas être transformé en réservation pour les raisons suivantes : \r";
    const QStringList avant = instantane(tablesBon());

    // Both conflicts are reported together in one message, and nothing is written.
    EXPECT_EQ(bons().BonVersReservation(id, QDate(2026, 5, 10)), -1);
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{entete
            + "\nL'hébergement Chambre bleue est déjà pré-réservé ou réservé par un autre hôte le 12/05/2026"
              "\nL'hébergement Chambre verte est déjà pré-réservé ou réservé par un autre hôte le 11/05/2026"});
    EXPECT_EQ(instantane(tablesBon()), avant);

    // A meal the voucher places after the stay.
    sql("UPDATE BonCRepas SET NumJour = 5 WHERE IdBon = ? AND NumJour = 3", {id});
    // Meal day 5 of a 3-night stay starting 1 June falls on 5 June, outside the stay, so the
    // conversion is refused.
    const QStringList avantRepas = instantane(tablesBon());
    env.dialogues.vider();
    EXPECT_EQ(bons().BonVersReservation(id, QDate(2026, 6, 1)), -1);
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{entete + "\n- Le repas saisi le 05/06/2026 ne correspond pas aux dates du séjour."});
    EXPECT_EQ(instantane(tablesBon()), avantRepas);
    // No question was asked at any point in this test.
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
}

TEST_F(BonsCadeauTest, UneLongueRemarqueEstCoupeeA250Caracteres)
{
    TBonCadeau bon = nouveauBon({bleue}, 1);
    // The 245 characters plus a newline and the start of the appended note reach 250, which is
    // where the stored remark is cut.
    bon.Remarque = QString(245, QChar('x'));
    ASSERT_TRUE(bons().EnregistrerBonCadeau(bon));
    const int res = bons().BonVersReservation(bon.Identifiant, QDate(2026, 5, 10));
    ASSERT_GT(res, 0);
    const QString remarque = valeur("SELECT Remarque FROM Reservation WHERE Identifiant = ?", {res}).toString();
    EXPECT_EQ(remarque.size(), 250);
    EXPECT_TRUE(remarque.startsWith(bon.Remarque + "\nrése"));
}

// ---------------------------------------------------------------------------------------------
// List

TEST_F(BonsCadeauTest, FiltresDeLaListe)
{
    const int ouvert = bonEnregistre({bleue});
    const int paye = bonEnregistre({bleue});
    const int perime = bonEnregistre({bleue});
    const int transforme = bonEnregistre({verte});
    // The paid voucher receives its full total. MajDejaPaye then recomputes its DejaPaye from the
    // ledger.
    recette(-paye, bons().LireBonCadeau(paye).montants.Total);
    velorin.recettes().MajDejaPaye(-paye);
    // A validity date before today, 1 March, makes this voucher expired.
    sql("UPDATE BonsCadeau SET DateValid = '2026-02-01' WHERE Identifiant = ?", {perime});
    sql("UPDATE BonsCadeau SET DateEnvContrat = '2026-03-01' WHERE Identifiant IN (?, ?)", {ouvert, paye});
    // Only paye gets a received contract. ouvert has its contract sent but not received.
    sql("UPDATE BonsCadeau SET DateRecContrat = '2026-03-02' WHERE Identifiant = ?", {paye});
    ASSERT_GT(bons().BonVersReservation(transforme, QDate(2026, 5, 10)), 0);

    // Runs the generated SQL with its bound values and returns the first-column ids sorted, so the
    // comparisons ignore row order.
    const auto liste
        = [&](int etat, bool perimes, bool payes, const ConditionListe& recherche = {}, bool pourPaiement = false) {
              const ConditionListe c
                  = BonsCadeau::InstructionListe(recherche, etat, perimes, payes, QDate(2026, 3, 1), pourPaiement);
              QList<int> ids;
              for (const QVariantList& l : lignes(c.sql, c.valeurs)) ids << l.first().toInt();
              std::sort(ids.begin(), ids.end());
              return ids;
          };
    EXPECT_EQ(liste(BonsCadeau::Tous, false, false), (QList<int>{ouvert, paye, perime, transforme}));
    // With perimes set, the expired voucher is left out.
    EXPECT_EQ(liste(BonsCadeau::Tous, true, false), (QList<int>{ouvert, paye, transforme}));
    // With payes set, the fully paid voucher and the converted one are both left out.
    EXPECT_EQ(liste(BonsCadeau::Tous, false, true), (QList<int>{ouvert, perime}));
    EXPECT_EQ(liste(BonsCadeau::ContratEnvoye, false, false), (QList<int>{ouvert, paye}));
    EXPECT_EQ(liste(BonsCadeau::ContratRecu, false, false), (QList<int>{paye}));
    // NonConfirmes keeps only the voucher whose contract was sent but not received.
    EXPECT_EQ(liste(BonsCadeau::NonConfirmes, false, false), (QList<int>{ouvert}));
    // An extra search condition with a bound value narrows the list to one voucher.
    EXPECT_EQ(liste(BonsCadeau::Tous, false, false, {"B.Identifiant = ?", {perime}}), (QList<int>{perime}));
    // To receive a payment: every voucher but the converted one.
    EXPECT_EQ(liste(BonsCadeau::Tous, false, false, {}, true), (QList<int>{ouvert, paye, perime}));
    EXPECT_EQ(liste(BonsCadeau::Tous, false, true, {}, true), (QList<int>{ouvert, perime}));
}

} // namespace
