/*
 * Checks the tourist-tax code at three levels. calculerTaxe is tested on stays computed by hand,
 * and verifierParam on settings with one field spoiled at a time. A TaxeSejour object on the
 * fixture's database covers saved settings, exemptions and a quarter's declaration. The
 * declaration's CSV is read back by Python's csv module, and its totals are compared with the
 * declaration's own and with the printed grouped list.
 */
#include "FacturationTest.h"

#include "billing/TaxeSejour.h"
#include "editions/ListeGroupee.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace velorin;
using namespace velorin::test;

namespace {

// Consecutive nights starting from premiere; nombre 0 gives an empty list.
QList<QDate> nuitsDu(const QDate& premiere, int nombre)
{
    QList<QDate> nuits;
    for (int i = 0; i < nombre; ++i) nuits << premiere.addDays(i);
    return nuits;
}

// A fixed tariff from debut. The 0 fills the percentage field; departement and region are the
// additional percentages, so fixe(…, 0.88, 10) means 0.88 + 10 %.
TarifTaxe fixe(const QDate& debut, double tarif, double departement = 0, double region = 0)
{
    return {debut, TarifTaxe::Regime::Fixe, tarif, 0, departement, region};
}

} // namespace

// The tax of a stay against amounts computed by hand, as a commune's statement computes them.
TEST(TaxeSejour, CalculeeCommeLaCommune)
{
    const QDate juillet(2026, 7, 1);
    // Each case gives the tariffs, the stay (nights, prices per night, persons, exemptions), the
    // expected amount and the count of taxed persons.
    struct Cas {
        const char* nom;
        QList<TarifTaxe> tarifs;
        SejourTaxe sejour;
        double attendu;
        int taxees;
    };
    const QList<double> cent20(3, 120.0);
    const QList<Cas> cas{
        // 2 × 3 × 0,88 = 5,28, + 10 % = 5,808.
        {"deux adultes et un enfant, 0,88 € + 10 %", {fixe(QDate(2026, 1, 1), 0.88, 10)},
            {nuitsDu(juillet, 3), {}, 3, {{MotifExoneration::Mineur, 1}}}, 5.81, 2},
        // 5 % of 120 / 2 = 3,00 a person and night, capped at 2,30: 2 nights × 2 persons.
        {"non classé, 5 % plafonné", {{QDate(2026, 1, 1), TarifTaxe::Regime::Pourcentage, 2.30, 5}},
            {nuitsDu(juillet, 2), cent20, 2}, 9.20, 2},
        // 5 % of 40 / 2 = 1,00, under the cap, + 10 % department + 15 % region = 1,25.
        {"non classé sous le plafond, taxes additionnelles",
            {{QDate(2026, 1, 1), TarifTaxe::Regime::Pourcentage, 2.30, 5, 10, 15}}, {nuitsDu(juillet, 2), {40, 40}, 2},
            5.00, 2},
        {"un saisonnier exonéré", {fixe(QDate(2026, 1, 1), 1.00)},
            {nuitsDu(juillet, 2), {}, 2, {{MotifExoneration::Saisonnier, 1}}}, 2.00, 1},
        // 30 and 31 December at 0,80, 1 January at 1,00: (0,80 + 0,80 + 1,00) × 2.
        {"au passage d'un tarif", {fixe(QDate(2026, 1, 1), 0.80), fixe(QDate(2027, 1, 1), 1.00)},
            {nuitsDu(QDate(2026, 12, 30), 3), {}, 2}, 5.20, 2},
        // 0,75 × 1,10 × 3 = 2,475: half a cent goes up, never lost to a binary fraction.
        {"demi-centime arrondi au-dessus", {fixe(QDate(2026, 1, 1), 0.75, 10)}, {nuitsDu(juillet, 1), {}, 3}, 2.48, 3},
        {"tous exonérés", {fixe(QDate(2026, 1, 1), 0.88, 10)},
            {nuitsDu(juillet, 2), {}, 2, {{MotifExoneration::Mineur, 1}, {MotifExoneration::Urgence, 1}}}, 0, 0},
        {"avant le premier tarif", {fixe(QDate(2027, 1, 1), 0.88)}, {nuitsDu(juillet, 2), {}, 2}, 0, 2},
    };
    // EXPECT_DOUBLE_EQ requires the amount to be already rounded to the cent. taxees counts the
    // persons left after exemptions: in the seasonal case, 2 − 1 = 1, and 1 × 2 nights × 1.00 =
    // 2.00. A stay before any tariff is taxed 0, while its persons still count as taxed.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const TaxeCalculee t = calculerTaxe(c.tarifs, c.sejour);
        EXPECT_DOUBLE_EQ(t.montant, c.attendu);
        EXPECT_EQ(t.taxees, c.taxees);
        EXPECT_EQ(t.nuits, c.sejour.nuits.size());
    }
}

