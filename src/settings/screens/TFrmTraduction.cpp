/*
 * Manages the languages of the documents and their translations. The language list comes from the
 * data folder, and changing the language reloads the preview and both label grids. On the first
 * tab, the tree maps each text to its index in `textesDocuments`; `texte_` holds the selected one,
 * which `Editer` opens in the rich or plain editor and writes back. The "Contrat" and "Facture"
 * tabs edit each model's labels, which `Appliquer` writes. `miseAJour_` mutes the language signal
 * while `relireLangues` rebuilds the list, then refreshes everything once.
 */
#include "settings/screens/TFrmTraduction.h"

#include "base/Dialogues.h"
#include "reservations/Contacts.h"
#include "settings/LanguesDocuments.h"
#include "settings/screens/TFrmEditeurTexte.h"
#include "settings/screens/TFrmTexteVariable.h"
#include "store/DMCommun.h"
#include "ui/ServicesMetier.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velorin {

namespace {

// Item data role holding the index into `textesDocuments`, or −1 for a heading.
constexpr int kRoleIndex = Qt::UserRole;

QString titreGroupe(GroupeTexte groupe)
{
    switch (groupe) {
    case GroupeTexte::Contrat: return u"Contrat"_qs;
    case GroupeTexte::Mail: return u"Mail"_qs;
    case GroupeTexte::Facture: return u"Facture"_qs;
    }
    // Reached only for a value outside the three listed groups, which gets an empty title.
    return {};
}

} // namespace

TFrmTraduction::TFrmTraduction(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmPI(contexte, parent)
{
    setWindowTitle(u"Traductions"_qs);
    auto* principale = new QVBoxLayout(centre());

    auto* haut = new QHBoxLayout;
    haut->addWidget(new QLabel(u"Langue sélectionnée :"_qs, centre()));
    cbLangue_ = new QComboBox(centre());
    cbLangue_->setObjectName(QStringLiteral("cbLangue"));
    cbLangue_->setMinimumWidth(90);
    haut->addWidget(cbLangue_);
    auto* supprimer = new QPushButton(u"&Supprimer"_qs, centre());
    supprimer->setObjectName(QStringLiteral("BtnSupprimer"));
    haut->addWidget(supprimer);
    haut->addSpacing(24);
    haut->addWidget(new QLabel(u"Ajout d'une langue "_qs, centre()));
    edLangue_ = new QLineEdit(centre());
    edLangue_->setObjectName(QStringLiteral("edLangue"));
    // A language names a folder: letters and digits only.
    edLangue_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), edLangue_));
    edLangue_->setMaxLength(20);
    edLangue_->setMaximumWidth(110);
    haut->addWidget(edLangue_);
    auto* ajouter = new QPushButton(u"&Ajouter"_qs, centre());
    ajouter->setObjectName(QStringLiteral("BtnAjouter"));
    haut->addWidget(ajouter);
    haut->addStretch(1);
    principale->addLayout(haut);

    pages_ = new QTabWidget(centre());
    pages_->setObjectName(QStringLiteral("Pages"));
    principale->addWidget(pages_, 1);

    // "Textes variables": the eleven texts under their three headings, and the selected one.
    auto* pageTextes = new QWidget(pages_);
    auto* grille = new QGridLayout(pageTextes);
    auto* consigne = new QLabel(u"Textes d'accompagnement (sélectionnez le texte dans la liste, et cliquez sur le "
                                u"bouton éditeur pour le saisir, ou le modifier)"_qs,
        pageTextes);
    consigne->setWordWrap(true);
    grille->addWidget(consigne, 0, 0, 1, 2);
    listeTextes_ = new QTreeWidget(pageTextes);
    listeTextes_->setObjectName(QStringLiteral("ListeTextes"));
    listeTextes_->setHeaderHidden(true);
    listeTextes_->setRootIsDecorated(false);
    listeTextes_->setMinimumWidth(320);
    QTreeWidgetItem* entete = nullptr;
    const auto& textes = textesDocuments();
    for (int i = 0; i < static_cast<int>(textes.size()); ++i) {
        // A heading is added whenever the group differs from the previous text's group. For
        // example, with texts grouped as Contrat, Contrat, Mail, the headings are Contrat and
        // Mail; a group that came back later would get a second heading.
        if (i == 0 || textes[i].groupe != textes[i - 1].groupe) {
            entete = new QTreeWidgetItem(listeTextes_, {titreGroupe(textes[i].groupe)});
            entete->setData(0, kRoleIndex, -1);
            entete->setFlags(Qt::ItemIsEnabled);
            QFont gras = entete->font(0);
            gras.setBold(true);
            entete->setFont(0, gras);
            entete->setExpanded(true);
        }
        auto* element = new QTreeWidgetItem(entete, {textes[i].titre});
        element->setData(0, kRoleIndex, i);
    }
    // Headings have no root decoration, and every branch is opened so that all texts are listed.
    listeTextes_->expandAll();
    grille->addWidget(listeTextes_, 1, 0, 3, 1);
    grille->addWidget(new QLabel(u"Aperçu du texte sélectionné :"_qs, pageTextes), 1, 1);
    apercu_ = new QTextEdit(pageTextes);
    apercu_->setObjectName(QStringLiteral("Apercu"));
    apercu_->setReadOnly(true);
    grille->addWidget(apercu_, 2, 1);
    auto* bas = new QHBoxLayout;
    lblExplication_ = new QLabel(pageTextes);
    lblExplication_->setObjectName(QStringLiteral("lblExplication"));
    lblExplication_->setWordWrap(true);
    bas->addWidget(lblExplication_, 1);
    auto* editeur = new QPushButton(u"&Editeur"_qs, pageTextes);
    editeur->setObjectName(QStringLiteral("BtnEditeur"));
    bas->addWidget(editeur, 0, Qt::AlignTop);
    grille->addLayout(bas, 3, 1);
    grille->setColumnStretch(1, 1);
    grille->setRowStretch(2, 1);
    pages_->addTab(pageTextes, u"Textes variables"_qs);
    pages_->addTab(pageLibelles(modeleContrat(), QStringLiteral("Contrat")), u"Contrat"_qs);
    pages_->addTab(pageLibelles(modeleFacture(), QStringLiteral("Facture")), u"Facture"_qs);

    auto* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));
    // Only closes the window; each tab writes its own changes with its own button.
    connect(quitter, &QPushButton::clicked, this, [this] { close(); });
    connect(ajouter, &QPushButton::clicked, this, &TFrmTraduction::AjouterLangue);
    connect(supprimer, &QPushButton::clicked, this, &TFrmTraduction::SupprimerLangue);
    connect(editeur, &QPushButton::clicked, this, &TFrmTraduction::Editer);
    connect(listeTextes_, &QTreeWidget::currentItemChanged, this, &TFrmTraduction::texteCourantChange);
    connect(cbLangue_, &QComboBox::currentIndexChanged, this, [this] {
        // `relireLangues` clears and refills the list, which fires this signal several times. The
        // flag skips those calls, and `relireLangues` refreshes once at the end.
        if (miseAJour_) return;
        afficherTexte();
        relireLibelles();
    });

    // Opens on FR when that language exists, otherwise on the first one, then selects the first
    // text.
    relireLangues(QStringLiteral("FR"));
    selectionnerTexte(0);
    resize(900, 560);
}

