/*
 * Screen tests for the platform calendar feeds and their import into the planning. Each feed is an
 * iCalendar file written under the program folder, and its path serves as the feed's address;
 * rewriting the file changes what the next sync reads. The fixture helpers record feeds through
 * CalendriersPlateformes, list the planning nights of an accommodation, and build the expected
 * nights over an inclusive date range. The tests cover the list and form of feeds, manual sync
 * with progress and a report, conflicts shown on the planning bar, stopping a running sync, and
 * the timer-driven automatic sync.
 */
#include "reservations/screens/EditeurTest.h"

#include "planning/CalendriersPlateformes.h"
#include "planning/screens/SynchroCalendriers.h"
#include "planning/screens/TFicheCalendrier.h"
#include "planning/screens/TFrmCalendriers.h"
#include "planning/screens/TFrmPlanning.h"
#include "store/DMCommun.h"
#include "support/Modaux.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>

namespace velorin::test {

namespace {

// An event of a platform's calendar: nights from debut to the night before fin (DTEND is the
// day of departure).
struct Evenement {
    QString uid;
    QDate debut;
    QDate fin;
    QString resume = QStringLiteral("Reserved");
};

// Builds a minimal iCalendar text with CR LF line ends and a fixed DTSTAMP. Dates are written as
// all-day values in yyyyMMdd form. An empty list gives a calendar that has no event.
QByteArray calendrier(const QList<Evenement>& evenements)
{
    QByteArray texte = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Plateforme//Test//FR\r\n";
    for (const Evenement& e : evenements) {
        texte += "BEGIN:VEVENT\r\nUID:" + e.uid.toUtf8() + "\r\nDTSTAMP:20260701T080000Z\r\n";
        texte += "DTSTART;VALUE=DATE:" + e.debut.toString(u"yyyyMMdd"_qs).toUtf8() + "\r\n";
        texte += "DTEND;VALUE=DATE:" + e.fin.toString(u"yyyyMMdd"_qs).toUtf8() + "\r\n";
        texte += "SUMMARY:" + e.resume.toUtf8() + "\r\nEND:VEVENT\r\n";
    }
    return texte + "END:VCALENDAR\r\n";
}

} // namespace

class EcranCalendriers : public EditeurTest {
protected:
    // The file is truncated on open, so writing the same name again replaces the feed's content
    // for the next sync. The returned path is used as the feed address.
    QString fichier(const QString& nom, const QByteArray& contenu)
    {
        const QString chemin = QDir(env.programme()).filePath(nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenu);
        return chemin;
    }
    // `f.Identifiant` is read after EnregistrerFlux, which is where it gets filled in. On failure,
    // the dialog texts are printed.
    int flux(int idPrest, const QString& libelle, const QString& adresse, int genre = GenreFlux::Reservations)
    {
        TFluxCalendrier f;
        f.IdPrest = idPrest;
        f.Libelle = libelle;
        f.Adresse = adresse;
        f.Genre = genre;
        EXPECT_TRUE(CalendriersPlateformes(velorin.commun(), velorin.acces(), velorin.options(), velorin.reservations())
                        .EnregistrerFlux(f))
            << env.dialogues.textes().join('\n').toStdString();
        return f.Identifiant;
    }
    // The nights of an accommodation in the planning, as "yyyy-MM-dd:Etat".
    QStringList nuits(int idPrest)
    {
        QStringList resultat;
        // left(10) keeps only the date part of `Jour` if it is stored with a time.
        QSqlQuery q = base().executer("SELECT Jour, Etat FROM Planning WHERE IdPrest = ? ORDER BY Jour", {idPrest});
        while (q.next()) resultat.append(q.value(0).toString().left(10) + ':' + q.value(1).toString());
        return resultat;
    }
    // Lists one entry per night from `debut` through `fin` inclusive, in the same shape that
    // nuits() returns.
    static QStringList attendues(const QDate& debut, const QDate& fin, int etat)
    {
        QStringList resultat;
        for (QDate d = debut; d <= fin; d = d.addDays(1))
            resultat.append(d.toString(Qt::ISODate) + ':' + QString::number(etat));
        return resultat;
    }
    static QStringList entetes(TFrmCalendriers& liste)
    {
        QStringList resultat;
        for (int i = 0; i < liste.modele().columnCount(); ++i)
            resultat.append(liste.modele().headerData(i, Qt::Horizontal).toString().trimmed());
        return resultat;
    }
};

TEST_F(EcranCalendriers, AjoutModificationEtSuppressionDesCalendriers)
{
    const QString adresse = fichier("booking.ics", calendrier({}));
    TFrmCalendriers liste(contexte);
    liste.show();
    EXPECT_EQ(liste.windowTitle(), "Calendriers des plateformes");
    EXPECT_EQ(entetes(liste),
        (QStringList{"Hébergement", "Plateforme", "Actif", "Événements", "Synchronisé le", "à", "Ajoutées", "Déplacées",
            "Supprimées", "Adoptées", "Conflits", "Dernière erreur", "Adresse du calendrier"}));
    EXPECT_EQ(liste.modele().rowCount(), 0);

    bool vu = false;
    // The handler is set before Ajouter opens the form, and `vu` proves it actually ran.
    quandModal<TFicheCalendrier>([&](TFicheCalendrier* fiche) {
        vu = true;
        EXPECT_EQ(fiche->windowTitle(), "Calendrier d'une plateforme");
        auto* prest = fiche->findChild<QComboBox*>("cbPrest");
        auto* genre = fiche->findChild<QComboBox*>("cbGenre");
        ASSERT_TRUE(prest && genre);
        QStringList hebergements;
        for (int i = 0; i < prest->count(); ++i) hebergements.append(prest->itemText(i));
        EXPECT_EQ(hebergements, (QStringList{"Chambre bleue", "Chambre verte", "Gîte"}));
        EXPECT_EQ(genre->itemText(0), "Des réservations");
        EXPECT_EQ(genre->itemText(1), "Des périodes fermées");
        EXPECT_TRUE(fiche->findChild<QCheckBox*>("cbActif")->isChecked());
        EXPECT_EQ(fiche->findChild<QLabel*>("lblDerniereSync")->text(), "Jamais synchronisé");
        // Without an address the feed is refused, with the reason, and the screen stays open.
        fiche->findChild<QLineEdit*>("edLibelle")->setText("Booking");
        fiche->btnOK()->click();
        EXPECT_EQ(env.dialogues.textes(), QStringList{"Vous devez renseigner l'adresse du calendrier."});
        EXPECT_TRUE(fiche->isVisible());
        fiche->findChild<QLineEdit*>("edAdresse")->setText(adresse);
        prest->setCurrentIndex(1);
        genre->setCurrentIndex(1);
        fiche->btnOK()->click();
    });
    // The form saved the second accommodation (`verte`) and the second kind (closures), which
    // gives Genre 1 and the "Fermetures" label in the list.
    liste.Ajouter();
    ASSERT_TRUE(vu);
    EXPECT_EQ(lignes("SELECT IdPrest, Libelle, Adresse, Actif, Genre FROM FluxCalendrier"),
        (QList<QVariantList>{{verte, "Booking", adresse, 1, 1}}));
    ASSERT_EQ(liste.modele().rowCount(), 1);
    EXPECT_EQ(liste.valeurCourante("Hebergement").toString(), "Chambre verte");
    EXPECT_EQ(liste.valeurCourante("Lecture").toString(), "Fermetures");

    // A double click opens the feed as stored; the changes are saved by "&OK".
    quandModal<TFicheCalendrier>([&](TFicheCalendrier* fiche) {
        EXPECT_EQ(fiche->findChild<QComboBox*>("cbPrest")->currentText(), "Chambre verte");
        EXPECT_EQ(fiche->findChild<QLineEdit*>("edAdresse")->text(), adresse);
        EXPECT_EQ(fiche->findChild<QComboBox*>("cbGenre")->currentIndex(), 1);
        fiche->findChild<QCheckBox*>("cbActif")->setChecked(false);
        fiche->btnOK()->click();
    });
    // The double click is emitted on the first row, which is the only row at this point.
    emit liste.grille()->doubleClicked(liste.grille()->model()->index(0, 0));
    EXPECT_EQ(valeur("SELECT Actif FROM FluxCalendrier").toInt(), 0);

    // Deleting asks first; "Non" keeps it.
    env.dialogues.vider();
    // The answers are consumed in order: "no" for the first delete, "yes" for the second.
    env.dialogues.reponses.enqueue(false);
    env.dialogues.reponses.enqueue(true);
    liste.Supprimer();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM FluxCalendrier").toInt(), 1);
    liste.Supprimer();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM FluxCalendrier").toInt(), 0);
    ASSERT_EQ(env.dialogues.questions().size(), 2);
    EXPECT_TRUE(env.dialogues.questions().first().contains("« Booking » de l'hébergement Chambre verte"));
    EXPECT_EQ(liste.modele().rowCount(), 0);
    liste.close();
}

TEST_F(EcranCalendriers, SansHebergementRienNePeutEtreAjoute)
{
    // Removing every accommodation means Ajouter stops with the message instead of opening the
    // form.
    sql("DELETE FROM prestation WHERE TypePrest = 0");
    TFrmCalendriers liste(contexte);
    liste.show();
    liste.Ajouter();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Vous devez tout d'abord saisir au moins un hébergement, dans le menu Paramétrages."});
    liste.close();
}

TEST_F(EcranCalendriers, SynchroniserMaintenantMontreChaqueCalendrierEtSonResultat)
{
    // The events run from the 10th to the 13th and from the 20th to the 22nd. Since DTEND is the
    // departure day, they give nights 10 to 12 and 20 to 21.
    flux(bleue, "Booking",
        fichier("bleue.ics",
            calendrier({{"b1@booking", QDate(2026, 7, 10), QDate(2026, 7, 13)},
                {"b2@booking", QDate(2026, 7, 20), QDate(2026, 7, 22)}})));
    // The content is a web page rather than a calendar, so this feed fails to sync.
    flux(verte, "Airbnb", fichier("verte.ics", "<html><body>Connexion</body></html>"));
    // A closure feed, whose nights come in with etat 0: 1 to 7 August.
    flux(gite, "Abritel", fichier("gite.ics", calendrier({{"g1", QDate(2026, 8, 1), QDate(2026, 8, 8), "Blocked"}})),
        GenreFlux::Blocages);

    TFrmCalendriers liste(contexte);
    liste.show();
    // `traitements` is read before the click, so a higher count afterwards shows event processing
    // ran during the sync.
    const int traitements = env.horloge.traitements;
    liste.findChild<QPushButton*>("BtnSynchroniser")->click();

    // The bookings are in the planning, the closure too; the bad feed changed nothing.
    EXPECT_EQ(nuits(bleue),
        attendues(QDate(2026, 7, 10), QDate(2026, 7, 12), 3) + attendues(QDate(2026, 7, 20), QDate(2026, 7, 21), 3));
    EXPECT_EQ(nuits(verte), QStringList{});
    EXPECT_EQ(nuits(gite), attendues(QDate(2026, 8, 1), QDate(2026, 8, 7), 0));

    // A label and a bar per feed, each bar full at the end; the window kept repainting.
    ASSERT_EQ(liste.libellesProgression().size(), 3);
    for (QProgressBar* barre : liste.barresProgression()) EXPECT_EQ(barre->value(), barre->maximum());
    QStringList libelles;
    for (QLabel* l : liste.libellesProgression()) libelles.append(l->text());
    EXPECT_TRUE(libelles.contains("Chambre verte / Airbnb : échec")) << libelles.join('|').toStdString();
    EXPECT_TRUE(libelles.contains("Chambre bleue / Booking : terminé")) << libelles.join('|').toStdString();
    EXPECT_GT(env.horloge.traitements, traitements);

    // One report, a paragraph per feed with its line and the reason of the failure.
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    const QString rapport = env.dialogues.textes().first();
    const QString erreur = valeur("SELECT DerniereErreur FROM FluxCalendrier WHERE Libelle = 'Airbnb'").toString();
    EXPECT_FALSE(erreur.isEmpty());
    EXPECT_TRUE(rapport.contains(erreur)) << rapport.toStdString();
    for (const char* libelle : {"Booking", "Airbnb", "Abritel"}) EXPECT_TRUE(rapport.contains(libelle)) << libelle;

    // The list shows the counts of the last sync; the plannings are told.
    EXPECT_EQ(valeur("SELECT NbAjoutes FROM FluxCalendrier WHERE Libelle = 'Booking'").toInt(), 2);
    bool trouve = false;
    for (int i = 0; i < liste.modele().rowCount(); ++i)
        if (liste.modele().valeur(i, "Libelle").toString() == "Booking") {
            trouve = true;
            EXPECT_EQ(liste.modele().valeur(i, "NbAjoutes").toInt(), 2);
        }
    EXPECT_TRUE(trouve);
    // Exactly one planning refresh message is expected for the whole run.
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);

