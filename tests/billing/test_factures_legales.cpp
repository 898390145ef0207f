// What a French invoice must carry, read back from the PDFs of the built-in layouts: the
// seller's identity, the VAT by rate (or the franchise mention), the dates, the professional
// customer's payment terms; grouped invoices naming each stay's guest.

#include "DocumentsTest.h"

#include "base/NombresFr.h"
#include "billing/Recettes.h"
#include "catalogue/MontantsTVA.h"
#include "outils/DonneesDemo.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

using namespace velorin;
using namespace velorin::test;

namespace {

// An amount as the documents print it ("1 234,56", "-12,00").
double lireMontant(QString texte)
{
    texte.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}\\x{202F}]")));
    texte.replace(QLatin1Char(','), QLatin1Char('.'));
    return texte.toDouble();
}

// The rows of the VAT summary read in a pdftotext page: rate, base, tax, gross.
struct LigneTVALue {
    double taux, ht, tva, ttc;
};
std::vector<LigneTVALue> lignesTVA(const QString& texte)
{
    static const QRegularExpression ligne(
        QStringLiteral("^\\s*(\\d+(?:,\\d+)?) %\\s{2,}(-?[\\d \\x{00A0}\\x{202F}]*\\d,\\d\\d)\\s{2,}(-?[\\d "
                       "\\x{00A0}\\x{202F}]*\\d,\\d\\d)"
                       "\\s{2,}(-?[\\d \\x{00A0}\\x{202F}]*\\d,\\d\\d)\\s*$"));
    std::vector<LigneTVALue> lignes;
    for (const QString& l : texte.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = ligne.match(l);
        if (m.hasMatch())
            lignes.push_back({lireMontant(m.captured(1)), lireMontant(m.captured(2)), lireMontant(m.captured(3)),
                lireMontant(m.captured(4))});
    }
    return lignes;
}

// The demonstration guest house, small: its invoices and documents as the owner prints them.
class FacturesDemo : public ::testing::Test {
protected:
    FacturesDemo()
    {
        commun.creer();
        velorin_ = std::make_unique<DMVelorin>(commun);
        ParametresDemo parametres;
        parametres.nbHebergements = 3;
        parametres.nbAnnees = 1;
        parametres.reference = QDate(2025, 6, 15);
        GenerateurDemo(*velorin_).generer(parametres);
        velorin_->options().ChargerOptions();
        env.dialogues.vider();
    }
    BaseDonnees& base() { return commun.base(); }
    DMVelorin& velorin() { return *velorin_; }
    QString texte(const std::optional<DocumentPret>& document, const QString& nom)
    {
        EXPECT_TRUE(document);
        if (!document) return {};
        const QString pdf = dossier.filePath(nom + ".pdf");
        EXPECT_TRUE(document->rendu->ecrirePdf(pdf, document->titre));
        // VELORIN_CAPTURE names a folder that keeps the PDFs, to be looked at.
        const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
        if (!capture.isEmpty()) {
            QDir().mkpath(capture);
            QFile::remove(QDir(capture).filePath(nom + ".pdf"));
            QFile::copy(pdf, QDir(capture).filePath(nom + ".pdf"));
        }
        return pagesTexte(pdf).join("\f");
    }

    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    std::unique_ptr<DMVelorin> velorin_;
    QTemporaryDir dossier;
};

