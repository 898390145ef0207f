/*
 * Builds the contact address frame on a grid whose row numbers come from the Ligne enum, leaving
 * two rows free for a host screen's own lines through ajouterLigne. Each text field is made by
 * champTexte and each caption by libelle, which names the caption after its field and makes the
 * field its buddy. User edits in any field emit modifie, while afficher and setPays fill the
 * fields without emitting it. afficher and lire move values between the widgets and a TContact,
 * field by field.
 */
#include "ui/TfrmContact.h"

#include "reservations/Contacts.h"
#include "ui/EditMajuscules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace velorin {

namespace {

const QRegularExpression& motifTelephone()
{
    // Built once and shared by the validators and texteTelephoneValide; the pattern is not
    // anchored, and the star makes an empty text acceptable.
    static const QRegularExpression motif(QStringLiteral("[0-9 ()+]*"));
    return motif;
}

// Rows of the frame's grid; the free rows receive the screen's own lines.
enum Ligne {
    LigneAvantNom,
    LigneNom,
    LigneApresNom,
    LigneAdresse,
    LigneAdresse2,
    LigneAdresse3,
    LigneVille,
    LigneTelephone,
    LigneMail,
    LignePays
};

} // namespace

bool TfrmContact::texteTelephoneValide(const QString& texte)
{
    // An anchored copy is built on each call so that the whole text must match: "+33 (0)6" passes,
    // "06-12" fails on the dash.
    return QRegularExpression(QRegularExpression::anchoredPattern(motifTelephone().pattern())).match(texte).hasMatch();
}

TfrmContact::TfrmContact(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmContact"));
    grille_ = new QGridLayout(this);
    grille_->setContentsMargins(0, 0, 0, 0);
    grille_->setHorizontalSpacing(10);
    grille_->setVerticalSpacing(6);
    // Only the field column widens with the frame; captions keep their width.
    grille_->setColumnStretch(1, 1);

    edNom_ = champTexte(QStringLiteral("edNom"), 50);
    grille_->addWidget(libelle(u"Nom"_qs, edNom_), LigneNom, 0);
    grille_->addWidget(edNom_, LigneNom, 1);

    edAdr1_ = champTexte(QStringLiteral("edAdr1"), 50);
    edAdr2_ = champTexte(QStringLiteral("edAdr2"), 50);
    edAdr3_ = champTexte(QStringLiteral("edAdr3"), 50);
    grille_->addWidget(libelle(u"Adresse"_qs, edAdr1_), LigneAdresse, 0);
    grille_->addWidget(edAdr1_, LigneAdresse, 1);
    grille_->addWidget(edAdr2_, LigneAdresse2, 1);
    grille_->addWidget(edAdr3_, LigneAdresse3, 1);

    edCodPost_ = champTexte(QStringLiteral("edCodPost"), 5);
    // Sized to show six zeros plus 18 pixels of frame, although at most 5 characters are accepted.
    edCodPost_->setFixedWidth(edCodPost_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 18);
    edVille_ = champTexte(QStringLiteral("edVille"), 50);
    auto* ville = new QHBoxLayout;
    ville->setSpacing(6);
    ville->addWidget(edCodPost_);
    ville->addWidget(edVille_, 1);
    grille_->addWidget(libelle(u"C.Postal et ville"_qs, edCodPost_), LigneVille, 0);
    grille_->addLayout(ville, LigneVille, 1);

    edTel_ = champTexte(QStringLiteral("edTel"), 30);
    edFax_ = champTexte(QStringLiteral("edFax"), 30);
    for (QLineEdit* telephone : {edTel_, edFax_}) {
        telephone->setValidator(new QRegularExpressionValidator(motifTelephone(), telephone));
        telephone->setMinimumWidth(
            telephone->fontMetrics().horizontalAdvance(QStringLiteral("+33 (0)6 00 00 00 00")) + 18);
    }
    auto* telephones = new QHBoxLayout;
    telephones->setSpacing(10);
    telephones->addWidget(edTel_, 1);
    // The second telephone field shares the telephone row, captioned "Mobile".
    telephones->addWidget(libelle(u"Mobile"_qs, edFax_));
    telephones->addWidget(edFax_, 1);
    grille_->addWidget(libelle(u"Tél"_qs, edTel_), LigneTelephone, 0);
    grille_->addLayout(telephones, LigneTelephone, 1);

    edMail_ = champTexte(QStringLiteral("edMail"), 50);
    grille_->addWidget(libelle(u"Adresse e-mail"_qs, edMail_), LigneMail, 0);
    grille_->addWidget(edMail_, LigneMail, 1);

    cbPays_ = new QComboBox(this);
    cbPays_->setObjectName(QStringLiteral("cbPays"));
    cbPays_->setEditable(true);
    // Countries are entered in capitals, as the lists and the statistics compare them.
    auto* pays = new EditMajuscules(cbPays_);
    pays->setMaxLength(50);
    cbPays_->setLineEdit(pays);
    // Typed countries are not added to the list; the list comes only from setPays.
    cbPays_->setInsertPolicy(QComboBox::NoInsert);
    cbPays_->setMinimumContentsLength(20);
    cbPays_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // editTextChanged also fires on programmatic changes, so setPays and afficher block the
    // combo's signals while they fill it.
    connect(cbPays_, &QComboBox::editTextChanged, this, &TfrmContact::modifie);
    grille_->addWidget(libelle(u"Pays"_qs, cbPays_), LignePays, 0);
    grille_->addWidget(cbPays_, LignePays, 1, Qt::AlignLeft);
}

