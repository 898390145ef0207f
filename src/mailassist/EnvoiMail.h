#pragma once

#include "base/Services.h"

#include <QString>

namespace velorin {

class InfoIni;
struct ParamConnexion;
struct ReglagesMessagerie;

// How documents and mails leave the house, as the mail settings say: the desktop's mail
// program, the assistant Missivo, or straight through the mail account (SMTP).
enum class ModeEnvoi { Bureau, Assistant, Compte };
ModeEnvoi modeEnvoi(const ReglagesMessagerie& reglages);

// A mail about to leave: its recipient and copy, subject, text, and the PDF that goes with it.
struct MailASortir {
    QString a;
    QString copie;
    QString objet;
    QString corps;
    QString pdf{}; // the attached file; empty: none
};

// Who sends: the guest house's address (else the account's user name) and its name.
struct ExpediteurMail {
    QString adresse;
    QString nom;
};

// Sends a mail in the way the settings choose. Whatever the way, the mail either leaves (or is
// handed to the program that sends it) or the owner is told in French why not and what to do
// instead; nothing fails silently.
class EnvoiMail {
public:
    EnvoiMail(InfoIni& info, QString dossierDonnees, const Services& services, ExpediteurMail expediteur);

    bool envoyer(const MailASortir& mail);
    // The account's way alone: the compose box, then the SMTP server with the PDF attached.
    bool envoyerParCompte(const MailASortir& mail);

    // The largest PDF sent through the account.
    static constexpr qint64 taillePieceMax = 20 * 1024 * 1024;

private:
    bool envoyerParBureau(const MailASortir& mail);
    bool envoyerParAssistant(const MailASortir& mail);
    // The account's sending after the compose box; on a certificate the system does not trust,
    // the owner is shown its fingerprint and may trust it, and the mail goes once more.
    bool transmettre(ParamConnexion compte, const QString& expediteur, const QStringList& destinataires,
        const QByteArray& message, const QString& apres);
    QString apresEchec(const MailASortir& mail) const;

    InfoIni& info_;
    QString dossierDonnees_;
    Services services_;
    ExpediteurMail expediteur_;
};

} // namespace velorin
