/*
 * Drives the options dialog TFrmOptions the way a user would, through fixtures that open a
 * verified data folder with an empty options table and two language subfolders. Each test finds
 * widgets by object name, changes them, then clicks OK or cancels. It then checks what reached the
 * options table, the in-memory options, info.ini, the messages recorded by the test dialogs and
 * the events received by the test main window. Amounts on VAT rate changes are also checked
 * against an external script and a start-up repair. A last standalone test covers the listing of
 * document languages.
 */
#include "support/BaseVerifiee.h"
#include "support/DossiersTest.h"
#include "support/FenetrePrincipaleTest.h"

#include "base/DatesFr.h"
#include "catalogue/Tarification.h"
#include "composition/DMVelorin.h"
#include "maintenance/Reparations.h"
#include "reservations/Reservations.h"
#include "settings/LanguesDocuments.h"
#include "settings/screens/TFrmOptions.h"
#include "store/DMCommun.h"
#include "store/VerificationTables.h"
#include "support/SaisieClavier.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"
#include "ui/EditHeure.h"
#include "ui/EditNombre.h"
#include "ui/MessagesFenetre.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A data folder whose tables the verification built from the shipped description, with no
// options record yet.
class EcranOptions : public ::testing::Test {
protected:
    EcranOptions()
    {
        dates::appliquerConventions();
        ouvrirBaseVerifiee(commun, env.donnees());
        // Each test starts with no options record, so the first screen shown has to create it.
        commun.base().executer("DELETE FROM options");
        // These two subfolders are why the default-language combo offers an empty entry, "EN" and
        // "FR".
        QDir(env.donnees()).mkpath("Langues/FR");
        QDir(env.donnees()).mkpath("Langues/EN");
        // Forgets messages produced while opening the base, so each test's textes() holds only
        // what its own screens said.
        env.dialogues.vider();
        contexte.fenetrePrincipale = &principale;
    }

    // Turns the environment into a network installation; it must run before a screen is built for
    // that screen to show the Réseau page.
    void reseau() { ASSERT_TRUE(installationReseau(env)); }
    QVariant valeur(const QString& sql) { return commun.base().valeur(sql); }
    // A widget missing under that name or of another type records a non-fatal failure naming it
    // and yields nullptr.
    template <typename T> static T* controle(TFrmOptions& ecran, const char* nom)
    {
        T* trouve = ecran.findChild<T*>(nom);
        EXPECT_NE(trouve, nullptr) << nom;
        return trouve;
    }

    // Members are built in declaration order: commun needs env's services, velorin needs commun,
    // and contexte takes the three above.
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
    FenetrePrincipaleTest principale;
    ContexteEcrans contexte{commun, velorin, env.services()};
};

} // namespace

