#pragma once

#include "base/FichierIni.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace velorin {

class Dialogues;
class Horloge;

// verif.ini, the verification lock and record, in the data folder.
class VerifIni {
public:
    explicit VerifIni(const QString& dossierDonnees);
    FichierIni& fichier() { return fichier_; }

    bool enCours(bool defaut) const;
    QString dateDebut() const;
    bool aFaire() const;
    QString version() const;

    // Lock begin: EnCours = 1 and DateDebut = now ("dd/mm/yyyy à hh:nn:ss ").
    void commencer(const QDateTime& maintenant);
    // Lock end: EnCours = 0, AFaire = 0, Version = the running program's version.
    void terminer(const QString& versionProgramme);
    // End after a failed verification: EnCours = 0 only, so the next start verifies again.
    void abandonner();

private:
    mutable FichierIni fichier_;
};

// The verification decision taken at start-up.
class DecisionVerification {
public:
    // indexManquants: true when the data folder's database lacks an index of the
    // schema description or fails its integrity check.
    DecisionVerification(QString dossierDonnees, QString versionProgramme, Dialogues& dialogues, Horloge& horloge,
        std::function<bool()> indexManquants);
    bool aVerifier();

    static constexpr int attenteMs = 10000;
    static constexpr int attentesAvantQuestion = 6;

private:
    bool attendreAutrePoste(VerifIni& verif);

    QString dossierDonnees_;
    QString versionProgramme_;
    Dialogues& dialogues_;
    Horloge& horloge_;
    std::function<bool()> indexManquants_;
};

} // namespace velorin
