/*
 * Sends a mail, with a PDF attached or not, by one of three ways chosen in the mail settings: the
 * desktop's mail program, the Missivo assistant, or the configured account over SMTP. envoyer
 * checks the addresses once and then dispatches on modeEnvoi. Each way reports its own failure in
 * a dialog and ends it with the same advice from apresEchec, which depends only on whether a PDF
 * is attached. The account way reads the attachment, lets the owner edit the draft until it is
 * valid and builds the message. transmettre then delivers it one recipient at a time and offers
 * once to trust an unrecognised server certificate.
 */
#include "mailassist/EnvoiMail.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "mailassist/EnvoiMailsHotes.h"
#include "mailassist/GestionMessagerie.h"
#include "mailassist/MessageMail.h"
#include "mailassist/TransportSmtp.h"
#include "reseau/Transfert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace velorin {

// Direct sending takes precedence: with both envoiDirect and assistant set the account is used,
// and with neither the desktop program is.
ModeEnvoi modeEnvoi(const ReglagesMessagerie& reglages)
{
    if (reglages.envoiDirect) return ModeEnvoi::Compte;
    if (reglages.assistant) return ModeEnvoi::Assistant;
    return ModeEnvoi::Bureau;
}

EnvoiMail::EnvoiMail(InfoIni& info, QString dossierDonnees, const Services& services, ExpediteurMail expediteur)
    : info_(info)
    , dossierDonnees_(std::move(dossierDonnees))
    , services_(services)
    , expediteur_(std::move(expediteur))
{
}

QString EnvoiMail::apresEchec(const MailASortir& mail) const
{
    return mail.pdf.isEmpty()
        ? u"Écrivez ce mail depuis votre messagerie, ou choisissez une autre façon d'envoyer les mails dans "
          u"Paramétrages / Logiciel de messagerie."_qs
        : u"Enregistrez le document en PDF (bouton « Enregistrer en PDF » de l'aperçu) et joignez-le à un mail de "
          u"votre messagerie, ou choisissez une autre façon d'envoyer les mails dans Paramétrages / Logiciel de "
          u"messagerie."_qs;
}

bool EnvoiMail::envoyer(const MailASortir& mail)
{
    // A line break in an address would open another header or command in any of the three ways.
    for (const QString& adresse : {mail.a, mail.copie}) {
        const QString refus = erreurAdresseMail(adresse);
        if (!refus.isEmpty()) {
            services_.dialogues.erreur(refus);
            return false;
        }
    }
    switch (modeEnvoi(info_.messagerie())) {
    case ModeEnvoi::Compte: return envoyerParCompte(mail);
    case ModeEnvoi::Assistant: return envoyerParAssistant(mail);
    case ModeEnvoi::Bureau: break;
    }
    return envoyerParBureau(mail);
}

bool EnvoiMail::envoyerParBureau(const MailASortir& mail)
{
    GestionMessagerie messagerie(info_, dossierDonnees_, services_.plateforme, services_.horloge);
    // avant and apres surround the desktop call, and apres runs whether the call succeeded or not.
    messagerie.avant();
    const bool ok
        = services_.plateforme.envoyerMail(mail.objet, mail.corps, mail.a, mail.copie.trimmed(), QString(), mail.pdf);
    messagerie.apres();
    if (ok) return true;
    services_.dialogues.erreur(u"Le logiciel de messagerie de votre ordinateur n'a pas pu être ouvert : le mail "_qs
        + (mail.a.isEmpty() ? QString() : u"à "_qs + mail.a + u" "_qs) + u"n'est pas envoyé. "_qs + apresEchec(mail));
    return false;
}

