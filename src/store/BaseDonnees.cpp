#include "store/BaseDonnees.h"

#include "base/Erreur.h"
#include "store/Dialecte.h"
#include "store/Endommagement.h"
#include "store/ErreursSql.h"
#include "store/PendantRequetes.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <map>

namespace velorin {

namespace {
QAtomicInt compteurConnexions;

// SQLite's reports of pages it could not read, whichever connection met them: a statement
// whose rows stop early at a damaged page returns no error to the code that reads them, but
// SQLite reports it through its log.
QAtomicInt signalementsEndommagement;

void journalSqlite(void*, int code, const char*)
{
    const int primaire = code & 0xff;
    if (primaire == SQLITE_CORRUPT || primaire == SQLITE_NOTADB) signalementsEndommagement.ref();
}

// The log is set before SQLite's first use, while the program loads.
[[maybe_unused]] const bool journalInstalle = sqlite3_config(SQLITE_CONFIG_LOG, journalSqlite, nullptr) == SQLITE_OK;

// The primary result code of an error, or 0.
int codePrimaire(const QSqlError& erreur)
{
    bool numerique = false;
    const int code = erreur.nativeErrorCode().toInt(&numerique) & 0xff;
    return numerique ? code : 0;
}

bool codeEndommagement(int code)
{
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// A full disk, or a write (or read) the system refuses.
bool codeEcritureImpossible(int code)
{
    return code == SQLITE_FULL || code == SQLITE_IOERR;
}

QString texteEndommagee(const QString& fichier, bool ecriture)
{
    return u"le fichier de données "_qs + QDir::toNativeSeparators(fichier)
        + (ecriture ? u" ne peut plus être écrit"_qs : u" est endommagé"_qs)
        + u" : le programme n'y lit ni n'y écrit plus rien"_qs;
}

// Texts in the order of a French dictionary: letter case and accents count only between
// otherwise equal words ("Céline" before "Chloé", "van den Berg" before "Willems").
int comparerEnFrancais(void*, int longueurA, const void* a, int longueurB, const void* b)
{
    return dialecte::comparaisonFrancaise(QStringView(static_cast<const char16_t*>(a), longueurA / 2),
        QStringView(static_cast<const char16_t*>(b), longueurB / 2));
}

void installerTriFrancais(const QSqlDatabase& db)
{
    const QVariant poignee = db.driver()->handle();
    if (!poignee.isValid() || qstrcmp(poignee.typeName(), "sqlite3*") != 0) return;
    sqlite3* connexion = *static_cast<sqlite3* const*>(poignee.constData());
    if (!connexion) return;
    const QByteArray nom = dialecte::nomTriFrancais().toLatin1();
    sqlite3_create_collation_v2(connexion, nom.constData(), SQLITE_UTF16, nullptr, comparerEnFrancais, nullptr);
}

ActionEndommagement& actionEndommagement()
{
    static ActionEndommagement action;
    return action;
}

// The state of each open connection, by its name.
struct EtatConnexion {
    bool endommagee = false;
    bool ecritureImpossible = false;
    int signalementsVus = 0; // SQLite's reports of damaged pages already weighed for it
};

QHash<QString, EtatConnexion>& etats()
{
    static QHash<QString, EtatConnexion> tous;
    return tous;
}

void declarerEndommagee(BaseDonnees& base, bool ecriture = false)
{
    EtatConnexion& etat = etats()[base.nomConnexion()];
    if (etat.endommagee) return;
    etat.endommagee = true;
    etat.ecritureImpossible = ecriture;
    // The statements kept prepared end here: they read nothing more.
    base.terminerPreparees();
    if (actionEndommagement()) actionEndommagement()(base);
}

void noterErreur(BaseDonnees& base, const QSqlError& erreur)
{
    // The server keeps its own files sound; a lost connection fails each statement by itself.
    if (base.surServeur()) return;
    const int code = codePrimaire(erreur);
    if (codeEndommagement(code) || codeEcritureImpossible(code)) declarerEndommagee(base, codeEcritureImpossible(code));
}

// Refuses a statement on a damaged file; after SQLite reported a damaged page anywhere, checks
// this file once before going on.
void verifierEtat(BaseDonnees& base)
{
    EtatConnexion& etat = etats()[base.nomConnexion()];
    if (etat.endommagee) throw Erreur(texteEndommagee(base.fichier(), etat.ecritureImpossible));
    if (base.surServeur()) return;
    const int signalements = signalementsEndommagement.loadAcquire();
    if (signalements == etat.signalementsVus || !base.estOuverte() || PendantRequetes::enCours(base.nomConnexion()))
        return;
    // A page met damaged somewhere: this file is checked once for it, before anything more is
    // read from it or written into it.
    const QString rapport = controleRapide(base);
    etats()[base.nomConnexion()].signalementsVus = signalementsEndommagement.loadAcquire();
    if (rapport.isEmpty()) return;
    declarerEndommagee(base);
    throw Erreur(texteEndommagee(base.fichier(), false));
}

// The values as the server takes them: Booleans are stored as 0/1 numbers there too.
QVariant valeurLiee(Moteur moteur, const QVariant& valeur)
{
    if (moteur == Moteur::PostgreSQL && valeur.typeId() == QMetaType::Bool) return valeur.toBool() ? 1 : 0;
    return valeur;
}

// The rows of a statement run on the server, copied out of it so that the statement stays
// prepared for its next run while the caller reads them (the driver sends PREPARE, EXECUTE and
// DEALLOCATE for each statement otherwise: three round trips instead of one).
class LignesLues : public QSqlResult {
public:
    LignesLues(const QSqlDriver* pilote, QSqlQuery& source)
        : QSqlResult(pilote)
        , record_(source.record())
        , lignesTouchees_(source.numRowsAffected())
    {
        setQuery(source.lastQuery());
        setSelect(source.isSelect());
        if (source.isSelect()) {
            const int colonnes = record_.count();
            while (source.next()) {
                QVariantList ligne;
                ligne.reserve(colonnes);
                for (int i = 0; i < colonnes; ++i) ligne.append(source.value(i));
                lignes_.append(std::move(ligne));
            }
        }
        source.finish();
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant data(int i) override { return lignes_.at(at()).value(i); }
    bool isNull(int i) override { return data(i).isNull(); }
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override
    {
        if (i < 0 || i >= lignes_.size()) return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(static_cast<int>(lignes_.size()) - 1); }
    int size() override { return isSelect() ? static_cast<int>(lignes_.size()) : -1; }
    int numRowsAffected() override { return lignesTouchees_; }
    QSqlRecord record() const override { return record_; }

private:
    QSqlRecord record_;
    int lignesTouchees_ = -1;
    QList<QVariantList> lignes_;
};

// Statements with values kept prepared on a server connection, beyond which they are all
// released (texts built with a varying number of values would otherwise pile up).
constexpr std::size_t maxPrepareesServeur = 400;

// A statement that may create, drop or rename tables.
bool changeStructure(const QString& sql)
{
    const QString debut = sql.trimmed().left(8).toUpper();
    return debut.startsWith(QLatin1String("CREATE")) || debut.startsWith(QLatin1String("DROP"))
        || debut.startsWith(QLatin1String("ALTER"));
}

// Runs a statement with values on the server, kept prepared in gardees by its text; lier
// binds its values, echec makes the error thrown.
template <typename Lier, typename Echec>
QSqlQuery executerGardee(BaseDonnees& base, std::map<QString, std::unique_ptr<QSqlQuery>>& gardees, const QString& sql,
    Lier lier, Echec echec)
{
    for (int essai = 0;; ++essai) {
        auto trouvee = gardees.find(sql);
        const bool reprise = trouvee != gardees.end();
        if (!reprise) {
            if (gardees.size() >= maxPrepareesServeur) gardees.clear();
            auto nouvelle = std::make_unique<QSqlQuery>(base.db());
            // The server's driver reads a forward-only result row by row and loses it when
            // another statement runs meanwhile: there the rows are read at once.
            nouvelle->setForwardOnly(false);
            if (!nouvelle->prepare(sql)) {
                const QSqlError erreur = nouvelle->lastError();
                noterErreur(base, erreur);
                throw echec(texteErreurSql(erreur));
            }
            trouvee = gardees.emplace(sql, std::move(nouvelle)).first;
        }
        QSqlQuery& requete = *trouvee->second;
        lier(requete);
        if (!requete.exec()) {
            const QSqlError erreur = requete.lastError();
            gardees.erase(trouvee);
            // Another workstation changed a table the kept plan reads ("cached plan must not
            // change result type"): prepared again, once, unless inside a transaction (which
            // the failure ended).
            if (reprise && essai == 0 && base.profondeurTransaction() == 0
                && erreur.nativeErrorCode() == QLatin1String("0A000"))
                continue;
            noterErreur(base, erreur);
            throw echec(texteErreurSql(erreur));
        }
        QSqlQuery lignes(new LignesLues(requete.driver(), requete));
        // Their plans may name what changed.
        if (changeStructure(sql)) gardees.clear();
        return lignes;
    }
}

} // namespace

// The statements kept prepared, by their text; each one belongs to the open connection.
struct BaseDonnees::Preparees {
    std::map<QString, std::unique_ptr<QSqlQuery>> requetes;
    // On the server, the statements with values that executer() ran, by their text: each run
    // again sends only its values.
    std::map<QString, std::unique_ptr<QSqlQuery>> serveur;
    // The tables' names by their lower-case form, as read at these versions of the schema
    // (the database's and the temporary one's).
    QHash<QString, QString> tables;
    qint64 versionMain = -1;
    qint64 versionTemp = -1;
    // On the server: the list above is read again after a change of structure.
    bool tablesLues = false;
};

BaseDonnees::BaseDonnees()
    : preparees_(std::make_unique<Preparees>())
    , nomConnexion_(QStringLiteral("velorin_%1").arg(compteurConnexions.fetchAndAddRelaxed(1)))
{
}

BaseDonnees::~BaseDonnees()
{
    fermer();
}

void BaseDonnees::ouvrir(const QString& fichier)
{
    fermer();
    // A database in memory has no folder; Qt would take ":memory:" for a resource path and
    // create a folder named ":" in the working directory.
    if (fichier != QLatin1String(":memory:")) QDir().mkpath(QFileInfo(fichier).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomConnexion_);
        db.setDatabaseName(fichier);
        // Another workstation may hold the write lock for a moment: wait for it.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (!db.open()) {
            const QString texte = texteErreurSql(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nomConnexion_);
            throw Erreur(texte);
        }
        installerTriFrancais(db);
    }
    fichier_ = fichier;
    moteur_ = Moteur::SQLite;
    serveur_ = {};
    // Reports made before this file was opened do not concern it.
    etats()[nomConnexion_] = {false, false, signalementsEndommagement.loadAcquire()};
}

void BaseDonnees::ouvrirEnMemoire()
{
    ouvrir(QStringLiteral(":memory:"));
}

void BaseDonnees::ouvrirServeur(const ParamServeur& serveur)
{
    fermer();
    static const QRegularExpression nomSimple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!nomSimple.match(serveur.schema).hasMatch())
        throw Erreur(u"Le nom de schéma \""_qs + serveur.schema + u"\" est incorrect."_qs);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nomConnexion_);
        db.setHostName(serveur.hote);
        db.setPort(serveur.port);
        db.setDatabaseName(serveur.base);
        db.setUserName(serveur.utilisateur);
        db.setPassword(serveur.motPasse);
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=Velorin"));
        if (!db.open()) {
            const QString texte = texteErreurSql(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nomConnexion_);
            throw Erreur(u"Connexion au serveur de données impossible : "_qs + texte);
        }
    }
    moteur_ = Moteur::PostgreSQL;
    serveur_ = serveur;
    fichier_ = serveur.base + (serveur.schema == u"public"_qs ? QString() : u" ("_qs + serveur.schema + u")"_qs)
        + u" sur "_qs + (serveur.hote.isEmpty() ? u"localhost"_qs : serveur.hote) + u":"_qs
        + QString::number(serveur.port);
    etats()[nomConnexion_] = {false, false, 0};
    try {
        // Messages of the server in its own words are left out; errors come through as errors.
        executer(QStringLiteral("SET client_min_messages = warning"));
        // Another workstation may hold the write lock for a moment: wait for it, as on SQLite.
        executer(QStringLiteral("SET lock_timeout = '30s'"));
        if (!valeur(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), {serveur.schema.toLower()})
                 .isValid())
            // Two workstations may be the first at once.
            executer(u"CREATE SCHEMA IF NOT EXISTS "_qs + dialecte::identifiant(moteur_, serveur.schema));
        executer(u"SET search_path TO "_qs + dialecte::identifiant(moteur_, serveur.schema));
        preparerServeur();
    } catch (...) {
        fermer();
        throw;
    }
}