QWidget* TFrmTraduction::pageLibelles(const QString& modele, const QString& nom)
{
    auto* page = new QWidget(pages_);
    auto* disposition = new QVBoxLayout(page);
    auto* table = new QTableWidget(0, 2, page);
    table->setObjectName(QStringLiteral("Grille") + nom);
    table->setHorizontalHeaderLabels({u"Nom de la zone"_qs, u"Traduction"_qs});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 240);
    table->verticalHeader()->hide();
    disposition->addWidget(table, 1);
    auto* ligne = new QHBoxLayout;
    ligne->addStretch(1);
    auto* appliquer = new QPushButton(u"&Appliquer"_qs, page);
    appliquer->setObjectName(QStringLiteral("BtnAppliquer") + nom);
    appliquer->setToolTip(u"Appliquer les traductions saisies"_qs);
    ligne->addWidget(appliquer);
    disposition->addLayout(ligne);
    // `modele` is captured by value, so each grid's button writes its own model.
    connect(appliquer, &QPushButton::clicked, this, [this, modele] { Appliquer(modele); });
    (modele == modeleContrat() ? grilleContrat_ : grilleFacture_) = table;
    return page;
}

QString TFrmTraduction::dossierDonnees() const
{
    return commun().dossierDonnees();
}

QString TFrmTraduction::langue() const
{
    return cbLangue_->currentText();
}

void TFrmTraduction::choisirLangue(const QString& langue)
{
    const int index = cbLangue_->findText(langue, Qt::MatchFixedString);
    if (index >= 0) cbLangue_->setCurrentIndex(index);
}

