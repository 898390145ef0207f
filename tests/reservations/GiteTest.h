#pragma once

#include "support/BaseVerifiee.h"
#include "support/DossiersTest.h"
#include "support/MaisonTest.h"

#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "store/Dialecte.h"
#include "store/VerificationTables.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QVariant& valeur, std::ostream* flux)
{
    *flux << (valeur.isNull() ? std::string("NULL") : valeur.toString().toStdString());
}
inline void PrintTo(const QString& texte, std::ostream* flux)
{
    *flux << '"' << texte.toStdString() << '"';
}

namespace velorin::test {

// A guest house on a data folder whose tables were built by the real verification from the
// shipped description, with VAT rates of 10 and 20 %, built with the shared builders.
class GiteTest : public ::testing::Test, public ConstructeurMaison {
protected:
    GiteTest()
    {
        ouvrirBaseVerifiee(commun, env.donnees());
        // Rollbacks work the same; only the waits for the disk go.
        sql("PRAGMA synchronous = OFF");
        base().valeur("PRAGMA journal_mode = MEMORY");
        Options options = velorin.options().creerSiAbsent();
        options.Taux1 = 10;
        options.Taux2 = 20;
        options.LangueDef = QStringLiteral("FR");
        velorin.options().enregistrer(options);
        velorin.options().ChargerOptions();
        env.dialogues.vider();
    }

    BaseDonnees& base() override { return commun.base(); }
    // Every row of the tables, in storage order: equal dumps mean nothing changed.
    QStringList instantane(const QStringList& tables)
    {
        QStringList resultat;
        for (const QString& table : tables) {
            QSqlQuery requete = base().executer(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(table));
            while (requete.next()) {
                QStringList valeurs{table};
                for (int i = 0; i < requete.record().count(); ++i)
                    valeurs.append(requete.isNull(i) ? QStringLiteral("NULL") : requete.value(i).toString());
                resultat.append(valeurs.join(QLatin1Char('|')));
            }
        }
        return resultat;
    }
    static QStringList tablesSejour()
    {
        return {"Reservation", "Planning", "PrestCompl", "Repas", "DepRec", "Factures", "FactLig", "Regroupements",
            "Contact", "Compteurs"};
    }

    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
};

} // namespace velorin::test