// The base settings pass. Each case spoils one field and must yield exactly one reason that
// contains the given fragment.
TEST(TaxeSejour, ParametresVerifies)
{
    ParamTaxeSejour p{"Nyons", "Chambres d'hôtes", 3, {fixe(QDate(2026, 1, 1), 0.88, 10)}};
    EXPECT_TRUE(verifierParam(p).isEmpty());
    struct Cas {
        const char* nom;
        std::function<void(ParamTaxeSejour&)> changer;
        const char* raison;
    };
    const QList<Cas> cas{
        {"période", [](ParamTaxeSejour& q) { q.periodeMois = 2; }, "période de perception"},
        {"date", [](ParamTaxeSejour& q) { q.tarifs[0].debut = QDate(); }, "date d'application"},
        {"deux fois la même date", [](ParamTaxeSejour& q) { q.tarifs.append(q.tarifs.first()); }, "même date"},
        {"tarif négatif", [](ParamTaxeSejour& q) { q.tarifs[0].tarif = -1; }, "entre 0 et 100"},
        {"pourcentage",
            [](ParamTaxeSejour& q) {
                q.tarifs[0].regime = TarifTaxe::Regime::Pourcentage;
                q.tarifs[0].pourcentage = 6;
            },
            "entre 1 et 5"},
        {"additionnel", [](ParamTaxeSejour& q) { q.tarifs[0].region = -5; }, "additionnelles"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ParamTaxeSejour q = p;
        c.changer(q);
        const QStringList raisons = verifierParam(q);
        ASSERT_EQ(raisons.size(), 1) << raisons.join("\n").toStdString();
        EXPECT_TRUE(raisons.first().contains(QString::fromUtf8(c.raison))) << raisons.first().toStdString();
    }
}

namespace {

// Built with the fixture's database and dialogue recorder; 0.5 is the tariff lireParam returns
// while no settings are saved.
class DeclarationTaxeSejour : public FacturationTest {
protected:
    TaxeSejour taxe{commun.base(), env.dialogues, 0.5};
};

} // namespace

// The declaration of a quarter, from stored stays: the tariffs and the exemptions saved, the
// platform's stay listed apart; its CSV read back by Python's csv module adds up to its total.
TEST_F(DeclarationTaxeSejour, LaDeclarationAdditionneLesSejours)
{
    // Without settings, the options' tariff applies.
    EXPECT_DOUBLE_EQ(taxe.lireParam().tarifs.value(0).tarif, 0.5);
    // A tariff of 0.88 + 10 % from 1 January, then 1.00 + 10 % from 1 August.
    ASSERT_TRUE(taxe.enregistrerParam(
        {"Nyons", "Chambres d'hôtes", 3, {fixe(QDate(2026, 1, 1), 0.88, 10), fixe(QDate(2026, 8, 1), 1.00, 10)}}));
    const ParamTaxeSejour lu = taxe.lireParam();
    EXPECT_EQ(lu.commune, "Nyons");
    ASSERT_EQ(lu.tarifs.size(), 2);
    EXPECT_EQ(lu.tarifs.last().debut, QDate(2026, 8, 1));

    const int chambreBleue = chambre("Chambre bleue");
    const int morel = hote("Morel", "Anne");
    // The semicolon, the quotes and the leading = exercise the CSV quoting checked further on.
    const int lefevre = hote("=1+1 Lefèvre; \"Élodie\"");
    const int plateforme = hote("Booking.com");
    // 3 persons, one minor, 3 nights at 0,88 + 10 % → 5,81.
    const int a = reservation(morel, QDate(2026, 7, 10), QDate(2026, 7, 12));
    nuits(a, chambreBleue, QDate(2026, 7, 10), QDate(2026, 7, 12));
    sql("UPDATE Reservation SET NbPers = 3 WHERE Identifiant = ?", {a});
    ASSERT_TRUE(taxe.enregistrerExoneres(a, {{MotifExoneration::Mineur, 1}}, false));
    // 2 persons over the change of tariff: 31/07 at 0,968, 01/08 at 1,10 → 2 × 2,068 = 4,136 → 4,14.
    const int b = reservation(lefevre, QDate(2026, 7, 31), QDate(2026, 8, 1));
    nuits(b, chambreBleue, QDate(2026, 7, 31), QDate(2026, 8, 1));
    sql("UPDATE Reservation SET NbPers = 2 WHERE Identifiant = ?", {b});
    // A platform's stay: 2 persons, 2 nights → 4,40, collected by the platform.
    const int c = reservation(plateforme, QDate(2026, 9, 3), QDate(2026, 9, 4));
    nuits(c, chambreBleue, QDate(2026, 9, 3), QDate(2026, 9, 4));
    sql("UPDATE Reservation SET NbPers = 2 WHERE Identifiant = ?", {c});
    // true marks c as collected by the platform, with no exemptions.
    ASSERT_TRUE(taxe.enregistrerExoneres(c, {}, true));
    // Outside the quarter, and an option: not declared.
    const int d = reservation(morel, QDate(2026, 10, 1), QDate(2026, 10, 2));
    nuits(d, chambreBleue, QDate(2026, 10, 1), QDate(2026, 10, 2));
    const int e = reservation(morel, QDate(2026, 8, 20), QDate(2026, 8, 21));
    // e is an option and has no nights; d lies after the quarter.
    sql("UPDATE Reservation SET Etat = 2, NbPers = 2 WHERE Identifiant = ?", {e});

    // More exempt persons than persons, or a reservation deleted meanwhile: refused.
    EXPECT_FALSE(taxe.enregistrerExoneres(a, {{MotifExoneration::Mineur, 2}, {MotifExoneration::Urgence, 2}}, false));
    // Four exempt persons on a three-person stay are refused.
    EXPECT_TRUE(env.dialogues.textes().last().contains("plus de personnes exonérées"));
    EXPECT_FALSE(taxe.enregistrerExoneres(999, {}, false));
    EXPECT_TRUE(env.dialogues.textes().last().contains("supprimée sur un autre poste"));
    // a keeps the single minor saved earlier.
    EXPECT_EQ(taxe.exoneres(a).value(0).second, 1);

    EXPECT_DOUBLE_EQ(taxe.taxeReservation(a)->montant, 5.81);
    // 1 July to 30 September declares a, b and c, in that order. The amount due is 5.81 + 4.14 =
    // 9.95, with c's 4.40 totalled apart. a's minor gives 1 × 3 = 3 exempt nights, and 6 of the
    // taxed nights are a's two other persons over three nights.
    const std::optional<DeclarationTaxe> declaration = taxe.declaration(QDate(2026, 7, 1), QDate(2026, 9, 30));
    ASSERT_TRUE(declaration);
    ASSERT_EQ(declaration->lignes.size(), 3);
    EXPECT_DOUBLE_EQ(declaration->lignes.at(1).taxe.montant, 4.14);
    EXPECT_DOUBLE_EQ(declaration->totalDu(), 9.95);
    EXPECT_DOUBLE_EQ(declaration->totalPlateformes(), 4.40);
    EXPECT_EQ(declaration->nuiteesExonerees(MotifExoneration::Mineur), 3);
    EXPECT_EQ(declaration->nuiteesTaxees(), 6 + 4);

    QTemporaryDir dossier;
    const QString csv = dossier.filePath("declaration.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(declaration->csv());
    f.close();
    // The script reads the file with ';' as delimiter and the utf-8-sig encoding. Rows starting
    // with a digit are stays: column 2 holds the host, 8 the platform amount and 9 the amount due,
    // with decimal commas turned into points.
    QProcess python;
    python.start("/usr/bin/python3",
        {"-c",
            "import csv, json, sys\n"
            "lignes = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), "
            "delimiter=';'))\n"
            "entete = lignes[0]\n"
            "sejours = [l for l in lignes[1:] if l and l[0][:1].isdigit()]\n"
            "montant = lambda t: float(t.replace(',', '.')) if t else 0.0\n"
            "print(json.dumps({'colonnes': len(entete), 'hotes': [s[2] for s in sejours],\n"
            "  'somme': round(sum(montant(s[9]) for s in sejours), 2),\n"
            "  'plateformes': round(sum(montant(s[8]) for s in sejours), 2),\n"
            "  'total': [montant(l[9]) for l in lignes if l and l[0] == 'Total dû'],\n"
            "  'largeurs': sorted(set(len(s) for s in sejours))}))\n",
            csv});
    // The script gets thirty seconds at most.
    ASSERT_TRUE(python.waitForFinished(30000));
    const QJsonObject lu2 = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // The header and every stay row have 10 cells, so the semicolon inside a name did not split
    // its row.
    EXPECT_EQ(lu2["colonnes"].toInt(), 10) << python.readAllStandardError().toStdString();
    EXPECT_EQ(lu2["largeurs"].toArray(), QJsonArray({10}));
    // A separator, quotes and a formula sign come back as text.
    EXPECT_EQ(lu2["hotes"].toArray().at(1).toString(), u"'=1+1 Lefèvre; \"Élodie\""_qs);
    // Summing the stay rows gives the declaration's 9.95 and 4.40, and a single "Total dû" row
    // holds 9.95.
    EXPECT_DOUBLE_EQ(lu2["somme"].toDouble(), 9.95);
    EXPECT_DOUBLE_EQ(lu2["plateformes"].toDouble(), 4.40);
    ASSERT_EQ(lu2["total"].toArray().size(), 1);
    EXPECT_DOUBLE_EQ(lu2["total"].toArray().first().toDouble(), 9.95);

    // The printed statement carries the same total.
    const ListeGroupee liste = declaration->liste();
    // Column 8 of the grouped list totals the same 9.95, and the PDF is written into the temporary
    // folder.
    EXPECT_DOUBLE_EQ(liste.total(8), 9.95);
    EXPECT_TRUE(ecrirePdf(liste, dossier.filePath("declaration.pdf")));
}