    // A second sync changes nothing, and tells nobody.
    env.dialogues.vider();
    // Both tables are snapshotted to prove that an unchanged feed rewrites nothing.
    const QStringList avant = instantane({"Reservation", "Planning"});
    liste.SynchroniserMaintenant();
    EXPECT_EQ(instantane({"Reservation", "Planning"}), avant);
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);

    // The platform suddenly serves an empty calendar: nothing goes unless the owner says so.
    fichier("bleue.ics", calendrier({}));
    env.dialogues.vider();
    // Refuses the deletion offered for the emptied calendar.
    env.dialogues.reponses.enqueue(false);
    liste.SynchroniserMaintenant();
    EXPECT_EQ(instantane({"Reservation", "Planning"}), avant);
    ASSERT_EQ(env.dialogues.textes().size(), 1) << env.dialogues.textes().join('|').toStdString();
    EXPECT_TRUE(env.dialogues.textes()[0].contains("le calendrier ne contient plus aucun événement"));
    EXPECT_EQ(env.dialogues.questions(),
        QStringList{"Le calendrier Booking de Chambre bleue ne contient plus aucun événement. Voulez-vous supprimer du "
                    "planning ses 2 séjours ou fermetures à venir ?"});
    env.dialogues.vider();
    // Accepts the deletion, so the stays coming from the feed leave the planning and a second
    // refresh message is sent.
    env.dialogues.reponses.enqueue(true);
    liste.SynchroniserMaintenant();
    EXPECT_TRUE(nuits(bleue).isEmpty());
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 2);
    liste.close();
}