void BaseDonnees::preparerServeur()
{
    // Cheap to ask at each connection; created once, under the write lock, by whichever
    // workstation connects first.
    const auto present = [this] {
        return valeur(
                   QStringLiteral("SELECT (SELECT COUNT(*) FROM pg_collation WHERE collnamespace = "
                                  "current_schema()::regnamespace AND collname IN ('francais', 'nocase')) "
                                  "+ (SELECT COUNT(*) FROM pg_proc WHERE pronamespace = current_schema()::regnamespace "
                                  "AND proname IN ('total', 'min', 'max', 'round'))"))
                   .toInt()
            == 2 + 4;
    };
    if (present()) return;
    Transaction transaction(*this);
    if (!present())
        for (const QString& sql : dialecte::preparationServeur()) executer(sql);
    transaction.valider();
}

void BaseDonnees::fermer()
{
    // A statement must not outlive its connection.
    preparees_->requetes.clear();
    preparees_->serveur.clear();
    preparees_->tables.clear();
    preparees_->versionMain = preparees_->versionTemp = -1;
    preparees_->tablesLues = false;
    if (!QSqlDatabase::contains(nomConnexion_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(nomConnexion_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(nomConnexion_);
    fichier_.clear();
    profondeur_ = 0;
    echecTransaction_.clear();
}

bool BaseDonnees::estOuverte() const
{
    return QSqlDatabase::contains(nomConnexion_) && QSqlDatabase::database(nomConnexion_, false).isOpen();
}

QSqlDatabase BaseDonnees::db() const
{
    if (!estOuverte()) throw Erreur(QStringLiteral("La base de données n'est pas ouverte."));
    // SQLite forbids it while the connection is inside one of its statements.
    if (PendantRequetes::enCours(nomConnexion_))
        throw Erreur(QStringLiteral("La base de données est occupée par une opération en cours."));
    return QSqlDatabase::database(nomConnexion_, false);
}

Erreur BaseDonnees::echec(const QString& texte)
{
    // On the server a failed statement leaves its transaction refusing everything until it is
    // rolled back: the statements that follow fail with the first failure's reason.
    if (moteur_ == Moteur::PostgreSQL && profondeur_ > 0 && echecTransaction_.isEmpty()) echecTransaction_ = texte;
    return Erreur(texte);
}

void BaseDonnees::verifierTransaction() const
{
    if (moteur_ == Moteur::PostgreSQL && !echecTransaction_.isEmpty()) throw Erreur(echecTransaction_);
}

QSqlQuery BaseDonnees::executer(const QString& sql, const QVariantList& valeurs)
{
    verifierEtat(*this);
    verifierTransaction();
    if (moteur_ == Moteur::PostgreSQL) {
        if (valeurs.isEmpty()) return executerDirect(sql);
        QSqlQuery lignes = executerGardee(
            *this, preparees_->serveur, sql,
            [&](QSqlQuery& q) {
                for (int i = 0; i < valeurs.size(); ++i) q.bindValue(i, valeurLiee(moteur_, valeurs.at(i)));
            },
            [this](const QString& texte) { return echec(texte); });
        if (changeStructure(sql)) preparees_->tablesLues = false;
        return lignes;
    }
    QSqlQuery requete(db());
    requete.setForwardOnly(true);
    if (!requete.prepare(sql)) {
        noterErreur(*this, requete.lastError());
        throw echec(texteErreurSql(requete.lastError()));
    }
    for (int i = 0; i < valeurs.size(); ++i) requete.bindValue(i, valeurLiee(moteur_, valeurs.at(i)));
    if (!requete.exec()) {
        noterErreur(*this, requete.lastError());
        throw echec(texteErreurSql(requete.lastError()));
    }
    return requete;
}

QSqlQuery BaseDonnees::executer(const QString& sql, const QVariantMap& valeurs)
{
    verifierEtat(*this);
    verifierTransaction();
    const auto lier = [&](QSqlQuery& q) {
        for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) {
            const QString nom = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
            q.bindValue(nom, valeurLiee(moteur_, it.value()));
        }
    };
    if (moteur_ == Moteur::PostgreSQL) {
        if (valeurs.isEmpty()) return executerDirect(sql);
        QSqlQuery lignes = executerGardee(
            *this, preparees_->serveur, sql, lier, [this](const QString& texte) { return echec(texte); });
        if (changeStructure(sql)) preparees_->tablesLues = false;
        return lignes;
    }
    QSqlQuery requete(db());
    requete.setForwardOnly(true);
    if (!requete.prepare(sql)) {
        noterErreur(*this, requete.lastError());
        throw echec(texteErreurSql(requete.lastError()));
    }
    lier(requete);
    if (!requete.exec()) {
        noterErreur(*this, requete.lastError());
        throw echec(texteErreurSql(requete.lastError()));
    }
    return requete;
}

QSqlQuery BaseDonnees::executerDirect(const QString& sql)
{
    // The server prepares only queries and changes of rows: a statement without values (a
    // structure change, a transaction's step, a setting) is sent as it is.
    QSqlQuery requete(db());
    // The embedded engine's settings (journal, synchronous writes, cache) mean nothing to the
    // server: such a statement reads no row.
    if (sql.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive)) {
        if (!requete.exec(QStringLiteral("SELECT 1 WHERE false"))) throw echec(texteErreurSql(requete.lastError()));
        return requete;
    }
    if (!requete.exec(changeStructure(sql) ? dialecte::structurePourServeur(sql) : sql))
        throw echec(texteErreurSql(requete.lastError()));
    if (changeStructure(sql)) {
        preparees_->tablesLues = false;
        // Their plans may name what changed.
        preparees_->serveur.clear();
        for (const QString& nom : dialecte::nomsPourServeur(sql)) {
            QSqlQuery commentaire(db());
            if (!commentaire.exec(nom)) throw echec(texteErreurSql(commentaire.lastError()));
        }
    }
    return requete;
}

QSqlQuery& BaseDonnees::executerPreparee(const QString& sql, const QVariantList& valeurs)
{
    verifierEtat(*this);
    verifierTransaction();
    if (moteur_ == Moteur::PostgreSQL && valeurs.isEmpty()) {
        // Kept all the same, so that the caller's finish() reaches the statement it ran.
        auto& direct = preparees_->requetes[QStringLiteral("\n\n") + sql];
        direct = std::make_unique<QSqlQuery>(executerDirect(sql));
        return *direct;
    }
    auto& requete = preparees_->requetes[sql];
    if (!requete) {
        auto nouvelle = std::make_unique<QSqlQuery>(db());
        nouvelle->setForwardOnly(moteur_ == Moteur::SQLite);
        if (!nouvelle->prepare(sql)) {
            const QSqlError erreur = nouvelle->lastError();
            preparees_->requetes.erase(sql);
            noterErreur(*this, erreur);
            throw echec(texteErreurSql(erreur));
        }
        requete = std::move(nouvelle);
    }
    QSqlQuery& q = *requete;
    for (int i = 0; i < valeurs.size(); ++i) q.bindValue(i, valeurLiee(moteur_, valeurs.at(i)));
    if (!q.exec()) {
        const QSqlError erreur = q.lastError();
        q.finish();
        noterErreur(*this, erreur);
        throw echec(texteErreurSql(erreur));
    }
    return q;
}

bool baseEndommagee(const BaseDonnees& base)
{
    return etats().value(base.nomConnexion()).endommagee;
}

bool ecritureImpossible(const BaseDonnees& base)
{
    return etats().value(base.nomConnexion()).ecritureImpossible;
}

void setSurEndommagement(ActionEndommagement action)
{
    actionEndommagement() = std::move(action);
}

QString controleRapide(BaseDonnees& base)
{
    // The server checks its own pages.
    if (base.surServeur()) return {};
    QStringList lignes;
    QSqlQuery requete(base.db());
    requete.setForwardOnly(true);
    if (!requete.exec(QStringLiteral("PRAGMA quick_check"))) return texteErreurSql(requete.lastError());
    while (requete.next()) lignes.append(requete.value(0).toString());
    if (requete.lastError().isValid()) lignes.append(texteErreurSql(requete.lastError()));
    return lignes == QStringList{QStringLiteral("ok")} ? QString() : lignes.join(QLatin1Char('\n'));
}

void BaseDonnees::terminerPreparees()
{
    for (auto& [sql, requete] : preparees_->requetes)
        if (requete) requete->finish();
}

QVariant BaseDonnees::valeur(const QString& sql, const QVariantList& valeurs)
{
    QSqlQuery requete = executer(sql, valeurs);
    return requete.next() ? requete.value(0) : QVariant();
}

QStringList BaseDonnees::tables() const
{
    if (moteur_ == Moteur::SQLite) return db().tables(QSql::Tables);
    // The tables of the connection's schema and its temporary tables, by their names alone.
    QStringList noms;
    QSqlQuery requete(db());
    // Their names as stored (lower case): statements may quote them.
    if (!requete.exec(QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relkind IN ('r', 'p') "
                                     "AND (c.relnamespace = current_schema()::regnamespace "
                                     "OR c.relnamespace = pg_my_temp_schema())")))
        throw Erreur(texteErreurSql(requete.lastError()));
    while (requete.next()) noms.append(requete.value(0).toString());
    return noms;
}

