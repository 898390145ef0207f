/*
 * Offers a panel that selects hosts by country and postal code range, stay dates, mail address,
 * complete address and sort order, and lists them in a grid. Every criterion change calls
 * Actualiser, which reads the widgets through criteres, queries contacts_.SelectionnerHotes,
 * stores the rows in lignes_ and resets ModeleHotes, which reads lignes_ by reference.
 * remplissage_ is raised while the code itself changes bounds or dates, so that those changes do
 * not each start a query; the caller refreshes once afterwards. The constructor first runs
 * Actualiser so that remplirPlages can fill the range lists from the rows found. selectionModifiee
 * follows each refresh and each change of the grid's selection.
 */
#include "ui/TfrmSelContact.h"

#include "base/Horloge.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"
#include "ui/GrilleListe.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace velorin {

namespace {

// An empty date field shows nothing: its minimum date stands for "no date".

struct ColonneGrille {
    // Field name looked up in each record, as an ASCII string.
    const char* colonne;
    QString titre;
    // Starting width in pixels given to the grid column.
    int largeur;
};

const QList<ColonneGrille>& colonnesGrille()
{
    // The list order is the grid's column order; column 0 also carries the host's identifier under
    // Qt::UserRole.
    static const QList<ColonneGrille> colonnes{{"Civilite", u"Civilité"_qs, 90}, {"Prenom", u"Prénom"_qs, 110},
        {"Nom", u"Nom"_qs, 130}, {"Adr1", u"Adresse"_qs, 160}, {"Adr2", u"Suite adresse"_qs, 120},
        {"CodPost", u"Code Postal"_qs, 85}, {"Ville", u"Ville"_qs, 120}, {"Pays", u"Pays"_qs, 100},
        {"Mail", u"Mail"_qs, 160}};
    return colonnes;
}

// The guests shown, read from the rows kept: no item per cell, as the other lists.
class ModeleHotes : public QAbstractTableModel {
public:
    // Keeps a reference to the caller's rows, which must outlive the model; after replacing them
    // the caller must call recharger.
    ModeleHotes(const QList<QSqlRecord>& lignes, QObject* parent)
        : QAbstractTableModel(parent)
        , lignes_(lignes)
    {
    }

    // The rows changed: every row of one statement has the same columns.
    void recharger()
    {
        beginResetModel();
        index_.clear();
        identifiant_ = -1;
        if (!lignes_.isEmpty()) {
            const QSqlRecord& premiere = lignes_.first();
            // Field positions are taken from the first row only; a field absent from the records
            // gets -1 and shows as an empty cell.
            for (const ColonneGrille& c : colonnesGrille()) index_.append(premiere.indexOf(QLatin1String(c.colonne)));
            identifiant_ = premiere.indexOf(QLatin1String("Identifiant"));
        }
        endResetModel();
    }

    // Flat table: no item has children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lignes_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(colonnesGrille().size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= lignes_.size()) return {};
        const QSqlRecord& ligne = lignes_.at(index.row());
        if (role == Qt::DisplayRole) {
            // value gives -1 when index_ is empty, which only happens with no rows.
            const int colonne = index_.value(index.column(), -1);
            return colonne >= 0 ? ligne.value(colonne).toString() : QString();
        }
        // The identifier is given only on column 0 and only when the records have an Identifiant
        // field.
        if (role == Qt::UserRole && index.column() == 0 && identifiant_ >= 0) return ligne.value(identifiant_).toInt();
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < colonnesGrille().size())
            return colonnesGrille().at(section).titre;
        // Everything else, vertical headers included, keeps the default.
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const QList<QSqlRecord>& lignes_;
    QList<int> index_;
    int identifiant_ = -1;
};

CriteresSelectionHotes::Plage modePlage(const QComboBox* mode)
{
    // A combo with no current item (-1) counts as index 0; each index is cast straight to the
    // enum, so the choices must be listed in enum order.
    return static_cast<CriteresSelectionHotes::Plage>(qMax(0, mode->currentIndex()));
}

} // namespace

TfrmSelContact::TfrmSelContact(ContexteEcrans& contexte, Contacts& contacts, QWidget* parent)
    : QWidget(parent)
    , contexte_(contexte)
    , contacts_(contacts)
{
    setObjectName(QStringLiteral("frmSelContact"));
    construire();
    Actualiser();
    remplirPlages();
}

