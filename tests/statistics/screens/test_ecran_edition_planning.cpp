/*
 * Drives the planning printout screen and the path from printing to mailing. The fixture creates
 * three outside organisations (two with a mail address), one room and one stay on 2–3 July. The
 * tests set widgets found by object name and catch the modal preview with quandModal. They then
 * check what the test platform recorded (mails, attachments, programs run), or read back with
 * Python what the real xdg-email and a script assistant received. Choices made when printing are
 * offered again at the next opening.
 */
#include "billing/FacturationTest.h"

#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "editions/screens/ApercuEtat.h"
#include "mailassist/GestionMessagerie.h"
#include "planning/screens/ImpressionPlanning.h"
#include "statistics/screens/TFrmEditPlanning.h"
#include "support/ImprimanteEnregistreuse.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

namespace velorin::test {
namespace {

class EcranEditionPlanning : public FacturationTest {
protected:
    EcranEditionPlanning()
    {
        // Office and Gîtes get a mail address and Mairie does not, so the grid shows three rows
        // while a full selection yields two addresses.
        const int office = contact(TypeContact::OrganismeExterieur, "Office");
        sql("UPDATE Contact SET Societe = 'Office de tourisme', Ville = 'Rennes', Mail = 'office@ot.fr' "
            "WHERE Identifiant = ?",
            {office});
        const int gite = contact(TypeContact::OrganismeExterieur, "Gites");
        sql("UPDATE Contact SET Societe = 'Gîtes de France', Ville = 'Vannes', Mail = 'gdf@gites.fr' "
            "WHERE Identifiant = ?",
            {gite});
        const int mairie = contact(TypeContact::OrganismeExterieur, "Mairie");
        sql("UPDATE Contact SET Societe = 'Mairie', Ville = 'Dol' WHERE Identifiant = ?", {mairie});
        const int bleue = chambre("Bleue");
        const int dupont = hote("Dupont", "Jean");
        // One stay in room Bleue on 2–3 July gives the planning something to print.
        nuits(reservation(dupont, juillet(2), juillet(3)), bleue, juillet(2), juillet(3));
    }
    // Every dialogue text shown so far; the tests expect it empty, meaning no message was raised.
    QString messages() const { return env.dialogues.textes().join("\n"); }
    // The first half of July in the preview, for the two organisations with an address.
    TOptionsPlanning premiereQuinzaineAuxOrganismes() const
    {
        TOptionsPlanning options;
        options.DateDeb = juillet(1);
        options.DateFin = juillet(15);
        options.Apercu = true;
        options.NbChambresParPartie = 1;
        // The same semicolon-separated text the screen builds when every organisation with an
        // address is selected.
        options.Mails = "gdf@gites.fr;office@ot.fr";
        return options;
    }
    // The screen context uses the test environment's services, so dialogues, clock and platform
    // calls are recorded instead of performed.
    ContexteEcrans contexte{commun, velorin, env.services()};
};

TEST_F(EcranEditionPlanning, CaptionPanelsDefaultsAndTheLastChoicesKept)
{
    // Filled by the print callback installed below. The first screen lives in its own block, so
    // the second opening starts from a new screen that can only get the earlier choices from what
    // the first one kept.
    TOptionsPlanning recu;
    {
        TFrmEditPlanning ecran(contexte, TFrmEditPlanning::EditionPlanning);
        ecran.setImpressionPlanning([&](const TOptionsPlanning& o) {
            recu = o;
            return true;
        });
        ecran.show();
        EXPECT_EQ(ecran.windowTitle(), "Edition du planning");
        EXPECT_EQ(ecran.findChild<QLabel*>("lbExplication")->text(), "Edition du planning pour la période du ");
        // The sort choice is hidden in this mode.
        EXPECT_FALSE(ecran.findChild<QComboBox*>("cbTri")->isVisible());
        EXPECT_EQ(ecran.findChild<ChampDate*>("edDateDeb")->valeur(), juillet(1));
        EXPECT_EQ(ecran.findChild<ChampDate*>("edDateFin")->valeur(), juillet(15));
        EXPECT_EQ(ecran.findChild<QComboBox*>("RGOrientation")->currentText(), "Paysage");
        EXPECT_EQ(ecran.findChild<QSpinBox*>("SpNbChambres")->value(), 1);
        EXPECT_EQ(ecran.findChild<QCheckBox*>("cbAnonyme")->toolTip(),
            "Si cochée, planning sera imprimé sans indiquer le nom des hôtes.");
        auto* grille = ecran.findChild<QTableWidget*>("Grille");
        // One row per organisation, including the one without an address. The first row is Gîtes
        // de France, not Office, the first one created.
        ASSERT_EQ(grille->rowCount(), 3);
        EXPECT_EQ(grille->horizontalHeaderItem(0)->text(), "Organisme");
        EXPECT_EQ(grille->item(0, 0)->text(), "Gîtes de France");

        // Two organisations with an address, one without: one recipient text of two addresses.
        ecran.findChild<QCheckBox*>("cbSelTous")->setChecked(true);
        EXPECT_EQ(ecran.optionsPlanning().Mails, "gdf@gites.fr;office@ot.fr");
        ecran.findChild<QCheckBox*>("cbSelTous")->setChecked(false);
        EXPECT_EQ(ecran.optionsPlanning().Mails, "");

        // The start is set after the end. The options received have the two dates swapped (10 to
        // 20 July).
        ecran.findChild<ChampDate*>("edDateDeb")->setValeur(juillet(20));
        ecran.findChild<ChampDate*>("edDateFin")->setValeur(juillet(10));
        // Index 0 is not the default "Paysage", and the received options come out as portrait.
        ecran.findChild<QComboBox*>("RGOrientation")->setCurrentIndex(0);
        ecran.findChild<QCheckBox*>("cbAnonyme")->setChecked(true);
        ecran.findChild<QSpinBox*>("SpNbChambres")->setValue(4);
        ecran.findChild<QPushButton*>("BtnImprimer")->click();
        ecran.close();
    }
    EXPECT_EQ(recu.DateDeb, juillet(10));
    EXPECT_EQ(recu.DateFin, juillet(20));
    EXPECT_TRUE(recu.Portrait);
    EXPECT_TRUE(recu.Anonyme);
    // Observations and preview were not touched here; the received options have them off and on.
    EXPECT_FALSE(recu.Observations);
    EXPECT_EQ(recu.NbChambresParPartie, 4);
    EXPECT_TRUE(recu.Apercu);

    // The next opening offers the same choices.
    TFrmEditPlanning ecran(contexte, TFrmEditPlanning::EditionPlanning);
    ecran.show();
    EXPECT_EQ(ecran.findChild<QComboBox*>("RGOrientation")->currentIndex(), 0);
    EXPECT_TRUE(ecran.findChild<QCheckBox*>("cbAnonyme")->isChecked());
    EXPECT_EQ(ecran.findChild<QSpinBox*>("SpNbChambres")->value(), 4);
}

// The PDF is written under the period's name before the preview offers it by mail, each
// organisation a recipient of its own; the assistant is handed the same file.
TEST_F(EcranEditionPlanning, PrintoutMailedToTheOrganisationsWithItsPdf)
{
    TOptionsPlanning options = premiereQuinzaineAuxOrganismes();
    // The PDF name is built from the period's two dates written as day, month and year with no
    // separators.
    const QString pdf = commun.dossierDonnees() + "/Planning_01072026_15072026.PDF";
    bool existait = false;
    // The handler runs while the preview is open: it checks the PDF already exists, asks for the
    // mail, then closes.
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        existait = QFileInfo::exists(pdf);
        EXPECT_EQ(apercu->textePage(), "Page 1 sur 1");
        EXPECT_TRUE(apercu->envoyerMail());
        apercu->reject();
    });
    EXPECT_TRUE(ImprimerPlanning(contexte, options));
    EXPECT_TRUE(existait);
    // The test platform records one mail as subject, recipients joined by commas, and two empty
    // fields, separated by |. Each organisation is its own recipient.
    EXPECT_EQ(env.plateforme.mails,
        QStringList({"Planning des réservations Du 01/07/2026 au 15/07/2026|gdf@gites.fr,office@ot.fr||"}));
    EXPECT_EQ(env.plateforme.piecesJointes, QStringList({pdf}));
    EXPECT_TRUE(messages().isEmpty()) << messages().toStdString();

