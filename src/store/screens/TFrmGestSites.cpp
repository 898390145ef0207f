/*
 * Edits the list of sites read from commun().info().sites() in a two-column grid: the name is an
 * editable table item, and the folder is a cell widget holding a line edit and a picker button.
 * Cell widgets carry no row, so ligneDe finds a control's row by searching the grid, and focus or
 * edits in a folder cell select that row for Supprimer. Valider checks the names, then makes each
 * folder absolute and creates the missing ones the user agrees to. It then writes the whole list
 * through setSites and sends WMMajSites. Deleting a row may also empty its folder, but only when
 * donneesSupprimables finds no other user of it.
 */
#include "store/screens/TFrmGestSites.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "store/DMCommun.h"
#include "ui/MessagesFenetre.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velorin {

namespace {
// Column indexes of the grid: the name item sits in ColNom, the folder cell widget in ColDossier.
enum Colonne { ColNom, ColDossier };
}

TFrmGestSites::TFrmGestSites(ContexteEcrans& contexte, QString siteCourant, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , siteCourant_(std::move(siteCourant))
{
    setWindowTitle(u"Gestion des sites"_qs);

    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(12, 12, 12, 8);
    disposition->setSpacing(8);
    auto* boutons = new QHBoxLayout;
    auto* ajouter = new QPushButton(u"Ajouter un site"_qs, centre());
    ajouter->setObjectName(QStringLiteral("BtnAjouterSite"));
    auto* supprimer = new QPushButton(u"Supprimer un site"_qs, centre());
    supprimer->setObjectName(QStringLiteral("BtnSupprimerSite"));
    boutons->addWidget(ajouter);
    boutons->addWidget(supprimer);
    boutons->addStretch(1);
    disposition->addLayout(boutons);

    // The grid starts with no rows; ajouterLigne appends them one by one.
    grille_ = new QTableWidget(0, 2, centre());
    grille_->setObjectName(QStringLiteral("GrilleSites"));
    grille_->setHorizontalHeaderLabels({u"Site"_qs, u"Dossier des données"_qs});
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setSelectionMode(QAbstractItemView::SingleSelection);
    grille_->verticalHeader()->hide();
    grille_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 16);
    grille_->horizontalHeader()->setStretchLastSection(true);
    grille_->setColumnWidth(ColNom, 180);
    disposition->addWidget(grille_, 1);

    connect(ajouter, &QPushButton::clicked, this, &TFrmGestSites::AjouterSite);
    connect(supprimer, &QPushButton::clicked, this, &TFrmGestSites::SupprimerSite);

    // The first row is selected so that Supprimer has a row from the start.
    for (const Site& site : commun().info().sites()) ajouterLigne(site);
    if (grille_->rowCount() > 0) grille_->selectRow(0);
    resize(700, 380);
}

void TFrmGestSites::ajouterLigne(const Site& site)
{
    const int ligne = grille_->rowCount();
    grille_->insertRow(ligne);
    auto* item = new QTableWidgetItem(site.nom);
    // The row of the site in use stays known when its name is edited.
    item->setData(Qt::UserRole, site.nom.trimmed().compare(siteCourant_.trimmed(), Qt::CaseInsensitive) == 0);
    grille_->setItem(ligne, ColNom, item);

    auto* cellule = new QWidget(grille_);
    auto* disposition = new QHBoxLayout(cellule);
    disposition->setContentsMargins(2, 1, 2, 1);
    disposition->setSpacing(2);
    auto* edition = new QLineEdit(site.dossier, cellule);
    edition->setObjectName(QStringLiteral("edDossier"));
    edition->setFrame(false);
    // Lets eventFilter select this row when the folder edit gains focus.
    edition->installEventFilter(this);
    auto* choisir = new QToolButton(cellule);
    choisir->setObjectName(QStringLiteral("BtnChoisirDossier"));
    choisir->setText(QStringLiteral("…"));
    choisir->setToolTip(u"Choisir le dossier des données du site"_qs);
    disposition->addWidget(edition, 1);
    disposition->addWidget(choisir);
    grille_->setCellWidget(ligne, ColDossier, cellule);
    // The lambda captures the button rather than the row number, because removeRow shifts every
    // later row. ligneDe finds the button's current row at click time.
    connect(choisir, &QToolButton::clicked, this, [this, choisir] {
        const int l = ligneDe(choisir);
        if (l < 0) return;
        grille_->selectRow(l);
        ChoisirDossier(l);
    });
    // textEdited fires for user edits only, not for the setText calls made by ChoisirDossier and
    // Valider.
    connect(edition, &QLineEdit::textEdited, this, [this, edition] {
        if (const int l = ligneDe(edition); l >= 0) grille_->selectRow(l);
    });
}

