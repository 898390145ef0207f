/*
 * Tests the VAT amount helpers: rounding to the cent and to the whole euro, recomputing one part
 * of a row when its net or gross amount is typed, the rates a row gets when it is opened, and sums
 * over service and meal lines. Rows are QSqlRecords built by ligne from named columns. A table of
 * cases drives the rounding and typed-entry checks against a row whose other part holds fixed
 * amounts, so any write to the wrong columns shows. SaisieTVA holds the default rates and the
 * selected side; SaisieNette switches it to HT for its scope and sets TTC again when the scope
 * ends, even through an exception.
 */
#include "base/Erreur.h"
#include "catalogue/MontantsTVA.h"

#include <QSqlField>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>

using namespace velorin;

namespace {

// A row of a table with the given columns, all of them floating-point (null when the value is
// invalid) except the Booleans and integers given as such.
QSqlRecord ligne(std::initializer_list<std::pair<const char*, QVariant>> champs)
{
    QSqlRecord r;
    for (const auto& [nom, valeur] : champs) {
        // A QVariant() has no meta type, so such a field is declared double and left without a
        // value, which reads back as null.
        QSqlField champ(QString::fromLatin1(nom), valeur.isValid() ? valeur.metaType() : QMetaType::fromType<double>());
        if (valeur.isValid()) champ.setValue(valeur);
        r.append(champ);
    }
    return r;
}

// Marker for a null column in the case tables: NaN never compares equal, so valeurOuNul and
// verifierColonne turn it into a null value or an isNull check instead.
const double nul = std::nan("");

// The rounding ops only use valeur and resultat; the typed-entry ops use every other field of Cas.
enum class Op { Arrondi2, Arrondi0, SaisieHT, SaisieTTC };

// One case: a rounding, or a value typed into part `partie` of a row whose other part holds
// HT 10, TVA 2, TTC 12 at 20 % and whose typed part holds stale amounts (HT 1, TVA 0.1,
// TTC 1.1), so that what a rule leaves alone shows.
struct Cas {
    const char* libelle;
    Op op;
    double valeur; // rounded, or typed
    double resultat = 0; // rounding result
    double taux = 0; // rate of the typed part; nul = null column
    CoteSaisie cote = CoteSaisie::TTC; // side selected while typing
    // 1 or 2, choosing the HT1/TVA1/TTC1/Taux1 or the HT2/TVA2/TTC2/Taux2 columns.
    int partie = 1;
    const char* colonnePrix = "Prix"; // Prix, PrixUnit, or nullptr for neither
    // The expected price is the typed part's TTC plus the other part's 12, e.g. 50 + 12 = 62; when
    // the typed side differs from the selected one, the price keeps its starting 13.1.
    double ht = 0, tva = 0, ttc = 0, prix = 0; // the typed part afterwards, and the price
};

// In the typed rows, TTC 100 at 5.5 % gives HT 94.79 and TVA 5.21, which add back to the typed
// 100; HT 45.45 at 10 % gives TVA 4.55 and TTC 50.00; a null rate gives the same results as rate
// 0; and a null HT stays null while TVA and TTC become 0.
const Cas cas[] = {
    // Rounding to the cent from the exact binary value; true halves to the even cent.
    {"2.675 est sous la moitié", Op::Arrondi2, 2.675, 2.67},
    {"0.125 moitié exacte, cent pair", Op::Arrondi2, 0.125, 0.12},
    {"0.025 est au-dessus de la moitié", Op::Arrondi2, 0.025, 0.03},
    {"1.005 est sous la moitié", Op::Arrondi2, 1.005, 1.00},
    {"12.345 est au-dessus de la moitié", Op::Arrondi2, 12.345, 12.35},
    {"99.995 passe à 100", Op::Arrondi2, 99.995, 100.00},
    {"1.375 moitié exacte, cent pair supérieur", Op::Arrondi2, 1.375, 1.38},
    {"0.005 est au-dessus de la moitié", Op::Arrondi2, 0.005, 0.01},
    {"45.45 × 0.1 est au-dessus de 4.545", Op::Arrondi2, 45.45 * 0.1, 4.55},
    {"négatif symétrique -2.675", Op::Arrondi2, -2.675, -2.67},
    {"négatif symétrique -0.125", Op::Arrondi2, -0.125, -0.12},
    {"négatif symétrique -12.345", Op::Arrondi2, -12.345, -12.35},
    {"négatif symétrique -0.025", Op::Arrondi2, -0.025, -0.03},
    {"déjà au cent", Op::Arrondi2, 1234.56, 1234.56},
    {"moins d'un demi-cent négatif donne 0", Op::Arrondi2, -0.004, 0.0},
    {"zéro", Op::Arrondi2, 0.0, 0.0},
    // Whole euros (deposits): 30 % of 155 is 46.5, a true half.
    {"46.5 à l'euro pair", Op::Arrondi0, 155 * 30.0 / 100, 46},
    {"47.5 à l'euro pair", Op::Arrondi0, 47.5, 48},
    {"2.5 à l'euro pair", Op::Arrondi0, 2.5, 2},
    {"0.5 à l'euro pair", Op::Arrondi0, 0.5, 0},
    {"-46.5 symétrique", Op::Arrondi0, -46.5, -46},
    {"46.51 au-dessus", Op::Arrondi0, 46.51, 47},
    {"46.49 au-dessous", Op::Arrondi0, 46.49, 46},

    // Net side typed.
    {"HT1 45.45 à 10 %", Op::SaisieHT, 45.45, 0, 10, CoteSaisie::HT, 1, "Prix", 45.45, 4.55, 50.00, 62.00},
    {"HT1 45.45 à 10 %, PrixUnit", Op::SaisieHT, 45.45, 0, 10, CoteSaisie::HT, 1, "PrixUnit", 45.45, 4.55, 50.00,
        62.00},
    {"HT2 45.45 à 10 %", Op::SaisieHT, 45.45, 0, 10, CoteSaisie::HT, 2, "Prix", 45.45, 4.55, 50.00, 62.00},
    {"HT1 100 à 5.5 %", Op::SaisieHT, 100, 0, 5.5, CoteSaisie::HT, 1, "Prix", 100, 5.50, 105.50, 117.50},
    {"HT1 négatif", Op::SaisieHT, -45.45, 0, 10, CoteSaisie::HT, 1, "Prix", -45.45, -4.55, -50.00, -38.00},
    {"HT1 à taux 0", Op::SaisieHT, 45.45, 0, 0, CoteSaisie::HT, 1, "Prix", 45.45, 0, 45.45, 57.45},
    {"HT1 à taux nul", Op::SaisieHT, 45.45, 0, nul, CoteSaisie::HT, 1, "Prix", 45.45, 0, 45.45, 57.45},
    {"HT1 nul compte 0", Op::SaisieHT, nul, 0, 10, CoteSaisie::HT, 1, "Prix", nul, 0, 0, 12.00},
    {"HT1 sans colonne de prix", Op::SaisieHT, 45.45, 0, 10, CoteSaisie::HT, 1, nullptr, 45.45, 4.55, 50.00, 0},
    {"HT1 côté TTC : rien d'autre ne change", Op::SaisieHT, 45.45, 0, 10, CoteSaisie::TTC, 1, "Prix", 45.45, 0.1, 1.1,
        13.1},

    // Gross side typed.
    {"TTC1 100 à 5.5 %", Op::SaisieTTC, 100, 0, 5.5, CoteSaisie::TTC, 1, "Prix", 94.79, 5.21, 100, 112},
    {"TTC2 100 à 5.5 %, PrixUnit", Op::SaisieTTC, 100, 0, 5.5, CoteSaisie::TTC, 2, "PrixUnit", 94.79, 5.21, 100, 112},
    {"TTC1 50 à 10 %", Op::SaisieTTC, 50, 0, 10, CoteSaisie::TTC, 1, "Prix", 45.45, 4.55, 50, 62},
    {"TTC1 700 à 10 %", Op::SaisieTTC, 700, 0, 10, CoteSaisie::TTC, 1, "Prix", 636.36, 63.64, 700, 712},
    {"TTC1 négatif", Op::SaisieTTC, -100, 0, 5.5, CoteSaisie::TTC, 1, "Prix", -94.79, -5.21, -100, -88},
    {"TTC1 à taux 0", Op::SaisieTTC, 45.45, 0, 0, CoteSaisie::TTC, 1, "Prix", 45.45, 0, 45.45, 57.45},
    {"TTC1 à taux nul", Op::SaisieTTC, 45.45, 0, nul, CoteSaisie::TTC, 1, "Prix", 45.45, 0, 45.45, 57.45},
    {"TTC1 côté HT : rien d'autre ne change", Op::SaisieTTC, 100, 0, 5.5, CoteSaisie::HT, 1, "Prix", 1, 0.1, 100, 13.1},
};

// NaN becomes a null double QVariant, so SaisieTVA receives an empty cell rather than a NaN
// amount.
QVariant valeurOuNul(double v)
{
    return std::isnan(v) ? QVariant(QMetaType::fromType<double>()) : QVariant(v);
}

// A NaN expectation means the column must be null; any other value is compared exactly as a
// double.
void verifierColonne(const QSqlRecord& r, const char* colonne, double attendu, const char* libelle)
{
    if (std::isnan(attendu))
        EXPECT_TRUE(r.isNull(QString::fromLatin1(colonne))) << libelle << " " << colonne;
    else
        EXPECT_EQ(r.value(QString::fromLatin1(colonne)).toDouble(), attendu) << libelle << " " << colonne;
}

} // namespace

