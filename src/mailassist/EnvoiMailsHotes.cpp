/*
 * Sends one message per guest through a TransportMail and gathers the outcome in a
 * ResultatEnvoiMails, whose compteRendu turns it into the French report. envoyerMailsHotes checks
 * the sender first, then for each guest calls the progress callback, checks the address, builds
 * the message with composerMessage and hands it to the transport. A refused guest is recorded and
 * the loop goes on. An Arret outcome marks every later guest as failed with the same reason,
 * without trying it.
 */
#include "mailassist/EnvoiMailsHotes.h"

#include "mailassist/MessageMail.h"

#include <QRandomGenerator>

namespace velorin {

QString messageNombreEnvoyes(int envoyes)
{
    if (envoyes == 0) return u"Le programme n'a envoyé aucun message."_qs;
    if (envoyes == 1) return u"Le programme a envoyé 1 message."_qs;
    return u"Le programme a envoyé "_qs + QString::number(envoyes) + u" messages."_qs;
}

// simplified() collapses whitespace, so an address with a line break still shows on one line of
// the report.
QString messageExpediteurInvalide(const QString& adresse)
{
    return u"l'adresse d'expédition « "_qs + adresse.simplified()
        + u" » n'est pas valable : corrigez l'e-mail de votre fiche Hébergeur ou le compte de messagerie."_qs;
}

QString ResultatEnvoiMails::compteRendu() const
{
    QString texte = messageNombreEnvoyes(envoyes);
    if (echecs.isEmpty()) return texte;
    texte += echecs.size() == 1 ? u"\n\nCet hôte n'a pas reçu le message :"_qs
                                : u"\n\nCes %1 hôtes n'ont pas reçu le message :"_qs.arg(echecs.size());
    // A long list would not fit the message box: its first lines, then the count of the rest.
    constexpr int lignesMax = 25;
    for (int i = 0; i < echecs.size() && i < lignesMax; ++i) {
        const EchecMail& e = echecs.at(i);
        texte += u"\n- "_qs + e.destinataire.nom + u" ("_qs + e.destinataire.adresse.simplified() + u") : "_qs
            + u"Erreur pendant l'envoi des mails : "_qs + e.raison;
    }
    // Example: 30 failures give 25 guest lines, then "… et 5 autres."
    if (echecs.size() > lignesMax) texte += u"\n… et %1 autres."_qs.arg(echecs.size() - lignesMax);
    return texte;
}

ResultatEnvoiMails envoyerMailsHotes(TransportMail& transport, const QString& expediteur, const QString& objet,
    const QString& texte, const QList<DestinataireMail>& destinataires, const QDateTime& maintenant,
    const ProgressionMails& progression, const QString& nomExpediteur)
{
    ResultatEnvoiMails resultat;
    // With a bad sender the transport is never called: every guest becomes a failure with the same
    // reason and the result is marked stopped.
    if (!adresseMailValide(expediteur)) {
        resultat.arrete = true;
        for (const DestinataireMail& d : destinataires)
            resultat.echecs.append({d, messageExpediteurInvalide(expediteur)});
        return resultat;
    }
    const QString domaine = expediteur.section(QLatin1Char('@'), 1);
    // One UTC timestamp and one random base-36 number per sending, shared by every message; the
    // guest's rank then makes each Message-ID distinct.
    const QString prefixe = maintenant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('.')
        + QString::number(QRandomGenerator::global()->generate64(), 36);
    QString raisonArret;
    for (int i = 0; i < destinataires.size(); ++i) {
        const DestinataireMail& d = destinataires.at(i);
        // Guests after a stop get no progress call and no sending, but still take their place in
        // echecs.
        if (resultat.arrete) {
            resultat.echecs.append({d, raisonArret});
            continue;
        }
        if (progression) progression(i + 1, int(destinataires.size()), d);
        if (!adresseMailValide(d.adresse)) {
            resultat.echecs.append({d, u"adresse invalide."_qs});
            continue;
        }
        MessageMail message;
        message.expediteur = expediteur;
        message.nomExpediteur = nomExpediteur;
        message.destinataire = d.adresse;
        message.nomDestinataire = d.nom;
        message.objet = objet;
        message.corps = texte;
        message.date = maintenant;
        // Example: the third guest gets "<prefix>.3@<sender's domain>".
        message.identifiant = prefixe + QLatin1Char('.') + QString::number(i + 1) + QLatin1Char('@') + domaine;
        QString raison;
        switch (transport.envoyer(expediteur, d.adresse, composerMessage(message), &raison)) {
        case TransportMail::Issue::Envoye: ++resultat.envoyes; break;
        case TransportMail::Issue::DestinataireRefuse: resultat.echecs.append({d, raison}); break;
        case TransportMail::Issue::Arret:
            resultat.arrete = true;
            raisonArret = raison;
            resultat.echecs.append({d, raison});
            break;
        }
    }
    return resultat;
}

} // namespace velorin