// Linear search that matches the folder cell itself or any control inside it, such as the line
// edit or the button. It returns -1 for a widget outside every folder cell.
int TFrmGestSites::ligneDe(const QWidget* controle) const
{
    for (int l = 0; l < grille_->rowCount(); ++l) {
        const QWidget* cellule = grille_->cellWidget(l, ColDossier);
        if (cellule && (cellule == controle || cellule->isAncestorOf(controle))) return l;
    }
    return -1;
}

bool TFrmGestSites::eventFilter(QObject* objet, QEvent* evenement)
{
    // Entering a folder selects its row, as a click on the name does.
    if (evenement->type() == QEvent::FocusIn)
        if (auto* controle = qobject_cast<QWidget*>(objet); controle && ligneDe(controle) >= 0)
            grille_->selectRow(ligneDe(controle));
    // The event is always passed on, so focus handling is never swallowed.
    return T_FrmSaisieStd::eventFilter(objet, evenement);
}

QLineEdit* TFrmGestSites::editionDossier(int ligne) const
{
    QWidget* cellule = grille_->cellWidget(ligne, ColDossier);
    // Null when the row has no folder cell, as for a row number past the end.
    return cellule ? cellule->findChild<QLineEdit*>() : nullptr;
}

QString TFrmGestSites::nom(int ligne) const
{
    const QTableWidgetItem* item = grille_->item(ligne, ColNom);
    return item ? item->text().trimmed() : QString();
}

QList<Site> TFrmGestSites::sites() const
{
    QList<Site> resultat;
    // Folders and names are trimmed and kept in row order. editionDossier is used without a null
    // check, so every row must come from ajouterLigne.
    for (int l = 0; l < grille_->rowCount(); ++l) resultat.append({nom(l), editionDossier(l)->text().trimmed()});
    return resultat;
}

QString TFrmGestSites::dossierAbsolu(const QString& dossier) const
{
    // Relative folders are resolved against the program folder and cleaned. For example,
    // "../Donnees/Nord" with program folder "/opt/velorin/app" gives "/opt/velorin/Donnees/Nord".
    // An absolute folder comes back only cleaned.
    return QDir::cleanPath(QDir(commun().dossierProgramme()).absoluteFilePath(dossier));
}

void TFrmGestSites::AjouterSite()
{
    // With "Nouveau site 1" and "nouveau site 3" present, n stops at 2, because the names are
    // compared ignoring case.
    int n = 1;
    const QList<Site> existants = sites();
    const auto utilise = [&existants](const QString& candidat) {
        return std::any_of(existants.begin(), existants.end(),
            [&candidat](const Site& s) { return s.nom.compare(candidat, Qt::CaseInsensitive) == 0; });
    };
    while (utilise(u"Nouveau site "_qs + QString::number(n))) ++n;
    // The new row has an empty folder, which Valider refuses until one is given.
    ajouterLigne({u"Nouveau site "_qs + QString::number(n), {}});
    grille_->selectRow(grille_->rowCount() - 1);
}

void TFrmGestSites::ChoisirDossier(int ligne)
{
    QLineEdit* edition = editionDossier(ligne);
    if (!edition) return;
    const QString actuel = edition->text().trimmed();
    // The picker opens on the program folder when the row has no folder yet, otherwise on the
    // absolute form of the typed one.
    const QString depart = actuel.isEmpty() ? commun().dossierProgramme() : dossierAbsolu(actuel);
    const QString choisi
        = dialogues().choisirDossier(u"Sélectionnez le dossier des données du site "_qs + nom(ligne), depart);
    // A cancelled picker returns an empty string and leaves the text as it was.
    if (!choisi.isEmpty()) edition->setText(QDir::toNativeSeparators(choisi));
}

bool TFrmGestSites::donneesSupprimables(int ligne, const QString& dossier) const
{
    // Never the folder in use, the program's own, or one another site still names.
    const QString cible = dossierAbsolu(dossier);
    const auto meme = [&cible](const QString& autre) { return cible.compare(autre, Qt::CaseInsensitive) == 0; };
    // The target is made absolute, while the data and program folders are only cleaned. Comparison
    // ignores case, so "/Data" and "/data" count as the same folder.
    if (meme(QDir::cleanPath(commun().dossierDonnees())) || meme(QDir::cleanPath(commun().dossierProgramme())))
        return false;
    for (int l = 0; l < grille_->rowCount(); ++l) {
        if (l == ligne) continue;
        const QString autre = editionDossier(l)->text().trimmed();
        // Rows without a folder are skipped, since they name nothing.
        if (!autre.isEmpty() && meme(dossierAbsolu(autre))) return false;
    }
    return true;
}