// The built-in invoice of demo stays: one with two VAT rates, one with a discount; for a private
// guest, under the VAT franchise, for a professional customer.
TEST_F(FacturesDemo, LaFactureIntegreePorteLesMentionsObligatoires)
{
    const int deuxTaux = base()
                             .valeur("SELECT MIN(F.Identifiant) FROM Factures F WHERE EXISTS (SELECT 1 FROM FactLig L "
                                     "WHERE L.IdFact = F.Identifiant AND L.TVA1 <> 0) AND EXISTS (SELECT 1 FROM "
                                     "FactLig L WHERE L.IdFact = F.Identifiant AND L.TVA2 <> 0)")
                             .toInt();
    const int avecRemise
        = base()
              .valeur("SELECT MIN(F.Identifiant) FROM Factures F WHERE EXISTS (SELECT 1 FROM FactLig L "
                      "WHERE L.IdFact = F.Identifiant AND L.TypePrest = 4)")
              .toInt();
    ASSERT_GT(deuxTaux, 0);
    struct Cas {
        const char* nom;
        int facture;
        bool franchise;
        const char* societe; // the addressee's company: a professional customer
    };
    const Cas cas[] = {
        {"particulier", deuxTaux, false, ""},
        {"franchise", deuxTaux, true, ""},
        {"professionnel", deuxTaux, false, "Cabinet Ravel SARL"},
        {"remise", avecRemise, false, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.facture <= 0) continue; // no discount among the demo's invoices
        base().executer("UPDATE options SET FranchiseTVA = ?", {c.franchise ? 1 : 0});
        base().executer("UPDATE Contact SET Societe = ? WHERE Identifiant = (SELECT IdContact FROM Factures WHERE "
                        "Identifiant = ?)",
            {QString::fromUtf8(c.societe), c.facture});
        const QString t = texte(velorin().documents().DocumentFacture(c.facture), QStringLiteral("facture-") + c.nom);
        ASSERT_FALSE(t.isEmpty());

        // The seller.
        for (const QString& attendu : {u"Le Mas des Glycines"_qs, u"Claire Arnaud, Entrepreneur individuel (EI)"_qs,
                 u"SIRET : 123 456 782 00010"_qs, u"N° TVA intracom. : FR11123456782"_qs, u"26110 Nyons"_qs})
            EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();
        EXPECT_TRUE(t.startsWith(u"Le Mas des Glycines"_qs) || t.trimmed().startsWith(u"Le Mas des Glycines"_qs))
            << t.left(200).toStdString();

        // Number, invoice date, stay dates, the customer.
        QSqlQuery f = base().executer(
            "SELECT F.NumFac, F.DateFact, F.PrixTotal, F.DejaPaye, C.Nom, (SELECT MIN(R.DateDeb) FROM Reservation R "
            "WHERE R.Identifiant IN (SELECT IdReserv FROM FactLig WHERE IdFact = F.Identifiant)), (SELECT "
            "MAX(R.DateFin) FROM Reservation R WHERE R.Identifiant IN (SELECT IdReserv FROM FactLig WHERE IdFact = "
            "F.Identifiant)) FROM Factures F JOIN Contact C ON C.Identifiant = F.IdContact WHERE F.Identifiant = ?",
            {c.facture});
        ASSERT_TRUE(f.next());
        const double total = f.value(2).toDouble();
        const QLocale fr(QLocale::French, QLocale::France);
        const QDate arrivee = QDate::fromString(f.value(5).toString().left(10), Qt::ISODate);
        const QDate depart = QDate::fromString(f.value(6).toString().left(10), Qt::ISODate).addDays(1);
        for (const QString& attendu : {f.value(0).toString(),
                 QDate::fromString(f.value(1).toString().left(10), Qt::ISODate).toString("dd/MM/yyyy"),
                 fr.toString(arrivee, "dd MMMM yyyy"), fr.toString(depart, "dd MMMM yyyy"), f.value(4).toString(),
                 nombres::formater("### ### ##0.00", total),
                 nombres::formater("### ### ##0.00", total - f.value(3).toDouble())})
            EXPECT_TRUE(t.contains(attendu)) << attendu.toStdString() << "\n" << t.toStdString();

        // The VAT by rate, against the stored lines: each rate's tax and base, adding up to the total.
        const std::vector<LigneTVALue> lues = lignesTVA(t);
        if (c.franchise) {
            EXPECT_TRUE(t.contains(u"TVA non applicable, art. 293 B du CGI"_qs)) << t.toStdString();
            EXPECT_TRUE(lues.empty());
            for (const char* absent : {"Taux de TVA", "Base HT", "Montant TVA"})
                EXPECT_FALSE(t.contains(QString::fromUtf8(absent))) << absent;
        } else {
            EXPECT_FALSE(t.contains(u"293 B"_qs));
            std::map<qint64, std::pair<double, double>> stockees; // rate -> base, tax
            QSqlQuery l = base().executer("SELECT Taux1, HT1, TVA1, Taux2, HT2, TVA2 FROM FactLig WHERE IdFact = ? AND "
                                          "TypePrest > 0 AND (Offert IS NULL OR Offert = 0)",
                {c.facture});
            while (l.next())
                for (int k : {0, 3})
                    if (std::abs(l.value(k + 1).toDouble()) + std::abs(l.value(k + 2).toDouble()) > 1e-9) {
                        auto& s = stockees[qRound64(l.value(k).toDouble() * 100)];
                        s.first += l.value(k + 1).toDouble();
                        s.second += l.value(k + 2).toDouble();
                    }
            ASSERT_EQ(lues.size(), stockees.size()) << t.toStdString();
            double somme = 0;
            for (const LigneTVALue& lue : lues) {
                const auto it = stockees.find(qRound64(lue.taux * 100));
                ASSERT_NE(it, stockees.end()) << lue.taux;
                EXPECT_NEAR(lue.tva, it->second.second, 0.0051) << lue.taux;
                EXPECT_NEAR(lue.ht, it->second.first, 0.0151) << lue.taux;
                EXPECT_NEAR(lue.ht + lue.tva, lue.ttc, 0.001) << lue.taux;
                somme += lue.ttc;
            }
            EXPECT_NEAR(somme, total, 0.001);
            EXPECT_TRUE(t.contains(u"Taux de TVA"_qs));
        }

        // The payment terms of a professional customer, and only of one.
        const bool professionnel = *c.societe != 0;
        EXPECT_EQ(t.contains(u"indemnité forfaitaire pour frais de recouvrement de 40 €"_qs), professionnel);
        EXPECT_EQ(t.contains(u"Conditions de paiement : Paiement à réception de la facture."_qs), professionnel);
        EXPECT_EQ(t.contains(u"Cabinet Ravel SARL"_qs), professionnel);

        // A discount shows as such: what the stay cost before it, and the discount.
        const bool remise
            = base().valeur("SELECT COUNT(*) FROM FactLig WHERE IdFact = ? AND TypePrest = 4", {c.facture}).toInt() > 0;
        EXPECT_EQ(t.contains(u"Total avant remise"_qs), remise);
    }
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// The tourist tax of a demo stay on its invoice and contract: its own line under the totals,
// outside the VAT summary, less what the guest already paid of it, added to what remains to pay.
TEST_F(FacturesDemo, LaTaxeDeSejourEstUneLigneHorsTVAAjouteeAuResteAPayer)
{
    const int facture = base()
                            .valeur("SELECT MIN(F.Identifiant) FROM Factures F WHERE (SELECT COUNT(DISTINCT "
                                    "L.IdReserv) FROM FactLig L WHERE L.IdFact = F.Identifiant) = 1")
                            .toInt();
    ASSERT_GT(facture, 0);
    const int sejour = base().valeur("SELECT MIN(IdReserv) FROM FactLig WHERE IdFact = ?", {facture}).toInt();
    const int personnes = base().valeur("SELECT NbPers FROM Reservation WHERE Identifiant = ?", {sejour}).toInt();
    const int nuits
        = base().valeur("SELECT COUNT(DISTINCT Jour) FROM Planning WHERE IdReservation = ?", {sejour}).toInt();
    ASSERT_GT(personnes * nuits, 0);
    // The demo's commune: 0,88 € per person and night.
    const double taxe = std::round(0.88 * personnes * nuits * 100) / 100;
    QSqlQuery f = base().executer("SELECT PrixTotal, DejaPaye FROM Factures WHERE Identifiant = ?", {facture});
    ASSERT_TRUE(f.next());
    const double total = f.value(0).toDouble();
    const double dejaPaye = f.value(1).toDouble();
    const double payeSejour
        = base().valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {sejour}).toDouble();

    // 2,00 of the tax received in the ledger, apart from the stay's payments.
    TEcriture recue = velorin().recettes().CreerEcriture(TypeEcriture::TaxeSejour);
    recue.DateEcr = QDate(2025, 6, 15);
    recue.Montant = 2;
    recue.ModePaie = 1;
    recue.IdRef = sejour;
    ASSERT_TRUE(velorin().recettes().EnregistrerEcriture(recue)) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(base().valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {sejour}).toDouble(), payeSejour);

    const auto montantApres = [](const QString& t, const QString& libelle) -> std::optional<double> {
        const QRegularExpression ligne(
            QRegularExpression::escape(libelle) + QStringLiteral("\\s{2,}(-?[\\d \\x{00A0}\\x{202F}]*\\d,\\d\\d)"));
        const QRegularExpressionMatch m = ligne.match(t);
        if (!m.hasMatch()) return std::nullopt;
        return lireMontant(m.captured(1));
    };
    const QString t = texte(velorin().documents().DocumentFacture(facture), QStringLiteral("facture-taxe"));
    ASSERT_FALSE(t.isEmpty());
    EXPECT_NEAR(montantApres(t, u"Taxe de séjour"_qs).value_or(-1), taxe, 0.001) << t.toStdString();
    EXPECT_NEAR(montantApres(t, u"Taxe déjà payée"_qs).value_or(-1), -2.0, 0.001) << t.toStdString();
    const std::optional<double> aRegler = montantApres(t, u"Total à régler"_qs);
    ASSERT_TRUE(aRegler) << t.toStdString();
    EXPECT_NEAR(*aRegler, total - dejaPaye + taxe - 2, 0.001);
    EXPECT_NEAR(montantApres(t, u"Reste dû"_qs).value_or(-1), total - dejaPaye, 0.001);
    // The VAT summary holds the stay's prices only.
    double sommeTVA = 0;
    for (const LigneTVALue& l : lignesTVA(t)) sommeTVA += l.ttc;
    EXPECT_NEAR(sommeTVA, total, 0.001) << t.toStdString();
    EXPECT_TRUE(t.contains(u"La taxe de séjour est perçue pour le compte de la commune de Nyons"_qs))
        << t.toStdString();
    EXPECT_FALSE(t.contains(u"La taxe de séjour est comprise dans le prix."_qs));

    const QString contrat = texte(velorin().documents().DocumentContrat(sejour), QStringLiteral("contrat-taxe"));
    EXPECT_NEAR(montantApres(contrat, u"Taxe de séjour"_qs).value_or(-1), taxe, 0.001) << contrat.toStdString();
    EXPECT_TRUE(montantApres(contrat, u"Total à régler"_qs)) << contrat.toStdString();

    // Sold by a platform that collects the tax itself: no tax line, the platform named instead.
    base().executer("DELETE FROM DepRec WHERE TypeEcr = ?", {TypeEcriture::TaxeSejour});
    base().executer("UPDATE Reservation SET TaxePlateforme = 1 WHERE Identifiant = ?", {sejour});
    const QString plateforme
        = texte(velorin().documents().DocumentFacture(facture), QStringLiteral("facture-taxe-plateforme"));
    EXPECT_FALSE(montantApres(plateforme, u"Total à régler"_qs)) << plateforme.toStdString();
    EXPECT_TRUE(plateforme.contains(u"La taxe de séjour est perçue par la plateforme de réservation."_qs));
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// The demo's contract: headed by the guest house's name, with its texts, the general conditions
// on page 2; its mail filled from the language's text.
TEST_F(FacturesDemo, LeContratDeDemonstrationASesTextes)
{
    const int sejour = base()
                           .valeur("SELECT MIN(Identifiant) FROM Reservation WHERE IdContact > 0 AND Etat = 3 AND "
                                   "(IdReg IS NULL OR IdReg < 1)")
                           .toInt();
    ASSERT_GT(sejour, 0);
    const auto document = velorin().documents().DocumentContrat(sejour);
    const QStringList pages = texte(document, "contrat").split('\f');
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).trimmed().startsWith(u"Le Mas des Glycines"_qs)) << pages.at(0).left(200).toStdString();
    EXPECT_TRUE(pages.at(0).contains(u"Confirmation de réservation"_qs));
    EXPECT_TRUE(pages.at(0).contains(u"maison d'hôtes au cœur des"_qs)) << pages.at(0).toStdString();
    EXPECT_TRUE(pages.at(0).contains(u"Le solde du séjour est à régler le jour de votre arrivée."_qs));
    EXPECT_TRUE(pages.at(0).contains(u"SIRET : 123 456 782 00010"_qs));
    EXPECT_TRUE(pages.at(1).contains(u"Conditions générales de location de chambres d'hôtes"_qs));
    EXPECT_TRUE(pages.at(1).contains(u"Article 4 – Annulation par le client."_qs)) << pages.at(1).toStdString();
    EXPECT_TRUE(pages.at(1).contains(u"Cette page est à conserver."_qs));
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->mail.corps.startsWith(u"Bonjour "_qs)) << document->mail.corps.toStdString();
    EXPECT_FALSE(document->mail.corps.contains(u"<#"_qs));
    EXPECT_TRUE(document->mail.corps.contains(u"Le Mas des Glycines"_qs));
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// A grouped invoice: each stay's heading names its guest and its dates; the persons are those of
// every stay; the invoice covers the first arrival to the last departure.
TEST_F(DocumentsTest, LaFactureGroupeeNommeChaqueHoteEtCompteToutesLesPersonnes)
{
    const int durand = hote("Durand", "Luc");
    const int g = groupe(morel);
    const int second = reservation(durand, QDate(2024, 7, 10), QDate(2024, 7, 12), 600, g);
    nuits(second, bleue, QDate(2024, 7, 10), QDate(2024, 7, 12), 200);
    sql("UPDATE Reservation SET IdReg = ?, NbPers = 2 WHERE Identifiant = ?", {g, sejour});
    sql("UPDATE Reservation SET NbPers = 3 WHERE Identifiant = ?", {second});
    reglerNumerotation(3, "G<#N#>");
    const TNumeroFacture numero = facturation().Facturer(sejour, QDate(2024, 7, 14));
    ASSERT_GT(numero.IdFact, 0);
    const auto facture = documents().DocumentFacture(numero.IdFact);
    ASSERT_TRUE(facture);
    const QString t = pages(*facture).join("\f");
    for (const char* attendu :
        {"Séjour de Mme Anne Morel du 01/07/2024 au 04/07/2024", "Séjour de Luc Durand du 10/07/2024 au 13/07/2024",
            "01 juillet 2024", "13 juillet 2024", "G3", "14/07/2024", "1 834,56"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression(u"Nombre de personnes :\\s+5\\b"_qs))) << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression(u"Concerne votre séjour :\\s+12\\s+nuit\\(s\\) du"_qs)))
        << t.toStdString();
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

} // namespace