TEST_F(EcranCalendriers, LesConflitsRestentSurLaBarreDuPlanningJusquALeurResolution)
{
    // The event's nights are the 11th, 12th and 13th.
    const QString adresse = fichier("bleue.ics", calendrier({{"c1@booking", QDate(2026, 7, 11), QDate(2026, 7, 14)}}));
    flux(bleue, "Booking", adresse);
    // Dupont holds the nights of 12 and 13 July.
    const int idDupont = valeur("SELECT COALESCE(MAX(Identifiant), 0) + 1 FROM Reservation").toInt();
    sql("INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, Etat) VALUES (?, ?, '2026-07-12', "
        "'2026-07-13', 3)",
        {idDupont, dupont});
    for (const char* j : {"2026-07-12", "2026-07-13"})
        sql("INSERT INTO Planning (IdPrest, Jour, IdReservation, Etat, IdTarif) VALUES (?, ?, ?, 3, -1)",
            {bleue, QString::fromLatin1(j), idDupont});

    TFrmPlanning planning(contexte);
    planning.show();
    auto* barre = planning.findChild<QLabel*>("lblConflits");
    ASSERT_NE(barre, nullptr);
    EXPECT_TRUE(barre->isHidden());

    // Only the 11th is free, so that night is imported and the event is reported as one conflict
    // over the 12th and 13th.
    CalendriersPlateformes(velorin.commun(), velorin.acces(), velorin.options(), velorin.reservations())
        .SynchroniserTout();
    planning.Actualiser();
    const QList<ConflitFlux> conflits
        = CalendriersPlateformes(velorin.commun(), velorin.acces(), velorin.options(), velorin.reservations())
              .Conflits();
    ASSERT_EQ(conflits.size(), 1);
    EXPECT_FALSE(barre->isHidden());
    EXPECT_EQ(barre->text(), "Calendriers des plateformes, conflit : " + conflits.first().texte());
    EXPECT_EQ(barre->textFormat(), Qt::PlainText) << "a feed's summary is never drawn as HTML";
    // The free night is imported, Dupont keeps his.
    EXPECT_EQ(nuits(bleue), attendues(QDate(2026, 7, 11), QDate(2026, 7, 13), 3));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Planning WHERE IdReservation = ?", {idDupont}).toInt(), 2);

    // Once the owner moved Dupont, the next sync imports the event and the line goes.
    sql("UPDATE Planning SET IdPrest = ? WHERE IdReservation = ?", {verte, idDupont});
    CalendriersPlateformes(velorin.commun(), velorin.acces(), velorin.options(), velorin.reservations())
        .SynchroniserTout();
    planning.Actualiser();
    EXPECT_TRUE(barre->isHidden());
    // The nights are the same dates as before, but now they all come from the feed.
    EXPECT_EQ(nuits(bleue), attendues(QDate(2026, 7, 11), QDate(2026, 7, 13), 3));
    planning.close();
}

