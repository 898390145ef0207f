/*
 * Tests how Tarification prices a stay. It picks the tariff types a stay can use, prices nights by
 * prorating a package, a single price or a service, and sums the per-night values recorded in the
 * planning. It also applies a discount and splits it into a discount line to the cent, and works
 * out deposit and commission from the options. Each test builds a fresh CatalogueTest, seeds
 * accommodations, tariff types, tariff rows, planning rows and options through its helpers, then
 * calls Tarification and checks the amounts and the messages shown. Amounts are compared part by
 * part through verifierMontants.
 */
#include "CatalogueTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>

using namespace velorin;
using namespace velorin::test;

namespace {

// HT1, HT2, TVA1, TVA2, TTC1, TTC2, Total, each to a millionth of a cent.
void verifierMontants(const TMontantsTVA& m, const std::array<double, 7>& attendus, const char* libelle = "")
{
    // The parts are read in the same order as the expected array, and noms names the failing part
    // in the output. An expected array written as {} is value-initialised, so it asks for all
    // seven parts to be zero.
    const std::array<double, 7> lus{m.HT1, m.HT2, m.TVA1, m.TVA2, m.TTC1, m.TTC2, m.Total};
    const char* noms[] = {"HT1", "HT2", "TVA1", "TVA2", "TTC1", "TTC2", "Total"};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(lus[i], attendus[i], 1e-9) << libelle << " " << noms[i];
}

// A guest house with a 7-night package sold 700 (636.36 + 63.64 at 10 %) for "Chambre", and a
// room with a single price of 100 the night.
struct Maison {
    // Chambre has no price of its own and gets its only tariff row below. Simple carries a price
    // of 100 and no tariff row, so it is priced through "Tarif simple". Semaine is valid through
    // 2024 and covers 7 nights.
    explicit Maison(CatalogueTest& t)
        : chambre(t.hebergement(u"Chambre"_qs))
        , simple(t.hebergement(u"Simple"_qs, 100, true))
        , semaine(t.typeTarif(u"Semaine"_qs, jour(2024, 1, 1), jour(2024, 12, 31), 7))
    {
        // HT 636.36 plus TVA 63.64 makes the 700 gross. The tests that prorate this package trace
        // their cents back to these two parts.
        t.tarif(chambre, semaine, 636.36, 63.64, 700);
    }
    // The identifiers returned by the helpers; tests pass them on as accommodation and tariff type
    // ids.
    int chambre;
    int simple;
    int semaine;
};

// By default a line has no tariff of its own, is selected and has no price to show.
// CalculerTotalSejour then gives it the stay's chosen tariff.
TLigneHebergement ligne(const QString& nom, const QString& tarif = {}, bool selectionnee = true, bool avecPrix = false)
{
    TLigneHebergement l;
    l.Nom = nom;
    l.Tarif = tarif;
    l.Selectionnee = selectionnee;
    l.AvecPrix = avecPrix;
    return l;
}

// Ten nights of "Chambre" on the package: 1000.00.
TDonneesSejour dixNuits(double remise = 0, int typeRemise = remise::Euros)
{
    // The end date is the last night and counts in the stay, so 1 to 10 July is ten nights. At 700
    // for 7 nights that gives 700 × 10 / 7 = 1000.
    TDonneesSejour s;
    s.Lignes = {ligne(u"Chambre"_qs)};
    s.TarifChoisi = u"Semaine"_qs;
    s.DateDeb = jour(2024, 7, 1);
    s.DateFin = jour(2024, 7, 10);
    // With no arguments the stay has no discount; the type defaults to euros.
    s.ValRemise = remise;
    s.TypeRemise = typeRemise;
    return s;
}

} // namespace

