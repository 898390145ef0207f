/*
 * Lists the backups found in a chosen folder in a sortable three-column tree, and either writes a
 * new backup of the data folder there or restores a selected one. The constructor builds the
 * widgets and starts on the program's "Sauvegardes" folder. Both setDossier and editing the folder
 * field refill the list through ListerSauvegardes. Sauvegarder and Charger follow one pattern:
 * validate, confirm, call activer(false) to lock the screen and show progress, run the work under
 * a wait cursor with progression_, then call activer(true) and report. The occupe_ flag set by
 * activer is what done and closeEvent check to keep the window open during that work.
 */
#include "maintenance/screens/TFrmChargeSauve.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "maintenance/Chargement.h"
#include "maintenance/Sauvegarde.h"
#include "store/DMCommun.h"
#include "ui/MessagesFenetre.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace velorin {

namespace {

// The item data role that holds each row's numeric sort key for the date and size columns.
// Qt::UserRole is the first role left free for application data.
enum Role { RoleTri = Qt::UserRole };

// Rows sort by name without regard to case, by date as a date, by size as a number.
class LigneSauvegarde : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // The tree calls this while sorting, and the comparison follows the tree's current sort
    // column.
    bool operator<(const QTreeWidgetItem& autre) const override
    {
        // A row not yet inside a tree compares as if sorted by column 0.
        const int colonne = treeWidget() ? treeWidget()->sortColumn() : 0;
        // Names compare without regard to case, so "a.zip" sorts before "B.zip".
        if (colonne == TFrmChargeSauve::ColNom) return text(0).compare(autre.text(0), Qt::CaseInsensitive) < 0;
        // The other columns compare the RoleTri keys as 64-bit integers. A row with no key set
        // counts as 0.
        return data(colonne, RoleTri).toLongLong() < autre.data(colonne, RoleTri).toLongLong();
    }
};

} // namespace

