#pragma once

#include "store/DonneesTest.h"

#include "maintenance/Sauvegarde.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Readable texts in the failure messages of GoogleTest.
inline void PrintTo(const QString& texte, std::ostream* flux)
{
    *flux << '"' << texte.toStdString() << '"';
}

namespace velorin::test {

// Runs a program and returns its standard output (standard error appended); code gets the
// exit code.
inline QString executer(const QString& programme, const QStringList& arguments, int* code = nullptr)
{
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(120000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A SQL statement run on a database file through its own connection.
inline QList<QStringList> lignesBase(const QString& fichier, const QString& sql)
{
    QList<QStringList> lignes;
    const QString nom = QStringLiteral("lecture_test");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nom);
        db.setDatabaseName(fichier);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql))
                while (q.next()) {
                    QStringList l;
                    for (int i = 0; i < q.record().count(); ++i) l.append(q.value(i).toString());
                    lignes.append(l);
                }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nom);
    return lignes;
}

// Every row of every table of the database, sorted, as text; tables by their names in lower
// case (as the server gives them).
inline QMap<QString, QStringList> contenuTables(BaseDonnees& base)
{
    QMap<QString, QStringList> tables;
    for (const QString& table : base.tables()) {
        QStringList lignes;
        QSqlQuery q = base.executer(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        while (q.next()) {
            QStringList valeurs;
            for (int i = 0; i < q.record().count(); ++i)
                valeurs.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            lignes.append(valeurs.join(QLatin1Char('|')));
        }
        lignes.sort();
        tables.insert(table.toLower(), lignes);
    }
    return tables;
}

} // namespace velorin::test

namespace velorin::test {

// Every file under a folder (relative path → content), dot files and folders included,
// for checking that an operation left a folder exactly as it was.
inline QMap<QString, QByteArray> instantane(const QString& dossier)
{
    QMap<QString, QByteArray> fichiers;
    QDirIterator it(dossier, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile lu(f);
        lu.open(QIODevice::ReadOnly);
        fichiers.insert(QDir(dossier).relativeFilePath(f), lu.readAll());
    }
    return fichiers;
}

// The files added, removed or changed between two snapshots.
inline QStringList differences(const QMap<QString, QByteArray>& avant, const QMap<QString, QByteArray>& apres)
{
    QStringList noms;
    for (auto it = avant.cbegin(); it != avant.cend(); ++it)
        if (!apres.contains(it.key()) || apres.value(it.key()) != it.value()) noms.append(it.key());
    for (auto it = apres.cbegin(); it != apres.cend(); ++it)
        if (!avant.contains(it.key())) noms.append(it.key());
    return noms;
}

// Runs travail in a child process whose files cannot grow beyond limite bytes, as on a
// full disk; returns the text the child reported.
inline QString avecDisquePlein(qint64 limite, const std::function<QString()>& travail)
{
    QTemporaryFile sortie;
    sortie.open();
    const QByteArray chemin = QFile::encodeName(sortie.fileName());
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Writes beyond the limit then fail with EFBIG instead of ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limiteFichiers{};
        ::getrlimit(RLIMIT_FSIZE, &limiteFichiers);
        const rlimit avant = limiteFichiers;
        limiteFichiers.rlim_cur = static_cast<rlim_t>(limite);
        ::setrlimit(RLIMIT_FSIZE, &limiteFichiers);
        const QByteArray texte = travail().toUtf8();
        ::setrlimit(RLIMIT_FSIZE, &avant);
        QFile f(QFile::decodeName(chemin));
        if (f.open(QIODevice::WriteOnly)) f.write(texte);
        f.close();
        ::_exit(0);
    }
    int etat = 0;
    ::waitpid(pid, &etat, 0);
    return QString::fromUtf8(lireFichier(sortie.fileName()));
}

} // namespace velorin::test

namespace velorin::test {

// A data folder with a small database, documents, language folders and the files a backup
// leaves out.
struct DossierSauvegarde {
    DossierSauvegarde()
    {
        QDir().mkpath(donnees());
        lignesBase(base(), QStringLiteral("CREATE TABLE Client (Id INTEGER PRIMARY KEY, Nom TEXT)"));
        lignesBase(base(), QStringLiteral("INSERT INTO Client VALUES (1, 'Durand'), (2, 'Müller')"));
        // Large enough for the full-disk cases (incompressible, beyond 100 kB).
        lignesBase(base(), QStringLiteral("CREATE TABLE Photo (Id INTEGER PRIMARY KEY, Image BLOB)"));
        lignesBase(base(), QStringLiteral("INSERT INTO Photo VALUES (1, randomblob(150000))"));
        ecrireFichier(fichier("Modele.rtm"), "modèle");
        ecrireFichier(fichier("Lettre.RTF"), "{\\rtf1 lettre}");
        ecrireFichier(fichier("Notes.txt"), "notes");
        ecrireFichier(fichier("Archives.db"), "registre");
        ecrireFichier(fichier("Droits.db"), "droits");
        ecrireFichier(fichier(".cache.txt"), "caché");
        ecrireFichier(fichier("Velorin.db-journal"), "");
        ecrireFichier(fichier("verif.ini"), "[Verif]");
        ecrireFichier(fichier("Langues/FR/Contrat.rtf"), "contrat");
        ecrireFichier(fichier("Langues/EN/Contract.rtf"), "contract");
        ecrireFichier(fichier("Langues/EN/Invoice.rtf"), "invoice");
    }
    QString donnees() const { return env.donnees(); }
    QString fichier(const QString& nom) const { return QDir(donnees()).filePath(nom); }
    QString base() const { return fichier(QStringLiteral("Velorin.db")); }
    QString destination() const { return env.chemin(QStringLiteral("Sauvegardes")); }
    velorin::DescriptionSauvegarde description(const QString& nom = QStringLiteral("SAUVE_20260701.ZIP")) const
    {
        return {donnees(), destination(), nom, QDate(2026, 7, 1)};
    }

    EnvironnementTest env{false};
};

} // namespace velorin::test