TEST(TarifsPossibles, SelonLesDatesEtLaDureeDuForfait)
{
    CatalogueTest t;
    const int chambre = t.hebergement(u"Chambre"_qs);
    const int autre = t.hebergement(u"Autre"_qs);
    const int simple = t.hebergement(u"Simple"_qs, 80, true);
    const int juin = t.typeTarif(u"Juin"_qs, jour(2024, 6, 1), jour(2024, 6, 30));
    const int semaine = t.typeTarif(u"semaine"_qs, jour(2024, 1, 1), jour(2024, 12, 31), 7);
    const int ferme = t.typeTarif(u"Fermé"_qs, jour(2024, 1, 1), jour(2024, 12, 31));
    const int ailleurs = t.typeTarif(u"Ailleurs"_qs, jour(2024, 1, 1), jour(2024, 12, 31));
    // Prices are zero because only applicability is tested here.
    for (int type : {juin, semaine}) t.tarif(chambre, type, 0, 0, 0);
    // The false flag makes this row not applicable, so "Fermé" is never offered, even though its
    // dates cover every case.
    t.tarif(chambre, ferme, 0, 0, 0, false);
    // "Ailleurs" has a row only for "Autre", so it is never offered for Chambre.
    t.tarif(autre, ailleurs, 0, 0, 0);

    struct Cas {
        const char* libelle;
        int hebergement;
        QDate debut;
        QDate fin;
        QStringList attendus;
    };
    // Juin is offered when the arrival or the last night falls in June. It is not offered when
    // June lies wholly inside the stay (25 May to 5 July). The 7-night package needs at least 7
    // nights: 6 nights is refused, while 7, 9, 10 and 42 nights are accepted. A single price is
    // offered whatever the dates. An accommodation with no tariff rows gets nothing.
    const Cas lesCas[] = {
        {"arrivée dans la période, 6 nuits", chambre, jour(2024, 6, 28), jour(2024, 7, 3), {u"Juin"_qs}},
        {"dernière nuit dans la période", chambre, jour(2024, 5, 25), jour(2024, 6, 2), {u"Juin"_qs, u"semaine"_qs}},
        {"hors période, 3 nuits", chambre, jour(2024, 5, 1), jour(2024, 5, 3), {}},
        {"forfait de 7 nuits pour 7 nuits", chambre, jour(2024, 5, 1), jour(2024, 5, 7), {u"semaine"_qs}},
        {"forfait de 7 nuits pour 10 nuits", chambre, jour(2024, 5, 1), jour(2024, 5, 10), {u"semaine"_qs}},
        {"période au milieu du séjour", chambre, jour(2024, 5, 25), jour(2024, 7, 5), {u"semaine"_qs}},
        {"prix unique", simple, jour(2030, 1, 1), jour(2030, 1, 1), {u"Tarif simple"_qs}},
        {"tarifs non complétés", t.hebergement(u"Neuve"_qs), jour(2024, 6, 1), jour(2024, 6, 10), {}},
    };
    for (const Cas& cas : lesCas)
        EXPECT_EQ(t.tarification().TarifsPossibles(cas.hebergement, cas.debut, cas.fin), cas.attendus) << cas.libelle;
    // An empty list of tariffs shows no message; the caller shows messageAucunTarif when it needs
    // to.
    EXPECT_TRUE(t.messages().isEmpty());
}

TEST(TarifsPossibles, ChoixDuTarifDansLEditeur)
{
    // "semaine" sorts before "Week-end" although a plain code-unit order puts uppercase first, so
    // the sort ignores case.
    const QStringList tries = Tarification::trierTarifs({u"semaine"_qs, u"Juin"_qs, u"Week-end"_qs});
    EXPECT_EQ(tries, (QStringList{u"Juin"_qs, u"semaine"_qs, u"Week-end"_qs}));
    struct Cas {
        QStringList offerts;
        QString actuel;
        QString choisi;
    };
    // The current tariff is kept when it is offered and cleared when it is not ("Août"). With no
    // current tariff the first offered one is taken. With nothing offered the result is empty.
    for (const Cas& cas : {Cas{tries, u"semaine"_qs, u"semaine"_qs}, Cas{tries, u"Août"_qs, QString()},
             Cas{tries, QString(), u"Juin"_qs}, Cas{{}, QString(), QString()}})
        EXPECT_EQ(Tarification::choisirTarif(cas.offerts, cas.actuel), cas.choisi) << cas.actuel.toStdString();
    EXPECT_EQ(Tarification::messageAucunTarif(),
        u"Aucun tarif n'a été trouvé pour les dates mentionnées.\n"
        "Vérifiez dans le menu Paramétrages / Types de tarifs les "
        "dates de fin de validité des types de tarifs.\n"
        "Vérifiez également pour chaque hébergement, qu'au moins un "
        "type de tarif lui est applicable (dans le "
        "menu Paramétrages / Hébergements)"_qs);

    CatalogueTest t;
    const Maison m(t);
    // "Tarif simple" has no type row, so it maps to -1, the same as an unknown name.
    EXPECT_EQ(t.tarification().IdentifiantTarif(u"Tarif simple"_qs), -1);
    EXPECT_EQ(t.tarification().IdentifiantTarif(u"Semaine"_qs), m.semaine);
    EXPECT_EQ(t.tarification().IdentifiantTarif(u"Inconnu"_qs), -1);
}