void BaseDonnees::lireTablesServeur() const
{
    preparees_->tables.clear();
    for (const QString& nom : tables()) preparees_->tables.insert(nom.toLower(), nom);
    preparees_->tablesLues = true;
}

QStringList BaseDonnees::colonnesTexte(const QString& table)
{
    QStringList noms;
    if (moteur_ == Moteur::SQLite) return noms;
    QSqlQuery requete
        = executer(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                  "AND attnum > 0 AND NOT attisdropped "
                                  "AND atttypid IN ('text'::regtype, 'varchar'::regtype, 'bpchar'::regtype)"),
            {dialecte::identifiant(moteur_, table)});
    while (requete.next()) noms.append(requete.value(0).toString().toLower());
    return noms;
}

QList<std::pair<QString, QString>> BaseDonnees::typesDeclares(const QString& table)
{
    QList<std::pair<QString, QString>> types;
    if (moteur_ == Moteur::SQLite) {
        QSqlQuery info = executer(u"PRAGMA table_info("_qs + dialecte::identifiant(moteur_, table) + u")"_qs);
        while (info.next()) types.append({info.value(1).toString(), info.value(2).toString()});
        return types;
    }
    QSqlQuery info = executer(QStringLiteral("SELECT COALESCE(col_description(attrelid, attnum), attname), "
                                             "format_type(atttypid, atttypmod) FROM pg_attribute "
                                             "WHERE attrelid = to_regclass(?) AND attnum > 0 AND NOT attisdropped "
                                             "AND attname <> ? ORDER BY attnum"),
        {dialecte::identifiant(moteur_, table), dialecte::colonneLigne()});
    static const QRegularExpression varchar(QStringLiteral("^character varying\\((\\d+)\\)$"));
    while (info.next()) {
        const QString type = info.value(1).toString();
        QString declare = type.toUpper();
        if (const auto trouve = varchar.match(type); trouve.hasMatch())
            declare = u"CHAR("_qs + trouve.captured(1) + u")"_qs;
        else if (type == u"smallint"_qs)
            declare = u"BOOLEAN"_qs;
        else if (type == u"integer"_qs || type == u"bigint"_qs)
            declare = u"INTEGER"_qs;
        else if (type == u"double precision"_qs || type == u"real"_qs)
            declare = u"FLOAT"_qs;
        else if (type.startsWith(u"time"_qs))
            declare = u"TIME"_qs;
        types.append({info.value(0).toString(), declare});
    }
    return types;
}