TEST_F(EcranOptions, PremiereOuvertureCreeLEnregistrement)
{
    ASSERT_EQ(valeur("SELECT COUNT(*) FROM options").toInt(), 0);
    // The record is added while the screen is built or shown, and its defaults fill the controls.
    TFrmOptions ecran(contexte);
    ecran.show();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM options").toInt(), 1);
    EXPECT_EQ(ecran.windowTitle(), "Options");
    // The pages, "Affichage" first; no network page on a single workstation.
    QStringList onglets;
    for (int i = 0; i < ecran.pages()->count(); ++i) onglets.append(ecran.pages()->tabText(i));
    EXPECT_EQ(onglets, (QStringList{"Affichage", "Reservations", "Sauvegardes", "TVA"}));
    EXPECT_EQ(ecran.pages()->currentIndex(), 0);
    // The new record's defaults.
    EXPECT_TRUE(controle<QCheckBox>(ecran, "cbAvecAcompte")->isChecked());
    EXPECT_TRUE(controle<QRadioButton>(ecran, "rbAcompteArrhes0")->isChecked());
    EXPECT_EQ(controle<EditNombre>(ecran, "edPourcentAcompte")->text(), "0");
    EXPECT_EQ(controle<QComboBox>(ecran, "cbArrondi")->currentText(), u"Pas d'arrondi"_qs);
    EXPECT_TRUE(controle<QRadioButton>(ecran, "rbModeReserv0")->isChecked());
    EXPECT_FALSE(controle<QDateEdit>(ecran, "edDateBloquee")->isVisible());
    // info.ini defaults of the backup page.
    EXPECT_TRUE(controle<QCheckBox>(ecran, "cbFaireSauvegarde")->isChecked());
    EXPECT_EQ(controle<QSpinBox>(ecran, "edNbJours")->value(), 7);
    EXPECT_EQ(controle<QSpinBox>(ecran, "edNbFic")->value(), 4);
    EXPECT_EQ(QDir::fromNativeSeparators(controle<QLineEdit>(ecran, "edRepDest")->text()),
        QDir(env.programme()).filePath("Sauvegardes"));
    // The document languages, and an empty default kept as it is.
    QComboBox* langues = controle<QComboBox>(ecran, "cbLangueDef");
    QStringList choix;
    for (int i = 0; i < langues->count(); ++i) choix.append(langues->itemText(i));
    EXPECT_EQ(choix, (QStringList{"", "EN", "FR"}));
    // The default checked rbModeReserv0 is written as ModeReserv 2; the later cases show
    // rbModeReserv1 stands for 3.
    ecran.btnOK()->click();
    EXPECT_EQ(ecran.result(), QDialog::Accepted);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM options").toInt(), 1);
    EXPECT_EQ(valeur("SELECT AvecAcompte FROM options").toInt(), 1);
    EXPECT_EQ(valeur("SELECT ModeReserv FROM options").toInt(), 2);
}

TEST_F(EcranOptions, ControlesDependants)
{
    TFrmOptions ecran(contexte);
    ecran.show();
    auto* acompte = controle<QCheckBox>(ecran, "cbAvecAcompte");
    // The deposit box is checked by default, so this click unchecks it and the next one restores
    // it.
    acompte->click();
    for (const char* nom : {"PanelAcompteArrhes", "PanelModeArrhes"})
        EXPECT_FALSE(controle<QGroupBox>(ecran, nom)->isEnabled()) << nom;
    EXPECT_FALSE(controle<EditNombre>(ecran, "edPourcentAcompte")->isEnabled());
    EXPECT_FALSE(controle<QComboBox>(ecran, "cbArrondi")->isEnabled());
    acompte->click();
    EXPECT_TRUE(controle<EditNombre>(ecran, "edPourcentAcompte")->isEnabled());
    EXPECT_TRUE(controle<QComboBox>(ecran, "cbArrondi")->isEnabled());

    auto* sauvegarde = controle<QCheckBox>(ecran, "cbFaireSauvegarde");
    // Also checked by default; unchecking greys out both backup counts.
    sauvegarde->click();
    EXPECT_FALSE(controle<QSpinBox>(ecran, "edNbJours")->isEnabled());
    EXPECT_FALSE(controle<QSpinBox>(ecran, "edNbFic")->isEnabled());

    auto* milieu = controle<QCheckBox>(ecran, "cbMilieuSej");
    // The new record leaves the mid-stay box unchecked, so its spin box is off until the click.
    EXPECT_FALSE(controle<QSpinBox>(ecran, "edMilieuSej")->isEnabled());
    milieu->click();
    EXPECT_TRUE(controle<QSpinBox>(ecran, "edMilieuSej")->isEnabled());
    ecran.Annuler();
}