bool EnvoiMail::envoyerParAssistant(const MailASortir& mail)
{
    GestionMessagerie messagerie(info_, dossierDonnees_, services_.plateforme, services_.horloge);
    // A relative path is resolved against this process's current folder so that it names the same
    // file for the launched assistant.
    const QString pdf = mail.pdf.isEmpty() ? QString() : QFileInfo(mail.pdf).absoluteFilePath();
    // The body is handed over as separate lines, split at each '\n'.
    if (messagerie.lancerAssistant(mail.a, mail.objet, pdf, mail.corps.split(QLatin1Char('\n')))) return true;
    services_.dialogues.erreur(u"L'assistant de messagerie Missivo n'a pas pu être lancé : le mail n'est pas envoyé. "
                               u"Vérifiez que le programme « missivo » est installé à côté de Velorin. "_qs
        + apresEchec(mail));
    return false;
}

bool EnvoiMail::envoyerParCompte(const MailASortir& mail)
{
    ParamConnexion compte = info_.connexion(InfoIni::Connexion::Mail);
    if (compte.hote.trimmed().isEmpty()) {
        services_.dialogues.erreur(u"Le compte de messagerie n'est pas paramétré : indiquez son serveur d'envoi (SMTP) "
                                   u"dans Paramétrages / Logiciel de messagerie, bouton « Compte de messagerie ». Le "
                                   u"mail n'est pas envoyé."_qs);
        return false;
    }
    // The guest house's address sends; without one, the account's user name is the address.
    // Checked before any connection: it goes into every command and header.
    QString expediteur = expediteur_.adresse.trimmed();
    if (expediteur.isEmpty()) expediteur = compte.utilisateur.trimmed();
    if (!adresseMailValide(expediteur)) {
        const QString raison = messageExpediteurInvalide(expediteur);
        // The reason's first letter is raised so it can open the message: a reason starting with
        // "l'" then starts with "L'".
        services_.dialogues.erreur(raison.left(1).toUpper() + raison.mid(1) + u"\nLe mail n'est pas envoyé."_qs);
        return false;
    }
    PieceJointe piece;
    if (!mail.pdf.isEmpty()) {
        QFile fichier(mail.pdf);
        // A file larger than taillePieceMax, or one that cannot be opened, stops the mail before
        // the draft is shown.
        if (fichier.size() > taillePieceMax || !fichier.open(QIODevice::ReadOnly)) {
            services_.dialogues.erreur(
                u"Le document « %1 » n'a pas pu être joint au mail (fichier illisible ou de plus de 20 Mo) : le mail "
                u"n'est pas envoyé. "_qs.arg(QDir::toNativeSeparators(mail.pdf))
                + apresEchec(mail));
            return false;
        }
        piece.nom = QFileInfo(mail.pdf).fileName();
        piece.contenu = fichier.read(taillePieceMax + 1);
    }

    BrouillonMail brouillon{mail.a.trimmed(), mail.copie.trimmed(), mail.objet, mail.corps, piece.nom};
    // The draft is shown again, keeping the owner's edits, until it passes every check or the
    // owner cancels. The checks run in order and only the first one that fails is reported.
    for (;;) {
        if (!services_.dialogues.composerMail(brouillon)) return false; // the owner changed their mind
        brouillon.a = brouillon.a.trimmed();
        brouillon.copie = brouillon.copie.trimmed();
        QString refus;
        if (brouillon.a.isEmpty())
            refus = u"Indiquez l'adresse mail du destinataire."_qs;
        else if (!adresseMailValide(brouillon.a))
            refus = u"L'adresse « %1 » n'est pas une adresse mail valide."_qs.arg(brouillon.a);
        else if (!brouillon.copie.isEmpty() && !adresseMailValide(brouillon.copie))
            refus = u"L'adresse de copie « %1 » n'est pas une adresse mail valide."_qs.arg(brouillon.copie);
        else if (brouillon.objet.trimmed().isEmpty())
            refus = u"Indiquez l'objet du mail."_qs;
        if (refus.isEmpty()) break;
        services_.dialogues.avertissement(refus);
    }

    MessageMail message;
    message.expediteur = expediteur;
    message.nomExpediteur = expediteur_.nom;
    message.destinataire = brouillon.a;
    message.copie = brouillon.copie;
    message.objet = brouillon.objet;
    message.corps = brouillon.corps;
    message.date = services_.horloge.maintenant();
    // The identifier's domain is everything after the first '@' of the sender address.
    message.identifiant = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@')
        + expediteur.section(QLatin1Char('@'), 1);
    if (!piece.nom.isEmpty()) message.pieces.append(piece);
    QStringList destinataires{brouillon.a};
    // A copy address equal to the recipient apart from letter case is dropped, so that address is
    // delivered to once.
    if (!brouillon.copie.isEmpty() && brouillon.copie.compare(brouillon.a, Qt::CaseInsensitive) != 0)
        destinataires.append(brouillon.copie);
    // apresEchec is passed in so that transmettre ends its own failure message with the same
    // advice.
    if (!transmettre(compte, expediteur, destinataires, composerMessage(message), apresEchec(mail))) return false;
    services_.dialogues.information(u"Le mail est envoyé à %1."_qs.arg(destinataires.join(u" et "_qs)));
    return true;
}

