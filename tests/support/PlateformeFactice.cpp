/*
 * Implements the fake platform's calls by appending to its public lists and to journal, the shared
 * call log tests use to check order. demarrer registers each started program in processus under
 * pid 1000 plus the number of starts so far, which chercherProcessus and terminerProcessus then
 * find and remove.
 */
#include "support/PlateformeFactice.h"

#include <QFileInfo>

namespace velorin::test {

qint64 PlateformeFactice::chercherProcessus(const QString& nomSansExtension) const
{
    // Compares base names without extension, case-insensitively, so C:/x/Velorin.exe matches
    // velorin; the lowest matching pid wins, -1 when none.
    for (auto it = processus.cbegin(); it != processus.cend(); ++it)
        if (QFileInfo(it.value()).completeBaseName().toUpper() == nomSansExtension.toUpper()) return it.key();
    return -1;
}

bool PlateformeFactice::terminerProcessus(qint64 pid)
{
    if (!processus.contains(pid)) return false;
    terminees.append(processus.take(pid));
    journal.append(QStringLiteral("terminer ") + terminees.last());
    return true;
}

bool PlateformeFactice::demarrer(const QString& programme, const QStringList& arguments)
{
    demarres.append(programme);
    argumentsDemarres.append(arguments);
    journal.append(QStringLiteral("demarrer ") + programme);
    processus.insert(1000 + demarres.size(), programme);
    return true;
}

bool PlateformeFactice::executerEtAttendre(const QString& programme, const QStringList&, Horloge&)
{
    executes.append(programme);
    journal.append(QStringLiteral("executer ") + programme);
    if (pendantExecution) pendantExecution(programme);
    return true;
}

bool PlateformeFactice::envoyerMail(const QString& objet, const QString& corps, const QString& a, const QString& copie,
    const QString& copieCachee, const QString& pieceJointe)
{
    // Subject and recipients are joined with |, while the body and attachment go to parallel lists
    // at the same index.
    mails.append(QStringList{objet, a, copie, copieCachee}.join(QLatin1Char('|')));
    corpsMails.append(corps);
    piecesJointes.append(pieceJointe);
    journal.append(QStringLiteral("mail ") + objet);
    return resultatMail;
}

bool PlateformeFactice::ouvrir(const QString& documentOuAdresse)
{
    ouverts.append(documentOuAdresse);
    return true;
}

} // namespace velorin::test