TEST_F(EcranOptions, ValeursStockeesEtReluesParLEcran)
{
    // Per case: MilieuSej and ModeReserv as stored, whether the mid-stay box shows checked, what
    // OK writes back for MilieuSej, and whether "Réservé" shows selected.
    struct Cas {
        int milieuStocke;
        bool coche;
        int milieuEnregistre;
        int modeReservStocke;
        bool reserveAffiche;
    };
    // Traced: a stored MilieuSej of 2 shows unchecked and is saved as 0, 5 shows checked and stays
    // 5, and 0 stays 0. For ModeReserv, only 3 selects rbModeReserv1, and OK writes 3 or 2, so an
    // unknown 7 comes back as 2.
    const Cas lesCas[] = {
        {2, false, 0, 2, false},
        {5, true, 5, 3, true},
        {0, false, 0, 7, false},
    };
    for (const Cas& cas : lesCas) {
        // The first pass starts on an empty table, so the UPDATE needs a record to exist.
        velorin.options().creerSiAbsent();
        commun.base().executer(
            "UPDATE options SET MilieuSej = ?, ModeReserv = ?", {cas.milieuStocke, cas.modeReservStocke});
        TFrmOptions ecran(contexte);
        ecran.show();
        EXPECT_EQ(controle<QCheckBox>(ecran, "cbMilieuSej")->isChecked(), cas.coche) << cas.milieuStocke;
        EXPECT_EQ(controle<QRadioButton>(ecran, "rbModeReserv1")->isChecked(), cas.reserveAffiche);
        ecran.btnOK()->click();
        EXPECT_EQ(valeur("SELECT MilieuSej FROM options").toInt(), cas.milieuEnregistre) << cas.milieuStocke;
        EXPECT_EQ(valeur("SELECT ModeReserv FROM options").toInt(), cas.reserveAffiche ? 3 : 2);
    }
    // Choosing "Réservé" stores 3; the options in memory follow when the screen closes.
    TFrmOptions ecran(contexte);
    ecran.show();
    // Selecting "Réservé" and the meals option here lets the in-memory copy be compared with what
    // was stored.
    controle<QRadioButton>(ecran, "rbModeReserv1")->click();
    controle<QCheckBox>(ecran, "cbAffRepas")->click();
    // The platforms' calendars are imported only once the owner asks for it.
    EXPECT_FALSE(controle<QCheckBox>(ecran, "cbSyncCalendriers")->isChecked());
    controle<QCheckBox>(ecran, "cbSyncCalendriers")->click();
    ecran.btnOK()->click();
    EXPECT_EQ(valeur("SELECT ModeReserv FROM options").toInt(), 3);
    EXPECT_TRUE(velorin.options().lire().SyncCalendriers);
    EXPECT_EQ(velorin.options().memoire().ModeReserv, 3);
    EXPECT_TRUE(velorin.options().memoire().AffRepas);
    // Four screens were accepted in this test and four planning refreshes were received. No
    // frequency change is sent, since there is no network page.
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 4);
    EXPECT_FALSE(principale.recus.contains(WMchangementFreq));
}

TEST_F(EcranOptions, HeuresEtTauxSaisis)
{
    TFrmOptions ecran(contexte);
    ecran.show();
    struct Cas {
        const char* frappe;
        QString affiche;
    };
    // Digits that cannot form a time are refused where they are typed.
    const Cas heures[] = {
        {"0930", "09:30"},
        {"2359", "23:59"},
        {"3", "__:__"},
        {"24", "2_:__"},
        {"1960", "19:0_"},
        {"19:45", "19:45"},
    };
    auto* arrivee = controle<EditHeure>(ecran, "edHeureArr");
    for (const Cas& cas : heures) {
        arrivee->clear();
        arrivee->setCursorPosition(0);
        QTest::keyClicks(arrivee, cas.frappe);
        EXPECT_EQ(arrivee->displayText(), cas.affiche) << cas.frappe;
    }
    auto* taux = controle<EditNombre>(ecran, "edTaux1");
    taux->clear();
    // The first dot becomes the decimal comma; the second dot and the letter are refused, leaving
    // 5,51.
    QTest::keyClicks(taux, "5.5.1x");
    EXPECT_EQ(taux->text(), "5,51");

    // An incomplete time keeps the screen open and writes nothing.
    arrivee->clear();
    arrivee->setCursorPosition(0);
    QTest::keyClicks(arrivee, "1");
    // The whole save is refused, not just the time: Taux1 stays NULL, and the screen moves to page
    // 1, the reservations page holding the times.
    ecran.btnOK()->click();
    EXPECT_TRUE(ecran.isVisible());
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"« 1_:__ » n'est pas une heure valide."_qs});
    EXPECT_EQ(ecran.pages()->currentIndex(), 1);
    EXPECT_TRUE(valeur("SELECT Taux1 FROM options").isNull());

    arrivee->clear();
    arrivee->setCursorPosition(0);
    QTest::keyClicks(arrivee, "1730");
    auto* depart = controle<EditHeure>(ecran, "edHeureDep");
    depart->setCursorPosition(0);
    QTest::keyClicks(depart, "1100");
    ecran.btnOK()->click();
    EXPECT_EQ(ecran.result(), QDialog::Accepted);
    // Times come back with seconds added.
    EXPECT_EQ(valeur("SELECT HeureArr FROM options").toString(), "17:30:00");
    EXPECT_EQ(valeur("SELECT HeureDep FROM options").toString(), "11:00:00");
    EXPECT_DOUBLE_EQ(valeur("SELECT Taux1 FROM options").toDouble(), 5.51);
    EXPECT_DOUBLE_EQ(velorin.options().memoire().Taux1, 5.51);
}

