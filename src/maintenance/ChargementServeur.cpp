/*
 * Restores a dump of one PostgreSQL schema into the installation's schema, in two calls. preparer
 * reads pg_restore's table of contents, keeps one schema's tables, sequences, constraints and
 * indexes and the program's own functions, and turns the dump into a SQL script while counting
 * each table's rows. It then runs the script with psql in one transaction, so the dump's schema
 * ends up under the scratch name, and compares each restored table's row count with the script's.
 * remplacer, which needs the connection preparer opened, swaps the scratch schema in for the
 * installation's. pret_ and remplace_ tell the destructor whether a scratch schema may be left to
 * drop.
 */
#include "maintenance/ChargementServeur.h"

#include "base/Erreur.h"
#include "maintenance/OutilsPostgres.h"
#include "store/BaseDonnees.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace velorin {

namespace {

// Our schemas are named so (BaseDonnees::ouvrirServeur, folded to lower case): such a name
// needs no quoting in the statements below.
bool nomSchemaSimple(const QString& nom)
{
    // A lower-case letter or underscore, then at most 62 more, for 63 characters at most: the
    // identifier length PostgreSQL keeps by default. Upper case fails, which is why the
    // constructor lowers the installation's schema.
    static const QRegularExpression motif(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return motif.match(nom).hasMatch();
}

QString guillemets(const QString& nom)
{
    // Table names come from the server and may hold any case or character: my"t becomes "my""t".
    return QLatin1Char('"') + QString(nom).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString schemaEcarte(const QString& schema)
{
    // The prefix is 15 characters, so with 48 kept the name stays within 63.
    return QStringLiteral("velorin_ecarte_") + schema.left(48);
}

QString schemaAncien(const QString& schema)
{
    // Also 15 + 48 = 63 characters.
    return QStringLiteral("velorin_ancien_") + schema.left(48);
}

// One line of pg_restore's table of contents: "id; oid oid TYPE schema name owner".
struct EntreeSommaire {
    QString ligne;
    QString type;
    QString schema;
    QString nom;
};

// The kinds of object a schema of ours holds, the longest first (a kind may start another's).
const QStringList& typesGardes()
{
    static const QStringList types{QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("FK CONSTRAINT"),
        QStringLiteral("SEQUENCE SET"), QStringLiteral("TABLE DATA"), QStringLiteral("CONSTRAINT"),
        QStringLiteral("COLLATION"), QStringLiteral("AGGREGATE"), QStringLiteral("FUNCTION"),
        QStringLiteral("SEQUENCE"), QStringLiteral("DEFAULT"), QStringLiteral("SCHEMA"), QStringLiteral("INDEX"),
        QStringLiteral("TABLE")};
    return types;
}

// The functions the program creates in its schemas (Dialecte: preparationServeur): total, the
// two-argument min and max, round.
bool fonctionGardee(const QString& type, const QString& nom)
{
    // The table of contents gives the argument list: "round(double precision, integer)" gives
    // "round".
    const QString nomSeul = nom.section(QLatin1Char('('), 0, 0);
    if (type == QLatin1String("AGGREGATE")) return nomSeul == QLatin1String("total");
    return nomSeul == QLatin1String("min") || nomSeul == QLatin1String("max") || nomSeul == QLatin1String("round");
}

// What is said of an object left out of the restore.
QString objetRetire(const QString& reste)
{
    static const QList<std::pair<QString, QString>> noms{
        {QStringLiteral("EVENT TRIGGER"), QStringLiteral("déclencheur")},
        {QStringLiteral("TRIGGER"), QStringLiteral("déclencheur")},
        {QStringLiteral("MATERIALIZED VIEW DATA"), QString()},
        {QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("vue")}, {QStringLiteral("VIEW"), QStringLiteral("vue")},
        {QStringLiteral("RULE"), QStringLiteral("règle")}, {QStringLiteral("FUNCTION"), QStringLiteral("fonction")},
        {QStringLiteral("PROCEDURE"), QStringLiteral("fonction")},
        {QStringLiteral("AGGREGATE"), QStringLiteral("fonction")}};
    for (const auto& [type, nom] : noms)
        if (reste.startsWith(type + QLatin1Char(' '))) {
            // The materialized view's data is not reported: the view itself already is.
            if (nom.isEmpty()) return {};
            // "schema name owner": the name without the schema and the owner.
            QStringList mots = reste.mid(type.size() + 1).split(QLatin1Char(' '));
            // The first word (schema) and the last (owner) are cut: "TRIGGER public velos maj
            // owner" gives "déclencheur velos maj".
            if (mots.size() >= 3) mots = mots.mid(1, mots.size() - 2);
            return nom + QLatin1Char(' ') + mots.join(QLatin1Char(' '));
        }
    // A kind not in the table is reported with the whole rest of its line.
    return QStringLiteral("objet ") + reste;
}

} // namespace

QString RestaurationServeur::schemaProvisoire(const QString& schema)
{
    // 19 characters of prefix and 44 of the name: 63 at most.
    return QStringLiteral("velorin_chargement_") + schema.toLower().left(44);
}

RestaurationServeur::RestaurationServeur(const ParamServeur& serveur, const QString& dossierTravail)
    : serveur_(serveur)
    , dossierTravail_(dossierTravail)
{
    // Lowered so the name passes nomSchemaSimple and matches pg_namespace, where the unquoted
    // names of the statements below are folded to lower case.
    serveur_.schema = serveur_.schema.toLower();
}

RestaurationServeur::~RestaurationServeur()
{
    // A scratch schema may exist only once pret_ is set, and remplacer has then renamed it away. A
    // destructor must not throw.
    if (pret_ && !remplace_) {
        try {
            supprimerProvisoire();
        } catch (const std::exception&) {
            // Dropped by the next restore.
        }
    }
}

void RestaurationServeur::supprimerProvisoire()
{
    // base_ is still null when the failure came before step 4; a connection is opened just for the
    // drop.
    if (!base_) {
        base_ = std::make_unique<BaseDonnees>();
        base_->ouvrirServeur(serveur_);
    }
    base_->executer(u"DROP SCHEMA IF EXISTS "_qs + schemaProvisoire(serveur_.schema) + u" CASCADE"_qs);
}

QStringList RestaurationServeur::preparer(
    const QString& dump, const QStringList& tablesConnues, const std::function<void()>& pendant)
{
    // The installation's schema is written unquoted into every statement below.
    if (!nomSchemaSimple(serveur_.schema))
        throw Erreur(QStringLiteral("le nom de schéma « %1 » est incorrect").arg(serveur_.schema));
    const QDir travail(dossierTravail_);
    QStringList retires;

    // 1. The table of contents: one schema, and only what our schemas hold.
    const QString sommaire = QString::fromUtf8(executerOutilPostgres(
        QStringLiteral("pg_restore"), {QStringLiteral("--list"), dump}, serveur_, delaiOutilCourt));
    QString schemaDump;
    QStringList gardees;
    QStringList tables;
    QStringList tablesAvecDonnees;
    QStringList schemasObjets;
    // Strips "id; oid oid " and captures the kind and what follows it.
    static const QRegularExpression debut(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
    const QStringList lignes = sommaire.split(QLatin1Char('\n'));
    for (const QString& ligne : lignes) {
        // The list's own comment lines begin with ";".
        if (ligne.trimmed().isEmpty() || ligne.startsWith(QLatin1Char(';'))) continue;
        const QRegularExpressionMatch trouve = debut.match(ligne);
        if (!trouve.hasMatch())
            throw Erreur(QStringLiteral("la sauvegarde n'est pas un export de schéma lisible (« %1 »)").arg(ligne));
        const QString reste = trouve.captured(1);
        EntreeSommaire entree;
        entree.ligne = ligne;
        // The first prefix that matches wins, so "TABLE DATA public velos owner" must meet "TABLE
        // DATA" before "TABLE".
        for (const QString& type : typesGardes())
            if (reste.startsWith(type + QLatin1Char(' '))) {
                entree.type = type;
                break;
            }
        if (entree.type.isEmpty()) {
            // Comments and rights are not restored (the installation's user owns everything).
            if (reste.startsWith(QLatin1String("COMMENT ")) || reste.startsWith(QLatin1String("ACL "))
                || reste.startsWith(QLatin1String("DEFAULT ACL ")))
                continue;
            // Lines left out of the kept list are not restored. Only what objetRetire names is
            // reported.
            const QString retire = objetRetire(reste);
            if (!retire.isEmpty()) retires.append(retire);
            continue;
        }
        const QStringList mots = reste.mid(entree.type.size() + 1).split(QLatin1Char(' '));
        entree.schema = mots.value(0);
        // The name is every word between schema and owner: "CONSTRAINT public velos velos_pkey
        // owner" gives "velos velos_pkey", "TABLE public velos owner" gives "velos".
        entree.nom = mots.size() >= 3 ? mots.mid(1, mots.size() - 2).join(QLatin1Char(' ')) : mots.value(1);
        if (entree.type == QLatin1String("SCHEMA")) {
            // Only one SCHEMA entry is allowed; its name is the one the dump creates.
            if (!schemaDump.isEmpty())
                throw Erreur(
                    QStringLiteral("la sauvegarde contient plusieurs schémas (%1, %2)").arg(schemaDump, entree.nom));
            schemaDump = entree.nom;
            if (!nomSchemaSimple(schemaDump))
                throw Erreur(QStringLiteral("le nom de schéma « %1 » de la sauvegarde est incorrect").arg(schemaDump));
        } else if ((entree.type == QLatin1String("FUNCTION") || entree.type == QLatin1String("AGGREGATE"))
            && !fonctionGardee(entree.type, entree.nom)) {
            retires.append(QStringLiteral("fonction ") + entree.nom);
            continue;
        }
        if (entree.type == QLatin1String("TABLE")) tables.append(entree.nom);
        if (entree.type == QLatin1String("TABLE DATA")) tablesAvecDonnees.append(entree.nom);
        gardees.append(entree.ligne);
        if (entree.type != QLatin1String("SCHEMA")) schemasObjets.append(entree.schema);
    }
    if (schemaDump.isEmpty()) throw Erreur(QStringLiteral("la sauvegarde ne contient pas de schéma de données"));
    // Checked after the loop, since the dump's schema is known only once its SCHEMA entry has been
    // read.
    for (const QString& schema : std::as_const(schemasObjets))
        if (schema != schemaDump)
            throw Erreur(QStringLiteral("la sauvegarde contient des objets d'un autre schéma (%1)").arg(schema));

    // 2. The whole dump read into a script: damaged data fails here. The rows of each table
    // are counted on the way (one line each between COPY and its end mark).
    const QString liste = travail.filePath(QStringLiteral("sommaire.list"));
    const QString script = travail.filePath(QStringLiteral("restauration.sql"));
    {
        QFile f(liste);
        // One kept line per row, with a final newline, in the format --use-list reads.
        const QByteArray texte = gardees.join(QLatin1Char('\n')).toUtf8() + '\n';
        if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size() || !f.flush())
            throw Erreur(QStringLiteral("impossible d'écrire %1").arg(liste));
    }
    // Writes a script instead of touching the server; reading every entry makes a damaged dump
    // fail before any schema changes.
    executerOutilPostgres(QStringLiteral("pg_restore"),
        {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--no-comments"),
            QStringLiteral("--use-list=") + liste, QStringLiteral("--file=") + script, dump},
        serveur_, delaiOutilLong, pendant);
    lignes_.clear();
    {
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly)) throw Erreur(QStringLiteral("impossible de lire %1").arg(script));
        // In the script, each table's rows follow a "-- Data for Name: velos; Type: TABLE DATA;
        // ..." comment and "COPY ... FROM stdin;", one per line, ended by "\.". Three rows there
        // store velos → 3.
        const QByteArray marqueDonnees = "-- Data for Name: ";
        const QByteArray finNom = "; Type: TABLE DATA;";
        QString table;
        bool dansCopie = false;
        qint64 compte = 0;
        while (!f.atEnd()) {
            QByteArray ligne = f.readLine();
            if (ligne.endsWith('\n')) ligne.chop(1);
            if (dansCopie) {
                if (ligne == "\\.") {
                    lignes_.insert(table, compte);
                    dansCopie = false;
                    table.clear();
                } else {
                    ++compte;
                }
            } else if (ligne.startsWith(marqueDonnees) && ligne.contains(finNom)) {
                // The name is taken between the marker and "; Type: TABLE DATA;".
                table
                    = QString::fromUtf8(ligne.mid(marqueDonnees.size(), ligne.indexOf(finNom) - marqueDonnees.size()));
            } else if (!table.isEmpty() && ligne.startsWith("COPY ") && ligne.endsWith(" FROM stdin;")) {
                dansCopie = true;
                compte = 0;
            }
        }
        // The script ended inside a COPY block.
        if (dansCopie) throw Erreur(QStringLiteral("les données de la table %1 sont incomplètes").arg(table));
    }
    // Every TABLE DATA entry kept must have produced a count.
    for (const QString& table : std::as_const(tablesAvecDonnees))
        if (!lignes_.contains(table))
            throw Erreur(QStringLiteral("les données de la table %1 sont illisibles").arg(table));
    if (pendant) pendant();