TEST(PrixSejour, ForfaitProratiseAuCentime)
{
    CatalogueTest t;
    const Maison m(t);
    const int menage = t.item(typeprest::Prestation, u"Ménage"_qs);
    // Ménage is made a service with no VAT and a price of 12.5, to check that the price is passed
    // through whole.
    t.sql("UPDATE prestation SET SansTVA = 1, Prix = 12.5, Taux1 = 0, TVA1 = 0 WHERE Identifiant = ?", {menage});
    Tarification& tarif = t.tarification();
    // HT 636.36 × 10 / 7 = 909.0857 rounds to 909.09, and TVA 63.64 × 10 / 7 = 90.914 rounds to
    // 90.91. Together they make the 1000 gross.
    verifierMontants(tarif.PrixSejour(m.semaine, m.chambre, jour(2024, 7, 1), jour(2024, 7, 10)),
        {909.09, 0, 90.91, 0, 1000.00, 0, 1000.00}, "7 nuits de forfait pour 10");
    verifierMontants(tarif.PrixSejour(m.semaine, m.chambre, jour(2024, 7, 1), jour(2024, 7, 7)),
        {636.36, 0, 63.64, 0, 700, 0, 700}, "le forfait exact");
    // With tariff -1 the single price is used: 3 × 100 = 300, split at 10 % as 300 / 1.1 = 272.73
    // HT and 27.27 TVA.
    verifierMontants(tarif.PrixSejour(-1, m.simple, jour(2024, 7, 1), jour(2024, 7, 3)),
        {272.73, 0, 27.27, 0, 300, 0, 300}, "prix unique, 3 nuits");
    verifierMontants(tarif.PrixSejour(-1, menage, jour(2024, 7, 1), jour(2024, 7, 1)), {12.5, 0, 0, 0, 12.5, 0, 12.5},
        "service sans TVA");
    // Simple has no row for Semaine, so the price is zero. This is not an error: the check after
    // it expects no message.
    verifierMontants(tarif.PrixSejour(m.semaine, m.simple, jour(2024, 7, 1), jour(2024, 7, 3)), {}, "pas de tarif");
    EXPECT_TRUE(t.messages().isEmpty());

    // Reversed dates give zero amounts and the single error message checked next.
    verifierMontants(tarif.PrixSejour(m.semaine, m.chambre, jour(2024, 7, 10), jour(2024, 7, 1)), {}, "dates");
    EXPECT_EQ(t.messages(),
        QStringList{u"Erreur pendant la recherche du prix : La date de fin du séjour précède sa "
                    "date de début."_qs});
}

TEST(PrixSejour, ForfaitSansNombreDeJoursCompteUneNuit)
{
    CatalogueTest t;
    const Maison m(t);
    // With NbJours 0 the package counts as one night. Two nights then cost 2 × 700 = 1400, with HT
    // 2 × 636.36 and TVA 2 × 63.64.
    t.sql("UPDATE TypeTarif SET NbJours = 0");
    verifierMontants(t.tarification().PrixSejour(m.semaine, m.chambre, jour(2024, 7, 1), jour(2024, 7, 2)),
        {1272.72, 0, 127.28, 0, 1400, 0, 1400});
}

TEST(PrixParNuit, ValeursEnregistreesSurChaqueNuit)
{
    CatalogueTest t;
    const Maison m(t);
    // A second package of 3 nights at 100, so one night is an inexact third.
    const int forfait3 = t.typeTarif(u"Trois nuits"_qs, jour(2024, 1, 1), jour(2024, 12, 31), 3);
    t.tarif(m.chambre, forfait3, 90.91, 9.09, 100);
    struct Cas {
        const char* libelle;
        int tarif;
        int hebergement;
        int etat;
        TNuitee attendu;
    };
    // The last int is the night's state: 3 and 2 both give a priced night, 0 gives a zero night
    // with IdTarif -1. Each part is the stay's part divided by its nights, e.g. 272.73 / 3 for
    // three nights of Simple. Total is not among the parts compared below.
    const Cas lesCas[] = {
        {"100 la nuit", -1, m.simple, 3, {-1, 100, {272.73 / 3, 0, 27.27 / 3, 0, 300.0 / 3, 0, 0}}},
        {"forfait de 3 nuits à 100", forfait3, m.chambre, 2,
            {forfait3, 100.0 / 3, {90.91 / 3, 0, 9.09 / 3, 0, 100.0 / 3, 0, 0}}},
        {"fermeture", forfait3, m.chambre, 0, {-1, 0, {0, 0, 0, 0, 0, 0, 0}}},
    };
    for (const Cas& cas : lesCas) {
        const TNuitee n
            = t.tarification().PrixParNuit(cas.tarif, cas.hebergement, jour(2024, 7, 1), jour(2024, 7, 3), cas.etat);
        EXPECT_EQ(n.IdTarif, cas.attendu.IdTarif) << cas.libelle;
        EXPECT_DOUBLE_EQ(n.PrixUnit, cas.attendu.PrixUnit) << cas.libelle;
        EXPECT_DOUBLE_EQ(n.parts.HT1, cas.attendu.parts.HT1) << cas.libelle;
        EXPECT_DOUBLE_EQ(n.parts.TVA1, cas.attendu.parts.TVA1) << cas.libelle;
        EXPECT_DOUBLE_EQ(n.parts.TTC1, cas.attendu.parts.TTC1) << cas.libelle;
        EXPECT_EQ(n.parts.HT2, 0) << cas.libelle;
    }
    // State 3 on the 3-night package gives the same unit price as state 2, 100 / 3 as a double.
    EXPECT_DOUBLE_EQ(t.tarification().PrixParNuit(forfait3, m.chambre, jour(2024, 7, 1), jour(2024, 7, 3), 3).PrixUnit,
        33.333333333333336);
}