// The invoicing settings of the VAT page: the franchise, the terms printed for professional
// customers, and a penalty rate that must be a percentage.
TEST_F(EcranOptions, FranchiseEtConditionsDesProfessionnels)
{
    {
        TFrmOptions ecran(contexte);
        ecran.show();
        EXPECT_FALSE(controle<QCheckBox>(ecran, "cbFranchiseTVA")->isChecked());
        controle<QCheckBox>(ecran, "cbFranchiseTVA")->setChecked(true);
        controle<QLineEdit>(ecran, "edCondPaiement")->setText(u"Paiement à 30 jours"_qs);
        // 150 is outside the 0 to 100 range, so OK shows the message and keeps the screen open.
        controle<EditNombre>(ecran, "edTauxPenalites")->setText("150");
        ecran.btnOK()->click();
        EXPECT_TRUE(ecran.isVisible());
        EXPECT_EQ(env.dialogues.textes(),
            QStringList{u"Le taux des pénalités de retard doit être compris entre 0 et 100 %."_qs});
        // FranchiseTVA still NULL proves nothing at all was written by the refused OK.
        EXPECT_TRUE(valeur("SELECT FranchiseTVA FROM options").isNull());
        // Typed with a decimal comma, the rate is stored as 12.5.
        controle<EditNombre>(ecran, "edTauxPenalites")->setText("12,5");
        ecran.btnOK()->click();
        EXPECT_EQ(ecran.result(), QDialog::Accepted);
    }
    EXPECT_EQ(valeur("SELECT FranchiseTVA FROM options").toInt(), 1);
    EXPECT_EQ(valeur("SELECT CondPaiement FROM options").toString(), u"Paiement à 30 jours"_qs);
    EXPECT_DOUBLE_EQ(valeur("SELECT TauxPenalites FROM options").toDouble(), 12.5);
    // A second screen reads the saved values back into its controls.
    TFrmOptions encore(contexte);
    encore.show();
    EXPECT_TRUE(controle<QCheckBox>(encore, "cbFranchiseTVA")->isChecked());
    EXPECT_EQ(controle<QLineEdit>(encore, "edCondPaiement")->text(), u"Paiement à 30 jours"_qs);
    EXPECT_EQ(controle<EditNombre>(encore, "edTauxPenalites")->text(), "12,5");
}

