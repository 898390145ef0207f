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
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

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
    const int code = codePrimaire(erreur);
    if (codeEndommagement(code) || codeEcritureImpossible(code)) declarerEndommagee(base, codeEcritureImpossible(code));
}

// Refuses a statement on a damaged file; after SQLite reported a damaged page anywhere, checks
// this file once before going on.
void verifierEtat(BaseDonnees& base)
{
    EtatConnexion& etat = etats()[base.nomConnexion()];
    if (etat.endommagee) throw Erreur(texteEndommagee(base.fichier(), etat.ecritureImpossible));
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

} // namespace

// The statements kept prepared, by their text; each one belongs to the open connection.
struct BaseDonnees::Preparees {
    std::map<QString, std::unique_ptr<QSqlQuery>> requetes;
    // The tables' names by their lower-case form, as read at these versions of the schema
    // (the database's and the temporary one's).
    QHash<QString, QString> tables;
    qint64 versionMain = -1;
    qint64 versionTemp = -1;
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
    // Reports made before this file was opened do not concern it.
    etats()[nomConnexion_] = {false, false, signalementsEndommagement.loadAcquire()};
}

void BaseDonnees::ouvrirEnMemoire()
{
    ouvrir(QStringLiteral(":memory:"));
}

void BaseDonnees::fermer()
{
    // A statement must not outlive its connection.
    preparees_->requetes.clear();
    preparees_->tables.clear();
    preparees_->versionMain = preparees_->versionTemp = -1;
    if (!QSqlDatabase::contains(nomConnexion_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(nomConnexion_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(nomConnexion_);
    fichier_.clear();
    profondeur_ = 0;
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

QSqlQuery BaseDonnees::executer(const QString& sql, const QVariantList& valeurs)
{
    verifierEtat(*this);
    QSqlQuery requete(db());
    requete.setForwardOnly(true);
    if (!requete.prepare(sql)) {
        noterErreur(*this, requete.lastError());
        throw Erreur(texteErreurSql(requete.lastError()));
    }
    for (int i = 0; i < valeurs.size(); ++i) requete.bindValue(i, valeurs.at(i));
    if (!requete.exec()) {
        noterErreur(*this, requete.lastError());
        throw Erreur(texteErreurSql(requete.lastError()));
    }
    return requete;
}

QSqlQuery BaseDonnees::executer(const QString& sql, const QVariantMap& valeurs)
{
    verifierEtat(*this);
    QSqlQuery requete(db());
    requete.setForwardOnly(true);
    if (!requete.prepare(sql)) {
        noterErreur(*this, requete.lastError());
        throw Erreur(texteErreurSql(requete.lastError()));
    }
    for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) {
        const QString nom = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        requete.bindValue(nom, it.value());
    }
    if (!requete.exec()) {
        noterErreur(*this, requete.lastError());
        throw Erreur(texteErreurSql(requete.lastError()));
    }
    return requete;
}

QSqlQuery& BaseDonnees::executerPreparee(const QString& sql, const QVariantList& valeurs)
{
    verifierEtat(*this);
    auto& requete = preparees_->requetes[sql];
    if (!requete) {
        auto nouvelle = std::make_unique<QSqlQuery>(db());
        nouvelle->setForwardOnly(true);
        if (!nouvelle->prepare(sql)) {
            const QSqlError erreur = nouvelle->lastError();
            preparees_->requetes.erase(sql);
            noterErreur(*this, erreur);
            throw Erreur(texteErreurSql(erreur));
        }
        requete = std::move(nouvelle);
    }
    QSqlQuery& q = *requete;
    for (int i = 0; i < valeurs.size(); ++i) q.bindValue(i, valeurs.at(i));
    if (!q.exec()) {
        const QSqlError erreur = q.lastError();
        q.finish();
        noterErreur(*this, erreur);
        throw Erreur(texteErreurSql(erreur));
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
    return db().tables(QSql::Tables);
}

QString BaseDonnees::nomTable(const QString& table) const
{
    // Asked before many statements of per-row work: the names read once are kept while the
    // schema's versions (SQLite's own counters of its changes, whichever connection made them)
    // stay the same.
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

QStringList BaseDonnees::colonnes(const QString& table) const
{
    QStringList noms;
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
    if (profondeur_ == 0)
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