TEST(PrixPlanning, SommeDesNuitsEnregistrees)
{
    CatalogueTest t;
    const Maison m(t);
    // The per-night values of a 3-night stay, written on each of its nights below.
    const TNuitee nuit = t.tarification().PrixParNuit(m.semaine, m.chambre, jour(2024, 7, 1), jour(2024, 7, 3), 3);
    for (int j = 1; j <= 3; ++j) t.planning(m.chambre, jour(2024, 7, j), 1, 3, m.semaine, nuit);
    // A row on the 4th lies outside the 1 to 3 July range summed below.
    t.planning(m.chambre, jour(2024, 7, 4), 2, 3, m.semaine, nuit); // another stay
    // A row of another accommodation on a day inside the range; it must not enter Chambre's sum.
    t.planning(m.simple, jour(2024, 7, 2), 1, 3, -1, nuit);
    const TMontantsTVA somme = t.tarification().PrixPlanning(m.semaine, m.chambre, jour(2024, 7, 1), jour(2024, 7, 3));
    const TMontantsTVA prix = t.tarification().PrixSejour(m.semaine, m.chambre, jour(2024, 7, 1), jour(2024, 7, 3));
    // The sum of the three recorded nights must give back the stay price computed directly.
    verifierMontants(somme, {prix.HT1, prix.HT2, prix.TVA1, prix.TVA2, prix.TTC1, prix.TTC2, prix.Total});
    // The recorded rows carry the Semaine tariff, so asking for tariff -1 finds none and sums to
    // zero.
    verifierMontants(t.tarification().PrixPlanning(-1, m.chambre, jour(2024, 7, 1), jour(2024, 7, 3)), {});
}

TEST(CalculerTotalSejour, RemiseDeDixPourCentRepartieAuCentime)
{
    CatalogueTest t;
    const Maison m(t);
    // 10 % off the 1000 of ten nights: 909.09 × 0.9 = 818.181 gives 818.18 HT and 81.82 TVA, for
    // 900 gross.
    const TTotalSejour total = t.tarification().CalculerTotalSejour(dixNuits(10, remise::Pourcentage));
    verifierMontants(total.AvantRemise, {909.09, 0, 90.91, 0, 1000, 0, 1000}, "avant remise");
    verifierMontants(total.Montants, {818.18, 0, 81.82, 0, 900, 0, 900}, "après remise");
    ASSERT_EQ(total.Lignes.size(), 1);
    EXPECT_EQ(total.Lignes[0].Tarif, u"Semaine"_qs);
    EXPECT_TRUE(total.Lignes[0].AvecPrix);
    // The line keeps its price before the discount.
    EXPECT_DOUBLE_EQ(total.Lignes[0].Prix.Total, 1000);

    // RepartirRemise takes the amounts after and before the discount. Its parts are what the
    // discount removed: 909.09 − 818.18 = 90.91 HT.
    const TMontantsTVA d = Tarification::RepartirRemise(total.Montants, total.AvantRemise);
    verifierMontants(d, {90.91, 0, 9.09, 0, 100, 0, 100}, "ligne de remise");
    EXPECT_NEAR(d.TTC1 + d.TTC2, 100, 1e-9);
    // Each part of the discount line is what the discount took off that part.
    EXPECT_NEAR(d.HT1 + total.Montants.HT1, total.AvantRemise.HT1, 1e-9);
    EXPECT_NEAR(d.TVA1 + total.Montants.TVA1, total.AvantRemise.TVA1, 1e-9);
    EXPECT_TRUE(t.messages().isEmpty());
}