// Rooms priced before the rates were set (at 0 %), then rates of 10 and 20 %: every price
// keeps its gross amount and its VAT parts follow the new rates, except an item without VAT.
TEST_F(EcranOptions, DeNouveauxTauxRepartissentLesPrixDuCatalogueEtDesTarifs)
{
    {
        // Rates saved at 0 first, so the catalogue rows inserted next agree with the stored rates
        // before they change.
        TFrmOptions premiere(contexte);
        premiere.show();
        controle<EditNombre>(premiere, "edTaux1")->setValeur(0);
        controle<EditNombre>(premiere, "edTaux2")->setValeur(0);
        premiere.btnOK()->click();
        ASSERT_EQ(premiere.result(), QDialog::Accepted);
    }
    // Row 2 is VAT-free (SansTVA 1); row 3 splits 50 into 30 on the first rate and 20 on the
    // second.
    commun.base().executer(
        "INSERT INTO prestation (Identifiant, TypePrest, Nom, SansTVA, Prix, HT1, HT2, Taux1, Taux2, TVA1, TVA2, TTC1, "
        "TTC2) VALUES (1, 0, 'Chambre bleue', 0, 240, 240, 0, 0, 0, 0, 0, 240, 0), (2, 1, 'Taxe de séjour', 1, 2, 2, "
        "0, 0, 0, 0, 0, 2, 0), (3, 3, 'Demi-pension', 0, 50, 30, 20, 0, 0, 0, 0, 30, 20)");
    // Rate 1 hangs on the room and rate 2 on the VAT-free tax, which is why only one rate is
    // counted in the message below.
    commun.base().executer(
        "INSERT INTO Tarifs (Identifiant, IdPrest, IdTarif, Prix, HT1, HT2, Taux1, Taux2, TVA1, TVA2, TTC1, TTC2) "
        "VALUES (1, 1, 1, 630, 630, 0, 0, 0, 0, 0, 630, 0), (2, 2, 1, 14, 14, 0, 0, 0, 0, 0, 14, 0)");
    // Only the message from the next save is compared.
    env.dialogues.vider();

    TFrmOptions ecran(contexte);
    ecran.show();
    controle<EditNombre>(ecran, "edTaux1")->setValeur(10);
    controle<EditNombre>(ecran, "edTaux2")->setValeur(20);
    ecran.btnOK()->click();
    ASSERT_EQ(ecran.result(), QDialog::Accepted);
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Les taux de TVA ont changé : 2 prestation(s) et 1 tarif(s) ont été répartis à nouveau selon les "
                    "nouveaux taux. Leurs prix TTC ne changent pas, leurs parts hors taxes et de TVA sont "
                    "recalculées."});

    // Every column is read as a double so rows compare as numbers.
    const auto lignes = [&](const QString& sql) {
        QList<QVariantList> resultat;
        QSqlQuery requete = commun.base().executer(sql);
        while (requete.next()) {
            QVariantList l;
            for (int i = 0; i < requete.record().count(); ++i) l.append(requete.value(i).toDouble());
            resultat.append(l);
        }
        return resultat;
    };
    const QString colonnes = "Identifiant, Taux1, Taux2, HT1, TVA1, TTC1, HT2, TVA2, TTC2";
    // Worked: the room keeps 240 gross and at 10 % splits into 240/1.1 = 218.18 plus 21.82.
    // Half-board's 20 at 20 % gives 16.67 plus 3.33. The tax keeps rates of 0.
    EXPECT_EQ(lignes("SELECT " + colonnes + " FROM prestation ORDER BY Identifiant"),
        (QList<QVariantList>{{1, 10, 20, 218.18, 21.82, 240, 0, 0, 0}, {2, 0, 0, 2, 0, 2, 0, 0, 0},
            {3, 10, 20, 27.27, 2.73, 30, 16.67, 3.33, 20}}));
    // Likewise 630/1.1 = 572.73 plus 57.27 for the room's rate, while the tax's rate keeps 0 %.
    EXPECT_EQ(lignes("SELECT " + colonnes + " FROM Tarifs ORDER BY Identifiant"),
        (QList<QVariantList>{{1, 10, 20, 572.73, 57.27, 630, 0, 0, 0}, {2, 0, 0, 14, 0, 14, 0, 0, 0}}));

    // Saved again with the same rates: nothing to split, nothing said.
    env.dialogues.vider();
    TFrmOptions encore(contexte);
    encore.show();
    // Saving unchanged rates triggers no redistribution and no message.
    encore.btnOK()->click();
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// The independent amounts check on the data folder's database: its rows at fault.
static QString verifierMontants(const QString& donnees)
{
    // Runs the script whose path is fixed at build time on Velorin.db in the data folder. Its
    // output and errors are read as one text.
    QProcess verification;
    verification.setProcessChannelMode(QProcess::MergedChannels);
    verification.start(
        u"/usr/bin/python3"_qs, {QStringLiteral(VELORIN_VERIFIER_MONTANTS), donnees + u"/Velorin.db"_qs});
    // waitForFinished also returns false when python3 cannot start, so that case gets the same
    // message as a run over 60 seconds.
    if (!verification.waitForFinished(60000)) return u"la vérification ne s'est pas terminée"_qs;
    return QString::fromUtf8(verification.readAll());
}

