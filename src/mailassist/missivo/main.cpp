// Missivo: shows the message Velorin prepared and guides the user, one button at a time, to
// copy it into a new message of their own mail program.
#include "FichierMail.h"
#include "TFichePrincipale.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Missivo"));
    missivo::TFichePrincipale fenetre(missivo::fichierMailAOuvrir(QApplication::applicationDirPath()));
    fenetre.show();

    // For support and checks: MISSIVO_CAPTURE=<file.png> saves a picture of the filled window,
    // then closes it.
    const QString capture = qEnvironmentVariable("MISSIVO_CAPTURE");
    if (!capture.isEmpty())
        QTimer::singleShot(1500, &fenetre, [&fenetre, capture] {
            fenetre.grab().save(capture);
            fenetre.close();
        });
    return application.exec();
}