TEST(CalculerTotalSejour, RemisesQuiPrennentToutOuPlus)
{
    struct Cas {
        const char* libelle;
        double valeur;
        int type;
        std::array<double, 7> montants; // the reservation
        std::array<double, 7> remise; // the discount line's parts, before negation
    };
    // A discount in euros above the total is applied as is: 1000 − 1500 = −500 gross, and HT
    // 909.09 − 1363.64 = −454.55. A percentage above 100 behaves as 100 %. The discount line still
    // shows 1000, not 1500.
    const Cas lesCas[] = {
        // As the amounts say: the total goes below zero, and so do the parts; the discount
        // line is what was taken off each part.
        {"1500 € sur 1000", 1500, remise::Euros, {-454.55, 0, -45.45, 0, -500, 0, -500},
            {1363.64, 0, 136.36, 0, 1500, 0, 1500}},
        {"1000 € sur 1000", 1000, remise::Euros, {0, 0, 0, 0, 0, 0, 0}, {909.09, 0, 90.91, 0, 1000, 0, 1000}},
        {"100 %", 100, remise::Pourcentage, {0, 0, 0, 0, 0, 0, 0}, {909.09, 0, 90.91, 0, 1000, 0, 1000}},
        {"150 % compte pour 100 %", 150, remise::Pourcentage, {0, 0, 0, 0, 0, 0, 0},
            {909.09, 0, 90.91, 0, 1000, 0, 1000}},
    };
    for (const Cas& cas : lesCas) {
        CatalogueTest t;
        const Maison m(t);
        const TTotalSejour total = t.tarification().CalculerTotalSejour(dixNuits(cas.valeur, cas.type));
        verifierMontants(total.Montants, cas.montants, cas.libelle);
        const TMontantsTVA d = Tarification::RepartirRemise(total.Montants, total.AvantRemise);
        verifierMontants(d, cas.remise, cas.libelle);
        // Whatever the discount, each part of the discount line stays non-negative, and its total
        // is a finite number.
        for (double partie : {d.HT1, d.HT2, d.TVA1, d.TVA2, d.TTC1, d.TTC2}) EXPECT_GE(partie, 0) << cas.libelle;
        EXPECT_TRUE(std::isfinite(d.Total)) << cas.libelle;
        EXPECT_TRUE(t.messages().isEmpty()) << cas.libelle;
    }
}

// The discounted amounts t and the discount line d keep HT + TVA = TTC for each rate and gross
// parts that make their total, and together give back the undiscounted parts, to the cent.
namespace {
// True when the discounted amounts, the discount line and their sum all agree with the
// undiscounted parts to under half a cent.
bool remiseAuCentime(const TMontantsTVA& avant, const TMontantsTVA& t, const TMontantsTVA& d)
{
    // The tolerance is under half a cent, so a one-cent slip always fails.
    const auto egaux = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    // Both t and d must hold HT + TVA = TTC for each rate, and gross parts that add up to the
    // total.
    for (const TMontantsTVA& m : {t, d})
        if (!egaux(m.HT1 + m.TVA1, m.TTC1) || !egaux(m.HT2 + m.TVA2, m.TTC2) || !egaux(m.TTC1 + m.TTC2, m.Total))
            return false;
    // The two together must give back every undiscounted part, the total included.
    const TMontantsTVA somme = t + d;
    return egaux(somme.HT1, avant.HT1) && egaux(somme.HT2, avant.HT2) && egaux(somme.TVA1, avant.TVA1)
        && egaux(somme.TVA2, avant.TVA2) && egaux(somme.TTC1, avant.TTC1) && egaux(somme.TTC2, avant.TTC2)
        && egaux(somme.Total, avant.Total);
}
} // namespace