// A sync already running (the automatic one, stuck on a slow server) can be stopped from the
// screen: "Synchroniser maintenant" offers to stop it.
TEST_F(EcranCalendriers, UneSynchronisationEnCoursPeutEtreArretee)
{
    TFrmCalendriers liste(contexte);
    liste.show();
    auto* arreter = liste.findChild<QPushButton*>("BtnArreterSynchro");
    ASSERT_NE(arreter, nullptr);
    EXPECT_FALSE(arreter->isEnabled()) << "nothing to stop";
    {
        // While this object lives, a sync counts as running. Leaving the scope ends it and clears
        // any stop request.
        const SynchronisationEnCours automatique;
        env.dialogues.reponses.enqueue(false);
        // Refusing to stop returns an empty result and records no stop request.
        EXPECT_TRUE(liste.SynchroniserMaintenant().isEmpty());
        EXPECT_EQ(env.dialogues.questions(),
            QStringList{"Une synchronisation des calendriers est déjà en cours. Voulez-vous l'arrêter ?"});
        EXPECT_FALSE(arretSynchronisationDemande());
        env.dialogues.reponses.enqueue(true);
        liste.SynchroniserMaintenant();
        EXPECT_TRUE(arretSynchronisationDemande());
    }
    EXPECT_FALSE(arretSynchronisationDemande()) << "the request ends with the sync";
    liste.close();
}