// Any int other than Chargement becomes Sauvegarde, so mode_ always holds one of the two enum
// values.
TFrmChargeSauve::TFrmChargeSauve(ContexteEcrans& contexte, int mode, QWidget* parent)
    : T_FrmPI(contexte, parent)
    , mode_(mode == Chargement ? Chargement : Sauvegarde)
{
    setWindowTitle(QStringLiteral("Sauvegarde ou Chargement"));

    auto* d = new QGridLayout(centre());
    d->setContentsMargins(16, 16, 16, 12);
    d->setSpacing(8);
    d->addWidget(new QLabel(QStringLiteral("Dossier :"), centre()), 0, 0);
    edDossier_ = new QLineEdit(centre());
    edDossier_->setObjectName(QStringLiteral("edDossier"));
    d->addWidget(edDossier_, 0, 1);
    btnDossier_ = new QToolButton(centre());
    btnDossier_->setObjectName(QStringLiteral("btnDossier"));
    btnDossier_->setText(QStringLiteral("..."));
    btnDossier_->setToolTip(QStringLiteral("Choisir le dossier des sauvegardes"));
    d->addWidget(btnDossier_, 0, 2);

    lvFichiers_ = new QTreeWidget(centre());
    lvFichiers_->setObjectName(QStringLiteral("lvFichiers"));
    lvFichiers_->setRootIsDecorated(false);
    lvFichiers_->setColumnCount(3);
    lvFichiers_->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Date"), QStringLiteral("Taille")});
    lvFichiers_->header()->setSectionResizeMode(ColNom, QHeaderView::Stretch);
    lvFichiers_->header()->setStretchLastSection(false);
    lvFichiers_->setSortingEnabled(true);
    lvFichiers_->sortByColumn(ColNom, Qt::AscendingOrder);
    d->addWidget(lvFichiers_, 1, 0, 1, 3);

    d->addWidget(new QLabel(QStringLiteral("Nom :"), centre()), 2, 0);
    edNom_ = new QLineEdit(centre());
    edNom_->setObjectName(QStringLiteral("edNom"));
    // The name becomes a file name of the folder: no separator, drive, extension or joker.
    edNom_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\\\:.*/]*")), edNom_));
    // The default name is SAUVE_ followed by today's date from the context's clock, written as
    // eight digits (yyyyMMdd).
    edNom_->setText(QStringLiteral("SAUVE_") + contexte.services.horloge.aujourdhui().toString(u"yyyyMMdd"));
    d->addWidget(edNom_, 2, 1, 1, 2);

    lbProgression_ = new QLabel(centre());
    lbProgression_->setObjectName(QStringLiteral("lbProgression"));
    lbProgression_->setVisible(false);
    d->addWidget(lbProgression_, 3, 0, 1, 3);
    barreProg_ = new QProgressBar(centre());
    barreProg_->setObjectName(QStringLiteral("BarreProg"));
    barreProg_->setTextVisible(false);
    barreProg_->setVisible(false);
    d->addWidget(barreProg_, 4, 0, 1, 3);

    // One progress object drives lbProgression_ and barreProg_ for the screen's whole life. It is
    // passed to every backup and restore call.
    progression_ = std::make_unique<ProgressionEcran>(lbProgression_, barreProg_, contexte.services.horloge);

    // The single action button takes its caption and object name from mode_. Its click handler
    // below also dispatches on mode_.
    btnAction_ = ajouterBouton(mode_ == Sauvegarde ? QStringLiteral("&Sauvegarder") : QStringLiteral("&Charger"),
        mode_ == Sauvegarde ? QStringLiteral("btnSauvegarder") : QStringLiteral("btnCharger"));
    btnFermer_ = ajouterBouton(QStringLiteral("&Fermer"), QStringLiteral("btnFermer"));

    connect(btnDossier_, &QToolButton::clicked, this, &TFrmChargeSauve::choisirDossier);
    // Finishing an edit of the folder field refreshes the list for the typed folder.
    connect(edDossier_, &QLineEdit::editingFinished, this, &TFrmChargeSauve::ListerSauvegardes);
    // A click and a keyboard move both copy the file's base name into edNom_. currentItemChanged
    // passes null when no row is current, and selectionner ignores that.
    connect(lvFichiers_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* ligne) { selectionner(ligne); });
    connect(
        lvFichiers_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* ligne) { selectionner(ligne); });
    // A double-click loads only in Chargement mode. In Sauvegarde mode it just selects the row,
    // which fills in the name.
    connect(lvFichiers_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (mode_ == Chargement) Charger();
    });
    connect(btnAction_, &QPushButton::clicked, this, [this] { mode_ == Sauvegarde ? Sauvegarder() : Charger(); });
    // reject goes through done, so Fermer cannot close the screen while occupe_ is set. The button
    // is also disabled then.
    connect(btnFermer_, &QPushButton::clicked, this, &QDialog::reject);

    // The default folder is "Sauvegardes" under the program folder. mkpath creates it if it is
    // missing, and its result is not checked, so a failure only shows as an empty list.
    const QString defaut = QDir(commun().dossierProgramme()).filePath(QStringLiteral("Sauvegardes"));
    QDir().mkpath(defaut);
    setDossier(defaut);
    resize(560, 420);
}

void TFrmChargeSauve::setDossier(const QString& dossier)
{
    // The path is shown with native separators. Every user of the field converts it back with
    // fromNativeSeparators before building paths.
    edDossier_->setText(QDir::toNativeSeparators(dossier));
    ListerSauvegardes();
}

void TFrmChargeSauve::choisirDossier()
{
    const QString choisi
        = dialogues().choisirDossier(QStringLiteral("Sélectionnez le dossier des sauvegardes"), edDossier_->text());
    // An empty result, such as a cancelled dialog, leaves the current folder and list as they
    // were.
    if (!choisi.isEmpty()) setDossier(choisi);
}

bool TFrmChargeSauve::dossierValide() const
{
    const QString dossier = edDossier_->text().trimmed();
    // Only a non-empty absolute path counts as valid. A relative path such as "Sauvegardes" is
    // rejected, and every action then refuses to run.
    return !dossier.isEmpty() && QDir::isAbsolutePath(dossier);
}

