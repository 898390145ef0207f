#pragma once

// A program folder with its data modules, and the large generated guest house (60
// accommodations over 20 years) that the data benchmarks copy for each iteration.

#include "BancCommun.h"

#include "base/DialoguesConsole.h"
#include "base/Erreur.h"
#include "base/Plateforme.h"
#include "composition/DMVelorin.h"
#include "outils/DonneesDemo.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace velorin::banc {

// A program folder with its data modules over a data folder (a copy of donneesModele's files).
struct Installation {
    explicit Installation(const QString& donneesModele = {})
    {
        if (!programme.isValid()) throw Erreur(u"Dossier temporaire impossible"_qs);
        copierStructures(programme.path());
        if (!donneesModele.isEmpty()) {
            const QDir cible(programme.filePath(u"Donnees"_qs));
            cible.mkpath(u"."_qs);
            for (const QString& fichier : QDir(donneesModele).entryList(QDir::Files))
                QFile::copy(QDir(donneesModele).filePath(fichier), cible.filePath(fichier));
        }
        commun = std::make_unique<DMCommun>(Services{dialogues, horloge, plateforme}, programme.path());
        commun->creer();
        velorin = std::make_unique<DMVelorin>(*commun);
        velorin->creer();
    }

    QTemporaryDir programme;
    DialoguesConsole dialogues;
    HorlogeBanc horloge;
    PlateformeSysteme plateforme;
    std::unique_ptr<DMCommun> commun;
    std::unique_ptr<DMVelorin> velorin;
};

// The large guest house, generated once and kept as the model of every iteration; or the data
// folder named by VELORIN_BANC_GRAND (one made by "velorin-demo --grand"), to spare its
// generation.
inline QString dossierModele()
{
    const QString donne = qEnvironmentVariable("VELORIN_BANC_GRAND");
    if (!donne.isEmpty()) return donne;
    static std::unique_ptr<Installation> modele;
    static QString dossier;
    if (!modele) {
        modele = std::make_unique<Installation>();
        const BilanDemo bilan = GenerateurDemo(*modele->velorin).generer(ParametresDemo::grand(reference));
        std::fprintf(stderr, "%d hébergements : %d réservations, %d nuits, %lld Mo\n", bilan.hebergements,
            bilan.reservations, bilan.nuits,
            static_cast<long long>(QFileInfo(modele->commun->fichierBase()).size() / 1000000));
        modele->commun->base().fermer();
        modele->commun->baseArchives().fermer();
        dossier = modele->commun->dossierDonnees();
        // Only the folder is kept: data modules left to the end of the program would close
        // their connections after Qt's database registry is gone.
        modele->velorin.reset();
        modele->commun.reset();
    }
    return dossier;
}

} // namespace velorin::banc