// In the welcome help's order: a room priced while the rates are still 0 %, then rates of 10
// and 20 %, then a stay saved. The independent check finds no row whose VAT contradicts its
// rate; a night broken by hand afterwards is found, and mended by the start-up repair.
TEST_F(EcranOptions, ChambresTarifeesAvantLesTauxPuisSejourAucuneTVAEnDesaccord)
{
    // First pass saves 0 % and inserts the room and its contact. The second saves 10 and 20 % and
    // leaves the loop before the inserts would repeat the same identifiers.
    for (const double taux : {0.0, 10.0}) {
        TFrmOptions ecran(contexte);
        ecran.show();
        controle<EditNombre>(ecran, "edTaux1")->setValeur(taux);
        controle<EditNombre>(ecran, "edTaux2")->setValeur(taux * 2);
        ecran.btnOK()->click();
        ASSERT_EQ(ecran.result(), QDialog::Accepted);
        if (taux > 0) break;
        commun.base().executer(
            "INSERT INTO prestation (Identifiant, TypePrest, Nom, TarifSimple, SansTVA, NumOrdre, Prix, HT1, HT2, "
            "Taux1, "
            "Taux2, TVA1, TVA2, TTC1, TTC2) VALUES (1, 0, 'Chambre bleue', 1, 0, 1, 120, 120, 0, 0, 0, 0, 0, 120, 0)");
        commun.base().executer("INSERT INTO Contact (Identifiant, TypeContact, Nom) VALUES (1, 2, 'Dupont')");
    }
    ASSERT_EQ(velorin.options().memoire().Taux1, 10.0);
    EXPECT_TRUE(env.dialogues.contient(
        u"Les taux de TVA ont changé : 1 prestation(s) et 0 tarif(s) ont été répartis à nouveau selon les nouveaux "
        u"taux. Leurs prix TTC ne changent pas, leurs parts hors taxes et de TVA sont recalculées."_qs))
        << env.dialogues.textes().join("\n").toStdString();

    const QDate deb(2026, 7, 10), fin(2026, 7, 11);
    Tarification& tarification = velorin.tarification();
    TReservation r;
    r.IdContact = 1;
    r.DateDeb = deb;
    r.DateFin = fin;
    r.NbPers = 2;
    r.Etat = EtatReservation::Reserve;
    // Stay price and night price come from the tariff code, so the stored amounts follow the rates
    // now in force.
    r.montants = tarification.PrixSejour(-1, 1, deb, fin);
    const TNuitee nuit = tarification.PrixParNuit(-1, 1, deb, fin, r.Etat);
    LigneHebergement h;
    h.IdPrest = 1;
    h.IdTarif = nuit.IdTarif;
    h.PrixUnit = nuit.PrixUnit;
    h.parts = nuit.parts;
    r.hebergements.append(h);
    ASSERT_TRUE(velorin.reservations().EnregistrerReservation(r)) << env.dialogues.textes().join("\n").toStdString();
    // 21.82 is the VAT inside 240 at 10 %: 240 − 240/1.1.
    EXPECT_EQ(
        valeur("SELECT PrixTotal || ' ' || Taux1 || ' ' || TVA1 FROM Reservation").toString(), "240.0 10.0 21.82");

    QString sortie = verifierMontants(env.donnees());
    EXPECT_TRUE(sortie.contains(u"Lignes en défaut : 0"_qs)) << sortie.toStdString();

    // Puts the whole gross amount of the first night's planning row into HT and zeroes its VAT, so
    // the check must count exactly one planning row.
    commun.base().executer("UPDATE Planning SET HT1 = TTC1, TVA1 = 0 WHERE Jour = '2026-07-10'");
    sortie = verifierMontants(env.donnees());
    EXPECT_TRUE(sortie.contains(u"Planning : TVA <> HT x taux : 1"_qs)) << sortie.toStdString();

    // The repair recomputes the split without touching the gross price, as the last check
    // confirms.
    Reparations(commun, nullptr).accorderTVA();
    sortie = verifierMontants(env.donnees());
    EXPECT_TRUE(sortie.contains(u"Lignes en défaut : 0"_qs)) << sortie.toStdString();
    EXPECT_EQ(valeur("SELECT PrixTotal FROM Reservation").toDouble(), 240.0) << "what the guest pays is kept";
}

