/*
 * Checks the printed list of income entries for a period. The fixture writes ledger rows straight
 * into DepRec, ListeEcrituresImprimee groups and totals them according to the chosen sort, and
 * ecrirePdf turns the result into a PDF that is read back as text with pdftotext. The rows mix two
 * payment modes, an expense and an entry of another month, so each test can see which rows are
 * kept, how the groups split and what they add up to.
 */
#include "FacturationTest.h"

#include "billing/EditionEcritures.h"
#include "billing/Recettes.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace velorin;
using namespace velorin::test;

namespace {

class EditionEcritures : public FacturationTest {
protected:
    EditionEcritures()
    {
        velorin.creerModesPaiement();
        const int dupont = hote("Dupont", "Jean");
        const int martin = hote("Martin", "Élodie");
        const int a = reservation(dupont, juillet(1), juillet(3));
        const int b = reservation(martin, juillet(5), juillet(6));
        // Cheques (mode 2) and cash (mode 1), entered out of date order; an expense and an
        // entry of another month stay out.
        ecrire(1, a, 1234.56, juillet(9), 2, "Séjour");
        ecrire(1, b, 50, juillet(2), 1, "Taxe");
        ecrire(1, b, 200, juillet(4), 2, "Arrhes");
        ecrire(1, a, -10, juillet(20), 1, "Séjour");
        ecrire(0, 0, 99, juillet(4), 2, "Achats");
        ecrire(1, a, 70, QDate(2026, 8, 1), 2, "Séjour");
    }
    void ecrire(int type, int idRef, double montant, const QDate& jour, int mode, const QString& nature)
    {
        // Identifiants come from derniere_, incremented before use, so the rows get 1, 2, 3… in
        // the order the constructor writes them, which is not date order; RefPiece is left empty.
        sql("INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, ModePaie, IdRef, RefPiece, Nature) "
            "VALUES (?, ?, ?, ?, ?, ?, '', ?)",
            {++derniere_, type, iso(jour), montant, mode, idRef, nature});
    }
    std::optional<ListeGroupee> liste(int tri, const QDate& debut = juillet(31), const QDate& fin = juillet(1))
    {
        return ListeEcrituresImprimee(velorin.recettes(), TypeEcriture::Recette, tri, debut, fin);
    }

private:
    int derniere_ = 0;
};

} // namespace

TEST_F(EditionEcritures, UnSousTotalParGroupeSeulementPourLesTrisQuiRegroupent)
{
    struct Cas {
        int tri;
        QStringList entetes;
        QString pied;
    };
    const Cas cas[] = {
        {TriEcritures::Saisie, {""}, ""},
        {TriEcritures::Date, {""}, ""},
        {TriEcritures::ModeEtDate, {"Espèces", "Chèque"}, "Sous-total"},
        {TriEcritures::NatureEtMode, {"Arrhes", "Séjour", "Taxe"}, "Sous-total"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tri);
        const auto l = liste(c.tri);
        ASSERT_TRUE(l);
        QStringList entetes;
        for (const GroupeListe& g : l->groupes) {
            entetes.append(g.entete);
            EXPECT_EQ(g.pied, c.pied);
        }
        EXPECT_EQ(entetes, c.entetes);
        // Four lines, the two July incomes of each reservation; the expense (type 0) and the
        // August row are left out.
        EXPECT_EQ(l->nombreLignes(), 4);
        EXPECT_EQ(l->libelleTotal, "Total");
        // Column 4 holds the amount: 1234.56 + 50 + 200 − 10 = 1474.56, the negative entry
        // lowering the total.
        EXPECT_DOUBLE_EQ(l->total(4), 1474.56);
    }
    // Mode 1 first (sorted by the mode's identifier), by date within it.
    const auto parMode = liste(TriEcritures::ModeEtDate);
    // The cash group holds the 50 of 2 July and the −10 of 20 July, so its first line is 2 July
    // although that row was written second.
    EXPECT_EQ(parMode->groupes[0].lignes[0][0].toDate(), juillet(2));
    // Cheque group: 1234.56 + 200 = 1434.56.
    EXPECT_DOUBLE_EQ(parMode->totalGroupe(parMode->groupes[1], 4), 1434.56);
    EXPECT_EQ(parMode->colonnes[2].titre, "Client");
    // The client column shows the first name before the surname.
    EXPECT_EQ(parMode->groupes[0].lignes[0][2].toString(), "Élodie Martin");

    // Nothing in the period: the message, and nothing to print.
    EXPECT_FALSE(liste(TriEcritures::Saisie, QDate(2025, 1, 1), QDate(2025, 1, 31)));
    // With no entry in range, liste returns an empty optional and shows exactly this one message.
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Le programme n'a trouvé aucune recette ou dépense pour la sélection de dates."});
}

TEST_F(EditionEcritures, LaListeParModeEnPdf)
{
    const auto l = liste(TriEcritures::ModeEtDate);
    ASSERT_TRUE(l);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("recettes.pdf"));
    QString erreur;
    ASSERT_TRUE(ecrirePdf(*l, chemin, &erreur)) << erreur.toStdString();

    QProcess pdftotext;
    // With -layout the columns stay on their lines, and "-" sends the text to standard output,
    // which is read below.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    // waitForFinished returns false after 30 s, and also when pdftotext could not be started.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString texte = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* attendu : {"Liste des recettes", "du 01/07/2026 au 31/07/2026",
             "triées par mode de paiement et date", "Date", "Réf Pièce", "Client", "Nature", "Montant", "Mode paiement",
             "Élodie Martin", "Jean Dupont", "1 234,56", "-10,00", "1 434,56", "1 474,56"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // One subtotal per mode group, and there are two groups.
    EXPECT_EQ(texte.count(QStringLiteral("Sous-total")), 2) << texte.toStdString();
    // The pattern needs "Total" as a word of its own, so the two "Sous-total" rows cannot satisfy
    // it.
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("(^|\\s)Total\\s")))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("Achats"))) << "the expense is not an income";
}
