/*
 * Edits one contact (a guest, an outside organisation or a supplier) in a modal entry screen, and
 * can step through a list of contact identifiers with the navigator. SourceContact holds the
 * stored copy of the contact and its position in that list. The screen's afficher and lire move
 * values between that copy and the widgets, and the source compares what is read with what is
 * stored to tell whether anything changed. Moving, the OK button and enregistrer all write through
 * sauver, which may reload the contact when the write is refused. For guests, each change of the
 * shown contact refills the stays' history, and a selected stay can be passed to one
 * reservation-opening callable that every screen shares.
 */
#include "reservations/screens/TFrmClient.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "reservations/Contacts.h"
#include "store/Dialecte.h"
#include "ui/GrilleListe.h"
#include "ui/ModeleListe.h"
#include "ui/Navigateur.h"
#include "ui/ServicesMetier.h"
#include "ui/TfrmContact.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velorin {

namespace {

// A function-local static, so every screen shares one callable, built on first use. It is replaced
// by setOuvertureReservation and tested by ouvertureReservationPossible.
TFrmClient::OuvertureReservation& ouvertureReservation()
{
    static TFrmClient::OuvertureReservation ouverture;
    return ouverture;
}

// Column indexes of the history grid. The ColDu item also carries the stay's identifier under
// Qt::UserRole, written by RelireHistorique and read by reservationCourante.
enum ColonneHistorique { ColDu, ColAu, ColPrixTotal, ColDejaPaye };

} // namespace

// The contact the screen edits, among the identifiers its navigator moves through. The
// writes go through Contacts::EnregistrerContact, which shows its own failures.
class SourceContact : public SourceSaisie {
public:
    SourceContact(TFrmClient& ecran, Contacts& contacts, const TContact& contact, QList<int> identifiants)
        : SourceSaisie(&ecran)
        , ecran_(ecran)
        , contacts_(contacts)
        , stocke_(contact)
        , identifiants_(std::move(identifiants))
    {
        // A new contact is not among the rows of its list yet: it is the only record.
        position_ = int(identifiants_.indexOf(contact.Identifiant));
        // A contact missing from the list, or any new one, leaves a list of its own identifier
        // alone. AfficherContact and TFrmClients::Ajouter pass an empty list, which lands here, so
        // nombre() is 1 and the screen hides the navigator.
        if (position_ < 0 || contact.nouveau) {
            identifiants_ = {contact.Identifiant};
            position_ = 0;
        }
    }

    const TContact& stocke() const { return stocke_; }
    int nombre() const { return int(identifiants_.size()); }

    // The screen connects enregistrementChange to RelireHistorique, so the stays follow each
    // contact that is shown.
    void ouvrir() override
    {
        ecran_.afficher(stocke_);
        emit enregistrementChange();
    }
    // A new contact always counts as changed, so OK writes it even when untouched. Otherwise the
    // widgets are read over the stored copy and compared with it as a whole.
    bool enEdition() const override { return stocke_.nouveau || ecran_.lire(stocke_) != stocke_; }
    void enregistrer() override
    {
        // Nothing is written when nothing changed. A failed write throws, so the caller of
        // enregistrer does not go on as if the contact was stored.
        if (enEdition() && !sauver()) throw Erreur(u"le contact n'a pas été enregistré."_qs);
    }
    // Cancelling only redisplays the stored copy; nothing was written.
    void annuler() override { ecran_.afficher(stocke_); }
    void premier() override { aller(0); }
    void precedent() override { aller(position_ - 1); }
    void suivant() override { aller(position_ + 1); }
    void dernier() override { aller(nombre() - 1); }