void TFrmChargeSauve::ListerSauvegardes()
{
    // The list is cleared first, so an invalid folder shows an empty list rather than the previous
    // folder's files.
    lvFichiers_->clear();
    if (!dossierValide()) return;
    CurseurAttente attente;
    const QList<SauvegardeTrouvee> sauvegardes = sauvegardesDuDossier(edDossier_->text().trimmed());
    // Sorting is off while rows are added, and switching it back on below sorts once by the
    // current column. A new row therefore never lands in the middle of an ongoing re-sort.
    lvFichiers_->setSortingEnabled(false);
    for (const SauvegardeTrouvee& sauvegarde : sauvegardes) {
        const QFileInfo zip(sauvegarde.fichier);
        const QDateTime& moment = sauvegarde.moment;
        // The size is rounded to the nearest kilobyte. For example, 1536 bytes is 1.5, which
        // rounds to 2 Ko, and 511 bytes becomes 0 Ko.
        const qint64 ko = std::llround(static_cast<double>(sauvegarde.taille) / 1024.0);
        auto* ligne = new LigneSauvegarde(lvFichiers_);
        ligne->setText(ColNom, zip.fileName());
        ligne->setText(ColDate, sauvegarde.texteMoment());
        // The date key is a count of seconds on one continuous scale: the Julian day × 86400 plus
        // the seconds since midnight. So 23:59:59 on one day sorts just 1 below 00:00:00 on the
        // next.
        ligne->setData(
            ColDate, RoleTri, moment.date().toJulianDay() * 86400 + moment.time().msecsSinceStartOfDay() / 1000);
        ligne->setText(ColTaille, QString::number(ko) + QStringLiteral(" Ko"));
        // The key is the rounded Ko value, so files that show the same size tie.
        ligne->setData(ColTaille, RoleTri, ko);
        ligne->setTextAlignment(ColTaille, Qt::AlignRight | Qt::AlignVCenter);
    }
    lvFichiers_->setSortingEnabled(true);
    // No row is current after a refill. Charger therefore needs an explicit choice, and edNom_
    // keeps its text.
    lvFichiers_->setCurrentItem(nullptr);
}

void TFrmChargeSauve::selectionner(QTreeWidgetItem* ligne)
{
    // completeBaseName drops only the last suffix, so "SAUVE_A.ZIP" gives "SAUVE_A".
    if (ligne) edNom_->setText(QFileInfo(ligne->text(ColNom)).completeBaseName());
}

void TFrmChargeSauve::done(int resultat)
{
    // While occupe_ is set, every close request that goes through done (accept, reject, Escape) is
    // dropped, not deferred.
    if (!occupe_) T_FrmPI::done(resultat);
}

void TFrmChargeSauve::closeEvent(QCloseEvent* evenement)
{
    if (occupe_) {
        // Ignoring the event keeps the window open when it is closed from the title bar during the
        // work.
        evenement->ignore();
        return;
    }
    T_FrmPI::closeEvent(evenement);
}

void TFrmChargeSauve::activer(bool actif)
{
    // activer(false) is the busy state: occupe_ is set, every input and both buttons are disabled,
    // and the progress label and bar are shown with the bar reset to 0. activer(true) reverses all
    // of this.
    occupe_ = !actif;
    btnAction_->setEnabled(actif);
    btnFermer_->setEnabled(actif);
    btnDossier_->setEnabled(actif);
    edDossier_->setEnabled(actif);
    lvFichiers_->setEnabled(actif);
    edNom_->setEnabled(actif);
    lbProgression_->setVisible(!actif);
    barreProg_->setVisible(!actif);
    if (!actif) barreProg_->setValue(0);
    progression_->traiterEvenements();
}

void TFrmChargeSauve::Sauvegarder()
{
    if (!dossierValide()) {
        dialogues().avertissement(QStringLiteral("La destination de la sauvegarde n'est pas valide !"));
        return;
    }
    // The validator already rejects backslash, colon, dot, asterisk and slash, so the ".ZIP"
    // appended below is the name's only extension.
    const QString nom = edNom_->text().trimmed();
    if (nom.isEmpty()) {
        dialogues().avertissement(QStringLiteral("Le nom du fichier de sauvegarde n'est pas renseigné !"));
        return;
    }
    const QString dossier = QDir::fromNativeSeparators(edDossier_->text().trimmed());
    const QString nomArchive = nom + QStringLiteral(".ZIP");
    // An archive of that name is replaced only once the new one is complete.
    if (QFileInfo::exists(QDir(dossier).filePath(nomArchive))
        && !dialogues().question(QStringLiteral("Le fichier de sauvegarde existe déjà. ") + QLatin1Char('\n')
            + QStringLiteral("Voulez-vous le remplacer ?")))
        return;

    // The label is set before activer(false) makes it visible, so it never shows stale text.
    lbProgression_->setText(QStringLiteral("Sauvegarde en cours..."));
    activer(false);
    ResultatSauvegarde resultat;
    {
        CurseurAttente attente;
        // The backup receives the data folder, the destination, the archive name, today's date and
        // the data server. The enclosing braces end the wait cursor before any dialog appears.
        resultat = sauvegarder({commun().dossierDonnees(), dossier, nomArchive,
                                   contexte().services.horloge.aujourdhui(), serveurDesDonnees(commun())},
            progression_.get());
    }
    activer(true);
    // On failure the message is both logged through TracerEvenement and shown to the user.
    if (resultat.reussie) {
        dialogues().information(QStringLiteral("Sauvegarde terminée et disponible dans : ") + QLatin1Char('\n')
            + QDir::toNativeSeparators(dossier));
    } else {
        commun().TracerEvenement(resultat.message);
        dialogues().erreur(resultat.message);
    }
    // The list is refreshed whatever the outcome, so a newly written file appears in it.
    ListerSauvegardes();
}

