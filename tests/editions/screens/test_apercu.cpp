// The preview of a printout, offscreen: what it shows, and its print, PDF and mail buttons.

#include "../OutilsPdf.h"
#include "support/DialoguesScriptes.h"
#include "support/ImprimanteEnregistreuse.h"
#include "support/PlateformeFactice.h"

#include "editions/EtatListe.h"
#include "editions/ListeGroupee.h"
#include "editions/Rendu.h"
#include "editions/screens/ApercuEtat.h"
#include "editions/screens/ImprimanteQt.h"
#include "ui/Edition.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velorin::test {
namespace {

// One group of `lignes` rows. The third column cycles through 0 to 3 by i % 4.
ListeGroupee listeClients(int lignes)
{
    ListeGroupee liste;
    liste.titre = QStringLiteral("Liste des hôtes");
    liste.colonnes
        = {{QStringLiteral("Nom"), {}, 2, false, Qt::AlignLeft}, {QStringLiteral("Ville"), {}, 2, false, Qt::AlignLeft},
            {QStringLiteral("Séjours"), QStringLiteral("##0"), 1, true, Qt::AlignRight}};
    GroupeListe groupe;
    for (int i = 0; i < lignes; ++i)
        groupe.lignes.push_back({QStringLiteral("Hôte %1").arg(i), QStringLiteral("Périgueux"), i % 4});
    liste.groupes.push_back(groupe);
    liste.libelleTotal = QStringLiteral("Total");
    return liste;
}

class Apercu : public ::testing::Test {
protected:
    // 150 rows render over more than two pages, which the first test requires.
    std::shared_ptr<const Rendu> rendu = renduListe(listeClients(150));
    DialoguesScriptes dialogues;
    PlateformeFactice plateforme;
    ImprimanteEnregistreuse imprimante;
    QTemporaryDir dossier;

