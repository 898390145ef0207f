#include "base/Plateforme.h"

#include "base/Horloge.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>
#include <QWindow>

#include <csignal>
#include <sys/types.h>

namespace velorin {

qint64 Plateforme::espaceLibre(const QString& dossier) const
{
    const QStorageInfo disque(dossier);
    return disque.isValid() ? disque.bytesAvailable() : -1;
}

QString erreurAdresseMail(const QString& adresse)
{
    if (adresse.isEmpty()) return {};
    for (const QChar c : adresse)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("L'adresse mail contient un caractère de contrôle : le mail n'est pas envoyé.");
    if (!adresse.contains(QLatin1Char('@')))
        return QStringLiteral("L'adresse mail « %1 » n'est pas valable, il y manque le caractère « @ » : le mail "
                              "n'est pas envoyé.")
            .arg(adresse);
    return {};
}

QString PlateformeSysteme::nomOrdinateur() const
{
    return QSysInfo::machineHostName();
}

qint64 PlateformeSysteme::chercherProcessus(const QString& nomSansExtension) const
{
    const QString cherche = nomSansExtension.toUpper();
    const QDir proc(QStringLiteral("/proc"));
    const auto entrees = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entree : entrees) {
        bool estNombre = false;
        const qint64 pid = entree.toLongLong(&estNombre);
        if (!estNombre || pid == QCoreApplication::applicationPid()) continue;
        // The executable's path; a process of another user may hide it, then its command line.
        QString chemin = QFileInfo(proc.filePath(entree + QStringLiteral("/exe"))).symLinkTarget();
        if (chemin.isEmpty()) {
            QFile cmd(proc.filePath(entree + QStringLiteral("/cmdline")));
            if (cmd.open(QIODevice::ReadOnly)) chemin = QString::fromLocal8Bit(cmd.readAll().split('\0').value(0));
        }
        if (chemin.isEmpty()) continue;
        if (QFileInfo(chemin).completeBaseName().toUpper() == cherche) return pid;
    }
    return -1;
}

bool PlateformeSysteme::terminerProcessus(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

bool PlateformeSysteme::demarrer(const QString& programme, const QStringList& arguments)
{
    return QProcess::startDetached(programme, arguments);
}

bool PlateformeSysteme::executerEtAttendre(
    const QString& programme, const QStringList& arguments, [[maybe_unused]] Horloge& horloge)
{
    QProcess processus;
    processus.start(programme, arguments);
    if (!processus.waitForStarted()) return false;
    if (!QCoreApplication::instance())
        return processus.waitForFinished(-1) && processus.exitStatus() == QProcess::NormalExit;
    // One local event loop, ended by the program's end: the windows keep repainting meanwhile.
    // A request to stop the application (a signal, the session closing) ends every event loop,
    // this one too, and a new one would not even start: the wait then ends at once, and the
    // program (killed with this object) does not hold the shutdown.
    QEventLoop boucle;
    QObject::connect(&processus, &QProcess::finished, &boucle, &QEventLoop::quit);
    if (processus.state() != QProcess::NotRunning) boucle.exec(QEventLoop::ExcludeUserInputEvents);
    if (processus.state() != QProcess::NotRunning) return false;
    return processus.exitStatus() == QProcess::NormalExit;
}

bool PlateformeSysteme::envoyerMail(const QString& objet, const QString& corps, const QString& a, const QString& copie,
    const QString& copieCachee, const QString& pieceJointe)
{
    for (const QString& adresse : {a, copie, copieCachee})
        if (!erreurAdresseMail(adresse).isEmpty()) return false;
    // One mailto: address, every field percent-encoded: xdg-email passes it on as it is, whereas
    // its --subject and --body go through the shell's echo, which eats backslashes.
    const auto encoder = [](const QString& texte) { return QString::fromLatin1(QUrl::toPercentEncoding(texte, "@")); };
    // Several addresses (separated by "," or ";") are encoded one by one and joined by a bare
    // comma, so that the mail client sees each recipient apart and not one address holding "%2C".
    bool refusee = false;
    const auto adresses = [&](const QString& liste) {
        QStringList encodees;
        for (const QString& adresse : liste.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
            const QString propre = adresse.trimmed();
            if (propre.isEmpty()) continue;
            if (!erreurAdresseMail(propre).isEmpty()) refusee = true;
            encodees << encoder(propre);
        }
        return encodees.join(QLatin1Char(','));
    };
    const QString destinataires = adresses(a);
    const QString copies = adresses(copie);
    const QString copiesCachees = adresses(copieCachee);
    if (refusee) return false;
    QStringList champs;
    const auto ajouter = [&](const char* cle, const QString& valeur) {
        if (!valeur.isEmpty()) champs << QString::fromLatin1(cle) + QLatin1Char('=') + valeur;
    };
    ajouter("cc", copies);
    ajouter("bcc", copiesCachees);
    ajouter("subject", encoder(objet));
    ajouter("body", encoder(corps));
    QString texte = QStringLiteral("mailto:") + destinataires;
    if (!champs.isEmpty()) texte += QLatin1Char('?') + champs.join(QLatin1Char('&'));
    const QUrl adresse(texte, QUrl::StrictMode);
    if (!adresse.isValid()) return false;
    QStringList arguments{QStringLiteral("--utf8")};
    if (!pieceJointe.isEmpty()) arguments << QStringLiteral("--attach") << QFileInfo(pieceJointe).absoluteFilePath();
    arguments << adresse.toString(QUrl::FullyEncoded);
    return QProcess::execute(QStringLiteral("xdg-email"), arguments) == 0;
}

bool PlateformeSysteme::ouvrir(const QString& documentOuAdresse)
{
    const QUrl url = QUrl::fromUserInput(documentOuAdresse, QDir::currentPath(), QUrl::AssumeLocalFile);
    return QDesktopServices::openUrl(url);
}

void PlateformeSysteme::amenerAuPremierPlan()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const auto fenetres = QGuiApplication::topLevelWindows();
    for (QWindow* fenetre : fenetres) {
        if (!fenetre->isVisible()) continue;
        fenetre->raise();
        fenetre->requestActivate();
    }
}

} // namespace velorin
