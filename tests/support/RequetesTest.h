#pragma once

#include "store/BaseDonnees.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace velorin::test {

// Plain statements on the database of a test: a fixture derives from it and says which
// database is meant.
class RequetesTest {
public:
    virtual ~RequetesTest() = default;
    virtual BaseDonnees& base() = 0;

    void sql(const QString& instruction, const QVariantList& valeurs = {}) { base().executer(instruction, valeurs); }
    QVariant valeur(const QString& instruction, const QVariantList& valeurs = {})
    {
        return base().valeur(instruction, valeurs);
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
                ligne.append(requete.isNull(i) ? QVariant() : commeTexteSQLite(requete.value(i)));
            resultat.append(ligne);
        }
        return resultat;
    }

private:
    static QVariant commeTexteSQLite(const QVariant& valeur)
    {
        switch (valeur.typeId()) {
        case QMetaType::QDate: return valeur.toDate().toString(Qt::ISODate);
        case QMetaType::QTime: return valeur.toTime().toString(Qt::ISODate);
        case QMetaType::QDateTime: return valeur.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default: return valeur;
        }
    }
};

} // namespace velorin::test