TEST(MontantsTVA, ArrondisEtSaisiesDesDeuxCotes)
{
    for (const Cas& c : cas) {
        if (c.op == Op::Arrondi2 || c.op == Op::Arrondi0) {
            // Whole euros go through arrondir with 0 decimals, cents through round2.
            const double r = c.op == Op::Arrondi2 ? round2(c.valeur) : arrondir(c.valeur, 0);
            EXPECT_EQ(r, c.resultat) << c.libelle;
            // EXPECT_EQ alone would accept -0.0, since -0.0 == 0.0; cases such as -0.004 must give
            // a positive zero.
            EXPECT_FALSE(std::signbit(r) && r == 0) << c.libelle << " : zéro négatif";
            continue;
        }
        const bool un = c.partie == 1;
        const char* ht = un ? "HT1" : "HT2";
        const char* tva = un ? "TVA1" : "TVA2";
        const char* ttc = un ? "TTC1" : "TTC2";
        const char* taux = un ? "Taux1" : "Taux2";
        // The typed part starts at stale amounts 1 / 0.1 / 1.1 and the other part at 10 / 2 / 12
        // at 20 %, in the order the cases name them.
        QSqlRecord r
            = ligne({{ht, 1.0}, {un ? "HT2" : "HT1", 10.0}, {taux, valeurOuNul(c.taux)}, {un ? "Taux2" : "Taux1", 20.0},
                {tva, 0.1}, {un ? "TVA2" : "TVA1", 2.0}, {ttc, 1.1}, {un ? "TTC2" : "TTC1", 12.0}});
        // The price starts at 13.1, the sum of both TTC columns before typing (1.1 + 12).
        if (c.colonnePrix) {
            QSqlField prix(QString::fromLatin1(c.colonnePrix), QMetaType::fromType<double>());
            prix.setValue(13.1);
            r.append(prix);
        }
        // The defaults 5.5 and 20 are not used for the typed part: at rate 0 or a null rate the
        // TVA comes out 0, so the row's own rate decides.
        SaisieTVA saisie(5.5, 20);
        saisie.setCote(c.cote);
        const bool recalcule = c.op == Op::SaisieHT ? saisie.saisirHT(r, c.partie, valeurOuNul(c.valeur))
                                                    : saisie.saisirTTC(r, c.partie, valeurOuNul(c.valeur));
        // A recalculation is reported only when the typed amount is on the selected side;
        // otherwise only the typed cell changes.
        EXPECT_EQ(recalcule, (c.op == Op::SaisieHT) == (c.cote == CoteSaisie::HT)) << c.libelle;
        verifierColonne(r, ht, c.ht, c.libelle);
        verifierColonne(r, tva, c.tva, c.libelle);
        verifierColonne(r, ttc, c.ttc, c.libelle);
        if (c.colonnePrix) verifierColonne(r, c.colonnePrix, c.prix, c.libelle);
        // Typing must neither add nor remove columns.
        EXPECT_EQ(r.count(), c.colonnePrix ? 9 : 8) << c.libelle;
        // The other part and the rates are never touched.
        verifierColonne(r, un ? "HT2" : "HT1", 10, c.libelle);
        verifierColonne(r, un ? "TVA2" : "TVA1", 2, c.libelle);
        verifierColonne(r, un ? "TTC2" : "TTC1", 12, c.libelle);
        verifierColonne(r, taux, c.taux, c.libelle);
    }
}

