#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace velorin::test {

// A real mail server (aiosmtpd) on 127.0.0.1, started for the test; what it received is read
// back from its folder.
class ServeurSmtp {
public:
    explicit ServeurSmtp(const QStringList& options = {})
    {
        processus_.start("/usr/bin/python3",
            QStringList{VELORIN_OUTILS_MAIL "/serveur_smtp.py", "--sortie", dossier_.path()} + options);
        QElapsedTimer attente;
        attente.start();
        while (port_ == 0 && attente.elapsed() < 30000 && processus_.state() != QProcess::NotRunning) {
            processus_.waitForReadyRead(200);
            const QString ligne = QString::fromLatin1(processus_.readLine()).trimmed();
            if (ligne.startsWith("PORT ")) port_ = ligne.mid(5).toInt();
        }
    }
    ~ServeurSmtp()
    {
        processus_.kill();
        processus_.waitForFinished();
    }
    int port() const { return port_; }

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