TEST_F(EcranOptions, FormatDuNumeroEtCompteurDesFactures)
{
    velorin.options().creerSiAbsent();
    commun.base().executer("UPDATE options SET NumFac = 57, FormatNumFac = 'F<#N#>'");
    TFrmOptions ecran(contexte);
    ecran.show();
    EXPECT_EQ(controle<QSpinBox>(ecran, "edNumFac")->value(), 57);
    // Another workstation numbers an invoice meanwhile: the counter it moved on stays.
    commun.base().executer("UPDATE options SET NumFac = 58");
    // A format without <#N#> is refused with a message and the screen stays open.
    controle<QLineEdit>(ecran, "edFormatNumFac")->setText("FA-<#AAAA#>");
    ecran.btnOK()->click();
    EXPECT_TRUE(ecran.isVisible());
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{u"Le format du numéro de facture doit contenir au moins <#N#> pour figurer le numéro."_qs});
    controle<QLineEdit>(ecran, "edFormatNumFac")->setText("FA-<#AAAA#>-<#N#>");
    ecran.btnOK()->click();
    EXPECT_EQ(ecran.result(), QDialog::Accepted);
    EXPECT_EQ(valeur("SELECT NumFac FROM options").toInt(), 58);
    EXPECT_EQ(valeur("SELECT FormatNumFac FROM options").toString(), "FA-<#AAAA#>-<#N#>");

    // Typed on purpose, the counter is written.
    TFrmOptions autre(contexte);
    autre.show();
    // A counter changed in the screen is written as typed.
    controle<QSpinBox>(autre, "edNumFac")->setValue(100);
    autre.btnOK()->click();
    EXPECT_EQ(valeur("SELECT NumFac FROM options").toInt(), 100);
}

TEST_F(EcranOptions, SauvegardesDansInfoIni)
{
    const QString info = env.chemin("info.ini");
    {
        TFrmOptions ecran(contexte);
        ecran.show();
        // Changes made and then cancelled must not create info.ini.
        controle<QCheckBox>(ecran, "cbSauverFermeture")->click();
        controle<QSpinBox>(ecran, "edNbJours")->setValue(3);
        ecran.Annuler();
    }
    EXPECT_FALSE(QFile::exists(info)) << "cancelled: info.ini unchanged";

    const QString dossier = env.chemin("Ailleurs");
    QDir().mkpath(dossier);
    // The queued folder is the answer the test dialogs give to the folder chooser opened by
    // BtnRepDest.
    env.dialogues.choix.enqueue(dossier);
    TFrmOptions ecran(contexte);
    ecran.show();
    controle<QToolButton>(ecran, "BtnRepDest")->click();
    controle<QSpinBox>(ecran, "edNbJours")->setValue(3);
    controle<QSpinBox>(ecran, "edNbFic")->setValue(9);
    controle<QCheckBox>(ecran, "cbSauverFermeture")->click();
    // Backups are on by default, so this click turns them off.
    controle<QCheckBox>(ecran, "cbFaireSauvegarde")->click();
    ecran.btnOK()->click();
    InfoIni& ini = commun.info();
    EXPECT_FALSE(ini.faireSauvegarde());
    EXPECT_EQ(ini.nbJours(), 3);
    EXPECT_EQ(ini.nbFic(), 9);
    EXPECT_EQ(ini.repDest(), dossier);
    EXPECT_TRUE(ini.sauverFermeture());
    // Nothing of the network page on a single workstation.
    EXPECT_FALSE(ini.fichier().cleExiste("Reseau", "Frequence"));
}

