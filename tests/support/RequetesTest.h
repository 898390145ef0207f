#pragma once

#include "store/BaseDonnees.h"
#include "store/Dialecte.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTime>
#include <QVariant>

namespace velorin::test {

// Plain statements on the database of a test: a fixture derives from it and says which
// database is meant.
class RequetesTest {
public:
    virtual ~RequetesTest() = default;
    virtual BaseDonnees& base() = 0;

    void sql(const QString& instruction, const QVariantList& valeurs = {})
    {
        if (base().surServeur()) {
            const QStringList traduites = declencheurServeur(instruction);
            if (!traduites.isEmpty()) {
                for (const QString& t : traduites) base().executer(t);
                return;
            }
        }
        base().executer(instruction, valeurs);
    }
    // The failures tests inject with an SQLite trigger ("CREATE TRIGGER t BEFORE INSERT ON T [WHEN
    // c] BEGIN SELECT RAISE(ABORT, 'message'); END"), written for the server: a function of the
    // trigger and the trigger calling it. Empty for any other statement.
    static QStringList declencheurServeur(const QString& instruction)
    {
        static const QRegularExpression motif(
            QStringLiteral(
                "^\\s*CREATE\\s+TRIGGER\\s+(\\w+)\\s+(BEFORE|AFTER)\\s+(INSERT|UPDATE|DELETE)(\\s+OF\\s+(\\w+))?"
                "\\s+ON\\s+(\\w+)(\\s+WHEN\\s+(.+?))?\\s+BEGIN\\s+SELECT\\s+RAISE\\s*\\(\\s*ABORT\\s*,\\s*"
                "'([^']*)'\\s*\\)\\s*;\\s*END\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const auto m = motif.match(instruction);
        if (!m.hasMatch()) return {};
        const QString nom = m.captured(1);
        const QString ligne
            = m.captured(3).toUpper() == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
        const QString condition = m.captured(8).isEmpty() ? QStringLiteral("TRUE") : m.captured(8);
        return {QStringLiteral("CREATE OR REPLACE FUNCTION %1_f() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                               "IF %2 THEN RAISE EXCEPTION '%3'; END IF; RETURN %4; END $f$")
                    .arg(nom, condition, m.captured(9), ligne),
            QStringLiteral("CREATE TRIGGER %1 %2 %3%4 ON %5 FOR EACH ROW EXECUTE FUNCTION %1_f()")
                .arg(nom, m.captured(2), m.captured(3),
                    m.captured(5).isEmpty() ? QString() : QStringLiteral(" OF ") + m.captured(5), m.captured(6))};
    }
    QVariant valeur(const QString& instruction, const QVariantList& valeurs = {})
    {
        return commeSQLite(base().valeur(instruction, valeurs));
    }
    // The number of days from one date column to another, in the database's own terms.
    QString ecartJours(const QString& fin, const QString& debut)
    {
        return base().surServeur() ? u"("_qs + fin + u" - "_qs + debut + u")"_qs
                                   : u"(julianday("_qs + fin + u") - julianday("_qs + debut + u"))"_qs;
    }
    // A value read from the server as SQLite gives it: dates and times as their stored text.
    static QVariant commeSQLite(const QVariant& valeur)
    {
        if (valeur.isNull()) return valeur;
        if (valeur.typeId() == QMetaType::QDate) return valeur.toDate().toString(Qt::ISODate);
        if (valeur.typeId() == QMetaType::QTime) return valeur.toTime().toString(QStringLiteral("hh:mm:ss"));
        if (valeur.typeId() == QMetaType::QDateTime)
            return valeur.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return valeur;
    }
    // Every row of a query, each as the list of its values (null as an invalid QVariant, so
    // that it compares equal to QVariant()). The server's dates and times come as texts, as
    // SQLite keeps them, so that one expectation holds on both engines.
    QList<QVariantList> lignes(const QString& instruction, const QVariantList& valeurs = {})
    {
        QList<QVariantList> resultat;
        QSqlQuery requete = base().executer(instruction, valeurs);
        while (requete.next()) {
            QVariantList ligne;
            for (int i = 0; i < requete.record().count(); ++i)
                ligne.append(requete.isNull(i) ? QVariant() : commeSQLite(requete.value(i)));
            resultat.append(ligne);
        }
        return resultat;
    }
};

} // namespace velorin::test