TEST(MontantsTVA, TVADUnMontantHTDiviseDAbordLeTaux)
{
    // The test name states that the rate is first divided by 100; 45.45 × 0.1 lies above 4.545 and
    // so rounds up to 4.55, as in the rounding table.
    EXPECT_EQ(montantTVA(45.45, 10), 4.55);
    EXPECT_EQ(montantTVA(45.45, 0), 0.0);
    // The net amount of a gross 100 at 5.5 % rounds to 94.79, and a negative gross gives the
    // mirrored result.
    EXPECT_EQ(montantHT(100, 5.5), 94.79);
    EXPECT_EQ(montantHT(-100, 5.5), -94.79);
}

TEST(MontantsTVA, ArrondiDUnProduitExact)
{
    struct Cas {
        double a, b, attendu;
    };
    const Cas cas[] = {
        {18.18, 1.25, 22.72}, // the double product lies above 22.725, the exact one below
        {1.82, 1.25, 2.28}, // and the other way round
        {-18.18, 1.25, -22.72},
        {18.18, -1.25, -22.72},
        {2.675, 1, 2.67}, // one factor 1: round2 itself
        {0.1, 3, 0.3},
        {1e-5, 1, 0},
        {0, 12.5, 0},
        {123456.78, 1, 123456.78},
    };
    for (const Cas& c : cas) {
        // round2Produit rounds the exact product of its two factors, so it can differ from round2
        // of the double product by a cent.
        EXPECT_EQ(round2Produit(c.a, c.b), c.attendu) << c.a << " x " << c.b;
        // Only bites for the rows whose expected result is 0, where a negative factor or a tiny
        // product must not give -0.0.
        EXPECT_FALSE(std::signbit(round2Produit(c.a, c.b)) && c.attendu == 0);
    }
}