QList<BaseDonnees::Index> BaseDonnees::index(const QString& table)
{
    QList<Index> liste;
    if (moteur_ == Moteur::SQLite) {
        QList<Index> lus;
        {
            QSqlQuery requete = executer(u"PRAGMA index_list("_qs + dialecte::identifiant(moteur_, table) + u")"_qs);
            while (requete.next())
                lus.append({requete.value(QStringLiteral("name")).toString(), {},
                    requete.value(QStringLiteral("origin")).toString() == QLatin1String("c")});
        }
        for (Index& index : lus) {
            QSqlQuery colonnes
                = executer(u"PRAGMA index_info("_qs + dialecte::identifiant(moteur_, index.nom) + u")"_qs);
            while (colonnes.next()) index.colonnes.append(colonnes.value(QStringLiteral("name")).toString());
            liste.append(index);
        }
        return liste;
    }
    // The indexes of constraints (the identity column's primary key) are not the description's.
    QSqlQuery requete = executer(QStringLiteral("SELECT i.relname, a.attname, "
                                                "NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.oid) "
                                                "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                                                "JOIN pg_class t ON t.oid = x.indrelid "
                                                "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, n) "
                                                "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
                                                "WHERE t.oid = to_regclass(?) ORDER BY i.relname, k.n"),
        {dialecte::identifiant(moteur_, table)});
    while (requete.next()) {
        const QString nom = requete.value(0).toString();
        if (liste.isEmpty() || liste.last().nom != nom) liste.append({nom, {}, requete.value(2).toBool()});
        liste.last().colonnes.append(requete.value(1).toString());
    }
    return liste;
}