    // Writes the entry; false (with the operation's message) when nothing was stored.
    bool sauver()
    {
        // The entry is read onto the stored copy, so fields the screen does not edit (identifier,
        // type, NumModif) keep their stored values in what is written.
        TContact contact = ecran_.lire(stocke_);
        if (!contacts_.EnregistrerContact(contact)) {
            relireSiModifieAilleurs();
            return false;
        }
        // The written copy becomes the stored one, and the list entry at the current position
        // takes its identifier, so later moves and contact() see the written contact.
        stocke_ = contact;
        identifiants_[position_] = contact.Identifiant;
        // Redisplaying from the written copy makes the widgets match stocke_, so enEdition() is
        // false right after a save.
        ecran_.afficher(stocke_);
        return true;
    }

private:
    // A save refused because another workstation saved the contact since it was read: the
    // screen shows it as stored now.
    void relireSiModifieAilleurs()
    {
        // Nothing is reloaded for a new contact, or for one whose type lookup returns a negative
        // value.
        if (stocke_.nouveau || contacts_.TypeDuContact(stocke_.Identifiant) < 0) return;
        const TContact relu = contacts_.ModifierContact(stocke_.TypeContact, stocke_.Identifiant);
        // A failed read (identifier 0) or an unchanged NumModif means the refusal had another
        // cause, so the typed entry stays on screen.
        if (relu.Identifiant == 0 || relu.NumModif == stocke_.NumModif) return;
        stocke_ = relu;
        // ouvrir drops what was typed, shows the version stored now and refreshes its history.
        ouvrir();
    }

    void aller(int position)
    {
        // The target is clamped, so precedent on the first record or suivant on the last does
        // nothing. For example, with 3 identifiers at position 0, precedent gives qBound(0, -1, 2)
        // = 0, which equals position_, so the method returns.
        position = qBound(0, position, nombre() - 1);
        if (position == position_) return;
        // Moving on writes the changes first, with the checks of "&OK".
        if (enEdition() && (!ecran_.nomsRenseignes(ecran_.lire(stocke_)) || !sauver())) return;
        // The next contact is loaded with the screen's type. An identifier of 0 means it could not
        // be read, and the position and display stay as they were.
        const TContact suivant = contacts_.ModifierContact(ecran_.typeContact(), identifiants_.at(position));
        if (suivant.Identifiant == 0) return;
        position_ = position;
        stocke_ = suivant;
        ouvrir();
    }

    TFrmClient& ecran_;
    Contacts& contacts_;
    TContact stocke_;
    QList<int> identifiants_;
    int position_ = 0;
};

// Window title for each contact type. Any other value, guests included, gets the guest title.
QString TFrmClient::titre(int typeContact)
{
    switch (typeContact) {
    case TypeContact::OrganismeExterieur: return u"Organisme extérieur"_qs;
    case TypeContact::Fournisseur: return u"Fournisseur"_qs;
    default: return u"Coordonnées hôte"_qs;
    }
}

// The callable is read again at each selection change and each request, so the new one applies to
// screens already open.
void TFrmClient::setOuvertureReservation(OuvertureReservation ouverture)
{
    ouvertureReservation() = std::move(ouverture);
}

bool TFrmClient::ouvertureReservationPossible()
{
    // True only when a callable is set. Without one the reservation button stays disabled.
    return static_cast<bool>(ouvertureReservation());
}

