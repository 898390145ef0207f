/*
 * Checks the commission list built by ListeCommissions from fixed stays: which reservations fall
 * in each date window for each kind of date, how rows are grouped by commission type, how amounts
 * are formatted, the totals and labels, and the PDF written from the list. The fixture seeds three
 * commission types, two hosts and six reservations for every test. Each test asks for a list and
 * compares it with the expected headings, rows and dialog texts.
 */
#include "CommissionsTest.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace velorin;
using namespace velorin::test;

namespace {

// Two agencies and a guide; stays in March 2026 entered and confirmed on days of their own.
class ListeCommissions : public CommissionsTest {
protected:
    ListeCommissions()
    {
        agence = typeCom("Agence", ModeCalcCom::PourcentageReservation, 10);
        booking = typeCom("Booking", ModeCalcCom::PourcentageReservation, 15);
        guide = typeCom("Guide", ModeCalcCom::FixeParReservation, 5);
        const int dupont = hote("Dupont", "Jean");
        const int martin = hote("Martin", "Élodie");
        // After the type come the stay amount, the commission, then the entry and confirmation
        // dates, the order the expected row in DeuxTypesEnPdf shows. Martin's Booking stay has no
        // confirmation date, so the Confirmation case leaves it out.
        avecCommission(dupont, QDate(2026, 3, 10), QDate(2026, 3, 12), booking, 8230.4, 1234.56, QDate(2026, 1, 5),
            QDate(2026, 1, 9));
        avecCommission(martin, QDate(2026, 3, 2), QDate(2026, 3, 4), booking, 400, 60, QDate(2026, 2, 1));
        avecCommission(
            martin, QDate(2026, 3, 31), QDate(2026, 4, 2), agence, 300, 30, QDate(2026, 2, 20), QDate(2026, 2, 25));
        // Arrives on 1 April, outside the March arrival window, but is entered on 1 March, the
        // inclusive end of the Saisie window.
        avecCommission(dupont, QDate(2026, 4, 1), QDate(2026, 4, 2), agence, 200, 20, QDate(2026, 3, 1));
        avecCommission(dupont, QDate(2026, 3, 5), QDate(2026, 3, 6), guide, 200, 5);
        reservation(dupont, QDate(2026, 3, 15), QDate(2026, 3, 16)); // no commission
    }

    // Per group: its heading, then each row's name and commission.
    static QStringList resume(const ListeGroupee& liste)
    {
        QStringList resultat;
        for (const GroupeListe& g : liste.groupes) {
            resultat.append(g.entete);
            // Column 1 holds the host's name and column 5 the commission, rendered through
            // liste.texte so grouping and decimal comma are checked: 1234.56 gives "1 234,56".
            for (const QVariantList& l : g.lignes) resultat.append(l.at(1).toString() + " " + liste.texte(5, l.at(5)));
        }
        return resultat;
    }

    int agence = 0;
    int booking = 0;
    int guide = 0;
};

} // namespace

TEST_F(ListeCommissions, ParTypeDeDate)
{
    struct Cas {
        int typeDate;
        QDate debut, fin;
        QString sousTitre;
        QStringList resume;
    };
    // The double space before the colon is part of the heading; the PDF check compares after
    // simplified(), which collapses it.
    const QString a = "Réservations ayant pour commission  : Agence";
    const QString b = "Réservations ayant pour commission  : Booking";
    // The Depart bounds are passed reversed yet the subtitle reads 01/03 to 31/03; both Agence
    // stays leave on 2 April, so Agence gets no heading there. Types are passed as {booking,
    // agence}, yet the Agence group comes first.
    const QList<Cas> lesCas{
        {DateListeCom::Arrivee, {2026, 3, 1}, {2026, 3, 31},
            "Réservations commençant entre le 01/03/2026 et le 31/03/2026",
            {a, "Martin Élodie 30,00", b, "Martin Élodie 60,00", "Dupont Jean 1 234,56"}},
        {DateListeCom::Depart, {2026, 3, 31}, {2026, 3, 1},
            "Réservations se terminant entre le 01/03/2026 et le 31/03/2026",
            {b, "Martin Élodie 60,00", "Dupont Jean 1 234,56"}},
        {DateListeCom::Saisie, {2026, 2, 1}, {2026, 3, 1}, "Réservations saisies entre le 01/02/2026 et le 01/03/2026",
            {a, "Martin Élodie 30,00", "Dupont Jean 20,00", b, "Martin Élodie 60,00"}},
        {DateListeCom::Edition, {2026, 1, 1}, {2026, 12, 31}, "Contrats envoyés entre le 01/01/2026 et le 31/12/2026",
            {}},
        {DateListeCom::Confirmation, {2026, 1, 9}, {2026, 2, 25},
            "Réservations confirmées entre le 09/01/2026 et le 25/02/2026",
            {a, "Martin Élodie 30,00", b, "Dupont Jean 1 234,56"}},
    };
    for (const Cas& cas : lesCas) {
        env.dialogues.vider();
        const auto liste = commissions().ListeCommissions(cas.debut, cas.fin, cas.typeDate, {booking, agence});
        if (cas.resume.isEmpty()) {
            EXPECT_FALSE(liste) << cas.typeDate;
            EXPECT_EQ(
                env.dialogues.textes(), QStringList{"Il n'y a aucune réservation correspondant à votre demande."});
            continue;
        }
        ASSERT_TRUE(liste) << cas.typeDate << env.dialogues.textes().join("\n").toStdString();
        EXPECT_EQ(liste->sousTitre, cas.sousTitre);
        EXPECT_EQ(resume(*liste), cas.resume) << cas.typeDate;
        EXPECT_TRUE(env.dialogues.messages.isEmpty());
    }
}