TfrmSelContact::Plage TfrmSelContact::creerPlage(const QString& nom)
{
    Plage plage;
    plage.mode = new QComboBox(this);
    plage.mode->setObjectName(QStringLiteral("cbMode") + nom);
    plage.mode->addItems(choixPlage());
    plage.de = new QComboBox(this);
    plage.de->setObjectName(QStringLiteral("cb") + nom + QStringLiteral("De"));
    plage.a = new QComboBox(this);
    plage.a->setObjectName(QStringLiteral("cb") + nom + QStringLiteral("A"));
    // Bounds start disabled; changementModePlage enables them once the mode is not Tous.
    for (QComboBox* borne : {plage.de, plage.a}) {
        borne->setMinimumContentsLength(14);
        borne->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        borne->setEnabled(false);
    }
    // The Plage holds only widget pointers, so the lambdas copy it.
    connect(plage.mode, &QComboBox::currentIndexChanged, this, [this, plage] {
        changementModePlage(plage);
        Actualiser();
    });
    connect(plage.de, &QComboBox::currentIndexChanged, this, [this, plage] {
        // During filling no query runs and the end bound is not copied.
        if (remplissage_) return;
        choixDe(plage);
        Actualiser();
    });
    connect(plage.a, &QComboBox::currentIndexChanged, this, [this] {
        if (!remplissage_) Actualiser();
    });
    return plage;
}

void TfrmSelContact::construire()
{
    auto* principale = new QVBoxLayout(this);
    principale->setContentsMargins(0, 0, 0, 0);
    principale->setSpacing(8);

    auto* criteres = new QGridLayout;
    criteres->setHorizontalSpacing(8);
    criteres->setVerticalSpacing(6);
    principale->addLayout(criteres);
    // The caption gets a buddy only when a field is given.
    const auto etiquette = [this](const QString& texte, QWidget* champ, const QString& nom) {
        auto* libelle = new QLabel(texte, this);
        libelle->setObjectName(nom);
        if (champ) libelle->setBuddy(champ);
        return libelle;
    };
    const auto ligneBornes
        = [&](int ligne, const QString& texte, const QString& nom, QWidget* mode, QWidget* de, QWidget* a) {
              criteres->addWidget(etiquette(texte, mode, QStringLiteral("lbl") + nom), ligne, 0);
              criteres->addWidget(mode, ligne, 1);
              criteres->addWidget(etiquette(u"De"_qs, de, QStringLiteral("lbl") + nom + QStringLiteral("De")), ligne, 2,
                  Qt::AlignRight);
              criteres->addWidget(de, ligne, 3);
              criteres->addWidget(
                  etiquette(u"A"_qs, a, QStringLiteral("lbl") + nom + QStringLiteral("A")), ligne, 4, Qt::AlignRight);
              criteres->addWidget(a, ligne, 5);
          };

    pays_ = creerPlage(QStringLiteral("Pays"));
    ligneBornes(0, u"Pays"_qs, QStringLiteral("Pays"), pays_.mode, pays_.de, pays_.a);
    codePostal_ = creerPlage(QStringLiteral("CodePostal"));
    ligneBornes(1, u"Code postal"_qs, QStringLiteral("CodePostal"), codePostal_.mode, codePostal_.de, codePostal_.a);

    cbSejour_ = new QComboBox(this);
    cbSejour_->setObjectName(QStringLiteral("cbSejour"));
    cbSejour_->addItems(choixSejour());
    edSejourDe_ = new ChampDate(this);
    edSejourDe_->setObjectName(QStringLiteral("edSejourDe"));
    edSejourA_ = new ChampDate(this);
    edSejourA_->setObjectName(QStringLiteral("edSejourA"));
    for (ChampDate* champ : {edSejourDe_, edSejourA_}) {
        // Date fields start from the clock service's today rather than the system date.
        champ->dateDepart = [this] { return contexte_.services.horloge.aujourdhui(); };
        champ->dialogues = &contexte_.services.dialogues;
        connect(champ, &QDateEdit::dateChanged, this, [this] {
            if (!remplissage_) Actualiser();
        });
    }
    // The stay row uses the same layout, the stay mode combo standing in the mode column.
    ligneBornes(2, u"Date du séjour"_qs, QStringLiteral("Sejour"), cbSejour_, edSejourDe_, edSejourA_);
    btnActualiserDates_ = new QPushButton(u"Actualiser la sélection de dates"_qs, this);
    btnActualiserDates_->setObjectName(QStringLiteral("BtnActualiserDates"));
    criteres->addWidget(btnActualiserDates_, 2, 6);
    connect(cbSejour_, &QComboBox::currentIndexChanged, this, [this] {
        changementModeSejour();
        Actualiser();
    });
    connect(btnActualiserDates_, &QPushButton::clicked, this, &TfrmSelContact::Actualiser);

    cbMail_ = new QComboBox(this);
    cbMail_->setObjectName(QStringLiteral("cbMail"));
    cbMail_->addItems(choixMail());
    lblMail_ = etiquette(u"Adresse e-mail"_qs, cbMail_, QStringLiteral("lblMail"));
    criteres->addWidget(lblMail_, 3, 0);
    criteres->addWidget(cbMail_, 3, 1);
    chkAdresseComplete_ = new QCheckBox(u"Uniquement les hôtes dont l'adresse postale est complète"_qs, this);
    chkAdresseComplete_->setObjectName(QStringLiteral("chkAdresseComplete"));
    // The check box spans columns 2 to 6 of the mail row.
    criteres->addWidget(chkAdresseComplete_, 3, 2, 1, 5);
    connect(cbMail_, &QComboBox::currentIndexChanged, this, &TfrmSelContact::Actualiser);
    connect(chkAdresseComplete_, &QCheckBox::toggled, this, &TfrmSelContact::Actualiser);

    cbTri_ = new QComboBox(this);
    cbTri_->setObjectName(QStringLiteral("cbTri"));
    cbTri_->addItems(choixTri());
    criteres->addWidget(etiquette(u"Ordre de tri :"_qs, cbTri_, QStringLiteral("lblTri")), 4, 0);
    criteres->addWidget(cbTri_, 4, 1);
    connect(cbTri_, &QComboBox::currentIndexChanged, this, &TfrmSelContact::Actualiser);
    criteres->setColumnStretch(7, 1);

    // The model reads lignes_ in place, so Actualiser only needs to replace lignes_ and reset the
    // model.
    modele_ = new ModeleHotes(lignes_, this);
    grille_ = new QTableView(this);
    grille_->setObjectName(QStringLiteral("GrilleSelContact"));
    grille_->setModel(modele_);
    preparerGrilleListe(*grille_);
    for (int i = 0; i < colonnesGrille().size(); ++i) grille_->setColumnWidth(i, colonnesGrille().at(i).largeur);
    principale->addWidget(grille_, 1);
    connect(grille_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        majCompteur();
        emit selectionModifiee();
    });

    auto* bas = new QHBoxLayout;
    lblCompteur_ = new QLabel(this);
    lblCompteur_->setObjectName(QStringLiteral("lblCompteur"));
    bas->addWidget(lblCompteur_, 1);
    btnAnnulerSelection_ = new QPushButton(u"&Annuler sélection"_qs, this);
    btnAnnulerSelection_->setObjectName(QStringLiteral("BtnAnnulerSelection"));
    btnAnnulerSelection_->hide();
    bas->addWidget(btnAnnulerSelection_);
    principale->addLayout(bas);
    connect(btnAnnulerSelection_, &QPushButton::clicked, this, &TfrmSelContact::AnnulerSelection);
}