QLineEdit* TfrmContact::champTexte(const QString& nom, int longueurMax)
{
    auto* champ = new QLineEdit(this);
    champ->setObjectName(nom);
    champ->setMaxLength(longueurMax);
    // textEdited fires only for user edits, so afficher's setText does not emit modifie.
    connect(champ, &QLineEdit::textEdited, this, &TfrmContact::modifie);
    return champ;
}

QLabel* TfrmContact::libelle(const QString& texte, QWidget* champ)
{
    auto* etiquette = new QLabel(texte, this);
    // The caption's name drops the field's two-letter prefix: "edNom" gives "lblNom", "cbPays"
    // gives "lblPays".
    etiquette->setObjectName(QStringLiteral("lbl") + champ->objectName().mid(2));
    etiquette->setBuddy(champ);
    return etiquette;
}

void TfrmContact::ajouterLigne(Position position, const QString& libelleTexte, QWidget* champ, Qt::Alignment alignement)
{
    // There is only one free row per position, so a second call for the same position puts its
    // widgets in the same cells.
    const int ligne = position == Position::AvantNom ? LigneAvantNom : LigneApresNom;
    champ->setParent(this);
    grille_->addWidget(libelle(libelleTexte, champ), ligne, 0);
    grille_->addWidget(champ, ligne, 1, alignement);
}

void TfrmContact::setPays(const QStringList& pays)
{
    const QString actuel = cbPays_->currentText();
    // Blocking the signals keeps the list change from emitting modifie.
    const QSignalBlocker blocage(cbPays_);
    cbPays_->clear();
    cbPays_->addItems(pays);
    // No item is selected and the text typed before is restored, so replacing the list never
    // changes the shown country.
    cbPays_->setCurrentIndex(-1);
    cbPays_->setEditText(actuel);
}

void TfrmContact::afficher(const TContact& contact)
{
    const QList<QPair<QLineEdit*, QString>> valeurs{{edNom_, contact.Nom}, {edAdr1_, contact.Adr1},
        {edAdr2_, contact.Adr2}, {edAdr3_, contact.Adr3}, {edCodPost_, contact.CodPost}, {edVille_, contact.Ville},
        {edTel_, contact.Tel}, {edFax_, contact.Fax}, {edMail_, contact.Mail}};
    for (const auto& [champ, valeur] : valeurs) {
        champ->setText(valeur);
        // Long values show their beginning rather than their end.
        champ->setCursorPosition(0);
    }
    const QSignalBlocker blocage(cbPays_);
    // findText gives -1 for a country not in the list, which clears the selection; the edit text
    // is then set anyway, so such a country still shows.
    cbPays_->setCurrentIndex(cbPays_->findText(contact.Pays));
    cbPays_->setEditText(contact.Pays);
}

void TfrmContact::lire(TContact& contact) const
{
    contact.Nom = edNom_->text();
    contact.Adr1 = edAdr1_->text();
    contact.Adr2 = edAdr2_->text();
    contact.Adr3 = edAdr3_->text();
    contact.CodPost = edCodPost_->text();
    contact.Ville = edVille_->text();
    contact.Tel = edTel_->text();
    contact.Fax = edFax_->text();
    contact.Mail = edMail_->text();
    // currentText of this editable combo is the edit text, so a country typed but not in the list
    // is read as typed.
    contact.Pays = cbPays_->currentText();
}

} // namespace velorin