    void clic(ApercuEtat& apercu, const char* bouton)
    {
        // Buttons are found by object name. A missing one fails inside this helper only, so the
        // calling test goes on.
        auto* b = apercu.findChild<QPushButton*>(QString::fromLatin1(bouton));
        ASSERT_NE(b, nullptr) << bouton;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(Apercu, MaximiseLargeurDePageEtPages)
{
    ASSERT_GT(rendu->nombrePages(), 2);
    ApercuEtat apercu(rendu, QStringLiteral("Liste des hôtes"), dialogues, plateforme, imprimante);
    // The window is maximised before show, and the processed events apply the layout, so the
    // widths below are the maximised ones.
    apercu.setWindowState(Qt::WindowMaximized);
    apercu.show();
    QApplication::processEvents();
    EXPECT_TRUE(apercu.isMaximized());
    const auto* page = apercu.findChild<QLabel*>(QStringLiteral("lbPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), QStringLiteral("Page 1 sur %1").arg(rendu->nombrePages()));
    // The page fills the width of the view.
    const auto* zone = apercu.findChild<QScrollArea*>(QStringLiteral("ZonePage"));
    const auto* image = apercu.findChild<QLabel*>(QStringLiteral("ImagePage"));
    EXPECT_GE(image->width(), zone->viewport()->width() - 20);
    // The page image must be between 20 px narrower than the view and the full view width.
    EXPECT_LE(image->width(), zone->viewport()->width());
    const QString dossierApercus = qEnvironmentVariable("VELORIN_APERCUS");
    // A screenshot is saved only when VELORIN_APERCUS names a folder that exists or can be
    // created.
    if (!dossierApercus.isEmpty() && QDir().mkpath(dossierApercus))
        apercu.grab().save(QDir(dossierApercus).filePath(QStringLiteral("apercu.png")));

    clic(apercu, "BtnDerniere");
    EXPECT_EQ(page->text(), QStringLiteral("Page %1 sur %1").arg(rendu->nombrePages()));
    EXPECT_FALSE(apercu.findChild<QPushButton*>(QStringLiteral("BtnSuivante"))->isEnabled());
    clic(apercu, "BtnPrecedente");
    // page() counts from 0 while the label counts from 1. From the last page (n - 1), Previous
    // gives n - 2.
    EXPECT_EQ(apercu.page(), rendu->nombrePages() - 2);
    clic(apercu, "BtnPremiere");
    EXPECT_EQ(apercu.page(), 0);
}

TEST_F(Apercu, ImprimeEnregistreEtEnvoie)
{
    ApercuEtat apercu(rendu, QStringLiteral("Liste des hôtes"), dialogues, plateforme, imprimante);
    apercu.show();

    clic(apercu, "BtnImprimer");
    ASSERT_EQ(static_cast<int>(imprimante.pages.size()), rendu->nombrePages());
    EXPECT_EQ(imprimante.travaux, QStringList{QStringLiteral("Liste des hôtes")});
    // A4 is 210 × 297 mm. At 50 dpi that is 210 / 25.4 × 50 ≈ 413 and 297 / 25.4 × 50 ≈ 585
    // pixels.
    EXPECT_EQ(imprimante.pages.front().size(), QSize(413, 585)); // A4 at 50 dpi
    EXPECT_TRUE(dialogues.textes().isEmpty());

    // Save as PDF: the name chosen in the file dialog, ".pdf" added when missing.
    dialogues.choix.enqueue(dossier.filePath(QStringLiteral("hotes")));
    clic(apercu, "BtnEnregistrerPdf");
    const QString pdf = dossier.filePath(QStringLiteral("hotes.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // pdftotext must find as many pages as the render has.
    EXPECT_EQ(pagesTexte(pdf).size(), rendu->nombrePages());
    dialogues.choix.enqueue(QString()); // cancelled: nothing written, nothing said
    clic(apercu, "BtnEnregistrerPdf");
    EXPECT_TRUE(dialogues.textes().isEmpty());

    // Mail: the PDF exists before the mail client is asked, and is attached.
    const QString joint = dossier.filePath(QStringLiteral("Liste.PDF"));
    apercu.definirMail(
        {QStringLiteral("Liste des hôtes"), QStringLiteral("Ci-joint la liste."), QStringLiteral("a@b.fr"), {}, joint});
    clic(apercu, "BtnMail");
    ASSERT_EQ(plateforme.mails.size(), 1);
    EXPECT_EQ(plateforme.mails[0], QStringLiteral("Liste des hôtes|a@b.fr||"));
    EXPECT_EQ(plateforme.piecesJointes[0], joint);
    EXPECT_EQ(pagesTexte(joint).size(), rendu->nombrePages());

    // The mail client cannot be started: said, and the file is kept.
    plateforme.resultatMail = false;
    clic(apercu, "BtnMail");
    ASSERT_EQ(dialogues.textes().size(), 1);
    EXPECT_TRUE(dialogues.textes()[0].startsWith(QStringLiteral("Le programme de messagerie n'a pas pu être ouvert")));
    EXPECT_TRUE(QFileInfo::exists(joint));
}

TEST_F(Apercu, SansImprimante)
{
    // The system printer on a computer without any: a French message instead of Qt's silent PDF.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        ImprimanteQt systeme;
        QString erreur;
        EXPECT_FALSE(systeme.imprimer(
            QStringLiteral("x"), rendu->miseEnPage(), 1, [](QPainter&, int) {}, &erreur));
        EXPECT_EQ(erreur, ImprimanteQt::messageAucuneImprimante());
    }
    imprimante.disponible = false;
    // The fake printer is unavailable and gives the same message as the Qt printer, which the
    // preview must show through the dialogs.
    imprimante.messageIndisponible = ImprimanteQt::messageAucuneImprimante();
    ApercuEtat apercu(rendu, QStringLiteral("Liste des hôtes"), dialogues, plateforme, imprimante);
    apercu.show();
    clic(apercu, "BtnImprimer");
    EXPECT_EQ(dialogues.textes(), QStringList{ImprimanteQt::messageAucuneImprimante()});
    EXPECT_TRUE(imprimante.pages.empty());
}

TEST_F(Apercu, EditionGroupeeImprimeeParLaCouche)
{
    // The printout an operation hands over: its labels change the texts, its pages go to the
    // printer it is given.
    EditionGroupee edition(listeClients(150));
    edition.definirTexte(QStringLiteral("Titre"), QStringLiteral("Hôtes de l'année"));
    edition.definirTexte(QStringLiteral("SousTitre"), QStringLiteral("du 01/01/2024 au 31/12/2024"));
    edition.definirImprimante(&imprimante);
    edition.imprimer(nullptr);
    EXPECT_EQ(imprimante.travaux, QStringList{QStringLiteral("Hôtes de l'année")});
    // The page count is checked against a fresh render of the edition's list, which already
    // carries the changed texts.
    EXPECT_EQ(static_cast<int>(imprimante.pages.size()), renduListe(edition.liste())->nombrePages());
    // Page 0's texts must contain the new subtitle.
    EXPECT_TRUE(renduListe(edition.liste())->textes(0).contains(QStringLiteral("du 01/01/2024 au 31/12/2024")));
}

} // namespace
} // namespace velorin::test