QString BaseDonnees::nomTable(const QString& table) const
{
    // Asked before many statements of per-row work: the names read once are kept while the
    // schema's versions (SQLite's own counters of its changes, whichever connection made them)
    // stay the same. On the server, until this connection changes a structure; a table not
    // found makes the list read again, in case another workstation created it.
    if (moteur_ == Moteur::PostgreSQL) {
        if (!preparees_->tablesLues) lireTablesServeur();
        auto trouve = preparees_->tables.constFind(table.toLower());
        if (trouve == preparees_->tables.cend()) {
            lireTablesServeur();
            trouve = preparees_->tables.constFind(table.toLower());
        }
        return trouve != preparees_->tables.cend() ? trouve.value() : QString();
    }
    const QSqlDatabase base = db();
    const auto version = [&](const QString& pragma) {
        auto& requete = preparees_->requetes[QStringLiteral("\n") + pragma];
        if (!requete) {
            auto nouvelle = std::make_unique<QSqlQuery>(base);
            nouvelle->setForwardOnly(true);
            if (!nouvelle->prepare(pragma)) throw Erreur(texteErreurSql(nouvelle->lastError()));
            requete = std::move(nouvelle);
        }
        QSqlQuery& q = *requete;
        if (!q.exec()) {
            const QSqlError erreur = q.lastError();
            q.finish();
            noterErreur(*const_cast<BaseDonnees*>(this), erreur);
            throw Erreur(texteErreurSql(erreur));
        }
        const qint64 valeur = q.next() ? q.value(0).toLongLong() : -1;
        q.finish();
        return valeur;
    };
    const qint64 versionMain = version(QStringLiteral("PRAGMA main.schema_version"));
    const qint64 versionTemp = version(QStringLiteral("PRAGMA temp.schema_version"));
    if (versionMain < 0 || versionTemp < 0 || versionMain != preparees_->versionMain
        || versionTemp != preparees_->versionTemp) {
        preparees_->tables.clear();
        for (const QString& nom : tables()) preparees_->tables.insert(nom.toLower(), nom);
        preparees_->versionMain = versionMain;
        preparees_->versionTemp = versionTemp;
    }
    const auto trouve = preparees_->tables.constFind(table.toLower());
    if (trouve != preparees_->tables.cend()) return trouve.value();
    // Names that differ beyond simple case folding are compared as before.
    for (auto it = preparees_->tables.cbegin(); it != preparees_->tables.cend(); ++it)
        if (it.value().compare(table, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

bool BaseDonnees::tableExiste(const QString& table) const
{
    return !nomTable(table).isEmpty();
}

QSqlRecord BaseDonnees::enregistrementVide(const QString& table) const
{
    if (moteur_ == Moteur::SQLite) return db().record(nomTable(table));
    // The server's driver takes a name written otherwise than in lower case for a quoted one.
    QSqlRecord enregistrement = db().record(nomTable(table).toLower());
    const int ligne = enregistrement.indexOf(dialecte::colonneLigne());
    if (ligne >= 0) enregistrement.remove(ligne);
    return enregistrement;
}

QStringList BaseDonnees::colonnes(const QString& table) const
{
    QStringList noms;
    if (moteur_ == Moteur::PostgreSQL) {
        // In the order of the table, the server's own row number aside.
        QSqlQuery requete(db());
        requete.prepare(QStringLiteral("SELECT COALESCE(col_description(attrelid, attnum), attname) "
                                       "FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                       "AND attnum > 0 AND NOT attisdropped AND attname <> ? ORDER BY attnum"));
        requete.bindValue(0, dialecte::identifiant(moteur_, table));
        requete.bindValue(1, dialecte::colonneLigne());
        if (!requete.exec()) throw Erreur(texteErreurSql(requete.lastError()));
        while (requete.next()) noms.append(requete.value(0).toString());
        return noms;
    }
    const QSqlRecord enregistrement = db().record(nomTable(table));
    for (int i = 0; i < enregistrement.count(); ++i) noms.append(enregistrement.fieldName(i));
    return noms;
}

void BaseDonnees::commencerTransaction()
{
    verifierEtat(*this);
    // The first level takes the write lock at once, so that two workstations never
    // interleave the reads and writes of one operation.
    // Save points open and close around per-row work: kept prepared.
    if (profondeur_ == 0 && moteur_ == Moteur::PostgreSQL) {
        executer(QStringLiteral("BEGIN"));
        try {
            executer(dialecte::verrouEcriture());
        } catch (...) {
            QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    } else if (profondeur_ == 0)
        executer(QStringLiteral("BEGIN IMMEDIATE"));
    else
        executerPreparee(QStringLiteral("SAVEPOINT niveau%1").arg(profondeur_)).finish();
    ++profondeur_;
}

void BaseDonnees::validerTransaction()
{
    if (profondeur_ <= 0) return;
    // Rows read in part within the transaction (a damaged page ends a read without an error
    // to its reader) are never committed: the check throws, and the transaction rolls back.
    verifierEtat(*this);
    --profondeur_;
    if (profondeur_ == 0)
        executer(QStringLiteral("COMMIT"));
    else
        executerPreparee(QStringLiteral("RELEASE niveau%1").arg(profondeur_)).finish();
}

void BaseDonnees::annulerTransaction()
{
    if (profondeur_ <= 0) return;
    --profondeur_;
    // Back at the save point (or out of the transaction), the server takes statements again.
    echecTransaction_.clear();
    // Also on a damaged file: what the transaction wrote goes back whatever happened.
    const auto annuler = [this](const QString& sql) {
        QSqlQuery requete(db());
        if (!requete.exec(sql)) throw Erreur(texteErreurSql(requete.lastError()));
    };
    if (profondeur_ == 0) {
        annuler(QStringLiteral("ROLLBACK"));
    } else {
        annuler(QStringLiteral("ROLLBACK TO niveau%1").arg(profondeur_));
        annuler(QStringLiteral("RELEASE niveau%1").arg(profondeur_));
    }
}

Transaction::Transaction(BaseDonnees& base)
    : base_(base)
{
    base_.commencerTransaction();
}

Transaction::~Transaction()
{
    if (terminee_) return;
    try {
        base_.annulerTransaction();
    } catch (...) {
        // Nothing more can be done while unwinding.
    }
}

void Transaction::valider()
{
    base_.validerTransaction();
    terminee_ = true;
}

} // namespace velorin
