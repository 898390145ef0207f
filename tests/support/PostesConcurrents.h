#pragma once

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velorin::test {

// Workstations sharing a data folder: this test program started once per environment (each
// added to the system's), all at once, each running only the test filtre; waits for all of
// them and expects each to end normally with code 0.
inline void lancerPostes(const QString& filtre, const QList<QProcessEnvironment>& environnements)
{
    std::vector<std::unique_ptr<QProcess>> postes;
    for (const QProcessEnvironment& propre : environnements) {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(propre);

        auto poste = std::make_unique<QProcess>();
        poste->setProcessEnvironment(environnement);
        poste->setProcessChannelMode(QProcess::MergedChannels);
        poste->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filtre});
        ASSERT_TRUE(poste->waitForStarted());
        postes.push_back(std::move(poste));
    }
    for (auto& poste : postes) {
        poste->waitForFinished(-1);
        EXPECT_EQ(poste->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(poste->exitCode(), 0) << poste->readAll().toStdString();
    }
}

} // namespace velorin::test