// Discounts whose parts, each scaled and rounded on its own, used to miss a cent: the
// discounted amounts and the discount line keep HT + TVA = TTC for each rate, their gross parts
// make their total, and together they give back the undiscounted parts.
TEST(Remise, PartiesAuCentimeApresRemise)
{
    struct Cas {
        const char* libelle;
        TMontantsTVA avant;
        double valeur;
        int type;
        std::array<double, 7> apres;
        std::array<double, 7> ligne; // the discount line's parts, before negation
    };
    // First case: 10 % off HT 638.55 is 574.695 and off TVA 63.85 is 57.465. Rounding each gives
    // 574.70 + 57.47 = 632.17, not 632.16, so one part gives up the cent: 574.69 + 57.47 = 632.16.
    // The euro cases split 25 over two rates in proportion to each rate, to the cent.
    const Cas lesCas[] = {
        {"5 nuits, 10 % : 574,69 + 57,46 <> 632,16", {638.55, 0, 63.85, 0, 702.40, 0, 702.40}, 10, remise::Pourcentage,
            {574.69, 0, 57.47, 0, 632.16, 0, 632.16}, {63.86, 0, 6.38, 0, 70.24, 0, 70.24}},
        {"2 nuits, 10 % : la ligne de remise prenait 9,24 au lieu de 9,25 de HT",
            {92.44, 0, 9.24, 0, 101.68, 0, 101.68}, 10, remise::Pourcentage, {83.19, 0, 8.32, 0, 91.51, 0, 91.51},
            {9.25, 0, 0.92, 0, 10.17, 0, 10.17}},
        {"deux taux, 25 € : 78,25 + 32,74 <> 111", {87.16, 33.43, 8.72, 6.69, 95.88, 40.12, 136}, 25, remise::Euros,
            {71.14, 27.28, 7.12, 5.46, 78.26, 32.74, 111}, {16.02, 6.15, 1.60, 1.23, 17.62, 7.38, 25}},
        {"deux taux, 25 €, le taux 2 plus grand : 33,91 + 237,40 <> 271,32",
            {33.67, 216.07, 3.37, 43.21, 37.04, 259.28, 296.32}, 25, remise::Euros,
            {30.83, 197.84, 3.08, 39.57, 33.91, 237.41, 271.32}, {2.84, 18.23, 0.29, 3.64, 3.13, 21.87, 25}},
        {"sans remise, les parties restent", {87.16, 33.43, 8.72, 6.69, 95.88, 40.12, 136}, 0, remise::Euros,
            {87.16, 33.43, 8.72, 6.69, 95.88, 40.12, 136}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Cas& cas : lesCas) {
        // The discount is applied first; the discount line is then derived from the result and the
        // undiscounted amounts, in that order.
        const TMontantsTVA t = calculs::appliquerRemise(cas.avant, cas.valeur, cas.type);
        const TMontantsTVA d = calculs::repartirRemise(t, cas.avant);
        verifierMontants(t, cas.apres, cas.libelle);
        verifierMontants(d, cas.ligne, cas.libelle);
        EXPECT_TRUE(remiseAuCentime(cas.avant, t, d)) << cas.libelle;
    }
}

// The same over a range of stays priced as the editor prices them: nights of a tariff typed
// gross at 10 %, a service at 20 % or none, discounts in percent and in euros.
TEST(Remise, PartiesAuCentimeSurUneGammeDeSejours)
{
    int cas = 0;
    int echecs = 0;
    std::string premier;
    // Gross night prices go from 30.00 to 400.00 in steps of 0.97, which is 382 prices.
    for (int centimes = 3000; centimes <= 40000; centimes += 97) {
        const double ttc = centimes / 100.0;
        // The HT comes from the gross price at 10 %; TVA is the remainder rounded to the cent, so
        // HT + TVA = TTC from the start.
        const double ht = montantHT(ttc, 10);
        const TMontantsTVA tarif{ht, 0, round2(ttc - ht), 0, ttc, 0, ttc};
        for (int nuits = 1; nuits <= 7; ++nuits) {
            // The stay has either no service or a service of 45 gross at 20 %, held on rate 2 so
            // that both rates get used.
            for (const TMontantsTVA& service : {TMontantsTVA{}, TMontantsTVA{0, 37.5, 0, 7.5, 0, 45, 45}}) {
                TMontantsTVA avant = calculs::prixProrata(tarif, 1, nuits, false) + service;
                // The total is rounded to the cent after adding the parts, so that it stays a
                // whole number of cents.
                avant.Total = round2(avant.Total);
                for (const auto& [valeur, type] :
                    {std::pair{10.0, int(remise::Pourcentage)}, std::pair{15.0, int(remise::Pourcentage)},
                        std::pair{25.0, int(remise::Euros)}, std::pair{33.33, int(remise::Euros)}}) {
                    ++cas;
                    const TMontantsTVA t = calculs::appliquerRemise(avant, valeur, type);
                    const TMontantsTVA d = calculs::repartirRemise(t, avant);
                    // echecs counts every failing case, but only the first one is described, to
                    // keep the output short.
                    if (!remiseAuCentime(avant, t, d) && echecs++ == 0)
                        premier = std::to_string(ttc) + " x " + std::to_string(nuits) + " nuits, remise "
                            + std::to_string(valeur);
                }
            }
        }
    }
    // 382 prices × 7 stay lengths × 2 service choices × 4 discounts gives 21392 cases.
    EXPECT_GT(cas, 20000);
    EXPECT_EQ(echecs, 0) << "premier : " << premier;
}

TEST(CalculerTotalSejour, LignesServicesRepasEtSoldes)
{
    CatalogueTest t;
    const Maison m(t);
    TDonneesSejour s = dixNuits();
    s.DateFin = jour(2024, 7, 3); // 3 nights: Chambre has no 3-night tariff, Simple costs 300
    s.TarifChoisi = u"Tarif simple"_qs;
    // Simple is selected and takes the stay's chosen tariff. The first Chambre line is not
    // selected but shows a price, so it counts at its own Semaine tariff. The second Chambre line
    // shows no price and counts for nothing. The last line shows a price but has no tariff, so it
    // also counts for nothing.
    s.Lignes = {ligne(u"Simple"_qs), ligne(u"Chambre"_qs, u"Semaine"_qs, false, true),
        ligne(u"Chambre"_qs, u"Semaine"_qs, false, false), ligne(u"Chambre"_qs, QString(), false, true)};
    s.Prestations = TMontantsTVA{10, 0, 1, 0, 11, 0, 11};
    s.Repas = TMontantsTVA{20, 0, 2, 0, 22, 0, 22};
    s.AvecAcompte = true;
    s.DejaPaye = 100;
    const TTotalSejour total = t.tarification().CalculerTotalSejour(s);
    // 300 + the shown package line at 3/7 of 700 (300) + 11 + 22.
    verifierMontants(total.Montants, {272.73 + 272.73 + 10 + 20, 0, 27.27 + 27.27 + 1 + 2, 0, 633, 0, 633});
    // 30 % of 633 = 189.9.
    EXPECT_DOUBLE_EQ(total.Acompte, 189.9) << "30 % by the options";
    ASSERT_TRUE(total.ResteDu.has_value());
    // The remaining amount is 633 − 100 already paid = 533.
    EXPECT_DOUBLE_EQ(*total.ResteDu, 533);
    EXPECT_EQ(total.Lignes[0].Tarif, u"Tarif simple"_qs);
    EXPECT_DOUBLE_EQ(total.Lignes[0].Prix.Total, 300);
    EXPECT_FALSE(total.Lignes[2].AvecPrix) << "lines not selected keep what they show";

    // A selected line without any tariff counts as nothing until it is given one.
    s.TarifChoisi.clear();
    // A selected line follows the stay's chosen tariff, not its own. With none chosen it is not
    // priced, and only services and meals count: 11 + 22 = 33.
    s.Lignes = {ligne(u"Simple"_qs, u"Tarif simple"_qs, true, true)};
    const TTotalSejour sansTarif = t.tarification().CalculerTotalSejour(s);
    EXPECT_FALSE(sansTarif.Lignes[0].AvecPrix);
    EXPECT_DOUBLE_EQ(sansTarif.Montants.Total, 33);
}

TEST(CalculerTotalSejour, ReservationBloqueeAuPrixEnregistre)
{
    CatalogueTest t;
    const Maison m(t);
    // The nights are recorded at the price of the day; the tariff rows are then zeroed.
    const TNuitee nuit = t.tarification().PrixParNuit(m.semaine, m.chambre, jour(2024, 7, 1), jour(2024, 7, 10), 3);
    for (int j = 1; j <= 10; ++j) t.planning(m.chambre, jour(2024, 7, j), 1, 3, m.semaine, nuit);
    t.sql("UPDATE Tarifs SET HT1 = 0, TVA1 = 0, TTC1 = 0, Prix = 0"); // changed since
    TDonneesSejour s = dixNuits();
    s.Bloquee = true;
    // A locked reservation is priced from the values recorded in the planning, so it keeps its
    // 1000.
    EXPECT_NEAR(t.tarification().CalculerTotalSejour(s).Montants.Total, 1000, 1e-9);
    s.Bloquee = false;
    // Unlocked, the same stay is priced from the current, zeroed tariffs.
    EXPECT_EQ(t.tarification().CalculerTotalSejour(s).Montants.Total, 0);
}

TEST(CalculerTotalSejour, Commissions)
{
    struct Cas {
        const char* libelle;
        int mode; // -1: no type chosen
        double valeur;
        std::optional<double> saisie;
        double attendu;
    };
    // 5 nights at 100 and 100 of services, then 10 % off: 600 before discount, 540 after.
    const Cas lesCas[] = {
        {"aucun type", -1, 0, 25.0, 0},
        {"montant libre saisi", 0, 30, 25.0, 25},
        {"montant libre par défaut", 0, 30, std::nullopt, 30},
        {"par nuit", 1, 2, std::nullopt, 10},
        {"par réservation", 2, 40, std::nullopt, 40},
        {"pourcentage des nuitées", 3, 10, std::nullopt, 50},
        {"pourcentage de la réservation", 4, 10, std::nullopt, 54},
        {"mode inconnu", 7, 10, std::nullopt, 0},
    };
    // 1 to 5 July is 5 nights at 100, making 500 of nights. Adding 100 of services gives 600, and
    // 10 % off leaves 540. Mode 0 takes the entered amount, or else the type's value. Mode 1 is 2
    // × 5 nights = 10. Mode 2 is 40 per reservation. Mode 3 is 10 % of the 500 of nights, before
    // the discount. Mode 4 is 10 % of the 540 after the discount. Any other mode, or no type at
    // all, gives 0, even with an amount entered.
    for (const Cas& cas : lesCas) {
        CatalogueTest t;
        const Maison m(t);
        TDonneesSejour s;
        s.Lignes = {ligne(u"Simple"_qs)};
        s.TarifChoisi = u"Tarif simple"_qs;
        s.DateDeb = jour(2024, 7, 1);
        s.DateFin = jour(2024, 7, 5);
        s.Prestations = TMontantsTVA{90.91, 0, 9.09, 0, 100, 0, 100};
        s.ValRemise = 10;
        s.TypeRemise = remise::Pourcentage;
        s.MontantComSaisi = cas.saisie;
        if (cas.mode >= 0) {
            t.typeCom(u"Agence"_qs, cas.mode, cas.valeur);
            s.TypeCom = u"Agence"_qs;
        }
        const TTotalSejour total = t.tarification().CalculerTotalSejour(s);
        EXPECT_DOUBLE_EQ(total.Montants.Total, 540) << cas.libelle;
        EXPECT_DOUBLE_EQ(total.MontantCom, cas.attendu) << cas.libelle;
        EXPECT_TRUE(t.messages().isEmpty()) << cas.libelle;
    }
}

TEST(TypeCommission, ParNom)
{
    CatalogueTest t;
    t.typeCom(u"Agence"_qs, 3, 12.5);
    // A type with only a name; its empty mode and value read back as 0, without a message.
    t.sql("INSERT INTO TypeCom (Identifiant, Nom) VALUES (9, 'Vide')");
    EXPECT_EQ(t.tarification().TypeCommission(u"Agence"_qs), (TCommission{3, 12.5}));
    EXPECT_EQ(t.tarification().TypeCommission(u"Vide"_qs), (TCommission{0, 0}));
    EXPECT_TRUE(t.messages().isEmpty());
    EXPECT_EQ(t.tarification().TypeCommission(u"Inconnu"_qs), (TCommission{-1, 0}));
    EXPECT_EQ(t.messages(), QStringList{u"Le type de commission Inconnu n'a pas été trouvé dans la table."_qs});
    // Clears the recorded dialogues so that the next check sees only new messages.
    t.env.dialogues.vider();
    t.sql("DROP TABLE TypeCom");
    // An empty name gives {-1, 0} without touching the table: it is dropped just before, and no
    // error message appears.
    EXPECT_EQ(t.tarification().TypeCommission(QString()), (TCommission{-1, 0})) << "the table is not read";
    EXPECT_TRUE(t.messages().isEmpty());
}

TEST(CalculerAcompte, SelonLesOptions)
{
    struct Cas {
        const char* libelle;
        bool avec;
        int modeArrhes;
        double pourcent;
        int arrondi;
        double total;
        double attendu;
    };
    // ModeArrhes 0 takes a percentage of the total; 1 takes the fixed ArrhesDefaut of 80.
    // ArrondiAcompte works on 30 % of 155 = 46.5 as follows. With 0 it rounds to the cent (46.50),
    // and with 1 it goes down to the euro (46; 29.997 gives 29; 30 stays 30). With 2 it rounds
    // half to even (46.5 gives 46, while 47.5 gives 48). With 3 it does not round (3.333). When no
    // deposit is asked for, the result is 0 whatever the options.
    const Cas lesCas[] = {
        {"au centime", true, 0, 30, 0, 155, 46.50},
        {"euro inférieur", true, 0, 30, 1, 155, 46},
        {"euro inférieur, juste sous l'euro (29,997)", true, 0, 30, 1, 99.99, 29},
        {"euro inférieur, euro rond", true, 0, 30, 1, 100, 30},
        {"euro le plus proche, moitié vers le pair", true, 0, 30, 2, 155, 46},
        {"euro le plus proche, moitié vers le pair au-dessus", true, 0, 50, 2, 95, 48},
        {"sans arrondi", true, 0, 10, 3, 33.33, 3.333},
        {"pas d'acompte demandé", false, 0, 30, 0, 155, 0},
        {"montant fixe", true, 1, 30, 0, 155, 80},
    };
    for (const Cas& cas : lesCas) {
        CatalogueTest t;
        t.options({{"ModeArrhes", cas.modeArrhes}, {"PourcentAcompte", cas.pourcent}, {"ArrondiAcompte", cas.arrondi},
            {"ArrhesDefaut", 80}});
        EXPECT_DOUBLE_EQ(t.tarification().CalculerAcompte(cas.avec, cas.total), cas.attendu) << cas.libelle;
    }
}

TEST(CalculerAcompte, MontantFixeSaisiConserveDansLeTotal)
{
    CatalogueTest t;
    const Maison m(t);
    // Fixed deposit mode, with a default of 80.
    t.options({{"ModeArrhes", 1}, {"ArrhesDefaut", 80}});
    TDonneesSejour s = dixNuits();
    s.AvecAcompte = true;
    EXPECT_DOUBLE_EQ(t.tarification().CalculerTotalSejour(s).Acompte, 80);
    s.AcompteAffiche = 150;
    // In fixed mode an amount already shown on the stay, 150, is kept instead of the default.
    EXPECT_DOUBLE_EQ(t.tarification().CalculerTotalSejour(s).Acompte, 150);
    t.options({{"ModeArrhes", 0}, {"PourcentAcompte", 25}});
    // In percent mode the shown 150 is ignored and 25 % of 1000 is recomputed.
    EXPECT_DOUBLE_EQ(t.tarification().CalculerTotalSejour(s).Acompte, 250) << "a percentage is recomputed";
}

TEST(AcompteParDefaut, OptionAvecAcompte)
{
    CatalogueTest t;
    // With the options left at their defaults, a deposit is asked for.
    EXPECT_TRUE(t.tarification().AcompteParDefaut());
    t.options({{"AvecAcompte", 0}});
    EXPECT_FALSE(t.tarification().AcompteParDefaut());
}
