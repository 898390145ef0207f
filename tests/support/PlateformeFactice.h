#pragma once

#include "base/Plateforme.h"

#include <QMap>

#include <functional>

namespace velorin::test {

// A pretend operating system: a table of running processes and a record of every call.
class PlateformeFactice : public Plateforme {
public:
    QString nomOrdinateur() const override { return nom; }
    qint64 chercherProcessus(const QString& nomSansExtension) const override;
    bool terminerProcessus(qint64 pid) override;
    bool demarrer(const QString& programme, const QStringList& arguments) override;
    bool executerEtAttendre(const QString& programme, const QStringList& arguments, Horloge& horloge) override;
    bool envoyerMail(const QString& objet, const QString& corps, const QString& a, const QString& copie,
        const QString& copieCachee, const QString& pieceJointe = {}) override;
    bool ouvrir(const QString& documentOuAdresse) override;
    void amenerAuPremierPlan() override { ++premierPlan; }
    // The system's answer unless espaceLibreImpose is set (0 or more).
    qint64 espaceLibre(const QString& dossier) const override
    {
        return espaceLibreImpose >= 0 ? espaceLibreImpose : Plateforme::espaceLibre(dossier);
    }

    QString nom = QStringLiteral("POSTE-TEST");
    QMap<qint64, QString> processus; // pid -> executable path
    bool resultatMail = true;

    QStringList terminees; // executables ended
    QStringList demarres; // programs started without waiting
    QList<QStringList> argumentsDemarres; // their arguments
    QStringList executes; // programs run and waited for
    QStringList mails; // "objet|a|copie|copieCachee"
    QStringList piecesJointes; // attachment of each mail, empty when none
    QStringList corpsMails; // body of each mail
    QStringList ouverts;
    int premierPlan = 0;
    qint64 espaceLibreImpose = -1;
    // Run by executerEtAttendre with the program, as if it ran then (a stand-in assistant).
    std::function<void(const QString& programme)> pendantExecution;
    // Journal of every call in order, for sequence checks.
    QStringList journal;
};

} // namespace velorin::test