QTableWidget* TFrmTraduction::grilleLibelles(const QString& modele) const
{
    // The comparison ignores case, and any other name gives the invoice grid.
    return modele.compare(modeleContrat(), Qt::CaseInsensitive) == 0 ? grilleContrat_ : grilleFacture_;
}

void TFrmTraduction::relireLangues(const QString& choisie)
{
    miseAJour_ = true;
    cbLangue_->clear();
    cbLangue_->addItems(languesDocuments(dossierDonnees()));
    int index = cbLangue_->findText(choisie, Qt::MatchFixedString);
    // A language that is not found falls back to the first one. With no language at all,
    // `langue()` is empty, so nothing is previewed and the grids are emptied.
    cbLangue_->setCurrentIndex(index >= 0 ? index : 0);
    miseAJour_ = false;
    afficherTexte();
    relireLibelles();
}

QString TFrmTraduction::cheminTexte(int index) const
{
    // An empty path means there is nothing to read or write; callers stop on it.
    if (index < 0 || langue().isEmpty()) return {};
    return fichierDansDossier(dossierLangue(dossierDonnees(), langue()), textesDocuments()[index].fichier);
}

void TFrmTraduction::selectionnerTexte(int index)
{
    QTreeWidgetItemIterator it(listeTextes_);
    for (; *it; ++it)
        if ((*it)->data(0, kRoleIndex).toInt() == index && index >= 0) {
            listeTextes_->setCurrentItem(*it);
            return;
        }
}

void TFrmTraduction::texteCourantChange(QTreeWidgetItem* courant, QTreeWidgetItem* precedent)
{
    if (!courant) return;
    const int index = courant->data(0, kRoleIndex).toInt();
    if (index < 0) {
        // A heading is not a text: the arrow keys go on to the text beyond it.
        const int avant = precedent ? precedent->data(0, kRoleIndex).toInt() : -1;
        const int premier = courant->childCount() > 0 ? courant->child(0)->data(0, kRoleIndex).toInt() : 0;
        QTreeWidgetItem* cible = avant < premier ? courant->child(0) : listeTextes_->itemAbove(courant);
        // The first heading has no row above it, so it falls back to its first text.
        if (!cible) cible = courant->child(0);
        if (cible) listeTextes_->setCurrentItem(cible);
        return;
    }
    texte_ = index;
    afficherTexte();
}

void TFrmTraduction::afficherTexte()
{
    // Cleared first, so a missing language, text or file leaves an empty preview.
    apercu_->clear();
    lblExplication_->clear();
    if (texte_ < 0) return;
    const TexteDocument& texte = textesDocuments()[texte_];
    const QString chemin = cheminTexte(texte_);
    if (!chemin.isEmpty()) {
        if (texte.riche()) {
            QTextDocument document;
            // Read errors are not reported in the preview; the editor reports them.
            lireTexteRiche(chemin, document);
            apercu_->setHtml(document.toHtml());
        } else {
            QString contenu;
            lireTextePlat(chemin, contenu);
            apercu_->setPlainText(contenu);
        }
    }
    // The explanation depends only on the text's group: mail texts take variables, while the
    // others rely on the document's layout.
    lblExplication_->setText(texte.groupe == GroupeTexte::Mail
            ? u"Ce texte est utilisé dans un des types de mail que vous pouvez envoyer aux hôtes. Vous pouvez y "
              u"insérer une ou plusieurs variables de la réservation. "_qs
            : u"Ce texte est imprimé à l'emplacement prévu pour lui dans la mise en page du document. S'il "
              u"n'apparaît pas sur le document imprimé, c'est la mise en page de ce document qui doit être modifiée."_qs);
}

