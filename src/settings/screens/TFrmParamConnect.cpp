/*
 * Edits one connection account, for mail or for FTP, in a single dialog whose title, labels,
 * tooltips and visible rows follow the kind given at construction. The constructor fills the
 * fields from the info settings. Valider checks the port, the server and, for FTP, the destination
 * folder before writing the section back. valeurs gathers the fields and the kept public key into
 * a ParamConnexion. Editer runs the dialog modally, and Obtenir runs it only when complet finds
 * the stored account lacking.
 */
#include "settings/screens/TFrmParamConnect.h"

#include "base/Dialogues.h"
#include "reseau/Transfert.h"
#include "store/DMCommun.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velorin {

TFrmParamConnect::TFrmParamConnect(ContexteEcrans& contexte, InfoIni::Connexion genre, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , genre_(genre)
{
    const bool mail = genre == InfoIni::Connexion::Mail;
    setWindowTitle(mail ? u"Paramètres de connexion à la messagerie"_qs : u"Paramètres de connexion FTP"_qs);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(16, 16, 16, 12);
    disposition->setSpacing(12);
    auto* invite = new QLabel(mail ? u"Indiquez les paramètres de connexion à votre compte de messagerie :"_qs
                                   : u"Indiquez les paramètres de connexion à votre serveur FTP :"_qs,
        centre());
    invite->setObjectName(QStringLiteral("lbInvite"));
    invite->setWordWrap(true);
    disposition->addWidget(invite);

    auto* champs = new QFormLayout;
    champs->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    champs->setHorizontalSpacing(10);
    // Each field gets an edit and a label named for lookup by object name, with the label as buddy
    // so its mnemonic focuses the edit.
    const auto champ = [&](const QString& libelle, const char* nom, const char* nomLibelle) {
        auto* edition = new QLineEdit(centre());
        edition->setObjectName(QLatin1String(nom));
        auto* etiquette = new QLabel(libelle, centre());
        etiquette->setObjectName(QLatin1String(nomLibelle));
        etiquette->setBuddy(edition);
        champs->addRow(etiquette, edition);
        return edition;
    };
    edUtilisateur_ = champ(mail ? u"Adresse de messagerie"_qs : u"Utilisateur"_qs, "edUtilisateur", "lbUtilisateur");
    edMotPasse_ = champ(u"Mot de passe"_qs, "edMotPasse", "lbMotPasse");
    edMotPasse_->setEchoMode(QLineEdit::Password);
    edHote_ = champ(mail ? u"Courrier sortant (SMTP)"_qs : u"Nom serveur"_qs, "edHote", "lbHote");
    edRepDest_ = champ(u"Dossier destination"_qs, "edRepDest", "lbRepDest");
    edPort_ = champ(u"Port"_qs, "edPort", "lbPort");
    edPort_->setToolTip(mail ? QString()
                             : u"Laissez vide pour le port habituel (21), ou écrivez-le après le nom du serveur : "
                               u"ftp.exemple.fr:2121"_qs);
    // For mail the folder row is hidden but still loaded, so valeurs returns the stored folder
    // unchanged and Valider writes it back as it was.
    champs->setRowVisible(edRepDest_, !mail);
    cbChiffrement_ = new QCheckBox(u"Exiger une connexion chiffrée"_qs, centre());
    cbChiffrement_->setObjectName(QStringLiteral("cbChiffrement"));
    cbChiffrement_->setToolTip(mail ? u"Le mot de passe et les mails ne partent que chiffrés (STARTTLS, ou SSL sur le "
                                      u"port 465) ; décochez seulement si votre fournisseur ne chiffre pas"_qs
                                    : u"Le mot de passe et les fichiers ne partent que chiffrés (FTPS) ; décochez "
                                      u"seulement si votre hébergeur ne chiffre pas"_qs);
    champs->addRow(QString(), cbChiffrement_);
    disposition->addLayout(champs);
    disposition->addStretch(1);

    const ParamConnexion lues = commun().info().connexion(genre_);
    edUtilisateur_->setText(lues.utilisateur);
    edMotPasse_->setText(lues.motPasse);
    edHote_->setText(lues.hote);
    edRepDest_->setText(lues.repDest);
    edPort_->setText(lues.port);
    cbChiffrement_->setChecked(lues.chiffrementExige);
    // The public key has no field; keeping it here lets valeurs carry it through to the write.
    clePublique_ = lues.clePublique;
    resize(520, 300);
}

ParamConnexion TFrmParamConnect::valeurs() const
{
    return {edUtilisateur_->text(), edMotPasse_->text(), edHote_->text(), edRepDest_->text(), edPort_->text(),
        cbChiffrement_->isChecked(), clePublique_};
}

bool TFrmParamConnect::Valider()
{
    const ParamConnexion v = valeurs();
    const QString port = v.port.trimmed();
    // An empty port is accepted. "2121" passes, while "0", "65536" or "abc" fail because toInt
    // clears ok or the range test refuses them.
    bool ok = port.isEmpty();
    if (!ok) {
        const int valeur = port.toInt(&ok);
        ok = ok && valeur > 0 && valeur < 65536;
    }
    // The server can carry its own ":port" as the FTP tooltip suggests, so a bad host is reported
    // with the same port message.
    if (!ok || !lireHoteEtPort(v.hote).valide) {
        dialogues().information(u"Le port doit être un nombre de 1 à 65535."_qs);
        return false;
    }
    if (genre_ == InfoIni::Connexion::Ftp && !ClientFtp::dossierValide(v.repDest)) {
        dialogues().information(u"Le dossier de destination ne peut pas contenir « .. » : indiquez-le à partir du "
                                u"dossier où le serveur vous place à la connexion (par exemple www/planning)."_qs);
        return false;
    }
    // Nothing is written until every check above has passed; a failed write shows the error and
    // returns false.
    if (!commun().info().setConnexion(genre_, v)) {
        dialogues().erreur(InfoIni::messageEcritureImpossible());
        return false;
    }
    return true;
}

bool TFrmParamConnect::complet(const ParamConnexion& v)
{
    // The port and the destination folder may be empty, since an empty port means the usual one.
    return !v.utilisateur.isEmpty() && !v.motPasse.isEmpty() && !v.hote.isEmpty();
}

std::optional<ParamConnexion> TFrmParamConnect::Editer(
    ContexteEcrans& contexte, InfoIni::Connexion genre, QWidget* parent)
{
    TFrmParamConnect dialogue(contexte, genre, parent);
    // The fields are read after exec returns; on acceptance Valider has already written these same
    // values.
    if (dialogue.exec() != QDialog::Accepted) return std::nullopt;
    return dialogue.valeurs();
}

ParamConnexion TFrmParamConnect::Obtenir(ContexteEcrans& contexte, InfoIni::Connexion genre, QWidget* parent)
{
    const ParamConnexion lues = contexte.commun.info().connexion(genre);
    if (complet(lues)) return lues;
    // A cancelled dialog still yields the values read, so callers must check complet again before
    // using them.
    return Editer(contexte, genre, parent).value_or(lues);
}

} // namespace velorin