    // 3. Restored into the scratch schema, in one transaction: the dump creates its schema under
    // its own name, which any schema of that name leaves for the time of the restore.
    const QString provisoire = schemaProvisoire(serveur_.schema);
    const QString ecarte = schemaEcarte(schemaDump);
    const QString avant = travail.filePath(QStringLiteral("avant.sql"));
    const QString apres = travail.filePath(QStringLiteral("apres.sql"));
    const auto ecrire = [](const QString& chemin, const QString& sql) {
        QFile f(chemin);
        const QByteArray texte = sql.toUtf8();
        if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size() || !f.flush())
            throw Erreur(QStringLiteral("impossible d'écrire %1").arg(chemin));
    };
    // Renames only when the schema exists, so that with ON_ERROR_STOP an absent schema does not
    // stop psql.
    const auto renommerSiPresent = [](const QString& de, const QString& vers) {
        return QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = '%1') THEN "
                              "ALTER SCHEMA %1 RENAME TO %2; END IF; END $$;\n")
            .arg(de, vers);
    };
    // Drops a scratch schema left by a killed restore and sets aside any schema with the dump's
    // name, possibly the installation's own, so that the dump can create it. The lock timeout
    // makes waiting on locks held elsewhere fail after 30 seconds.
    ecrire(avant,
        QStringLiteral("SET client_min_messages = warning;\nSET lock_timeout = '30s';\n"
                       "DROP SCHEMA IF EXISTS %1 CASCADE;\n")
                .arg(provisoire)
            + renommerSiPresent(schemaDump, ecarte));
    // The restored schema takes the scratch name and the set-aside schema gets its own back, all
    // within psql's single transaction.
    ecrire(apres,
        QStringLiteral("ALTER SCHEMA %1 RENAME TO %2;\n").arg(schemaDump, provisoire)
            + renommerSiPresent(ecarte, schemaDump));
    // Set before psql runs, so that from here on the catch or the destructor drops whatever was
    // created.
    pret_ = true;
    try {
        executerOutilPostgres(QStringLiteral("psql"),
            {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--set=ON_ERROR_STOP=1"),
                QStringLiteral("--single-transaction"), QStringLiteral("--file=") + avant,
                QStringLiteral("--file=") + script, QStringLiteral("--file=") + apres},
            serveur_, delaiOutilLong, pendant);
        QFile::remove(script);

        // 4. Every table of the scratch schema holds the rows of the dump.
        base_ = std::make_unique<BaseDonnees>();
        base_->ouvrirServeur(serveur_);
        QStringList restaurees;
        QSqlQuery requete
            = base_->executer(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = ?"), {provisoire});
        while (requete.next()) restaurees.append(requete.value(0).toString());
        // Frees the result before further statements on the same connection.
        requete.finish();
        for (const QString& table : std::as_const(tables))
            if (!restaurees.contains(table))
                throw Erreur(QStringLiteral("la table %1 n'a pas été restaurée").arg(table));
        for (const QString& table : std::as_const(restaurees)) {
            // A table without a TABLE DATA entry is expected to be empty.
            const qint64 attendues = lignes_.value(table, 0);
            const qint64 trouvees
                = base_->valeur(u"SELECT count(*) FROM "_qs + provisoire + QLatin1Char('.') + guillemets(table))
                      .toLongLong();
            if (trouvees != attendues)
                throw Erreur(QStringLiteral("la table %1 restaurée compte %2 lignes au lieu de %3")
                                 .arg(table)
                                 .arg(trouvees)
                                 .arg(attendues));
            // Unknown tables are dropped only after their count matched; CASCADE also drops what
            // depends on them.
            if (!tablesConnues.isEmpty() && !tablesConnues.contains(table, Qt::CaseInsensitive)) {
                base_->executer(u"DROP TABLE "_qs + provisoire + QLatin1Char('.') + guillemets(table) + u" CASCADE"_qs);
                retires.append(QStringLiteral("table ") + table);
            }
        }
    } catch (...) {
        try {
            supprimerProvisoire();
            pret_ = false;
        } catch (const std::exception&) {
        }
        throw;
    }
    return retires;
}

void RestaurationServeur::remplacer()
{
    // Only after a preparer that succeeded, which opened base_.
    if (!pret_ || !base_) throw Erreur(QStringLiteral("aucune donnée restaurée à mettre en place"));
    const QString schema = serveur_.schema;
    const QString ancien = schemaAncien(schema);
    Transaction transaction(*base_);
    // An old schema left by an earlier swap would block the rename below.
    base_->executer(u"DROP SCHEMA IF EXISTS "_qs + ancien + u" CASCADE"_qs);
    // On a server without the installation's schema yet, there is nothing to set aside.
    if (base_->valeur(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), {schema}).isValid())
        base_->executer(u"ALTER SCHEMA "_qs + schema + u" RENAME TO "_qs + ancien);
    base_->executer(u"ALTER SCHEMA "_qs + schemaProvisoire(schema) + u" RENAME TO "_qs + schema);
    // The old data goes within the same transaction, so valider commits the swap and the drop
    // together.
    base_->executer(u"DROP SCHEMA IF EXISTS "_qs + ancien + u" CASCADE"_qs);
    transaction.valider();
    // The scratch name no longer exists, and the destructor must not drop anything.
    remplace_ = true;
    base_->fermer();
}

} // namespace velorin
