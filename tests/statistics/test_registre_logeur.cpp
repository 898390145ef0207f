/*
 * Checks the host register for one month, on the billing fixture's guests, reservations, rooms and
 * nights. CalculerRegistreLogeur receives the typed tax price, the month's last day and then its
 * first day. It returns one line per stay that has nights in the month, with arrival and departure
 * clipped to the month, and writes the same lines into Editions. The typed price is parsed: a
 * valid price is saved both in options and in memory, while an invalid one is reported in a dialog
 * and counted as zero. The last test prints the register through etatRegistreLogeur and
 * donneesRegistreLogeur and reads the PDF back.
 */
#include "billing/FacturationTest.h"

#include "editions/OutilsPdf.h"
#include "editions/Rendu.h"
#include "statistics/RegistreLogeur.h"

#include <QTemporaryDir>

namespace velorin::test {
namespace {

class RegistreLogeurTest : public FacturationTest {
protected:
    // A stay of the guest with that many persons, from deb to fin (last night).
    int sejour(int client, const QDate& deb, const QDate& fin, int nbPers = 2)
    {
        const int id = reservation(client, deb, fin);
        // The reservation helper takes no person count, so the count is set afterwards.
        sql("UPDATE Reservation SET NbPers = ? WHERE Identifiant = ?", {nbPers, id});
        // A room per stay: stays may overlap.
        nuits(id, chambre(QStringLiteral("Chambre %1").arg(id)), deb, fin);
        return id;
    }
    TRegistreLogeur registre(const QString& prix, int annee, int mois)
    {
        const QDate premier(annee, mois, 1);
        // The last day comes first: for February 2026, premier.addMonths(1).addDays(-1) gives
        // 28/02/2026.
        return RegistreLogeur(velorin.commun(), velorin.options())
            .CalculerRegistreLogeur(prix, premier.addMonths(1).addDays(-1), premier);
    }
    // Reads the price saved in the options table, as opposed to the in-memory copy.
    double prixStocke() { return valeur("SELECT PrixTaxeSej FROM options").toDouble(); }
    // Every dialog shown during a calculation, joined; empty when none was shown.
    QString messages() const { return env.dialogues.textes().join("\n"); }
};

// Arrival and departure are clipped to the month; a stay over the whole month is in it.
TEST_F(RegistreLogeurTest, StaysOverlappingTheMonthWithTheirNightsInIt)
{
    // The spaces around the first name are dropped in the printed name "Anne Martin".
    const int martin = hote("Martin", " Anne ");
    const int durand = hote("Durand", "Paul");
    // A contact of type 3 has a stay but gets no line in the register.
    const int organisme = contact(3, "Office");
    sejour(martin, QDate(2026, 1, 28), QDate(2026, 2, 2), 2); // 28 January, last night 2 February
    sejour(durand, QDate(2026, 1, 20), QDate(2026, 3, 5), 3); // over the whole of February
    sejour(durand, QDate(2026, 2, 10), QDate(2026, 2, 12), 2); // 3 nights inside
    sejour(organisme, QDate(2026, 2, 10), QDate(2026, 2, 12), 9); // not a guest
    sejour(martin, QDate(2026, 3, 1), QDate(2026, 3, 2), 1); // after the month

    // pers, nuits, taxe and nuitees are the persons, nights, tax and person-nights of a line.
    struct Attendu {
        QString nom;
        QDate arrivee, depart;
        double pers, nuits, taxe, nuitees;
    };
    const struct {
        int mois;
        QList<Attendu> lignes;
    } cas[] = {
        {1,
            {{"Paul Durand", QDate(2026, 1, 20), QDate(2026, 2, 1), 3, 12, 28.8, 36},
                {"Anne Martin", QDate(2026, 1, 28), QDate(2026, 2, 1), 2, 4, 6.4, 8}}},
        {2,
            {{"Paul Durand", QDate(2026, 2, 1), QDate(2026, 3, 1), 3, 28, 67.2, 84},
                {"Anne Martin", QDate(2026, 2, 1), QDate(2026, 2, 3), 2, 2, 3.2, 4},
                {"Paul Durand", QDate(2026, 2, 10), QDate(2026, 2, 13), 2, 3, 4.8, 6}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.mois);
        const TRegistreLogeur r = registre("0,80", 2026, c.mois);
        ASSERT_EQ(r.lignes.size(), c.lignes.size());
        for (int i = 0; i < r.lignes.size(); ++i) {
            const TLigneRegistre& l = r.lignes[i];
            const Attendu& a = c.lignes[i];
            // Ident1 is the month number and Ident2 the 1-based rank of the line.
            EXPECT_EQ(l.Ident1, c.mois);
            EXPECT_EQ(l.Ident2, i + 1);
            EXPECT_EQ(l.Intitule1, a.nom);
            EXPECT_EQ(l.Date1, a.arrivee);
            EXPECT_EQ(l.Date2, a.depart);
            EXPECT_EQ(l.Valeur1, a.pers);
            EXPECT_EQ(l.Valeur2, a.nuits);
            EXPECT_NEAR(l.Valeur3, a.taxe, 1e-9);
            EXPECT_EQ(l.Valeur4, a.nuitees);
        }
        EXPECT_EQ(r.lignes.first().Intitule2, c.mois == 1 ? "janvier 2026" : "février 2026");
        // Editions holds the very lines handed back.
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM Editions").toInt(), c.lignes.size());
        EXPECT_EQ(
            valeur("SELECT Date2 FROM Editions WHERE Ident2 = 1").toString(), iso(c.lignes.first().depart).toString());
        // The tax summed in Editions: 28.8 + 6.4 = 35.2 in January, and 67.2 + 3.2 + 4.8 = 75.2 in
        // February.
        EXPECT_NEAR(valeur("SELECT SUM(Valeur3) FROM Editions").toDouble(), c.mois == 1 ? 35.2 : 75.2, 1e-9);
    }
    EXPECT_EQ(registre("0,80", 2026, 2).SousTitre, "Pour la période du 01/02/2026 au 28/02/2026");
    // April has no stay. Its run leaves Editions empty, so each run replaces the rows of the
    // previous one.
    EXPECT_TRUE(registre("1", 2026, 4).lignes.isEmpty());
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Editions").toInt(), 0);
}

// A readable price is stored (and kept in memory); anything else is told, taxed 0, not stored.
TEST_F(RegistreLogeurTest, ThePriceTypedIsStoredOnlyWhenValid)
{
    // Two persons for the nights of 1, 2 and 3 May give 6 person-nights, so the tax is 6 times the
    // price.
    sejour(hote("Martin"), QDate(2026, 5, 1), QDate(2026, 5, 3), 2);
    const QString refus
        = "Le prix de taxe de séjour indiqué est incorrect. Il sera remplacé par zéro dans cette édition.";
    const struct {
        const char* texte;
        bool valide;
        double prix;
    } cas[] = {
        {"0.80", true, 0.8},
        {"0,80", true, 0.8},
        {"1", true, 1},
        {",5", true, 0.5},
        {"0", true, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"1,2,3", false, 0},
        {"-", false, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        // The saved price, the in-memory price and the dialogs are reset for each case, so one
        // case's save cannot hide the next case's result.
        sql("UPDATE options SET PrixTaxeSej = 1.5");
        velorin.options().setPrixTaxeSejMemoire(1.5);
        env.dialogues.vider();
        const TRegistreLogeur r = registre(c.texte, 2026, 5);
        ASSERT_EQ(r.lignes.size(), 1);
        EXPECT_NEAR(r.lignes[0].Valeur3, 2 * 3 * c.prix, 1e-9);
        EXPECT_EQ(messages(), c.valide ? QString() : refus);
        // A refused price leaves the saved 1.5 in place.
        EXPECT_NEAR(prixStocke(), c.valide ? c.prix : 1.5, 1e-9);
        EXPECT_NEAR(velorin.options().memoire().PrixTaxeSej, c.valide ? c.prix : 1.5, 1e-9);
    }
}

// The printed register: headings, lines, the month's totals.
TEST_F(RegistreLogeurTest, ThePdfShowsTheLinesAndTheMonthsTotals)
{
    sejour(hote("Martin", "Anne"), QDate(2026, 1, 28), QDate(2026, 2, 2), 2);
    sejour(hote("Durand", "Paul"), QDate(2026, 2, 10), QDate(2026, 2, 12), 3);
    const TRegistreLogeur r = registre("0,80", 2026, 2);
    Etat etat = etatRegistreLogeur();
    // The subtitle is set on the layout before rendering; the lines come from
    // donneesRegistreLogeur.
    etat.definirTexte("SousTitreRegistre", r.SousTitre);
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath("registre.pdf");
    ASSERT_TRUE(Rendu(etat, donneesRegistreLogeur(r)).ecrirePdf(pdf, "Registre du logeur"));
    const QStringList pages = pagesTexte(pdf);
    ASSERT_EQ(pages.size(), 1);
    // simplified collapses the spaces between columns into single spaces, which the expected
    // strings rely on.
    const QString texte = pages[0].simplified();
    for (const char* attendu : {"Registre du logeur", "Pour la période du 01/02/2026 au 28/02/2026", "Dates", "Arrivée",
             "Départ", "Nom et prénom", "Nb pers.", "Nb nuits", "Nb nuitées", "Valeur taxe",
             "01/02/2026 03/02/2026 Anne Martin 2 2 4 3,20", "10/02/2026 13/02/2026 Paul Durand 3 3 9 7,20",
             "Total février 2026 5 13 10,40"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // The register is printed on A4 in portrait.
    EXPECT_TRUE(poppler("pdfinfo", {pdf}).contains("595 x 842 pts (A4)"));

    // An empty month prints its headings.
    const TRegistreLogeur vide = registre("0,80", 2026, 8);
    ASSERT_TRUE(Rendu(etatRegistreLogeur(), donneesRegistreLogeur(vide)).ecrirePdf(pdf, "Registre du logeur"));
    EXPECT_TRUE(pagesTexte(pdf).value(0).contains("Nom et prénom"));
}

} // namespace
} // namespace velorin::test