    // The assistant: printed straight away, the hand-off names the addresses and the PDF.
    ReglagesMessagerie reglages;
    // Switching to the assistant. An empty file with the assistant's name is enough here: the test
    // platform records the program's path in executes.
    reglages.assistant = true;
    ASSERT_TRUE(commun.info().setMessagerie(reglages));
    const QString missivo = QDir(commun.info().dossierProgramme()).filePath(nomExecutableMissivo());
    QFile executable(missivo);
    ASSERT_TRUE(executable.open(QIODevice::WriteOnly));
    executable.close();
    ImprimanteEnregistreuse imprimante;
    // Printing without a preview goes to the recording printer. The PDF is removed first, so
    // finding it afterwards proves it was written again.
    options.Apercu = false;
    QFile::remove(pdf);
    EXPECT_TRUE(ImprimerPlanning(contexte, options, nullptr, &imprimante));
    EXPECT_EQ(imprimante.travaux, QStringList({"Planning des réservations"}));
    EXPECT_EQ(env.plateforme.executes, QStringList({missivo}));
    EXPECT_TRUE(QFileInfo::exists(pdf));
    QProcess python;
    // Python reads the hand-off FicMail.Ini: recipients joined by semicolons, subject, attached
    // file and first body line. optionxform=str keeps the keys' case.
    python.start("/usr/bin/python3",
        {"-c",
            "import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; "
            "c.read(sys.argv[1], encoding='utf-8'); m=c['Mail']; "
            "print(m['Destinataire'], m['Objet'], m['Fichier'], c['Corps']['Ligne0'], sep='|')",
            commun.dossierDonnees() + "/FicMail.Ini"});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
        "gdf@gites.fr;office@ot.fr|Planning des réservations|" + pdf
            + "|Veuillez trouver ci-joint le planning des réservations");
}

