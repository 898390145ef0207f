#include "settings/screens/TFrmSociete.h"

#include "reservations/screens/TfrmContact.h"
#include "store/DMVelorin.h"

#include <QFormLayout>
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
    principale->addWidget(frmContact_);
    auto* complements = new QFormLayout;
    edNumTVA_ = champ(QStringLiteral("edNumTVA"), 30);
    edRCS_ = champ(QStringLiteral("edRCS"), 50);
    edSiret_ = champ(QStringLiteral("edSiret"), 30);
    edAPE_ = champ(QStringLiteral("edAPE"), 20);
    edSite_ = champ(QStringLiteral("edSite"), 100);
    complements->addRow(u"N° TVA intracom."_qs, edNumTVA_);
    complements->addRow(u"RCS"_qs, edRCS_);
    complements->addRow(u"Siret"_qs, edSiret_);
    complements->addRow(u"APE"_qs, edAPE_);
    complements->addRow(u"Site internet"_qs, edSite_);
    principale->addLayout(complements);
    principale->addStretch(1);

    contact_ = contacts.CoordonneesEtablissement();
    if (contact_.Identifiant <= 0) {
        // The record could not be read (the message was shown): nothing to edit.
        setEnabled(false);
        QTimer::singleShot(0, this, &TFrmSociete::Annuler);
    }
    frmContact_->afficher(contact_);
    edNumTVA_->setText(contact_.NumTVA);
    edRCS_->setText(contact_.RCS);
    edSiret_->setText(contact_.Siret);
    edAPE_->setText(contact_.APE);
    edSite_->setText(contact_.Site);
    resize(520, 480);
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
    if (contact_.Identifiant <= 0) return false;
    TContact contact = contact_;
    frmContact_->lire(contact);
    contact.NumTVA = edNumTVA_->text();
    contact.RCS = edRCS_->text();
    contact.Siret = edSiret_->text();
    contact.APE = edAPE_->text();
    contact.Site = edSite_->text();
    if (!contexte().velorin.contacts().EnregistrerContact(contact)) return false;
    contact_ = contact;
    contact_.nouveau = false;
    return true;
}

} // namespace velorin
