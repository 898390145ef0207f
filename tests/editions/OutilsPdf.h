#pragma once

#include <QProcess>
#include <QStringList>

namespace velorin::test {

// Runs a poppler tool and returns its standard output (empty when it failed).
inline QString poppler(const QString& outil, const QStringList& arguments)
{
    QProcess processus;
    processus.start(outil, arguments);
    if (!processus.waitForFinished(60000) || processus.exitCode() != 0) return {};
    return QString::fromUtf8(processus.readAllStandardOutput());
}

// The pages of `pdftotext -layout`, one text per page.
inline QStringList pagesTexte(const QString& pdf)
{
    QStringList pages = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The last line of a page that holds something.
inline QString derniereLigne(const QString& page)
{
    const QStringList lignes = page.split(QLatin1Char('\n'));
    for (auto it = lignes.crbegin(); it != lignes.crend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    return {};
}

} // namespace velorin::test
