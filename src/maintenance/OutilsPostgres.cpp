/*
 * Finds a PostgreSQL client program and runs it as a child process. The connection settings pass
 * through PG environment variables built afresh from the server settings, and the program's output
 * is collected while it runs. executerOutilPostgres resolves the path with cheminOutilPostgres,
 * polls the process every tenth of a second so that pendant runs and the time limit is checked,
 * and turns any failure into Erreur carrying at most 2000 characters of what the program wrote on
 * its error output.
 */
#include "maintenance/OutilsPostgres.h"

#include "base/Erreur.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QVersionNumber>

#include <algorithm>

namespace velorin {

QString cheminOutilPostgres(const QString& nom)
{
    const QDir racine(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = racine.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Directories are sorted by version number rather than as text, newest first: 16 comes before
    // 9, whereas a text sort would put 9 first.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString& version : std::as_const(versions)) {
        const QFileInfo programme(racine.filePath(version + QStringLiteral("/bin/") + nom));
        if (programme.isFile() && programme.isExecutable()) return programme.absoluteFilePath();
    }
    // Empty when the program is on no PATH entry either; the caller treats empty as missing.
    return QStandardPaths::findExecutable(nom);
}

QByteArray executerOutilPostgres(const QString& nom, const QStringList& arguments, const ParamServeur& serveur,
    int delaiSecondes, const std::function<void()>& pendant)
{
    const QString programme = cheminOutilPostgres(nom);
    if (programme.isEmpty())
        throw Erreur(QStringLiteral("le programme %1 est introuvable (installez les outils clients de PostgreSQL, "
                                    "paquet postgresql-client)")
                         .arg(nom));
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // Settings of the user's own that would send the program elsewhere than our server.
    const QStringList cles = environnement.keys();
    // Every variable whose name begins with PG is removed before the server's own settings are
    // set.
    for (const QString& cle : cles)
        if (cle.startsWith(QLatin1String("PG"))) environnement.remove(cle);
    // An empty host or user is left unset, so the client library falls back on its own defaults.
    if (!serveur.hote.isEmpty()) environnement.insert(QStringLiteral("PGHOST"), serveur.hote);
    environnement.insert(QStringLiteral("PGPORT"), QString::number(serveur.port));
    environnement.insert(QStringLiteral("PGDATABASE"), serveur.base);
    if (!serveur.utilisateur.isEmpty()) environnement.insert(QStringLiteral("PGUSER"), serveur.utilisateur);
    if (!serveur.motPasse.isEmpty()) environnement.insert(QStringLiteral("PGPASSWORD"), serveur.motPasse);
    // The client library gives up a connection attempt after 10 seconds instead of waiting on an
    // unreachable server.
    environnement.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    environnement.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("Velorin"));
    // Messages in English whatever the system's language, so that they read the same in the trace.
    environnement.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));

    QProcess processus;
    processus.setProcessEnvironment(environnement);
    processus.start(programme, arguments);
    if (!processus.waitForStarted(30000))
        throw Erreur(QStringLiteral("impossible de lancer %1 (%2)").arg(nom, processus.errorString()));
    // Closing standard input means a program that reads from it gets end of file at once rather
    // than waiting.
    processus.closeWriteChannel();
    QByteArray sortie;
    QByteArray erreurs;
    QElapsedTimer chrono;
    chrono.start();
    // Both outputs are drained at every poll, so a program that writes a lot does not block on a
    // full pipe.
    while (processus.state() != QProcess::NotRunning) {
        processus.waitForFinished(100);
        sortie += processus.readAllStandardOutput();
        erreurs += processus.readAllStandardError();
        if (pendant) pendant();
        // The limit counts from the start. For example, with delaiSecondes at 120, the process is
        // killed at the first poll after 120000 ms.
        if (processus.state() != QProcess::NotRunning && chrono.elapsed() > qint64(delaiSecondes) * 1000) {
            processus.kill();
            processus.waitForFinished(10000);
            // Minutes are rounded up: 90 seconds shows as 2, and 3600 as 60.
            throw Erreur(QStringLiteral("%1 ne s'est pas terminé en %2 minutes, il a été arrêté")
                             .arg(nom)
                             .arg((delaiSecondes + 59) / 60));
        }
    }
    // Reads whatever was written between the last poll and the exit.
    sortie += processus.readAllStandardOutput();
    erreurs += processus.readAllStandardError();
    if (processus.exitStatus() != QProcess::NormalExit || processus.exitCode() != 0) {
        QString texte = QString::fromUtf8(erreurs).trimmed();
        // Long error output is cut at 2000 characters and marked with an ellipsis.
        if (texte.size() > 2000) texte = texte.left(2000) + QStringLiteral("…");
        throw Erreur(QStringLiteral("%1 a échoué (code %2)%3")
                         .arg(nom)
                         .arg(processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1)
                         .arg(texte.isEmpty() ? QString() : QStringLiteral(" : ") + texte));
    }
    return sortie;
}

} // namespace velorin