// The same printout through the system's own mail hand-off: the real xdg-email, its MAILER a
// script recording the mailto: address it is given; then the assistant, a script keeping the
// hand-off file it is pointed to. Both read back by Python.
TEST_F(EcranEditionPlanning, PrintoutMailedThroughXdgEmailAndTheAssistant)
{
    QTemporaryDir dossier;
    // Writes a script, makes it executable for its owner and returns its path.
    const auto script = [](const QString& chemin, const QByteArray& texte) {
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return chemin;
    };
    // MAILER is saved for restoring. xdg-email runs the recorder with the mailto: address as its
    // first argument, and the recorder writes it to mailto.txt beside itself.
    const QByteArray mailerAvant = qgetenv("MAILER");
    qputenv("MAILER",
        script(dossier.filePath("enregistreur"), "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/mailto.txt\"\n")
            .toUtf8());
    PlateformeSysteme systeme;
    // The real platform replaces the test one, while dialogues and clock stay the test's.
    ContexteEcrans reel{commun, velorin, {env.dialogues, env.horloge, systeme}};

    TOptionsPlanning options = premiereQuinzaineAuxOrganismes();
    const QString pdf = commun.dossierDonnees() + "/Planning_01072026_15072026.PDF";
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        EXPECT_TRUE(apercu->envoyerMail());
        apercu->reject();
    });
    EXPECT_TRUE(ImprimerPlanning(reel, options));
    // Unset again if it was absent before, otherwise given back its old value.
    if (mailerAvant.isNull())
        qunsetenv("MAILER");
    else
        qputenv("MAILER", mailerAvant);
    const auto python = [](const QString& code, const QString& fichier) {
        QProcess p;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        // Forces UTF-8 output, so the accented subject reads back the same whatever the locale.
        environnement.insert("PYTHONIOENCODING", "utf-8");
        p.setProcessEnvironment(environnement);
        p.start("/usr/bin/python3", {"-c", code, fichier});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // The mailto: address is split into its scheme, its addresses (unquoted), and the attach and
    // subject queries. The attachment is compared with the PDF's canonical path.
    EXPECT_EQ(python("import sys, urllib.parse as u\n"
                     "s = u.urlsplit(open(sys.argv[1], encoding='utf-8').read())\n"
                     "q = u.parse_qs(s.query)\n"
                     "print(s.scheme, [u.unquote(a) for a in s.path.split(',')], q['attach'], q['subject'], sep='|')",
                  dossier.filePath("mailto.txt")),
        "mailto|['gdf@gites.fr', 'office@ot.fr']|['" + QFileInfo(pdf).canonicalFilePath()
            + "']|['Planning des réservations Du 01/07/2026 au 15/07/2026']");
    EXPECT_TRUE(messages().isEmpty()) << messages().toStdString();

    // The assistant, started for real, finds its hand-off where it is told.
    ReglagesMessagerie reglages;
    reglages.assistant = true;
    ASSERT_TRUE(commun.info().setMessagerie(reglages));
    const QString missivo = QDir(commun.info().dossierProgramme()).filePath(nomExecutableMissivo());
    // The assistant script copies the file named by MISSIVO_FICMAIL to recu.ini in the program
    // folder, proving the hand-off is found where the variable points.
    script(missivo, "#!/bin/sh\ncp \"$MISSIVO_FICMAIL\" \"$(dirname \"$0\")/recu.ini\"\n");
    const QString recu = QDir(commun.info().dossierProgramme()).filePath("recu.ini");
    ImprimanteEnregistreuse imprimante;
    options.Apercu = false;
    QFile::remove(pdf);
    EXPECT_TRUE(ImprimerPlanning(reel, options, nullptr, &imprimante));
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(python("import configparser, sys\n"
                     "c = configparser.ConfigParser(); c.optionxform = str\n"
                     "c.read(sys.argv[1], encoding='utf-8'); m = c['Mail']\n"
                     "print(m['Destinataire'], m['Objet'], m['Fichier'], c['Corps']['Ligne0'], sep='|')",
                  recu),
        "gdf@gites.fr;office@ot.fr|Planning des réservations|" + pdf
            + "|Veuillez trouver ci-joint le planning des réservations");
}