void TFrmTraduction::Editer()
{
    if (texte_ < 0) {
        dialogues().information(u"Vous devez tout d'abord sélectionner un texte à modifier"_qs);
        return;
    }
    const QString chemin = cheminTexte(texte_);
    if (chemin.isEmpty()) return;
    const TexteDocument& texte = textesDocuments()[texte_];
    QString erreur;
    if (texte.riche()) {
        TFrmEditeurTexte editeur(contexte(), this);
        // A rich text that cannot be read is only warned about, and the editor still opens.
        if (!lireTexteRiche(chemin, *editeur.document(), &erreur)) dialogues().avertissement(erreur);
        // Marked unmodified after loading, so the loaded text does not count as a change in the
        // editor.
        editeur.document()->setModified(false);
        emit editeurOuvert(&editeur);
        if (editeur.exec() == QDialog::Accepted && !ecrireTexteRiche(chemin, *editeur.document(), &erreur))
            dialogues().erreur(erreur);
    } else {
        QString contenu;
        if (!lireTextePlat(chemin, contenu, &erreur)) {
            // Saving over a file that could not be read would lose it.
            dialogues().erreur(erreur);
            return;
        }
        // Only the gift voucher mail text uses the voucher variables; every other plain text uses
        // the booking variables.
        const auto mode
            = texte_ == texteMailBonCadeau ? TFrmInsertChamps::Mode::BonCadeau : TFrmInsertChamps::Mode::Reservation;
        TFrmTexteVariable dialogue(contexte(), texte.titre, contenu, mode, this);
        emit texteOuvert(&dialogue);
        if (dialogue.exec() == QDialog::Accepted && !ecrireTextePlat(chemin, dialogue.texte(), &erreur))
            dialogues().erreur(erreur);
    }
    // Reloads the preview from the file, whether the edit was saved or cancelled.
    afficherTexte();
}

void TFrmTraduction::relireLibelles()
{
    for (const QString& modele : {modeleContrat(), modeleFacture()}) {
        QTableWidget* table = grilleLibelles(modele);
        const QList<LibelleModele> libelles
            = langue().isEmpty() ? QList<LibelleModele>() : libellesLangue(dossierDonnees(), langue(), modele);
        // The row count follows the labels read, which drops rows left over from a longer list.
        table->setRowCount(static_cast<int>(libelles.size()));
        for (int i = 0; i < libelles.size(); ++i) {
            auto* nom = new QTableWidgetItem(libelles[i].nom);
            // The zone name can be selected but not edited; only the translation column is
            // editable.
            nom->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table->setItem(i, 0, nom);
            table->setItem(i, 1, new QTableWidgetItem(libelles[i].texte));
        }
    }
}

void TFrmTraduction::Appliquer(const QString& modele)
{
    if (langue().isEmpty()) return;
    QTableWidget* table = grilleLibelles(modele);
    QList<LibelleModele> libelles;
    for (int i = 0; i < table->rowCount(); ++i)
        libelles.append({table->item(i, 0)->text(), table->item(i, 1) ? table->item(i, 1)->text() : QString()});
    QString erreur;
    if (!traduireModele(dossierDonnees(), langue(), modele, libelles, &erreur)) dialogues().erreur(erreur);
    // Reloaded even after an error, so the grid shows what is on disk.
    relireLibelles();
}

void TFrmTraduction::AjouterLangue()
{
    const QString nom = edLangue_->text().trimmed();
    if (nom.isEmpty()) {
        dialogues().information(u"Vous devez saisir un nom de langue avant de l'ajouter."_qs);
        return;
    }
    // `MatchFixedString` ignores case, so "EN" is refused when "en" exists.
    if (cbLangue_->findText(nom, Qt::MatchFixedString) >= 0) {
        dialogues().information(u"Il existe déjà une langue portant le même nom."_qs);
        edLangue_->setFocus();
        return;
    }
    QString erreur;
    // The new language is created from the data folder along with the language selected now.
    if (!creerLangue(dossierDonnees(), nom, langue(), &erreur)) {
        dialogues().erreur(erreur);
        return;
    }
    dialogues().information(
        u"Création terminée. \rVous devez maintenant saisir les textes variables dans la nouvelle langue,\ret saisir "
        u"les traductions de mots pour le contrat de réservation et la facture."_qs);
    edLangue_->clear();
    // The new language is selected, which reloads the preview and the grids for it.
    relireLangues(nom);
}

void TFrmTraduction::SupprimerLangue()
{
    // A single language left cannot be deleted.
    if (cbLangue_->count() < 2) {
        dialogues().information(u"Vous devez obligatoirement conserver au moins une langue."_qs);
        return;
    }
    const QString code = langue();
    // When `LangueSupprimable` refuses the language, nothing is deleted and no further message is
    // shown from here.
    if (!contexte().velorin.contacts().LangueSupprimable(code)) return;
    if (!dialogues().question(u"ATTENTION : la suppression de cette langue est définitive.\rConfirmez-vous ?"_qs))
        return;
    QString erreur;
    const bool supprimee = supprimerLangue(dossierDonnees(), code, &erreur);
    // The list is rebuilt before the result is checked, so it matches the folder whether or not
    // deletion succeeded; the empty name selects the first language.
    relireLangues(QString());
    if (!supprimee) {
        dialogues().erreur(erreur);
        return;
    }
    dialogues().information(u"Suppression terminée"_qs);
}

} // namespace velorin
