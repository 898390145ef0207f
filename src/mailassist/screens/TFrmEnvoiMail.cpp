/*
 * Screen that mails one plain message to guests chosen in the contact selection and exports the
 * shown guests to a spreadsheet. Envoyer checks the title, text, account and sender address, then
 * gathers recipients from the checked rows or, after confirmation, from all rows. It opens a
 * transport through the replaceable fabrique_ and hands it to envoyerMailsHotes, whose callback
 * moves the progress label and bar. The window is disabled while sending but keeps repainting
 * through processEvents. Exporter writes every column except notes through exporterTableur, using
 * the same progress widgets.
 */
#include "mailassist/screens/TFrmEnvoiMail.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "mailassist/EnvoiMailsHotes.h"
#include "mailassist/MessageMail.h"
#include "mailassist/TransportSmtp.h"
#include "reservations/Contacts.h"
#include "settings/screens/TFrmParamConnect.h"
#include "store/DMCommun.h"
#include "ui/ContexteEcrans.h"
#include "ui/ExportListe.h"
#include "ui/ExportTableur.h"
#include "ui/PanneauDegrade.h"
#include "ui/ServicesMetier.h"
#include "ui/TfrmSelContact.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velorin {

TFrmEnvoiMail::TFrmEnvoiMail(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisie(contexte, parent)
{
    setWindowTitle(u"Envoi d'e-mail aux hôtes"_qs);
    auto* disposition = new QVBoxLayout(centre());

    selection_ = new TfrmSelContact(contexte, contexte.velorin.contacts(), centre());
    selection_->setMultiSelection(true);
    selection_->forcerAvecAdresseMail();
    disposition->addWidget(selection_, 3);
    selection_->grille()->setMinimumHeight(200);

    auto* lblTitre = new QLabel(u"Titre du mail : "_qs, centre());
    edTitre_ = new QLineEdit(centre());
    edTitre_->setObjectName(QStringLiteral("edTitre"));
    lblTitre->setBuddy(edTitre_);
    auto* ligneTitre = new QHBoxLayout;
    ligneTitre->addWidget(lblTitre);
    ligneTitre->addWidget(edTitre_, 1);
    disposition->addLayout(ligneTitre);

    auto* lblTexte = new QLabel(u"Texte de l'e-mail :"_qs, centre());
    edTexte_ = new QTextEdit(centre());
    edTexte_->setObjectName(QStringLiteral("edTexte"));
    edTexte_->setAcceptRichText(true);
    lblTexte->setBuddy(edTexte_);
    disposition->addWidget(lblTexte);
    edTexte_->setMinimumHeight(120);
    disposition->addWidget(edTexte_, 1);

    // While sending or exporting: what is being done and how far.
    lblProgression_ = new QLabel(centre());
    lblProgression_->setObjectName(QStringLiteral("lblProgression"));
    barre_ = new QProgressBar(centre());
    barre_->setObjectName(QStringLiteral("BarreProgression"));
    // Hidden until a send or an export runs; each hides them again at its end.
    lblProgression_->hide();
    barre_->hide();
    disposition->addWidget(lblProgression_);
    disposition->addWidget(barre_);

    auto* envoyer = ajouterBouton(u"&Envoyer"_qs, QStringLiteral("BtnEnvoyer"));
    envoyer->setToolTip(u"Envoyer les e-mails aux hôtes sélectionnés"_qs);
    connect(envoyer, &QPushButton::clicked, this, [this] { Envoyer(); });
    auto* parametres = ajouterBouton(u"&Paramètres"_qs, QStringLiteral("BtnParametres"));
    connect(parametres, &QPushButton::clicked, this,
        [this] { TFrmParamConnect::Editer(this->contexte(), InfoIni::Connexion::Mail, this); });
    auto* exporter = ajouterBouton(u"&Exporter"_qs, QStringLiteral("BtnExporter"));
    exporter->setToolTip(u"Permet d'exporter les données sélectionnées vers Excel"_qs);
    connect(exporter, &QPushButton::clicked, this, &TFrmEnvoiMail::Exporter);
    btnOK()->setText(u"&Quitter"_qs);
    btnAnnuler()->hide();
    // "&Quitter" last, after the screen's own buttons.
    if (auto* barre = qobject_cast<QBoxLayout*>(panelBas()->layout())) {
        barre->removeWidget(btnOK());
        barre->addWidget(btnOK());
    }

    // Default transport: a TransportSmtp on the settings' account, whose pendant callback runs
    // processEvents during server exchanges so the window repaints. This factory always returns a
    // transport and never fills the reason.
    fabrique_ = [](const ParamConnexion& compte, QString*) -> std::unique_ptr<TransportMail> {
        auto smtp = std::make_unique<TransportSmtp>(serveurSmtp(compte));
        smtp->setPendant([] { QApplication::processEvents(); });
        return smtp;
    };
    resize(900, 700);
}

int TFrmEnvoiMail::Envoyer()
{
    const QString titre = edTitre_->text().trimmed();
    const QString texte = edTexte_->toPlainText().trimmed();
    // Both are trimmed first, so a title or text made only of spaces counts as empty.
    if (titre.isEmpty() || texte.isEmpty()) {
        dialogues().information(u"Vous devez saisir le titre du mail, ainsi que le texte du message."_qs);
        return 0;
    }
    const ParamConnexion compte = TFrmParamConnect::Obtenir(contexte(), InfoIni::Connexion::Mail, this);
    // User, password and host must all be given; an empty port is accepted because serveurSmtp
    // falls back to 25.
    if (compte.utilisateur.isEmpty() || compte.motPasse.isEmpty() || compte.hote.isEmpty()) {
        dialogues().information(
            u"Vous n'avez pas correctement rempli les paramètres de connexion à votre messagerie."_qs + u"\n"_qs
            + u"Le programme ne pourra pas envoyer vos mails."_qs);
        return 0;
    }
    // The guest house's address sends; without one, the account's user name is the address.
    QString expediteur = contexte().velorin.contacts().MailHote().trimmed();
    if (expediteur.isEmpty()) expediteur = compte.utilisateur.trimmed();
    // Checked before any connection: it goes into every command and header.
    if (!adresseMailValide(expediteur)) {
        // Capitalises the first letter, as the reason opens the dialog's sentence.
        const QString raison = messageExpediteurInvalide(expediteur);
        dialogues().information(raison.left(1).toUpper() + raison.mid(1) + u"\nAucun mail n'est envoyé."_qs);
        return 0;
    }

    QList<QSqlRecord> lignes = selection_->lignesSelectionnees();
    if (lignes.isEmpty()) {
        // With nothing checked every row of the list is targeted; an empty list asks nothing and
        // goes straight to the report of an empty result.
        lignes = selection_->lignes();
        // Every guest of the list: not without the owner's word.
        if (!lignes.isEmpty()
            && !dialogues().question(
                u"Aucun hôte n'est coché : envoyer ce mail aux %1 hôtes de la liste ?"_qs.arg(lignes.size())))
            return 0;
    }
    QList<DestinataireMail> destinataires;
    for (const QSqlRecord& l : lignes) {
        // simplified drops the space left by a missing part, so a guest with no first name gets
        // only the last name.
        const QString nom = (l.value(QStringLiteral("Prenom")).toString() + QLatin1Char(' ')
            + l.value(QStringLiteral("Nom")).toString())
                                .simplified();
        destinataires.append({nom, l.value(QStringLiteral("Mail")).toString().trimmed()});
    }

    ResultatEnvoiMails resultat;
    if (!destinataires.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The window repaints while sending, but takes no click until the end.
        centre()->setEnabled(false);
        panelBas()->setEnabled(false);
        lblProgression_->setText(u"Connexion au serveur de messagerie…"_qs);
        lblProgression_->show();
        // One step per recipient; the callback sets rang - 1 as each one starts, so rang 3 of 5
        // shows 2.
        barre_->setRange(0, int(destinataires.size()));
        barre_->setValue(0);
        barre_->show();
        // Lets the label, bar and disabled state paint before the connection is attempted.
        QApplication::processEvents();
        QString raison;
        std::unique_ptr<TransportMail> transport = fabrique_(compte, &raison);
        // Without a transport nothing is sent: every recipient is listed as a failure with the
        // factory's reason, and the result is marked as stopped.
        if (!transport) {
            resultat.arrete = true;
            for (const DestinataireMail& d : destinataires) resultat.echecs.append({d, raison});
        } else {
            resultat = envoyerMailsHotes(
                *transport, expediteur, titre, texte, destinataires, contexte().services.horloge.maintenant(),
                [this](int rang, int total, const DestinataireMail& d) {
                    lblProgression_->setText(u"%1 / %2 : %3"_qs.arg(rang).arg(total).arg(d.nom));
                    barre_->setValue(rang - 1);
                    QApplication::processEvents();
                },
                contexte().velorin.contacts().NomEtablissement());
        }
        lblProgression_->hide();
        barre_->hide();
        // Reached after either branch, so the window is usable again before the report appears.
        centre()->setEnabled(true);
        panelBas()->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    // Any failure turns the report into a warning instead of an information message; the text is
    // the same.
    if (resultat.echecs.isEmpty())
        dialogues().information(resultat.compteRendu());
    else
        dialogues().avertissement(resultat.compteRendu());
    // 0 when nothing was attempted.
    return resultat.envoyes;
}

void TFrmEnvoiMail::Exporter()
{
    // Exports the rows shown, not only the checked ones.
    const QList<QSqlRecord>& lignes = selection_->lignes();
    if (lignes.isEmpty()) {
        dialogues().information(u"Il n'y a aucun hôte à exporter."_qs);
        return;
    }
    // Every column of the guests but the long notes, titled with its name.
    QList<int> colonnes;
    QStringList titres;
    // Column names come from the first row; a Notes column is skipped whatever its case.
    const QSqlRecord& premiere = lignes.first();
    for (int c = 0; c < premiere.count(); ++c) {
        if (premiere.fieldName(c).compare(QLatin1String("Notes"), Qt::CaseInsensitive) == 0) continue;
        colonnes.append(c);
        titres.append(premiere.fieldName(c));
    }
    lblProgression_->setText(u"Exportation des hôtes…"_qs);
    lblProgression_->show();
    // exporterTableur drives the writing with the row count for progress; ecrireTableur pulls each
    // row's texts by index through the lambda, in the column order kept above.
    exporterTableur(
        contexte(), int(lignes.size()),
        [&](QIODevice& sortie, const std::function<void(int)>& apresEtape) {
            ecrireTableur(
                sortie, titres, int(lignes.size()),
                [&](int i) {
                    QStringList textes;
                    for (const int c : colonnes) textes.append(lignes.at(i).value(c).toString());
                    return textes;
                },
                apresEtape);
        },
        barre_, selection_);
    lblProgression_->hide();
}

} // namespace velorin
