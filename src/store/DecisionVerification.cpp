/*
 * Reads and writes verif.ini in the data folder and decides at start-up whether the tables must be
 * verified. VerifIni keeps its keys in the Verification section: commencer marks a verification as
 * running with its start time, terminer clears it and records the program version, and abandonner
 * clears only EnCours. aVerifier asks for a verification when the file is missing, or when no
 * verification is running and the recorded version differs from the running one. While another
 * workstation's verification runs, it waits on it instead, and a missing index can still force a
 * verification.
 */
#include "store/DecisionVerification.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Horloge.h"

#include <QDir>

namespace velorin {

namespace {

// The one section every key of verif.ini is read from and written to.
const QString sVerification = QStringLiteral("Verification");

} // namespace

// ---------------------------------------------------------------- verif.ini

VerifIni::VerifIni(const QString& dossierDonnees)
    : fichier_(QDir(dossierDonnees).filePath(QStringLiteral("verif.ini")))
{
}

bool VerifIni::enCours(bool defaut) const
{
    return fichier_.lireBooleen(sVerification, u"EnCours"_qs, defaut);
}
QString VerifIni::dateDebut() const
{
    return fichier_.lireTexte(sVerification, u"DateDebut"_qs);
}
bool VerifIni::aFaire() const
{
    return fichier_.lireBooleen(sVerification, u"AFaire"_qs, false);
}
QString VerifIni::version() const
{
    return fichier_.lireTexte(sVerification, u"Version"_qs);
}

void VerifIni::commencer(const QDateTime& maintenant)
{
    fichier_.modifier([&](FichierIni::Contenu& c) {
        c.ecrire(sVerification, u"EnCours"_qs, u"1"_qs);
        // Without the trailing space of the older form: kept, it would be written quoted, and
        // older workstations sharing the file, which read it trimmed, would show the quotes.
        c.ecrire(sVerification, u"DateDebut"_qs, dates::formater(u"dd/mm/yyyy à hh:nn:ss"_qs, maintenant));
    });
}

void VerifIni::terminer(const QString& versionProgramme)
{
    fichier_.modifier([&](FichierIni::Contenu& c) {
        c.ecrire(sVerification, u"EnCours"_qs, u"0"_qs);
        c.ecrire(sVerification, u"AFaire"_qs, u"0"_qs);
        c.ecrire(sVerification, u"Version"_qs, versionProgramme);
    });
}

void VerifIni::abandonner()
{
    fichier_.ecrireBooleen(sVerification, u"EnCours"_qs, false);
}

// ---------------------------------------------------------------- verification decision

DecisionVerification::DecisionVerification(QString dossierDonnees, QString versionProgramme, Dialogues& dialogues,
    Horloge& horloge, std::function<bool()> indexManquants)
    : dossierDonnees_(std::move(dossierDonnees))
    , versionProgramme_(std::move(versionProgramme))
    , dialogues_(dialogues)
    , horloge_(horloge)
    , indexManquants_(std::move(indexManquants))
{
}

bool DecisionVerification::aVerifier()
{
    VerifIni verif(dossierDonnees_);
    bool reponse;
    if (!verif.fichier().existe())
        reponse = true;
    else if (!verif.enCours(false))
        reponse = verif.version() != versionProgramme_;
    else
        reponse = attendreAutrePoste(verif);
    // Whatever the file says, a missing index or a failed integrity check forces a verification;
    // the callback is only called when the answer so far is no and a callback was given.
    if (!reponse && indexManquants_ && indexManquants_()) reponse = true;
    return reponse;
}

bool DecisionVerification::attendreAutrePoste(VerifIni& verif)
{
    // Counts the waits since the last question, not since the start.
    int attentes = 0;
    for (;;) {
        // The window keeps repainting during the wait.
        horloge_.attendre(attenteMs);
        horloge_.traiterEvenements();
        ++attentes;
        // An EnCours that cannot be read counts as still running, so the wait goes on; once the
        // other workstation clears it, no verification is run here.
        if (!verif.enCours(true)) return false;
        // With attenteMs 10000 and attentesAvantQuestion 6, the question comes after about 60
        // seconds, and again every 60 seconds after each yes.
        if (attentes >= attentesAvantQuestion) {
            const QString texte = u"La vérification des tables est en cours sur un autre poste depuis le "_qs
                + verif.dateDebut() + u"."_qs + u"\n"_qs + u"Souhaitez-vous attendre encore qu'elle soit terminée ? "_qs
                + u"\n"_qs + u"OUI : attente   -   NON : forcer l'entrée du programme"_qs;
            // No forces entry to the program without waiting or verifying here, unless
            // indexManquants then asks for it.
            if (!dialogues_.question(texte)) return false;
            attentes = 0;
        }
    }
}

} // namespace velorin