TEST_F(EcranOptions, PageReseau)
{
    reseau();
    // Values set beforehand, so the page shows them on opening and OK must keep the frequency of
    // 30.
    commun.info().setDossierReseau("/partage/velorin");
    commun.info().setFrequence(30);
    const QString dossier = env.chemin("Reseau");
    QDir().mkpath(dossier);
    env.dialogues.choix.enqueue(dossier);
    TFrmOptions ecran(contexte);
    ecran.show();
    // The network page comes fifth, after the four shown on a single workstation.
    ASSERT_EQ(ecran.pages()->count(), 5);
    EXPECT_EQ(ecran.pages()->tabText(4), u"Réseau"_qs);
    auto* chemin = controle<QLineEdit>(ecran, "edDossierReseau");
    // The folder can only change through the button, which writes info.ini at once and warns that
    // a restart is needed.
    EXPECT_TRUE(chemin->isReadOnly());
    EXPECT_EQ(QDir::fromNativeSeparators(chemin->text()), "/partage/velorin");
    controle<QPushButton>(ecran, "BtnDossierReseau")->click();
    // Written at once, before OK.
    EXPECT_EQ(commun.info().dossierReseau(), dossier);
    EXPECT_EQ(QDir::fromNativeSeparators(chemin->text()), dossier);
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{u"Le changement de dossier de données ne prendra effet que lorsque vous aurez redémarré le "
                    u"programme.\nIl est donc conseillé de fermer le programme au plus vite."_qs});
    ecran.btnOK()->click();
    EXPECT_EQ(commun.info().frequence(), 30);
    // The three events arrive in this order after OK.
    EXPECT_EQ(principale.recus, (QList<QEvent::Type>{WMchangementFreq, WMCacherAide, WMActualiserPlanning}));
}

TEST(LanguesDocuments, SousDossiersDeLangues)
{
    QTemporaryDir dossier;
    // No "langues" subfolder yet, so no language.
    EXPECT_TRUE(languesDocuments(dossier.path()).isEmpty());
    QDir(dossier.path()).mkpath("langues/FR");
    QDir(dossier.path()).mkpath("langues/de");
    QDir(dossier.path()).mkpath("langues/.cache");
    // The hidden ".cache" is left out, and "de" comes before "FR", an order that ignores case.
    EXPECT_EQ(languesDocuments(dossier.path()), (QStringList{"de", "FR"}));
}

TEST_F(EcranOptions, DateBloqueeTapee)
{
    struct Cas {
        QString tape;
        QString stockee; // DateBloquee after "&OK"
        bool refuse;
    };
    // Clearing the field stores NULL, and eight digits or a slashed date are both read. An
    // impossible day or plain text is refused with one message, the screen stays open, and the
    // stored date is untouched.
    for (const Cas& cas :
        {Cas{"", "NULL", false}, Cas{"31032027", "2027-03-31", false}, Cas{"31/03/2027", "2027-03-31", false},
            Cas{"31/02/2027", "2026-01-01", true}, Cas{"aujourd'hui", "2026-01-01", true}}) {
        SCOPED_TRACE(cas.tape.toStdString());
        // Each case starts from a record holding a blocked date, which is what makes the date
        // field visible.
        commun.base().executer("DELETE FROM options");
        commun.base().executer("INSERT INTO options (DateBloquee) VALUES ('2026-01-01')");
        env.dialogues.vider();
        TFrmOptions ecran(contexte);
        ecran.show();
        auto* date = controle<ChampDate>(ecran, "edDateBloquee");
        ASSERT_FALSE(date->isHidden()) << "shown once a date was set";
        EXPECT_EQ(date->valeur(), QDate(2026, 1, 1));
        date->setFocus();
        if (cas.tape.isEmpty())
            touche(date, Qt::Key_Delete);
        else
            taper(date, cas.tape);
        controle<QPushButton>(ecran, "BtnOK")->click();
        EXPECT_EQ(env.dialogues.textes().size(), cas.refuse ? 1 : 0) << env.dialogues.textes().join("\n").toStdString();
        EXPECT_EQ(ecran.isVisible(), cas.refuse);
        const QVariant stockee = valeur("SELECT DateBloquee FROM options");
        EXPECT_EQ(stockee.isNull() ? u"NULL"_qs : stockee.toString(), cas.stockee);
        ecran.close();
    }
}
