/*
 * Edits the guest house's own contact record. The shared `TfrmContact` frame carries the common
 * fields plus a name line placed before it, and a form below adds the legal and registration
 * numbers. The constructor reads the record into `contact_` and fills every field from it. When
 * the record could not be read, the screen is disabled and closed right away. `Valider` builds the
 * record from the fields over a copy of `contact_`, and only a successful save replaces
 * `contact_`.
 */
#include "settings/screens/TFrmSociete.h"

#include "reservations/Contacts.h"
#include "settings/Immatriculation.h"
#include "ui/ServicesMetier.h"
#include "ui/TfrmContact.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace velorin {

TFrmSociete::TFrmSociete(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
{
    setWindowTitle(u"Vos coordonnées"_qs);
    Contacts& contacts = contexte.velorin.contacts();
    auto* principale = new QVBoxLayout(centre());
    frmContact_ = new TfrmContact(centre());
    frmContact_->setObjectName(QStringLiteral("frmContact"));
    frmContact_->setPays(contacts.ListePays());
    // The guest house's name heads every document; the owner's own name follows it.
    edSociete_ = champ(QStringLiteral("edSociete"), 50);
    edSociete_->setToolTip(u"Nom commercial de la maison d'hôtes, en tête des contrats et des factures"_qs);
    frmContact_->ajouterLigne(TfrmContact::Position::AvantNom, u"Maison d'hôtes"_qs, edSociete_);
    principale->addWidget(frmContact_);
    auto* complements = new QFormLayout;
    cbFormeJuridique_ = new QComboBox(centre());
    cbFormeJuridique_->setObjectName(QStringLiteral("cbFormeJuridique"));
    cbFormeJuridique_->setEditable(true);
    // The list is editable and starts with an empty entry, so the form may be left blank or typed
    // freely, up to 50 characters.
    cbFormeJuridique_->addItems({QString(), u"Entrepreneur individuel (EI)"_qs, u"Micro-entrepreneur (EI)"_qs,
        u"EURL"_qs, u"SARL"_qs, u"SAS"_qs, u"SASU"_qs, u"SCI"_qs, u"Association"_qs});
    cbFormeJuridique_->lineEdit()->setMaxLength(50);
    cbFormeJuridique_->setToolTip(
        u"Forme juridique imprimée sur les factures, par exemple « SARL au capital de 8 000 € »"_qs);
    edNumTVA_ = champ(QStringLiteral("edNumTVA"), 30);
    edNumTVA_->setPlaceholderText(u"FR 11 123456782"_qs);
    edRCS_ = champ(QStringLiteral("edRCS"), 50);
    edSiret_ = champ(QStringLiteral("edSiret"), 30);
    edSiret_->setPlaceholderText(u"123 456 782 00010"_qs);
    edSiret_->setToolTip(u"Numéro SIRET (14 chiffres), ou numéro SIREN seul (9 chiffres)"_qs);
    edAPE_ = champ(QStringLiteral("edAPE"), 20);
    edSite_ = champ(QStringLiteral("edSite"), 100);
    complements->addRow(u"Forme juridique"_qs, cbFormeJuridique_);
    complements->addRow(u"N° TVA intracom."_qs, edNumTVA_);
    complements->addRow(u"RCS"_qs, edRCS_);
    complements->addRow(u"Siret"_qs, edSiret_);
    complements->addRow(u"APE"_qs, edAPE_);
    complements->addRow(u"Site internet"_qs, edSite_);
    principale->addLayout(complements);
    principale->addStretch(1);

    contact_ = contacts.CoordonneesEtablissement();
    // An `Identifiant` of zero or less means there is no record to edit.
    if (contact_.Identifiant <= 0) {
        // The record could not be read (the message was shown): nothing to edit.
        setEnabled(false);
        // A zero-delay single shot runs `Annuler` only once the event loop runs again, after the
        // constructor has returned and the window has been shown.
        QTimer::singleShot(0, this, &TFrmSociete::Annuler);
    }
    frmContact_->afficher(contact_);
    edSociete_->setText(contact_.Societe);
    cbFormeJuridique_->setCurrentText(contact_.FormeJuridique);
    edNumTVA_->setText(contact_.NumTVA);
    edRCS_->setText(contact_.RCS);
    edSiret_->setText(contact_.Siret);
    edAPE_->setText(contact_.APE);
    edSite_->setText(contact_.Site);
    resize(520, 540);
}

QLineEdit* TFrmSociete::champ(const QString& nom, int longueurMax)
{
    auto* edit = new QLineEdit(centre());
    edit->setObjectName(nom);
    edit->setMaxLength(longueurMax);
    return edit;
}

bool TFrmSociete::Valider()
{
    // The same guard as in the constructor: without a readable record nothing is saved.
    if (contact_.Identifiant <= 0) return false;
    // Starting from a copy keeps the record's other fields, and leaves `contact_` unchanged if the
    // save fails.
    TContact contact = contact_;
    frmContact_->lire(contact);
    contact.Societe = edSociete_->text().trimmed();
    contact.FormeJuridique = cbFormeJuridique_->currentText().trimmed();
    contact.NumTVA = edNumTVA_->text().trimmed();
    // RCS, APE and the website are kept as typed; the other fields are trimmed.
    contact.RCS = edRCS_->text();
    contact.Siret = edSiret_->text().trimmed();
    contact.APE = edAPE_->text();
    contact.Site = edSite_->text();
    // The cursor goes to the number the record refuses (the message is the record's own).
    QLineEdit* refuse = !immatriculation::erreurSiret(contact.Siret).isEmpty()    ? edSiret_
        : !immatriculation::erreurNumTVA(contact.NumTVA, contact.Siret).isEmpty() ? edNumTVA_
                                                                                  : nullptr;
    if (!contexte().velorin.contacts().EnregistrerContact(contact)) {
        if (refuse) refuse->setFocus(Qt::OtherFocusReason);
        return false;
    }
    contact_ = contact;
    // The record now exists, so `nouveau` is cleared in the kept copy.
    contact_.nouveau = false;
    return true;
}

} // namespace velorin
