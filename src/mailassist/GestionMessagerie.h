#pragma once

#include "base/Reglages.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velorin {

class Horloge;
class Plateforme;

// FicMail.Ini in the data folder: the hand-off file read by the mail assistant (written aside,
// then renamed); false when it could not be written.
bool ecrireFichierMail(const QString& dossierDonnees, const QString& destinataire, const QString& objet,
    const QString& fichier, const QStringList& lignesCorps);

// Name of the mail assistant's executable in the program folder.
QString nomExecutableMissivo();

// The handling of the user's mail program around a produced document.
class GestionMessagerie {
public:
    GestionMessagerie(InfoIni& info, QString dossierDonnees, Plateforme& plateforme, Horloge& horloge);

    // Before the document: closes the mail program when the settings ask for it.
    void avant();
    // After the document: restarts the mail program when it was closed and must not stay closed.
    void apres();
    // Assistant mode: writes the hand-off file and runs the assistant until it ends.
    // Returns true when the assistant was started.
    bool lancerAssistant(
        const QString& destinataire, const QString& objet, const QString& fichier, const QStringList& lignesCorps);
    // The whole sequence around a document: avant, produire, apres, and the assistant
    // when avecAssistant is set.
    void autourDuDocument(const std::function<void()>& produire, bool avecAssistant, const QString& destinataire = {},
        const QString& objet = {}, const QString& fichier = {}, const QStringList& lignesCorps = {});
    // Sends through the system mail interface, with the mail program handled around it.
    bool envoyerMailSysteme(const QString& objet, const QString& corps, const QString& a, const QString& copie = {},
        const QString& copieCachee = {});

    bool redemarrageEnAttente() const { return redemarrer_; }

    static constexpr int attenteFermetureMs = 500;
    static constexpr int attenteRedemarrageMs = 2500;

private:
    InfoIni& info_;
    QString dossierDonnees_;
    Plateforme& plateforme_;
    Horloge& horloge_;
    ReglagesMessagerie reglages_;
    bool redemarrer_ = false;
};

} // namespace velorin
