#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velorin::test {

// A port of 127.0.0.1 nobody listens on.
inline int portFerme()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    ::bind(s, reinterpret_cast<sockaddr*>(&adresse), taille);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille);
    ::close(s);
    return ntohs(adresse.sin_port);
}

// A real mail server (aiosmtpd) on 127.0.0.1, started for the test; what it received is read
// back from its folder.
class ServeurSmtp {
public:
    explicit ServeurSmtp(const QStringList& options = {})
    {
        // The server says its port in a file: nothing depends on how its output is piped.
        processus_.setStandardOutputFile(QProcess::nullDevice());
        processus_.setStandardErrorFile(QProcess::nullDevice());
        processus_.start("/usr/bin/python3",
            QStringList{VELORIN_OUTILS_MAIL "/serveur_smtp.py", "--sortie", dossier_.path()} + options);
        processus_.waitForStarted();
        QElapsedTimer attente;
        attente.start();
        QFile fichier(dossier_.filePath("port.txt"));
        while (port_ == 0 && attente.elapsed() < 30000 && processus_.state() != QProcess::NotRunning) {
            if (fichier.open(QIODevice::ReadOnly)) {
                port_ = fichier.readAll().trimmed().toInt();
                fichier.close();
            } else {
                QThread::msleep(50);
            }
        }
    }
    ~ServeurSmtp()
    {
        processus_.kill();
        processus_.waitForFinished();
    }
    int port() const { return port_; }

    // A self-signed certificate for 127.0.0.1 and its key, made by openssl into dossier:
    // dossier/cert.pem and dossier/cle.pem; false when openssl failed.
    static bool creerCertificat(const QString& dossier)
    {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start("openssl",
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                "subjectAltName=IP:127.0.0.1", "-keyout", dossier + "/cle.pem", "-out", dossier + "/cert.pem"});
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }

    int messages() const { return int(QDir(dossier_.path()).entryList({"*.eml"}).size()); }
    QJsonObject enveloppe(int n) const
    {
        QFile f(dossier_.filePath(QString::number(n) + ".json"));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QString fichier(int n) const { return dossier_.filePath(QString::number(n) + ".eml"); }
    int connexions() const
    {
        QFile f(dossier_.filePath("connexions.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toInt() : 0;
    }

private:
    QTemporaryDir dossier_;
    QProcess processus_;
    int port_ = 0;
};

} // namespace velorin::test