void TFrmGestSites::SupprimerSite()
{
    const QModelIndexList selection = grille_->selectionModel()->selectedRows();
    if (selection.isEmpty()) {
        dialogues().avertissement(u"Sélectionnez tout d'abord un site pour le supprimer."_qs);
        return;
    }
    // The grid allows a single selection, so the first selected row is the only one.
    const int ligne = selection.first().row();
    const QString nomSite = nom(ligne);
    const QTableWidgetItem* item = grille_->item(ligne, ColNom);
    // The row flag catches the current site even after its name was edited. The name test catches
    // another row renamed to the current site's name.
    if ((item && item->data(Qt::UserRole).toBool())
        || nomSite.compare(siteCourant_.trimmed(), Qt::CaseInsensitive) == 0) {
        dialogues().avertissement(
            u"Il n'est pas possible de supprimer ce site car il est actuellement le site sélectionné."_qs);
        return;
    }
    if (!dialogues().question(u"Confirmez-vous la suppresion du site "_qs + nomSite)) return;
    // Answering no keeps the data but still removes the row.
    if (dialogues().question(u"Voulez-vous également supprimer les données associées à ce site ?"_qs)) {
        const QString dossier = editionDossier(ligne)->text().trimmed();
        // A missing or empty folder has nothing to delete, so the question has no effect.
        if (!dossier.isEmpty() && QDir(dossierAbsolu(dossier)).exists()) {
            if (!donneesSupprimables(ligne, dossier)) {
                dialogues().avertissement(
                    u"Les données de ce site n'ont pas été supprimées, car son dossier est aussi celui du programme, "
                    u"du site sélectionné ou d'un autre site."_qs);
            } else {
                try {
                    fichiers::viderDossier(dossierAbsolu(dossier));
                } catch (const std::exception& e) {
                    // A failure is shown but does not stop the removal of the row below.
                    dialogues().erreur(u"Erreur lors de la suppression des données du site "_qs + nomSite + u" : "_qs
                        + texteErreur(e));
                }
            }
        }
    }
    // Only the grid changes here: info.ini is written by Valider alone, although a folder emptied
    // above is already gone.
    grille_->removeRow(ligne);
}

bool TFrmGestSites::Valider()
{
    // Names first: each one becomes a key of [Sites], where two names differing only by
    // letter case, or a name holding '=', would lose a site.
    for (int l = 0; l < grille_->rowCount(); ++l) {
        const QString n = nom(l);
        QString refus;
        if (n.isEmpty())
            refus = u"Vous devez indiquer un nom pour chaque site."_qs;
        else if (n.contains(QLatin1Char('=')) || n.startsWith(QLatin1Char(';')) || n.startsWith(QLatin1Char('[')))
            refus = u"Le nom du site \""_qs + n + u"\" ne peut pas contenir le caractère = ni commencer par ; ou [."_qs;
        // Each name is compared with the earlier rows only, so the message names and selects the
        // later of two duplicates.
        for (int autre = 0; refus.isEmpty() && autre < l; ++autre)
            if (nom(autre).compare(n, Qt::CaseInsensitive) == 0)
                refus = u"Le nom de site \""_qs + n + u"\" est utilisé plusieurs fois."_qs;
        if (!refus.isEmpty()) {
            dialogues().avertissement(refus);
            grille_->setFocus();
            grille_->selectRow(l);
            return false;
        }
    }

    // The folders are checked only once every name has passed.
    for (int l = 0; l < grille_->rowCount(); ++l) {
        const QString n = nom(l);
        QLineEdit* edition = editionDossier(l);
        const QString dossier = edition->text().trimmed();
        if (dossier.isEmpty()) {
            dialogues().avertissement(
                u"Vous devez indiquer un dossier de destination pour le site \""_qs + n + u"\"."_qs);
            grille_->setFocus();
            grille_->selectRow(l);
            return false;
        }
        const QString absolu = dossierAbsolu(dossier);
        // The text is rewritten absolute with native separators, so sites() below stores absolute
        // folders. This rewrite stays even if a later row fails.
        edition->setText(QDir::toNativeSeparators(absolu));
        if (QDir(absolu).exists()) continue;
        // Refusing the creation keeps the missing folder and moves on, so the site is saved with
        // it.
        if (!dialogues().question(
                u"Le dossier spécifié pour le site \""_qs + n + u"\" n'existe pas, voulez-vous le créer"_qs))
            continue;
        // mkpath also creates any missing parent folders.
        if (!QDir().mkpath(absolu)) {
            dialogues().erreur(u"Impossible de créer le dossier "_qs + QDir::toNativeSeparators(absolu));
            grille_->setFocus();
            grille_->selectRow(l);
            return false;
        }
    }

    if (!commun().info().setSites(sites())) {
        dialogues().erreur(InfoIni::messageEcritureImpossible());
        return false;
    }
    // The main window is told only after setSites has written the list.
    envoyerMessage(contexte().fenetrePrincipale, WMMajSites);
    return true;
}

} // namespace velorin