TEST_F(ListeCommissions, DeuxTypesEnPdf)
{
    const auto liste = commissions().ListeCommissions(
        QDate(2026, 3, 1), QDate(2026, 3, 31), DateListeCom::Arrivee, {agence, booking});
    ASSERT_TRUE(liste);
    EXPECT_EQ(liste->titre, "Liste des réservations avec commission");
    ASSERT_EQ(liste->groupes.size(), 2u);
    EXPECT_EQ(liste->groupes[1].pied, "Total commission à verser");
    // Group 1 is Booking: 60 + 1234.56 = 1294.56; adding Agence's 30 gives the grand total
    // 1324.56.
    EXPECT_DOUBLE_EQ(liste->totalGroupe(liste->groupes[1], 5), 1294.56);
    EXPECT_DOUBLE_EQ(liste->total(5), 1324.56);
    EXPECT_EQ(liste->libelleTotal, "Total général");
    // Row 1 of Booking is Dupont, after Martin's stay arriving 2 March; fields are entry date,
    // name, arrival, departure, amount, commission and confirmation date.
    const QVariantList& ligne = liste->groupes[1].lignes.at(1);
    EXPECT_EQ(ligne,
        (QVariantList{QDate(2026, 1, 5), "Dupont Jean", QDate(2026, 3, 10), QDate(2026, 3, 12), 8230.4, 1234.56,
            QDate(2026, 1, 9)}));
    EXPECT_EQ(liste->texte(4, 8230.4), "8 230,40");

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("commissions.pdf");
    QString erreur;
    ASSERT_TRUE(ecrirePdf(*liste, chemin, &erreur)) << erreur.toStdString();
    QProcess pdftotext;
    // pdftotext with -layout writes the PDF's text to standard output ("-"), so this test needs
    // that tool installed.
    pdftotext.start("pdftotext", {"-layout", chemin, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString texte = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* attendu :
        {"Liste des réservations avec commission", "Réservations commençant entre le 01/03/2026 et le 31/03/2026",
            "Réservations ayant pour commission : Agence", "Réservations ayant pour commission : Booking",
            "Date saisie", "Nom et prénom", "Dupont Jean", "8 230,40", "1 234,56", "1 294,56", "Total général",
            "1 324,56"})
        EXPECT_TRUE(texte.simplified().contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // Counted on the raw text: one footer per group.
    EXPECT_EQ(texte.count("Total commission à verser"), 2) << texte.toStdString();
}

TEST_F(ListeCommissions, UnSeulTypeSansTotalGeneral)
{
    const auto liste
        = commissions().ListeCommissions(QDate(2026, 3, 1), QDate(2026, 3, 31), DateListeCom::Arrivee, {guide, guide});
    ASSERT_TRUE(liste);
    EXPECT_EQ(liste->groupes.size(), 1u);
    EXPECT_TRUE(liste->libelleTotal.isEmpty());

    EXPECT_FALSE(commissions().ListeCommissions(QDate(2026, 3, 1), QDate(2026, 3, 31), DateListeCom::Arrivee, {}));
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Vous devez sélectionner au moins un type de commission."});
}
