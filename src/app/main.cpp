/*
 * Builds the application object, turns SIGTERM and SIGINT into an orderly stop, then runs the
 * start-up sequence with the real dialogs, clock and platform, returning its exit code.
 */
#include "app/screens/ApplicationVelorin.h"
#include "app/screens/Demarrage.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Secrets.h"
#include "ui/DialoguesQt.h"

int main(int argc, char* argv[])
{
    velorin::reserverFichiersAuProprietaire();
    velorin::ApplicationVelorin application(argc, argv);
    application.arreterSurSignal();
    velorin::DialoguesQt dialogues;
    velorin::HorlogeSysteme horloge;
    velorin::PlateformeSysteme plateforme;
    velorin::Demarrage demarrage({dialogues, horloge, plateforme}, QCoreApplication::applicationDirPath());
    return demarrage.executer();
}
