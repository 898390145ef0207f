/*
 * The archiving screen offers one radio choice among three: creating an archive of a date range,
 * consulting or deleting a listed archive, or returning to the main data, and each choice enables
 * only its own controls. The work itself is handed to archivage_, which is built from the shared
 * data and the program's data access. During a long operation afficherProgression sets occupe_,
 * which disables every choice and the quit button and makes done and closeEvent refuse to close.
 * Creation first tries a backup through sauvegardeAvant_ and then has archivage_ build the
 * archive; consulting or returning sends WMChangerArchives to the main window and closes the
 * screen.
 */
#include "maintenance/screens/TFrmArchivage.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "maintenance/ComptesPeriode.h"
#include "maintenance/Sauvegarde.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "ui/ChampsSaisie.h"
#include "ui/MessagesFenetre.h"
#include "ui/ProgressionEcran.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velorin {

TFrmArchivage::TFrmArchivage(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , archivage_(contexte.commun, contexte.velorin.acces())
{
    setWindowTitle(u"Archivage des données"_qs);
    setMinimumSize(560, 460);
    btnOK()->setText(u"&Quitter"_qs);
    // The screen has one way out: OK is relabelled to quit and Cancel is hidden.
    btnAnnuler()->hide();

    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(12, 12, 12, 8);
    disposition->setSpacing(8);
    disposition->addWidget(new QLabel(u"Choisissez l'action à effectuer :"_qs, centre()));
    // Every choice button re-runs activerControles when clicked, so that only the chosen section
    // is usable.
    const auto radio = [this](const QString& texte, const QString& nom) {
        auto* bouton = new QRadioButton(texte, centre());
        bouton->setObjectName(nom);
        connect(bouton, &QRadioButton::clicked, this, &TFrmArchivage::activerControles);
        return bouton;
    };
    const auto bouton = [this](const QString& texte, const QString& nom) {
        auto* b = new QPushButton(texte, centre());
        b->setObjectName(nom);
        return b;
    };

    rbCreer_ = radio(u"Créer une nouvelle archive"_qs, u"rbCreer"_qs);
    disposition->addWidget(rbCreer_);
    auto* creation = new QGridLayout;
    creation->setContentsMargins(24, 0, 0, 0);
    edNomArch_ = new QLineEdit(centre());
    edNomArch_->setObjectName(u"edNomArch"_qs);
    edNomArch_->setMaxLength(50);
    edDateDeb_ = new ChampDate(centre());
    edDateDeb_->setObjectName(u"edDateDeb"_qs);
    // The start field is given today as its dateDepart, and the end field is given the start
    // field's value, read each time it is needed.
    edDateDeb_->dateDepart = [this] { return this->contexte().services.horloge.aujourdhui(); };
    edDateFin_ = new ChampDate(centre());
    edDateFin_->setObjectName(u"edDateFin"_qs);
    edDateFin_->dateDepart = [this] { return edDateDeb_->valeur(); };
    cbSupprimer_ = new QCheckBox(u"Supprimer les données archivées des données principales"_qs, centre());
    cbSupprimer_->setObjectName(u"cbSupprimer"_qs);
    btnArchiver_ = bouton(u"&Archiver"_qs, u"BtnArchiver"_qs);
    creation->addWidget(new QLabel(u"Nom de l'archive :"_qs, centre()), 0, 0);
    creation->addWidget(edNomArch_, 0, 1, 1, 4);
    creation->addWidget(new QLabel(u"Archiver les données du "_qs, centre()), 1, 0);
    creation->addWidget(edDateDeb_, 1, 1);
    creation->addWidget(new QLabel(u"au "_qs, centre()), 1, 2);
    creation->addWidget(edDateFin_, 1, 3);
    creation->setColumnStretch(4, 1);
    creation->addWidget(cbSupprimer_, 2, 0, 1, 4);
    creation->addWidget(btnArchiver_, 2, 4, Qt::AlignRight);
    disposition->addLayout(creation);

    rbConsulter_ = radio(u"Consulter des données archivées, ou les supprimer"_qs, u"rbConsulter"_qs);
    disposition->addWidget(rbConsulter_);
    auto* consultation = new QHBoxLayout;
    consultation->setContentsMargins(24, 0, 0, 0);
    // Rows are filled by chargerRegistre in the order of archives_, so a row index is also an
    // index into archives_.
    grilleArchives_ = new QTableWidget(0, 2, centre());
    grilleArchives_->setObjectName(u"GrilleArchives"_qs);
    grilleArchives_->setHorizontalHeaderLabels({u"Nom"_qs, u"Date Archivage"_qs});
    grilleArchives_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grilleArchives_->setSelectionMode(QAbstractItemView::SingleSelection);
    grilleArchives_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grilleArchives_->verticalHeader()->hide();
    grilleArchives_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grilleArchives_->setColumnWidth(1, 120);
    consultation->addWidget(grilleArchives_, 1);
    auto* boutonsConsultation = new QVBoxLayout;
    btnConsulter_ = bouton(u"&Consulter"_qs, u"BtnConsulter"_qs);
    btnSupprimer_ = bouton(u"&Supprimer"_qs, u"BtnSupprimer"_qs);
    boutonsConsultation->addWidget(btnConsulter_);
    boutonsConsultation->addWidget(btnSupprimer_);
    boutonsConsultation->addStretch(1);
    consultation->addLayout(boutonsConsultation);
    disposition->addLayout(consultation, 1);

    rbPrincipales_ = radio(u"Revenir aux données principales"_qs, u"rbPrincipales"_qs);
    auto* retour = new QHBoxLayout;
    retour->addWidget(rbPrincipales_);
    retour->addStretch(1);
    btnRevenir_ = bouton(u"&Revenir"_qs, u"BtnRevenir"_qs);
    retour->addWidget(btnRevenir_);
    disposition->addLayout(retour);

    lbInfo_ = new QLabel(centre());
    lbInfo_->setObjectName(u"lbInfo"_qs);
    lbInfo_->setAlignment(Qt::AlignCenter);
    barre_ = new QProgressBar(centre());
    barre_->setObjectName(u"BarreProgression"_qs);
    disposition->addWidget(lbInfo_);
    disposition->addWidget(barre_);
    // Hidden at first; this also clears occupe_ and runs activerControles before preparerAffichage
    // picks a choice.
    afficherProgression(false);

    // Backs up the data folder into the folder of the given file, under that file's name, dated
    // today and with serveurDesDonnees(commun()); returns whether the backup succeeded.
    sauvegardeAvant_ = [this](const QString& fichier, Progression* progression) {
        const QFileInfo info(fichier);
        const ResultatSauvegarde resultat
            = sauvegarder({commun().dossierDonnees(), info.absolutePath(), info.fileName(),
                              this->contexte().services.horloge.aujourdhui(), serveurDesDonnees(commun())},
                progression);
        // Said, and the archiving goes on.
        if (!resultat.reussie && !resultat.message.isEmpty()) dialogues().avertissement(resultat.message);
        return resultat.reussie;
    };
    connect(btnArchiver_, &QPushButton::clicked, this, &TFrmArchivage::Archiver);
    connect(btnConsulter_, &QPushButton::clicked, this, &TFrmArchivage::Consulter);
    connect(btnSupprimer_, &QPushButton::clicked, this, &TFrmArchivage::Supprimer);
    connect(btnRevenir_, &QPushButton::clicked, this, &TFrmArchivage::Revenir);
    resize(600, 480);
}

void TFrmArchivage::preparerAffichage()
{
    T_FrmSaisieStd::preparerAffichage();
    (contexte().velorin.archivesAffichees() ? rbPrincipales_ : rbCreer_)->setChecked(true);
    chargerRegistre();
    activerControles();
}

void TFrmArchivage::chargerRegistre()
{
    // archives_ is kept so that a selected row maps back to its TArchive.
    archives_ = archivage_.ListeArchives();
    grilleArchives_->setRowCount(0);
    for (const TArchive& archive : archives_) {
        const int ligne = grilleArchives_->rowCount();
        grilleArchives_->insertRow(ligne);
        grilleArchives_->setItem(ligne, 0, new QTableWidgetItem(archive.Nom));
        grilleArchives_->setItem(ligne, 1, new QTableWidgetItem(dates::courte(archive.DateArch)));
    }
    // Selecting the first row gives Consulter and Supprimer a target at once.
    if (!archives_.isEmpty()) grilleArchives_->selectRow(0);
}

void TFrmArchivage::activerControles()
{
    // While an archive is shown, only the way back is offered.
    const bool archives = contexte().velorin.archivesAffichees();
    rbCreer_->setEnabled(!archives && !occupe_);
    rbConsulter_->setEnabled(!archives && !occupe_);
    rbPrincipales_->setEnabled(archives && !occupe_);
    // While occupe_ is set, both are false, so every input and button is disabled during the work.
    const bool creer = rbCreer_->isChecked() && !occupe_;
    const bool consulter = rbConsulter_->isChecked() && !occupe_;
    for (QWidget* controle :
        std::initializer_list<QWidget*>{edNomArch_, edDateDeb_, edDateFin_, cbSupprimer_, btnArchiver_})
        controle->setEnabled(creer);
    grilleArchives_->setEnabled(consulter);
    // Consulting and deleting need at least one archive in the register.
    btnConsulter_->setEnabled(consulter && !archives_.isEmpty());
    btnSupprimer_->setEnabled(consulter && !archives_.isEmpty());
    btnRevenir_->setEnabled(rbPrincipales_->isChecked() && !occupe_);
}

const TArchive* TFrmArchivage::archiveSelectionnee() const
{
    // The selected row comes first, then the current row; -1 or a row beyond archives_ (for
    // example an empty grid) gives null.
    const QModelIndexList lignes = grilleArchives_->selectionModel()->selectedRows();
    const int ligne = lignes.isEmpty() ? grilleArchives_->currentRow() : lignes.first().row();
    return ligne >= 0 && ligne < archives_.size() ? &archives_.at(ligne) : nullptr;
}

void TFrmArchivage::afficherProgression(bool visible)
{
    // occupe_ is set before activerControles runs, so that the controls reflect the busy state.
    occupe_ = visible;
    activerControles();
    lbInfo_->setVisible(visible);
    barre_->setVisible(visible);
    btnOK()->setEnabled(!visible);
    // The bar is reset on hiding, so the next operation starts from 0.
    if (!visible) barre_->setValue(0);
}

void TFrmArchivage::done(int resultat)
{
    // While busy, quitting is ignored, so the screen cannot close in the middle of the work;
    // closeEvent below does the same for the window's close button.
    if (occupe_) return;
    T_FrmSaisieStd::done(resultat);
}

void TFrmArchivage::closeEvent(QCloseEvent* evenement)
{
    if (occupe_) {
        evenement->ignore();
        return;
    }
    T_FrmSaisieStd::closeEvent(evenement);
}

void TFrmArchivage::Archiver()
{
    const QDate debut = edDateDeb_->valeur();
    const QDate fin = edDateFin_->valeur();
    // Both dates are required and the end must be strictly after the start: the same date twice is
    // refused.
    if (!debut.isValid() || !fin.isValid() || fin <= debut) {
        dialogues().avertissement(u"Vous n'avez pas indiqué une date de début et de fin pour faire un archivage,"_qs
            + u"\n"_qs + u"ou la date de fin est antérieure à la date de début."_qs);
        return;
    }
    // A blank name becomes "Du <start> au <end>", with both dates in short form.
    if (edNomArch_->text().trimmed().isEmpty())
        edNomArch_->setText(u"Du "_qs + dates::courte(debut) + u" au "_qs + dates::courte(fin));
    // Overlap is checked before any confirmation or backup, so a refused period costs nothing.
    if (!archivage_.PeriodeArchivable(debut, fin)) {
        dialogues().avertissement(u"Il existe déjà des données archivées pour les mêmes dates. Il n'est pas "
                                  u"possible d'en archiver d'autres."_qs);
        return;
    }

    // Removing from the main data cannot be undone from here: the owner confirms, knowing how much.
    if (cbSupprimer_->isChecked()) {
        // The counts are read from the base, so a closed base is first opened through
        // AffecterDossier.
        if (!commun().base().estOuverte()) contexte().velorin.AffecterDossier();
        ComptesPeriode comptes;
        try {
            // A failed count stops the archiving before anything is asked or changed.
            comptes = compterPeriode(commun().base(), debut, fin);
        } catch (const std::exception& e) {
            dialogues().erreur(u"Impossible de compter les données de la période : "_qs + texteErreur(e));
            return;
        }
        if (!dialogues().question(u"Les données du "_qs + dates::courte(debut) + u" au "_qs + dates::courte(fin)
                + u" seront supprimées des données principales et ne resteront que dans l'archive :"_qs + u"\n"_qs
                + u"%1 réservation(s), %2 bon(s) cadeau et %3 écriture(s) de recettes et dépenses."_qs
                      .arg(comptes.reservations)
                      .arg(comptes.bonsCadeau)
                      .arg(comptes.ecritures)
                + u"\n"_qs + u"Confirmez-vous l'archivage avec cette suppression ?"_qs))
            return;
    }

    // The wait cursor lasts until the end of the method, through the backup and the creation.
    CurseurAttente attente;
    afficherProgression(true);
    ProgressionEcran progression(lbInfo_, barre_, contexte().services.horloge);
    progression.setLibelle(u"Sauvegarde en cours...."_qs);
    // An identifier of zero or less creates nothing and makes no backup, but the progression is
    // still hidden and the register reloaded below.
    const int identifiant = archivage_.NouvelleArchive();
    if (identifiant > 0) {
        // The archiving goes on whatever became of the backup.
        if (sauvegardeAvant_) {
            // The backup goes into Sauvegardes under the program folder, named by
            // nomSauvegardeAvant from the new identifier and today.
            const QString fichier
                = QDir(commun().dossierProgramme())
                      .filePath(u"Sauvegardes/"_qs
                          + Archivage::nomSauvegardeAvant(identifiant, contexte().services.horloge.aujourdhui()));
            // Its result is ignored here, because sauvegardeAvant_ has already warned about a
            // failure.
            sauvegardeAvant_(fichier, &progression);
        }
        archivage_.CreerArchive(
            edNomArch_->text().trimmed(), cbSupprimer_->isChecked(), &progression, debut, fin, identifiant);
    }
    afficherProgression(false);
    chargerRegistre();
    activerControles();
}

void TFrmArchivage::Consulter()
{
    const TArchive* archive = archiveSelectionnee();
    if (!archive) return;
    bool ouverte = false;
    {
        CurseurAttente attente;
        afficherProgression(true);
        ProgressionEcran progression(lbInfo_, barre_, contexte().services.horloge);
        ouverte = archivage_.ConsulterArchive(*archive, &progression);
        afficherProgression(false);
    }
    // On failure the screen stays open on the register.
    if (!ouverte) return;
    dialogues().information(u"Vous pouvez maintenant consulter les données archivées."_qs);
    // The main window is told that the shown data changed, then the screen closes.
    envoyerMessage(contexte().fenetrePrincipale, WMChangerArchives);
    accept();
}

void TFrmArchivage::Supprimer()
{
    const TArchive* archive = archiveSelectionnee();
    if (!archive) return;
    if (!dialogues().question(u"Attention, les données archivées seront définitivement supprimées."_qs + u"\n"_qs
            + u"confirmez-vous cette suppression ?"_qs))
        return;
    // The register is reloaded so that the grid no longer lists the deleted archive.
    archivage_.SupprimerArchive(*archive);
    chargerRegistre();
    activerControles();
}

void TFrmArchivage::Revenir()
{
    // On failure nothing is said here and the screen stays open.
    if (!archivage_.RevenirDonneesPrincipales()) return;
    dialogues().information(u"Vous pouvez à nouveau consulter les données principales."_qs);
    envoyerMessage(contexte().fenetrePrincipale, WMChangerArchives);
    accept();
}

} // namespace velorin