QDate TfrmSelContact::date(const ChampDate* champ) const
{
    // changementModeSejour takes an invalid date as an empty field.
    return champ->valeur();
}

CriteresSelectionHotes TfrmSelContact::criteres() const
{
    CriteresSelectionHotes c;
    c.pays = modePlage(pays_.mode);
    // A bound with no current item gives an empty text, as a Tous range always does after
    // changementModePlage.
    c.paysDe = pays_.de->currentText();
    c.paysA = pays_.a->currentText();
    c.codePostal = modePlage(codePostal_.mode);
    c.codePostalDe = codePostal_.de->currentText();
    c.codePostalA = codePostal_.a->currentText();
    c.sejour = static_cast<CriteresSelectionHotes::Sejour>(qMax(0, cbSejour_->currentIndex()));
    c.sejourDe = date(edSejourDe_);
    c.sejourA = date(edSejourA_);
    c.mail = static_cast<CriteresSelectionHotes::AdresseMail>(qMax(0, cbMail_->currentIndex()));
    c.adresseComplete = chkAdresseComplete_->isChecked();
    c.tri = static_cast<CriteresSelectionHotes::Tri>(qMax(0, cbTri_->currentIndex()));
    return c;
}

void TfrmSelContact::changementModePlage(const Plage& plage)
{
    const bool tous = modePlage(plage.mode) == CriteresSelectionHotes::Plage::Tous;
    if (tous) {
        // "Tous" forgets the bounds.
        const QScopedValueRollback garde(remplissage_, true);
        plage.de->setCurrentIndex(-1);
        plage.a->setCurrentIndex(-1);
    }
    plage.de->setEnabled(!tous);
    plage.a->setEnabled(!tous);
}