TFrmClient::TFrmClient(
    ContexteEcrans& contexte, const TContact& contact, const QList<int>& identifiants, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , type_(contact.TypeContact)
{
    setWindowTitle(titre(type_));
    // construire creates the combos, the frame and the grid that the following lines fill and that
    // the source displays through.
    construire();
    Contacts& contacts = contexte.velorin.contacts();
    cbCivilite_->addItems(contacts.ListeCivilites());
    cbOrigine_->addItems(contacts.ListeOrigines());
    frmContact_->setPays(contacts.ListePays());

    // The source is created after the widgets and their lists exist, because its display goes
    // through afficher and remplirLangues. The history connection is made before DefinirSource, so
    // every ouvrir from then on refills the grid.
    sourceContact_ = new SourceContact(*this, contacts, contact, identifiants);
    connect(sourceContact_, &SourceSaisie::enregistrementChange, this, &TFrmClient::RelireHistorique);
    DefinirSource(sourceContact_);
    // A single record has nowhere to move.
    navigateur()->setVisible(sourceContact_->nombre() > 1);
}

TFrmClient::~TFrmClient() = default;

// The contact as last stored or loaded by the source. After navigation it can differ from the one
// the screen was opened with.
const TContact& TFrmClient::contact() const
{
    return sourceContact_->stocke();
}

void TFrmClient::construire()
{
    // Two columns: the contact frame, with civility and first name added to it, takes stretch 3 on
    // the left, and the grid of organisation, origin, language and notes takes 2 on the right.
    // Below them sits the stays' history, shown for guests only.
    auto* principale = new QVBoxLayout(centre());
    principale->setContentsMargins(12, 12, 12, 8);
    principale->setSpacing(10);

    auto* haut = new QHBoxLayout;
    haut->setSpacing(18);
    principale->addLayout(haut);

    frmContact_ = new TfrmContact(centre());
    cbCivilite_ = new QComboBox;
    cbCivilite_->setObjectName(QStringLiteral("cbCivilite"));
    cbCivilite_->setEditable(true);
    cbCivilite_->setInsertPolicy(QComboBox::NoInsert);
    cbCivilite_->lineEdit()->setMaxLength(50);
    cbCivilite_->setMinimumContentsLength(20);
    cbCivilite_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The civility's combo keeps its own width; the frame's fields take the rest.
    frmContact_->ajouterLigne(TfrmContact::Position::AvantNom, u"Civilité"_qs, cbCivilite_, Qt::AlignLeft);
    edPrenom_ = new QLineEdit;
    edPrenom_->setObjectName(QStringLiteral("edPrenom"));
    edPrenom_->setMaxLength(50);
    frmContact_->ajouterLigne(TfrmContact::Position::ApresNom, u"Prénom"_qs, edPrenom_);
    haut->addWidget(frmContact_, 3, Qt::AlignTop);

    auto* droite = new QGridLayout;
    droite->setHorizontalSpacing(10);
    droite->setVerticalSpacing(6);
    haut->addLayout(droite, 2);
    int ligne = 0;
    // Puts a label and its field on the next row of the right-hand grid, makes the label the
    // field's buddy and advances ligne. The label's object name lets it be found again below.
    const auto ajouter
        = [&](const QString& texte, QWidget* champ, const QString& nom, Qt::Alignment alignement = Qt::AlignVCenter) {
              auto* etiquette = new QLabel(texte, centre());
              etiquette->setObjectName(nom);
              etiquette->setBuddy(champ);
              droite->addWidget(etiquette, ligne, 0, Qt::AlignLeft | alignement);
              droite->addWidget(champ, ligne, 1);
              ++ligne;
          };
    edSociete_ = new QLineEdit(centre());
    edSociete_->setObjectName(QStringLiteral("edSociete"));
    edSociete_->setMaxLength(50);
    ajouter(u"Organisme"_qs, edSociete_, QStringLiteral("lblSociete"));
    cbOrigine_ = new QComboBox(centre());
    cbOrigine_->setObjectName(QStringLiteral("cbOrigine"));
    cbOrigine_->setEditable(true);
    cbOrigine_->setInsertPolicy(QComboBox::NoInsert);
    cbOrigine_->lineEdit()->setMaxLength(50);
    cbOrigine_->setMinimumContentsLength(16);
    cbOrigine_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ajouter(u"Origine du contact"_qs, cbOrigine_, QStringLiteral("lblOrigine"));
    cbLangue_ = new QComboBox(centre());
    cbLangue_->setObjectName(QStringLiteral("cbLangue"));
    cbLangue_->setMinimumContentsLength(6);
    cbLangue_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ajouter(u"Langue"_qs, cbLangue_, QStringLiteral("lblLangue"));
    // ligne - 1 is the language's row, so its combo keeps its own width instead of filling the
    // column.
    droite->itemAtPosition(ligne - 1, 1)->setAlignment(Qt::AlignLeft);
    edNotes_ = new QPlainTextEdit(centre());
    edNotes_->setObjectName(QStringLiteral("edNotes"));
    edNotes_->setTabChangesFocus(true);
    // The minimum height fits four lines of text plus a margin.
    edNotes_->setMinimumHeight(edNotes_->fontMetrics().lineSpacing() * 4 + 12);
    ajouter(u"Notes"_qs, edNotes_, QStringLiteral("lblNotes"), Qt::AlignTop);
    // The notes' row takes the grid's spare height, and the field column takes its spare width.
    droite->setRowStretch(ligne - 1, 1);
    droite->setColumnStretch(1, 1);

    const bool hote = type_ == TypeContact::Hote;
    if (!hote) {
        // The language of the documents and the stays concern guests only.
        cbLangue_->hide();
        // The label is found by the object name that ajouter gave it.
        if (auto* etiquette = centre()->findChild<QLabel*>(QStringLiteral("lblLangue"))) etiquette->hide();
    }

    panelHistorique_ = new QGroupBox(u"Historique des séjours"_qs, centre());
    panelHistorique_->setObjectName(QStringLiteral("PanelHistorique"));
    auto* historique = new QVBoxLayout(panelHistorique_);
    historique->setContentsMargins(8, 6, 8, 8);
    // Four columns, in ColonneHistorique order. Only the first three get a fixed width here.
    grilleHistorique_ = new QTableWidget(0, 4, panelHistorique_);
    grilleHistorique_->setObjectName(QStringLiteral("GrilleHistorique"));
    grilleHistorique_->setHorizontalHeaderLabels({u"Du"_qs, u"Au"_qs, u"Prix Total"_qs, u"Déjà Payé"_qs});
    preparerGrilleListe(*grilleHistorique_);
    for (int colonne = 0; colonne < 3; ++colonne) grilleHistorique_->setColumnWidth(colonne, 110);
    // The minimum height fits four rows plus the header.
    grilleHistorique_->setMinimumHeight(grilleHistorique_->verticalHeader()->defaultSectionSize() * 4
        + grilleHistorique_->horizontalHeader()->sizeHint().height() + 6);
    historique->addWidget(grilleHistorique_, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    btnReservation_ = new QPushButton(u"Voir la réservation"_qs, panelHistorique_);
    btnReservation_->setObjectName(QStringLiteral("BtnReservation"));
    btnReservation_->setToolTip(u"Ouvre la réservation sélectionnée dans l'historique"_qs);
    boutons->addWidget(btnReservation_);
    historique->addLayout(boutons);
    principale->addWidget(panelHistorique_, 1);
    // For other types the history is hidden, and a stretch takes its place so the fields stay at
    // the top.
    panelHistorique_->setVisible(hote);
    if (!hote) principale->addStretch(1);

    // The button is enabled only when a callable is set and the current row carries a positive
    // reservation identifier. It is run once here because the grid starts empty.
    const auto majBouton
        = [this] { btnReservation_->setEnabled(ouvertureReservationPossible() && reservationCourante() > 0); };
    connect(grilleHistorique_, &QTableWidget::itemSelectionChanged, this, majBouton);
    // A double-click and the button both end in OuvrirReservation, which makes its own checks
    // again.
    connect(grilleHistorique_, &QTableWidget::cellDoubleClicked, this, &TFrmClient::OuvrirReservation);
    connect(btnReservation_, &QPushButton::clicked, this, &TFrmClient::OuvrirReservation);
    majBouton();

    // The fields are entered in reading order, the screen's own lines among the frame's.
    const TfrmContact& f = *frmContact_;
    const QList<QWidget*> ordre{cbCivilite_, f.edNom(), edPrenom_, f.edAdr1(), f.edAdr2(), f.edAdr3(), f.edCodPost(),
        f.edVille(), f.edTel(), f.edFax(), f.edMail(), f.cbPays(), edSociete_, cbOrigine_, cbLangue_, edNotes_,
        grilleHistorique_, btnReservation_};
    // Each widget is chained to the next. At run time Qt's focus chain skips the hidden language
    // and history widgets.
    for (int i = 1; i < ordre.size(); ++i) setTabOrder(ordre.at(i - 1), ordre.at(i));
    frmContact_->edNom()->setFocus();
}

void TFrmClient::remplirLangues(const QString& langue)
{
    // Signals are blocked while the combo is cleared and refilled, so no listener sees the
    // intermediate states.
    const QSignalBlocker blocage(cbLangue_);
    cbLangue_->clear();
    QStringList langues = contexte().velorin.contacts().ListeLangues();
    // A language whose folder is missing stays the contact's until another is chosen.
    if (!langues.contains(langue, Qt::CaseInsensitive)) langues.prepend(langue);
    cbLangue_->addItems(langues);
    // The match ignores case, so a stored language that differs from a listed one only in case
    // selects that entry. The prepend above happens only when no entry matches.
    for (int i = 0; i < cbLangue_->count(); ++i)
        if (cbLangue_->itemText(i).compare(langue, Qt::CaseInsensitive) == 0) cbLangue_->setCurrentIndex(i);
}

void TFrmClient::afficher(const TContact& contact)
{
    frmContact_->afficher(contact);
    // findText gives -1 when the value is not listed, which clears the selection. setEditText then
    // still shows the stored value. Signals are blocked so no handler sees the change.
    const auto montrer = [](QComboBox* liste, const QString& valeur) {
        const QSignalBlocker blocage(liste);
        liste->setCurrentIndex(liste->findText(valeur));
        liste->setEditText(valeur);
    };
    montrer(cbCivilite_, contact.Civilite);
    montrer(cbOrigine_, contact.Origine);
    edPrenom_->setText(contact.Prenom);
    edSociete_->setText(contact.Societe);
    edNotes_->setPlainText(contact.Notes);
    remplirLangues(contact.Langue);
}

// Starts from base, so whatever the screen does not show is carried over. The frame writes its own
// fields first, then the screen writes its own.
TContact TFrmClient::lire(const TContact& base) const
{
    TContact contact = base;
    frmContact_->lire(contact);
    // For an editable combo currentText is the typed text, so a value outside the list is kept as
    // entered.
    contact.Civilite = cbCivilite_->currentText();
    contact.Prenom = edPrenom_->text();
    contact.Societe = edSociete_->text();
    contact.Origine = cbOrigine_->currentText();
    contact.Notes = edNotes_->toPlainText();
    // The language belongs to guests; the others keep theirs.
    if (type_ == TypeContact::Hote) contact.Langue = cbLangue_->currentText();
    return contact;
}

bool TFrmClient::nomsRenseignes(const TContact& contact)
{
    // The two trimmed names are joined and tested together. For example, a blank Nom with Prenom
    // "Anne" gives "Anne" and is accepted.
    if (!(contact.Nom.trimmed() + contact.Prenom.trimmed()).isEmpty()) return true;
    // An organisation or a supplier may be known by its company name alone (the ledger creates
    // suppliers that way).
    if (type_ != TypeContact::Hote && !contact.Societe.trimmed().isEmpty()) return true;
    dialogues().avertissement(u"Vous devez renseigner soit le nom, soit le prénom."_qs);
    frmContact_->edNom()->setFocus();
    return false;
}

bool TFrmClient::Valider()
{
    // The names are checked before the change test, so a new contact, which always counts as
    // changed, cannot be stored without one.
    if (!nomsRenseignes(lire(sourceContact_->stocke()))) return false;
    // The write runs here, through the contacts' operation, which shows its own failure and
    // leaves the screen open with the entry.
    return !sourceContact_->enEdition() || sourceContact_->sauver();
}

void TFrmClient::RelireHistorique()
{
    // The grid is cleared first, so non-guests and new contacts end with an empty grid.
    grilleHistorique_->setRowCount(0);
    if (type_ != TypeContact::Hote) return;
    const TContact& contact = sourceContact_->stocke();
    QList<QSqlRecord> sejours
        = contact.nouveau ? QList<QSqlRecord>() : contexte().velorin.contacts().HistoriqueContact(contact.Identifiant);
    // Stays are sorted oldest first by start date. stable_sort keeps the service's order among
    // stays that start on the same day.
    std::stable_sort(sejours.begin(), sejours.end(), [](const QSqlRecord& a, const QSqlRecord& b) {
        return dialecte::lireDate(a.value(QStringLiteral("DateDeb")))
            < dialecte::lireDate(b.value(QStringLiteral("DateDeb")));
    });
    grilleHistorique_->setRowCount(int(sejours.size()));
    for (int ligne = 0; ligne < sejours.size(); ++ligne) {
        const QSqlRecord& sejour = sejours.at(ligne);
        const auto cellule = [&](int colonne, const QString& texte, Qt::Alignment alignement) {
            auto* item = new QTableWidgetItem(texte);
            item->setTextAlignment(alignement | Qt::AlignVCenter);
            // Only the first column's item keeps the stay's identifier, which reservationCourante
            // reads back.
            if (colonne == ColDu) item->setData(Qt::UserRole, sejour.value(QStringLiteral("Identifiant")).toInt());
            grilleHistorique_->setItem(ligne, colonne, item);
        };
        const auto date = [&](const char* colonne) {
            const QDate jour = dialecte::lireDate(sejour.value(QString::fromLatin1(colonne)));
            // A missing or unreadable date shows as an empty cell.
            return jour.isValid() ? dates::courte(jour) : QString();
        };
        const auto montant = [&](const char* colonne) {
            return ModeleListe::texteParDefaut(sejour.value(QString::fromLatin1(colonne)), TypeColonne::Reel);
        };
        cellule(ColDu, date("DateDeb"), Qt::AlignLeft);
        cellule(ColAu, date("DateFin"), Qt::AlignLeft);
        cellule(ColPrixTotal, montant("PrixTotal"), Qt::AlignRight);
        cellule(ColDejaPaye, montant("DejaPaye"), Qt::AlignRight);
    }
    // Selecting the most recent stay fires itemSelectionChanged, which updates the button.
    if (!sejours.isEmpty()) grilleHistorique_->selectRow(int(sejours.size()) - 1);
}

int TFrmClient::reservationCourante() const
{
    // Gives -1 when no row is current or the row has no first-column item. Otherwise it gives the
    // stored identifier, which is 0 when it is not a number.
    const int ligne = grilleHistorique_->currentRow();
    const QTableWidgetItem* item = ligne >= 0 ? grilleHistorique_->item(ligne, ColDu) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TFrmClient::OuvrirReservation()
{
    const int reservation = reservationCourante();
    if (reservation <= 0) return;
    // The signal goes out first, then the shared callable runs with this screen as parent.
    emit reservationDemandee(reservation);
    if (ouvertureReservation()) ouvertureReservation()(contexte(), reservation, this);
}

// Opens one contact, with no navigation. Returns false when the contact cannot be read or the
// screen is not accepted.
bool TFrmClient::AfficherContact(ContexteEcrans& contexte, int typeContact, int identifiant, QWidget* parent)
{
    const TContact contact = contexte.velorin.contacts().ModifierContact(typeContact, identifiant);
    if (contact.Identifiant == 0) return false;
    TFrmClient fiche(contexte, contact, {}, parent);
    return fiche.exec() == QDialog::Accepted;
}

void TFrmClient::preparerAffichage()
{
    // Laid out with the fonts and style of the display: never smaller than its contents,
    // whatever size a smaller screen or an older version left stored.
    ensurePolished();
    // The minimum grows to the layout's hint and never shrinks. The size then grows to the hint as
    // well.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    resize(size().expandedTo(sizeHint()));
    T_FrmSaisieStd::preparerAffichage();
}

} // namespace velorin