TEST(MontantsTVA, ArrondiRefuseUnNombreDeDecimalesNonPrisEnCharge)
{
    // Decimal counts 4 and -1 throw Erreur, while 0, 2 and 3 are accepted.
    EXPECT_THROW(arrondir(1.5, 4), Erreur);
    EXPECT_THROW(arrondir(1.5, -1), Erreur);
    EXPECT_EQ(arrondir(1.0005, 3), 1.0); // 1.0005 lies below the half
    // Infinity passes through, and 1e20, whose doubles are already coarser than a cent, comes back
    // unchanged.
    EXPECT_TRUE(std::isinf(round2(INFINITY)));
    EXPECT_EQ(round2(1e20), 1e20);
}

TEST(MontantsTVA, PartieInconnueRefusee)
{
    QSqlRecord r = ligne({{"HT1", 1.0}, {"TVA1", 0.0}, {"TTC1", 0.0}, {"Taux1", 10.0}});
    // Only parts 1 and 2 exist; 3 and 0 both throw.
    EXPECT_THROW(calculerDepuisHT(r, 3), Erreur);
    EXPECT_THROW(calculerDepuisTTC(r, 0), Erreur);
}

TEST(MontantsTVA, CoteDeSaisieCommenceTTCEtRevientTTCApresUneSaisieNette)
{
    SaisieTVA saisie(10, 20);
    EXPECT_EQ(saisie.cote(), CoteSaisie::TTC);
    QSqlRecord r
        = ligne({{"HT1", QVariant()}, {"HT2", QVariant()}, {"Taux1", 10.0}, {"Taux2", 20.0}, {"TVA1", QVariant()},
            {"TVA2", QVariant()}, {"TTC1", QVariant()}, {"TTC2", QVariant()}, {"PrixUnit", QVariant()}});
    {
        // Within this scope the side is HT, so each saisirHT recomputes its part.
        SaisieNette nette(saisie);
        EXPECT_EQ(saisie.cote(), CoteSaisie::HT);
        saisie.saisirHT(r, 1, 18.18);
        saisie.saisirHT(r, 2, 10.0);
    }
    EXPECT_EQ(saisie.cote(), CoteSaisie::TTC);
    // Part 1: 18.18 at 10 % gives TVA 1.818, rounded to 1.82, and TTC 20.00; part 2: 10 at 20 %
    // gives 2 and 12; PrixUnit becomes 20 + 12 = 32 even though it started null.
    EXPECT_EQ(r.value("TVA1").toDouble(), 1.82);
    EXPECT_EQ(r.value("TTC1").toDouble(), 20.0);
    EXPECT_EQ(r.value("TVA2").toDouble(), 2.0);
    EXPECT_EQ(r.value("TTC2").toDouble(), 12.0);
    EXPECT_EQ(r.value("PrixUnit").toDouble(), 32.0);

    // The side is HT before this scope, yet leaving it by an exception still sets TTC, not the
    // side held before.
    saisie.setCote(CoteSaisie::HT);
    try {
        SaisieNette nette(saisie);
        throw std::runtime_error("échec");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(saisie.cote(), CoteSaisie::TTC);
}

TEST(MontantsTVA, TauxALOuvertureDUneLigne)
{
    struct CasTaux {
        const char* libelle;
        QSqlRecord avant;
        double taux1, taux2, tva1, tva2; // nul = null column afterwards
    };
    // const, so AvecTVAAfterEdit must be callable on a const SaisieTVA.
    const SaisieTVA saisie(10, 20);
    // SansTVA true sets rates and TVA to 0; SansTVA false with null rates takes the defaults 10
    // and 20 but keeps the TVA amounts; without SansTVA a stored rate, 0 included, is kept, a null
    // rate gets its default and null TVA stays null.
    const CasTaux casTaux[] = {
        {"prestation non soumise à TVA",
            ligne({{"SansTVA", true}, {"Taux1", 19.6}, {"Taux2", QVariant()}, {"TVA1", 3.0}, {"TVA2", 1.0},
                {"HT1", 30.0}, {"TTC1", 33.0}, {"Prix", 34.0}}),
            0, 0, 0, 0},
        {"prestation soumise, taux nuls",
            ligne({{"SansTVA", false}, {"Taux1", QVariant()}, {"Taux2", QVariant()}, {"TVA1", 3.0}, {"TVA2", 1.0}}), 10,
            20, 3, 1},
        {"ligne aux taux anciens conservés",
            ligne({{"Taux1", 19.6}, {"Taux2", QVariant()}, {"TVA1", QVariant()}, {"TVA2", QVariant()}}), 19.6, 20, nul,
            nul},
        {"ligne au taux 0 conservé", ligne({{"Taux1", 0.0}, {"Taux2", 5.5}, {"TVA1", 0.0}, {"TVA2", 0.5}}), 0, 5.5, 0,
            0.5},
    };
    for (const CasTaux& c : casTaux) {
        QSqlRecord r = c.avant;
        saisie.AvecTVAAfterEdit(r);
        verifierColonne(r, "Taux1", c.taux1, c.libelle);
        verifierColonne(r, "Taux2", c.taux2, c.libelle);
        verifierColonne(r, "TVA1", c.tva1, c.libelle);
        verifierColonne(r, "TVA2", c.tva2, c.libelle);
        // Nothing else moves.
        for (const char* autre : {"HT1", "TTC1", "Prix", "SansTVA"}) {
            const QString colonne = QString::fromLatin1(autre);
            // Rows built without one of these columns are skipped rather than failing the check.
            if (!c.avant.contains(colonne)) continue;
            EXPECT_EQ(r.value(colonne), c.avant.value(colonne)) << c.libelle << " " << autre;
        }
    }
}

TEST(MontantsTVA, AdditionEtEffacement)
{
    TMontantsTVA a{1, 2, 3, 4, 5, 6, 7};
    const TMontantsTVA b{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    // + and += work field by field; effacer brings every field back to the value of a
    // default-built TMontantsTVA.
    EXPECT_EQ(a + b, (TMontantsTVA{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5}));
    a += b;
    EXPECT_EQ(a, (TMontantsTVA{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5}));
    a.effacer();
    EXPECT_EQ(a, TMontantsTVA{});
}

namespace {

QSqlRecord prestation(int type, int qte, bool offert, double ht1, double tva1, double ht2, double tva2)
{
    // TTC is built as HT + TVA, so each line's parts add up exactly.
    return ligne({{"TypePrest", type}, {"Qte", qte}, {"Offert", offert}, {"HT1", ht1}, {"HT2", ht2}, {"TVA1", tva1},
        {"TVA2", tva2}, {"TTC1", ht1 + tva1}, {"TTC2", ht2 + tva2}});
}

QSqlRecord repas(int nombre, double ht1, double tva1, double ht2, double tva2)
{
    return ligne({{"Nombre", nombre}, {"HT1", ht1}, {"HT2", ht2}, {"TVA1", tva1}, {"TVA2", tva2}, {"TTC1", ht1 + tva1},
        {"TTC2", ht2 + tva2}});
}

} // namespace

TEST(MontantsTVA, SommesDesPrestationsEtDesRepas)
{
    // Services: the free line and the discount line (kind 4) are left out; parts are exact sums
    // of the products, only the total is rounded.
    const QList<QSqlRecord> prestations{
        prestation(1, 3, false, 0.1, 0.01, 0.2, 0.04),
        prestation(1, 2, true, 100, 10, 0, 0),
        prestation(4, 1, false, -50, -5, 0, 0),
        prestation(1, 1, false, 45.45, 4.55, 10, 2),
        ligne({{"TypePrest", 1}, {"Qte", QVariant(QMetaType::fromType<int>())}, {"Offert", QVariant()}, {"HT1", 7.0},
            {"TTC1", 7.7}}),
    };
    // TTC1 = 3 × 0.11 + 50 = 50.33 and TTC2 = 3 × 0.24 + 12 = 12.72, total 63.05; the line with a
    // null Qte adds nothing to any sum.
    const TMontantsTVA s = SommePrestations(prestations);
    EXPECT_EQ(s.HT1, 3 * 0.1 + 45.45);
    EXPECT_EQ(s.HT2, 3 * 0.2 + 10.0);
    EXPECT_EQ(s.TVA1, 3 * 0.01 + 4.55);
    EXPECT_EQ(s.TVA2, 3 * 0.04 + 2.0);
    EXPECT_EQ(s.TTC1, 3 * (0.1 + 0.01) + (45.45 + 4.55));
    EXPECT_EQ(s.TTC2, 3 * (0.2 + 0.04) + (10.0 + 2.0));
    EXPECT_EQ(s.Total, round2(s.TTC1 + s.TTC2));
    EXPECT_EQ(s.Total, 63.05);

    // Meals: every line counts, with Nombre as the quantity.
    const QList<QSqlRecord> lesRepas{repas(2, 18.18, 1.82, 0, 0), repas(3, 0.1, 0.01, 0.2, 0.04)};
    // TTC1 = 2 × 20 + 3 × 0.11 = 40.33 and TTC2 = 3 × 0.24 = 0.72, total 41.05.
    const TMontantsTVA m = SommeRepas(lesRepas);
    EXPECT_EQ(m.HT1, 2 * 18.18 + 3 * 0.1);
    EXPECT_EQ(m.TVA1, 2 * 1.82 + 3 * 0.01);
    EXPECT_EQ(m.HT2, 3 * 0.2);
    EXPECT_EQ(m.TTC2, 3 * (0.2 + 0.04));
    EXPECT_EQ(m.Total, 41.05);

    // Empty lists give the default-built value, all fields equal to it.
    EXPECT_EQ(SommePrestations({}), TMontantsTVA{});
    EXPECT_EQ(SommeRepas({}), TMontantsTVA{});
}