TEST_F(EcranCalendriers, SynchroAutomatiqueSelonLOptionSansFenetreBloquante)
{
    const QString adresse = fichier("bleue.ics", calendrier({{"a1@booking", QDate(2026, 7, 10), QDate(2026, 7, 12)}}));
    flux(bleue, "Booking", adresse);
    SynchroAutomatique synchro(contexte);
    QStringList etats;
    QObject::connect(&synchro, &SynchroAutomatique::etatChange, [&](const QString& t) { etats.append(t); });

    // Off by default: the timer runs, nothing is read.
    synchro.demarrer();
    EXPECT_TRUE(synchro.minuterie()->isActive());
    EXPECT_EQ(synchro.minuterie()->interval(), SynchroAutomatique::periodeMinimaleMs)
        << "the planning's 5 seconds would hammer the platforms";
    EXPECT_EQ(synchro.nombreSynchronisations(), 0);
    EXPECT_TRUE(nuits(bleue).isEmpty());

    // Switched on: at start-up, then at each tick of the refresh period.
    velorin.options().ecrireOption("SyncCalendriers", 1);
    // With the option on, demarrer syncs once right away. The frozen clock gives 09:30 in the
    // status text.
    synchro.demarrer();
    EXPECT_EQ(synchro.nombreSynchronisations(), 1);
    EXPECT_EQ(nuits(bleue), attendues(QDate(2026, 7, 10), QDate(2026, 7, 11), 3));
    EXPECT_EQ(synchro.texteEtat(), "Calendriers des plateformes synchronisés à 09:30");
    EXPECT_TRUE(etats.contains("Synchronisation des calendriers : Booking (1/1)…"));
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);

    // The platform moved the stay; an hour later the tick follows it.
    fichier("bleue.ics", calendrier({{"a1@booking", QDate(2026, 7, 15), QDate(2026, 7, 17)}}));
    env.horloge.regler(QDateTime(QDate(2026, 7, 1), QTime(10, 30)));
    // A frequency of 3600 seconds makes the timer interval 3600 × 1000 ms. echeance() stands for
    // one tick of that timer.
    commun.info().setFrequence(3600);
    commun.lireFrequence();
    // The moved event, from the 15th to the 17th, replaces the old nights with the 15th and 16th.
    synchro.echeance();
    EXPECT_EQ(synchro.minuterie()->interval(), 3600 * 1000);
    EXPECT_EQ(nuits(bleue), attendues(QDate(2026, 7, 15), QDate(2026, 7, 16), 3));
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 2);

    // A platform that fails: a line for the status bar, never a dialog; the planning stays.
    fichier("bleue.ics", "<html>Se connecter</html>");
    // The failed tick still counts as a sync, which brings the count to 3.
    synchro.echeance();
    EXPECT_TRUE(synchro.texteEtat().startsWith("Synchronisation des calendriers à 10:30 : 1 en échec sur 1 ("))
        << synchro.texteEtat().toStdString();
    EXPECT_TRUE(env.dialogues.messages.isEmpty()) << env.dialogues.textes().join('\n').toStdString();
    EXPECT_EQ(nuits(bleue), attendues(QDate(2026, 7, 15), QDate(2026, 7, 16), 3));

    // Archived data are only consulted: no sync on them.
    velorin.setArchivesAffichees(true);
    synchro.echeance();
    EXPECT_EQ(synchro.nombreSynchronisations(), 3);
    velorin.setArchivesAffichees(false);

    // Switched off again: the ticks do nothing.
    velorin.options().ecrireOption("SyncCalendriers", 0);
    // With the option off again, the tick does nothing, so the count stays at 3.
    synchro.echeance();
    EXPECT_EQ(synchro.nombreSynchronisations(), 3);
}

} // namespace velorin::test