void TFrmChargeSauve::Charger()
{
    // Loading needs a valid folder and a current row whose name ends in zip in any letter case,
    // such as "x.ZIP" or "x.zip". Anything else gets the same "nothing selected" warning.
    QTreeWidgetItem* ligne = lvFichiers_->currentItem();
    if (!dossierValide() || !ligne
        || QFileInfo(ligne->text(ColNom)).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0) {
        dialogues().avertissement(QStringLiteral("Vous n'avez pas sélectionné de fichier à charger !"));
        return;
    }
    const QString archive
        = QDir(QDir::fromNativeSeparators(edDossier_->text().trimmed())).filePath(ligne->text(ColNom));
    // Everything is replaced: the owner confirms, and what is replaced is saved first.
    const QString copies = QDir(commun().dossierProgramme()).filePath(QStringLiteral("Sauvegardes"));
    // Declining here returns before anything is locked or written.
    if (!dialogues().question(QStringLiteral("Le chargement de « %1 » va remplacer toutes les données actuelles par "
                                             "celles de la sauvegarde.")
                                  .arg(ligne->text(ColNom))
            + QLatin1Char('\n')
            + QStringLiteral("Une copie des données actuelles sera d'abord enregistrée dans le dossier %1.")
                  .arg(QDir::toNativeSeparators(copies))
            + QLatin1Char('\n') + QStringLiteral("Voulez-vous continuer ?")))
        return;

    lbProgression_->setText(QStringLiteral("Copie des données actuelles..."));
    activer(false);
    ResultatSauvegarde copie;
    {
        CurseurAttente attente;
        // A single reading of the clock gives both the file-name stamp (to the second) and the
        // date passed to the backup, so the two agree.
        const QDateTime maintenant = contexte().services.horloge.maintenant();
        copie = sauvegarder(
            {commun().dossierDonnees(), copies,
                QStringLiteral("AvantChargement-") + maintenant.toString(u"yyyyMMdd-HHmmss") + QStringLiteral(".zip"),
                maintenant.date(), serveurDesDonnees(commun())},
            progression_.get());
    }
    // If the safety copy failed, the owner may still go on. Declining re-enables the screen and
    // returns with nothing loaded.
    if (!copie.reussie) {
        commun().TracerEvenement(copie.message);
        if (!dialogues().question(QStringLiteral("La copie des données actuelles n'a pas pu être faite :")
                + QLatin1Char('\n') + copie.message + QLatin1Char('\n')
                + QStringLiteral(
                    "Voulez-vous tout de même charger la sauvegarde ? Les données actuelles seront perdues."))) {
            activer(true);
            return;
        }
    }

    // The screen stays locked from the copy through the restore. activer(true) is called only
    // after the restore ends.
    lbProgression_->setText(QStringLiteral("Chargement en cours..."));
    ResultatChargement resultat;
    {
        CurseurAttente attente;
        // Any std::exception from the restore becomes a failed result carrying texteErreur(e). The
        // screen then unlocks and reports it like any other failure.
        try {
            resultat = restaurerSauvegarde(commun(), archive, progression_.get());
        } catch (const std::exception& e) {
            resultat.reussi = false;
            resultat.message = QStringLiteral("Erreur pendant le chargement des données : ") + texteErreur(e);
        }
    }
    activer(true);
    if (!resultat.reussi) {
        commun().TracerEvenement(resultat.message);
        dialogues().erreur(resultat.message);
        ListerSauvegardes(); // the copy of the current data may be among them
        return;
    }
    dialogues().information(QStringLiteral("Chargement terminé."));
    // The restored colour settings apply at once.
    if (contexte().fenetrePrincipale) envoyerMessage(contexte().fenetrePrincipale, WMChangementCouleur);
    // Closing after a success goes through closeEvent with occupe_ already cleared, so it is not
    // refused.
    close();
}

} // namespace velorin