// compte is taken by value so an accepted certificate key can be used for the retry without
// changing the caller's settings.
bool EnvoiMail::transmettre(ParamConnexion compte, const QString& expediteur, const QStringList& destinataires,
    const QByteArray& message, const QString& apres)
{
    // envoyes lasts across retries: after a certificate is accepted, the new connection starts at
    // the first recipient not yet served and does not send again to those already reached.
    qsizetype envoyes = 0;
    bool confiancePropose = false;
    for (;;) {
        ServeurDistant serveur = serveurSmtp(compte);
        ClientSmtp client(serveur);
        // The windows keep repainting while the server is talked to.
        client.setProgression([this](const QString&, qint64, qint64) {
            services_.horloge.traiterEvenements();
            return true;
        });
        while (envoyes < destinataires.size() && client.envoyer(expediteur, destinataires.at(envoyes), message))
            ++envoyes;
        if (envoyes == destinataires.size()) return true;

        const ErreurTransfert erreur = client.erreur();
        // The trust question is asked at most once per call. A second certificate failure, a
        // refused question or a certificate that cannot be fetched all end in the error below.
        if (erreur.genre == GenreErreurTransfert::CertificatNonReconnu && !confiancePropose) {
            confiancePropose = true;
            // Port 465 is addressed as smtps and any other port as smtp.
            const QString adresse = (serveur.port == 465 ? u"smtps://"_qs : u"smtp://"_qs) + serveur.hote;
            if (const auto certificat = certificatDuServeur(adresse, serveur)) {
                const QString question = questionCertificat(
                    u"du serveur de messagerie"_qs, serveur.hote, *certificat, !compte.clePublique.isEmpty());
                if (services_.dialogues.question(question)) {
                    compte.clePublique = certificat->clePublique;
                    const ParamConnexion enregistre = info_.connexion(InfoIni::Connexion::Mail);
                    ParamConnexion retenu = enregistre;
                    retenu.clePublique = certificat->clePublique;
                    // The key is saved only if the stored settings still name the same host and
                    // port; otherwise it serves this sending alone.
                    if (enregistre.hote == compte.hote && enregistre.port == compte.port)
                        info_.setConnexion(InfoIni::Connexion::Mail, retenu);
                    continue;
                }
            }
        }
        QString texte = u"Le mail n'a pas pu être envoyé : "_qs + erreur.message() + u"."_qs;
        // With two recipients and only the first one served, the message names the one reached and
        // the one that failed.
        if (envoyes > 0)
            texte = u"Le mail est parti pour %1, mais pas pour %2 : "_qs.arg(
                        destinataires.mid(0, envoyes).join(u", "_qs), destinataires.at(envoyes))
                + erreur.message() + u"."_qs;
        services_.dialogues.erreur(texte + u"\n"_qs + apres);
        return false;
    }
}

} // namespace velorin
