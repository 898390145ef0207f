/*
 * Scripted Dialogues for tests. Each call records a Message through noter, then answers from its
 * own queue. When the queue is empty, questions answer reponseParDefaut, choosers return an empty
 * or invalid value, and lists return -1. Tests fill the queues beforehand, then read messages,
 * textes, questions or contient afterwards.
 */
#include "support/DialoguesScriptes.h"

namespace velorin::test {

void DialoguesScriptes::noter(Genre genre, const QString& texte, bool nonParDefaut, const QStringList& lignes)
{
    messages.append({genre, texte, nonParDefaut, lignes});
    // surMessage runs after the message is appended but before any answer is taken. A test can see
    // the message in messages and still fill a queue for this very call.
    if (surMessage) surMessage(messages.last());
}

void DialoguesScriptes::information(const QString& texte)
{
    noter(Genre::Information, texte);
}
void DialoguesScriptes::avertissement(const QString& texte)
{
    noter(Genre::Avertissement, texte);
}
void DialoguesScriptes::erreur(const QString& texte)
{
    noter(Genre::Erreur, texte);
}

bool DialoguesScriptes::question(const QString& texte)
{
    noter(Genre::Question, texte);
    // One answer is consumed per question, and question and questionNonParDefaut share the queue.
    // With reponses holding {false}, the first question gets false and the next gets
    // reponseParDefaut.
    return reponses.isEmpty() ? reponseParDefaut : reponses.dequeue();
}

bool DialoguesScriptes::questionNonParDefaut(const QString& texte)
{
    noter(Genre::Question, texte, true);
    return reponses.isEmpty() ? reponseParDefaut : reponses.dequeue();
}

Dialogues::Reponse DialoguesScriptes::questionAnnulable(const QString& texte)
{
    noter(Genre::QuestionAnnulable, texte);
    if (!reponsesAnnulables.isEmpty()) return reponsesAnnulables.dequeue();
    // Without a queued Reponse, the boolean default maps to Oui or Non, so this path yields no
    // other answer.
    return reponseParDefaut ? Reponse::Oui : Reponse::Non;
}

QString DialoguesScriptes::choisirDossier(const QString& invite, const QString&)
{
    noter(Genre::Dossier, invite);
    // The three choosers share the choix queue and consume it in call order, whichever of them
    // asks.
    return choix.isEmpty() ? QString() : choix.dequeue();
}

QString DialoguesScriptes::choisirFichierAOuvrir(const QString& titre, const QString&, const QString&)
{
    noter(Genre::FichierOuvrir, titre);
    return choix.isEmpty() ? QString() : choix.dequeue();
}

QString DialoguesScriptes::choisirFichierAEnregistrer(const QString& titre, const QString&, const QString&)
{
    noter(Genre::FichierEnregistrer, titre);
    return choix.isEmpty() ? QString() : choix.dequeue();
}

QColor DialoguesScriptes::choisirCouleur(const QColor& depart)
{
    noter(Genre::Couleur, depart.name());
    return couleurs.isEmpty() ? QColor() : couleurs.dequeue();
}

bool DialoguesScriptes::composerMail(BrouillonMail& brouillon)
{
    noter(Genre::Mail, brouillon.objet);
    brouillons.append(brouillon);
    // changerBrouillon edits the caller's draft in place before the send answer is returned.
    if (changerBrouillon) changerBrouillon(brouillon);
    return envoyerBrouillons;
}

int DialoguesScriptes::choisirDansListe(const QString& texte, const QStringList& lignes, const QString&)
{
    noter(Genre::Liste, texte, false, lignes);
    return lignesChoisies.isEmpty() ? -1 : lignesChoisies.dequeue();
}

QStringList DialoguesScriptes::textes() const
{
    QStringList resultat;
    for (const auto& m : messages)
        if (m.genre == Genre::Information || m.genre == Genre::Avertissement || m.genre == Genre::Erreur)
            resultat.append(m.texte);
    return resultat;
}

QStringList DialoguesScriptes::questions() const
{
    QStringList resultat;
    for (const auto& m : messages)
        if (m.genre == Genre::Question || m.genre == Genre::QuestionAnnulable) resultat.append(m.texte);
    return resultat;
}

bool DialoguesScriptes::contient(const QString& morceau) const
{
    // Matches by substring over every recorded kind, including question texts, chooser titles and
    // colour names. The lines offered by a list are not searched.
    for (const auto& m : messages)
        if (m.texte.contains(morceau)) return true;
    return false;
}

} // namespace velorin::test