void TfrmSelContact::choixDe(const Plage& plage)
{
    // Acts only when a start is chosen and the end is still empty: picking "FRANCE" as start with
    // no end sets the end to "FRANCE", a range of one value; an end already chosen is kept.
    if (plage.de->currentIndex() < 0 || plage.a->currentIndex() >= 0) return;
    const QScopedValueRollback garde(remplissage_, true);
    plage.a->setCurrentIndex(plage.a->findText(plage.de->currentText()));
}

void TfrmSelContact::changementModeSejour()
{
    const QDate aujourdhui = contexte_.services.horloge.aujourdhui();
    const QScopedValueRollback garde(remplissage_, true);
    // Only empty date fields are set to today; dates already entered are kept, and no query runs
    // until the caller's Actualiser.
    for (ChampDate* champ : {edSejourDe_, edSejourA_})
        if (!date(champ).isValid()) champ->setDate(aujourdhui);
}

void TfrmSelContact::remplirPlages()
{
    const QScopedValueRollback garde(remplissage_, true);
    for (const auto& [plage, colonne] :
        {std::pair{pays_, QStringLiteral("Pays")}, std::pair{codePostal_, QStringLiteral("CodPost")}}) {
        // The values come from the rows currently listed, so after the constructor they are those
        // found by the starting criteria.
        const QStringList valeurs = Contacts::valeursAffichees(lignes_, colonne);
        for (QComboBox* borne : {plage.de, plage.a}) {
            borne->clear();
            borne->addItems(valeurs);
            // Both bounds get the same list and no selection.
            borne->setCurrentIndex(-1);
        }
    }
}

void TfrmSelContact::Actualiser()
{
    lignes_ = contacts_.SelectionnerHotes(criteres());
    // The reset drops the grid's selection, so the counter is updated after it.
    static_cast<ModeleHotes*>(modele_)->recharger();
    majCompteur();
    emit selectionModifiee();
}

void TfrmSelContact::majCompteur()
{
    // In single selection the selected count is always 0, even with a row selected.
    const int selectionnes = grille_->selectionMode() == QAbstractItemView::ExtendedSelection
        ? int(grille_->selectionModel()->selectedRows().size())
        : 0;
    lblCompteur_->setText(Contacts::texteCompteur(int(lignes_.size()), selectionnes));
}

void TfrmSelContact::setMultiSelection(bool multiple)
{
    // The selection is cleared before the mode changes, so no selection from the other mode is
    // kept.
    grille_->clearSelection();
    grille_->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    btnAnnulerSelection_->setVisible(multiple);
    majCompteur();
}

void TfrmSelContact::forcerAvecAdresseMail()
{
    lblMail_->hide();
    cbMail_->hide();
    // Setting the index refreshes the list only if it changes; at that index already, no signal
    // fires and no query runs.
    cbMail_->setCurrentIndex(int(CriteresSelectionHotes::AdresseMail::AvecAdresse)); // rebuilds
}

void TfrmSelContact::AnnulerSelection()
{
    grille_->clearSelection();
}

QList<QSqlRecord> TfrmSelContact::lignesSelectionnees() const
{
    QList<QSqlRecord> choisies;
    // Only the multiple selection mode returns rows; in single selection the result is empty.
    if (grille_->selectionMode() != QAbstractItemView::ExtendedSelection) return choisies;
    QList<int> rangs;
    for (const QModelIndex& index : grille_->selectionModel()->selectedRows()) rangs.append(index.row());
    // Sorting gives the rows in the grid's order rather than the order they were clicked.
    std::sort(rangs.begin(), rangs.end());
    for (int rang : rangs)
        if (rang >= 0 && rang < lignes_.size()) choisies.append(lignes_.at(rang));
    return choisies;
}

QList<int> TfrmSelContact::identifiantsAffiches() const
{
    QList<int> identifiants;
    // A record with no Identifiant field gives 0.
    for (const QSqlRecord& ligne : lignes_) identifiants.append(ligne.value(QStringLiteral("Identifiant")).toInt());
    return identifiants;
}

QList<int> TfrmSelContact::identifiantsSelectionnes() const
{
    QList<int> identifiants;
    // Empty in single selection, as lignesSelectionnees.
    for (const QSqlRecord& ligne : lignesSelectionnees())
        identifiants.append(ligne.value(QStringLiteral("Identifiant")).toInt());
    return identifiants;
}

} // namespace velorin
