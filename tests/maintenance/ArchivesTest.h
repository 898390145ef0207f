#pragma once

#include "support/DossiersTest.h"

#include "base/Erreur.h"
#include "composition/DMVelorin.h"
#include "maintenance/TransfertServeur.h"
#include "outils/DonneesDemo.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velorin::test {

// Rows of every table as text, one set per table: what archiving must split and keep.
using Contenu = QMap<QString, QSet<QString>>;

inline Contenu contenu(BaseDonnees& base)
{
    Contenu tables;
    for (const QString& table : base.tables()) {
        if (table.startsWith(u"sqlite_"_qs)) continue;
        QSet<QString>& lignes = tables[table];
        QSqlQuery requete = base.executer(u"SELECT * FROM "_qs + table);
        while (requete.next()) {
            QStringList valeurs;
            for (int i = 0; i < requete.record().count(); ++i)
                valeurs.append(requete.isNull(i) ? u"<null>"_qs : requete.value(i).toString());
            lignes.insert(valeurs.join(u'|'));
        }
    }
    return tables;
}

inline Contenu contenuFichier(const QString& fichier)
{
    BaseDonnees base;
    base.ouvrir(fichier);
    return contenu(base);
}

// The demonstration guest house around 15 June 2025 (stays from 2022 to 2026), made once per
// test program, plus invoices, receipts and gift vouchers around the bounds of 2024:
// - reservation 900001 from 31/12/2024 to 02/01/2025 with two nights in January;
// - invoice "F-PARTAGEE" shared by 900002 (20/12/2024) and 900003 (10/01/2025);
// - invoice "F-2024" of 900002's neighbour 900004 (05/06/2024) alone;
// - reservation 900005 of 10/02/2025 with its deposit received on 05/12/2024;
// - voucher 900 entered 01/03/2024 paid in 2024, voucher 901 entered 05/01/2025 paid 20/12/2024;
// - a night of 2025 whose reservation no longer exists.
class DonneesArchives {
public:
    DonneesArchives()
    {
        QDir().mkpath(env.donnees());
        if (surServeurDeTest()) {
            // The data lives in the test's own schema, moved there from the model as a house
            // moves onto its server (statement by statement, the demo takes seconds per test).
            ParamServeur serveur = serveurDeTest();
            serveur.schema = env.schema();
            const BilanTransfert bilan
                = TransfertServeur(env.programme()).transfererVersServeur(dossierModele_, serveur);
            if (!bilan.effectue) throw Erreur(u"transfert du modèle : "_qs + bilan.texte());
            QFile::copy(QDir(dossierModele_).filePath(DMCommun::nomBaseArchives()),
                QDir(env.donnees()).filePath(DMCommun::nomBaseArchives()));
        } else {
            for (const QString& fichier : {DMCommun::nomBase(), DMCommun::nomBaseArchives()})
                QFile::copy(QDir(dossierModele_).filePath(fichier), QDir(env.donnees()).filePath(fichier));
        }
        ecrireFichier(QDir(env.donnees()).filePath(u"Notes.txt"_qs), "notes");
        commun.creer();
        velorin.creer();
    }

    BaseDonnees& base() { return commun.base(); }
    QVariant valeur(const QString& sql, const QVariantList& valeurs = {}) { return base().valeur(sql, valeurs); }
    int nombre(const QString& sql, const QVariantList& valeurs = {}) { return valeur(sql, valeurs).toInt(); }
    void sql(const QString& instruction, const QVariantList& valeurs = {}) { base().executer(instruction, valeurs); }

    // Made before the test's environment: the model's own, on the server, would otherwise be the
    // last schema the workstations a test starts inherit.
    const QString dossierModele_ = modele();
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};

