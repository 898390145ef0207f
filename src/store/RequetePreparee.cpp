/*
 * Two helpers for repeated SQL. RequetePreparee prepares a forward-only query once and binds
 * values by position on each run, throwing Erreur with the driver's message on failure.
 * InsertionGroupee collects rows and writes them lignesParInstruction at a time through one reused
 * EcriturePreparee; terminer sends the remaining rows in a shorter statement of their own.
 */
#include "store/RequetePreparee.h"

#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/EcriturePreparee.h"
#include "store/ErreursSql.h"

#include <QSqlError>
#include <QStringList>

#include <algorithm>

namespace velorin {

RequetePreparee::RequetePreparee(BaseDonnees& base, const QString& sql)
    : requete_(base.db())
{
    requete_.setForwardOnly(true);
    if (!requete_.prepare(sql)) throw Erreur(texteErreurSql(requete_.lastError()));
}

QSqlQuery& RequetePreparee::executer(const QVariantList& valeurs)
{
    for (int i = 0; i < valeurs.size(); ++i) requete_.bindValue(i, valeurs.at(i));
    if (!requete_.exec()) throw Erreur(texteErreurSql(requete_.lastError()));
    return requete_;
}

InsertionGroupee::InsertionGroupee(
    BaseDonnees& base, const QString& debut, const QString& ligne, int lignesParInstruction)
    : base_(base)
    , debut_(debut)
    , ligne_(ligne)
    , lignesParInstruction_(std::max(1, lignesParInstruction))
{
}

InsertionGroupee::~InsertionGroupee() = default;

QString InsertionGroupee::instruction(int lignes) const
{
    QStringList valeurs;
    for (int i = 0; i < lignes; ++i) valeurs << ligne_;
    return debut_ + valeurs.join(QStringLiteral(", "));
}

void InsertionGroupee::ajouter(const QVariantList& valeurs)
{
    valeurs_ += valeurs;
    if (++enAttente_ < lignesParInstruction_) return;
    // The full-size statement is prepared on the first full batch and reused after that. For
    // example, with 32 rows per statement, 70 rows run it twice and leave 6 for terminer.
    if (!pleine_) pleine_ = std::make_unique<EcriturePreparee>(base_, instruction(lignesParInstruction_));
    pleine_->executer(valeurs_);
    valeurs_.clear();
    enAttente_ = 0;
}

void InsertionGroupee::terminer()
{
    if (enAttente_ == 0) return;
    EcriturePreparee(base_, instruction(enAttente_)).executer(valeurs_);
    valeurs_.clear();
    enAttente_ = 0;
}

} // namespace velorin
