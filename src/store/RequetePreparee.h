#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

namespace velorin {

class BaseDonnees;
class EcriturePreparee;

// A statement prepared once and run many times with new values (bulk writes, reads
// repeated in a loop). Values are always bound; failures throw Erreur.
class RequetePreparee {
public:
    RequetePreparee(BaseDonnees& base, const QString& sql);

    // Binds the values in order (positional ? placeholders) and runs the statement.
    QSqlQuery& executer(const QVariantList& valeurs);
    QSqlQuery& requete() { return requete_; }

private:
    QSqlQuery requete_;
};

// Rows inserted several to a statement: each statement costs far more than a row, and a printout
// or an import writes thousands of them. `ligne` is one row's "(?, ?, ...)"; rows are sent as
// they fill a statement, the rest by terminer(), which must be called.
class InsertionGroupee {
public:
    InsertionGroupee(BaseDonnees& base, const QString& debut, const QString& ligne, int lignesParInstruction = 32);
    ~InsertionGroupee();
    InsertionGroupee(const InsertionGroupee&) = delete;
    InsertionGroupee& operator=(const InsertionGroupee&) = delete;

    void ajouter(const QVariantList& valeurs);
    void terminer();

private:
    QString instruction(int lignes) const;

    BaseDonnees& base_;
    QString debut_;
    QString ligne_;
    int lignesParInstruction_;
    int enAttente_ = 0;
    QVariantList valeurs_;
    std::unique_ptr<EcriturePreparee> pleine_;
};

} // namespace velorin