TEST_F(EcranEditionPlanning, HostMailAndDetails)
{
    // With no establishment contact yet, both the mail and the details are empty.
    EXPECT_EQ(velorin.contacts().MailHote(), "");
    EXPECT_EQ(velorin.contacts().CoordonneesHote(), "");
    const int hote = contact(TypeContact::Etablissement, "Le Goff", "Marie");
    sql("UPDATE Contact SET Societe = 'Les Hortensias', Adr1 = '2 rue du Port', CodPost = '35400', "
        "Ville = 'Saint-Malo', Tel = '0299000000', Mail = 'contact@hortensias.fr' WHERE Identifiant = ?",
        {hote});
    EXPECT_EQ(velorin.contacts().MailHote(), "contact@hortensias.fr");
    // The fields are joined by " / ". The address field left unset between the street and the
    // postcode leaves an empty slot.
    EXPECT_EQ(velorin.contacts().CoordonneesHote(),
        "Les Hortensias / Le Goff / Marie / 2 rue du Port /  / 35400 Saint-Malo / 0299000000 / contact@hortensias.fr");
}

} // namespace
} // namespace velorin::test

namespace velorin::test {
namespace {

TEST_F(EcranEditionPlanning, MealPlanSelectionPrintsItsPeriod)
{
    // In meal-plan mode the screen has no organisation grid.
    TFrmEditPlanning ecran(contexte, TFrmEditPlanning::PlanningRepas);
    ecran.show();
    EXPECT_EQ(ecran.windowTitle(), "Edition du planning des repas");
    EXPECT_EQ(ecran.findChild<QLabel*>("lbExplication")->text(), "Edition du planning pour la période du ");
    EXPECT_EQ(ecran.findChild<QTableWidget*>("Grille"), nullptr);
    // The dates are reversed again. Printing still gives a one-page preview, and PlanRep is left
    // with three rows dated from 1 July on.
    ecran.findChild<ChampDate*>("edDateDeb")->setValeur(juillet(3));
    ecran.findChild<ChampDate*>("edDateFin")->setValeur(juillet(1));
    QString page;
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        page = apercu->textePage();
        apercu->reject();
    });
    ecran.findChild<QPushButton*>("BtnImprimer")->click();
    EXPECT_EQ(page, "Page 1 sur 1");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM PlanRep WHERE Jour >= ?", {iso(juillet(1))}).toInt(), 3);
    EXPECT_TRUE(messages().isEmpty()) << messages().toStdString();
}

} // namespace
} // namespace velorin::test
