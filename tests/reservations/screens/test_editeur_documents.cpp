#include "EditeurTest.h"

#include "billing/screens/SortieDocumentsEcran.h"
#include "editions/screens/ApercuEtat.h"
#include "reservations/screens/BranchementEcrans.h"
#include "support/ImprimanteEnregistreuse.h"
#include "support/Modaux.h"

#include "../../editions/OutilsPdf.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace velorin;
using namespace velorin::test;

namespace {

class EditeurDocuments : public EditeurTest {
protected:
    EditeurDocuments() { SortieDocumentsEcran::remplacerImprimante(&imprimante); }
    ~EditeurDocuments() override { SortieDocumentsEcran::remplacerImprimante(nullptr); }

    QAction* entree(const QString& texte)
    {
        auto* menu = cadre().findChild<QMenu*>("MenuEditions");
        for (QAction* a : menu->actions())
            if (a->text() == texte) return a;
        ADD_FAILURE() << texte.toStdString();
        return nullptr;
    }

    ImprimanteEnregistreuse imprimante;
};

// A new user on a new data folder (no language folder, no text, no template): the reservation
// typed, "Contrat" previews the built-in contract, which is mailed with its PDF attached.
TEST_F(EditeurDocuments, UnNouvelUtilisateurPrevisualiseEtEnvoieSonContrat)
{
    EXPECT_FALSE(bouton("BtnEditions")->isEnabled());
    const int id = reservationStockee(dupont, {bleue}, QDate(2026, 7, 10), QDate(2026, 7, 12));
    brancherEcransReservation(cadre(), contexte);
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    EXPECT_TRUE(bouton("BtnEditions")->isEnabled());

    QString page;
    QString pdf;
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        EXPECT_TRUE(apercu->isMaximized());
        page = apercu->textePage();
        apercu->findChild<QPushButton*>("BtnMail")->click();
        ASSERT_EQ(env.plateforme.piecesJointes.size(), 1);
        pdf = env.plateforme.piecesJointes.first();
        // The attachment exists while the mail client reads it.
        EXPECT_TRUE(pagesTexte(pdf).value(0).contains("Confirmation de réservation"));
        apercu->findChild<QPushButton*>("BtnImprimer")->click();
        apercu->accept();
    });
    entree(u"Contrat"_qs)->trigger();

    EXPECT_EQ(page, "Page 1 sur 1");
    ASSERT_EQ(env.plateforme.mails.size(), 1);
    EXPECT_TRUE(env.plateforme.mails.first().startsWith(u"Votre réservation|"_qs)) << env.plateforme.mails.first().toStdString();
    EXPECT_EQ(QFileInfo(pdf).fileName(), "Contrat_Dupont_10072026.PDF");
    EXPECT_EQ(imprimante.travaux, QStringList{"Contrat"});
    EXPECT_EQ(dialecte::lireDate(valeur("SELECT DateEnvContrat FROM Reservation WHERE Identifiant = ?", {id})),
              env.horloge.aujourdhui());
    EXPECT_EQ(date("edDateEdition")->valeur(), env.horloge.aujourdhui());
    // Not kept (EnrPDF off): removed at the next start, once no mail client reads it.
    velorin.documents().supprimerPdfOublies();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // Straight to the printer, and the reservation sheet.
    cadre().findChild<QCheckBox*>("cbApercu")->setChecked(false);
    entree(u"Fiche Réservation"_qs)->trigger();
    EXPECT_EQ(imprimante.travaux, QStringList({"Contrat", "Fiche de réservation"}));
    // No printer: the user is told.
    imprimante.disponible = false;
    imprimante.messageIndisponible = u"Aucune imprimante n'est installée."_qs;
    entree(u"Contrat"_qs)->trigger();
    EXPECT_EQ(dernierMessage(), u"Aucune imprimante n'est installée."_qs);

    // A mail without address stops with the message.
    entree(u"Mail Relance"_qs)->trigger();
    EXPECT_EQ(dernierMessage(), u"L'adresse mail de votre hôte n'est pas renseignée. Vous ne pouvez pas lui envoyer "
                                "de mail."_qs);
    EXPECT_EQ(env.plateforme.mails.size(), 1);
}

} // namespace