private:
    // The model's data folder, made once per test program in a file of its own.
    static QString modele()
    {
        static QTemporaryDir dossier;
        const QString donnees = dossier.filePath(u"Donnees"_qs);
        if (!QFile::exists(QDir(donnees).filePath(DMCommun::nomBase()))) construireModele(donnees);
        return donnees;
    }

    static void construireModele(const QString& dossier)
    {
        EnvironnementTest envModele;
        if (surServeurDeTest()) InfoIni(envModele.programme()).setServeur(ParamServeur{});
        DMCommun c{envModele.services(), envModele.programme()};
        c.creer();
        DMVelorin v{c};
        v.creer();
        remplir(v, c.base());
        c.base().fermer();
        c.baseArchives().fermer();
        QDir().mkpath(dossier);
        for (const QString& fichier : {DMCommun::nomBase(), DMCommun::nomBaseArchives()})
            QFile::copy(QDir(envModele.donnees()).filePath(fichier), QDir(dossier).filePath(fichier));
    }

    static void remplir(DMVelorin& v, BaseDonnees& b)
    {
        ParametresDemo p;
        p.reference = QDate(2025, 6, 15);
        GenerateurDemo(v).generer(p);
        ajouterLignesBornes(b);
    }

    static void ajouterLignesBornes(BaseDonnees& b)
    {
        const auto sejour = [&](int id, const char* deb, const char* fin, const QString& numFac) {
            b.executer(u"INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, Etat, NumFac, PrixTotal, "
                       u"DejaPaye) VALUES (?, -1, ?, ?, 3, ?, 100, 0)"_qs,
                {id, QString::fromLatin1(deb), QString::fromLatin1(fin), numFac});
            // Nights on an accommodation of their own, so that no demo booking is in the way.
            const QDate dernier = QDate::fromString(QString::fromLatin1(fin), Qt::ISODate);
            for (QDate jour = QDate::fromString(QString::fromLatin1(deb), Qt::ISODate); jour <= dernier;
                 jour = jour.addDays(1))
                b.executer(
                    u"INSERT INTO Planning (Jour, IdReservation, IdPrest, IdTarif, Etat) VALUES (?, ?, ?, 1, 3)"_qs,
                    {dialecte::valeurDate(jour), id, 9000 + id % 100});
            b.executer(u"INSERT INTO PrestCompl (Identifiant, IdReservation, Nom, TypePrest, Qte) VALUES ((SELECT "
                       u"MAX(Identifiant) + 1 FROM PrestCompl), ?, 'Vélo', 1, 1)"_qs,
                {id});
        };
        sejour(900001, "2024-12-31", "2025-01-02", {});
        sejour(900002, "2024-12-20", "2024-12-22", u"F-PARTAGEE"_qs);
        sejour(900003, "2025-01-10", "2025-01-12", u"F-PARTAGEE"_qs);
        sejour(900004, "2024-06-05", "2024-06-06", u"F-2024"_qs);
        sejour(900005, "2025-02-10", "2025-02-12", {});

        b.executer(u"INSERT INTO Factures (Identifiant, NumFac, DateFact, PrixTotal) VALUES (990001, 'F-PARTAGEE', "
                   u"'2025-01-13', 200), (990002, 'F-2024', '2024-06-07', 100)"_qs);
        b.executer(u"INSERT INTO FactLig (Identifiant, IdFact, IdReserv, NumLig, Libelle) VALUES (9900001, 990001, "
                   u"900002, 1, 'Chambre'), (9900002, 990001, 900003, 2, 'Chambre'), (9900003, 990002, 900004, 1, "
                   u"'Chambre')"_qs);

        b.executer(u"INSERT INTO BonsCadeau (Identifiant, DateSaisie, PrixTotal, DejaPaye) VALUES (900, "
                   u"'2024-03-01', 150, 150), (901, '2025-01-05', 80, 80)"_qs);
        b.executer(u"INSERT INTO BonCHeb (Identifiant, IdBon, Qte) VALUES (9900, 900, 2), (9901, 901, 1)"_qs);
        b.executer(u"INSERT INTO BonCRepas (Identifiant, IdBon, Qte) VALUES (9900, 900, 2)"_qs);

        const auto recette = [&](int id, const char* jour, int idRef, double montant) {
            b.executer(u"INSERT INTO DepRec (TypeEcr, Identifiant, DateEcr, Montant, Libelle, IdRef) VALUES (1, ?, ?, "
                       u"?, 'Acompte', ?)"_qs,
                {id, QString::fromLatin1(jour), montant, idRef});
        };
        recette(9000001, "2024-12-05", 900005, 30); // the December deposit of a February stay
        recette(9000002, "2024-06-01", 900004, 100);
        recette(9000003, "2024-03-01", -900, 150);
        recette(9000004, "2024-12-20", -901, 80);
        b.executer(u"UPDATE Reservation SET DejaPaye = 30 WHERE Identifiant = 900005"_qs);
        // A night left behind by an older version, of no reservation: never lost.
        b.executer(u"INSERT INTO Planning (Jour, IdReservation, IdPrest, IdTarif, Etat) VALUES ('2025-03-03', "
                   u"990000, 9100, 1, 0)"_qs);
    }
};

} // namespace velorin::test
