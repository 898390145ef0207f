#pragma once

#include "base/Reglages.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velorin {

class BaseDonnees;

// The restore of a server installation's backup (a dump of one schema in pg_dump's custom
// format) into the schema of the installation, in two steps so that nothing changes until the
// data is known good:
// - preparer: the dump's table of contents is read and checked (one schema, named as our
//   schemas are; triggers, views, rules and functions other than ours are left out), the dump
//   is read whole and restored into a scratch schema of its own, whose every table must hold
//   the rows the dump holds. A failure drops the scratch schema.
// - remplacer: in one transaction, the installation's schema is dropped and the scratch schema
//   takes its name; the other workstations see the old data or the new one, never a mix.
// Each throws Erreur with a French text. The scratch schema is dropped when the object goes
// without remplacer having been called.
class RestaurationServeur {
public:
    RestaurationServeur(const ParamServeur& serveur, const QString& dossierTravail);
    ~RestaurationServeur();
    RestaurationServeur(const RestaurationServeur&) = delete;
    RestaurationServeur& operator=(const RestaurationServeur&) = delete;

    // tablesConnues: the tables the schema may hold (compared ignoring case); the others are
    // dropped from the scratch schema. Empty: none dropped. Returns what was left out or
    // dropped ("déclencheur Nom", "vue Nom", "fonction Nom", "table Nom"...).
    QStringList preparer(
        const QString& dump, const QStringList& tablesConnues = {}, const std::function<void()>& pendant = {});
    void remplacer();

    // The rows of each table as the dump holds them (after preparer).
    const QMap<QString, qint64>& lignesAttendues() const { return lignes_; }
    // The scratch schema's name, made of the installation's: a restore killed midway leaves it,
    // and the next one drops it first.
    static QString schemaProvisoire(const QString& schema);

private:
    void supprimerProvisoire();

    ParamServeur serveur_;
    QString dossierTravail_;
    std::unique_ptr<BaseDonnees> base_;
    QMap<QString, qint64> lignes_;
    bool pret_ = false;
    bool remplace_ = false;
};

} // namespace velorin
