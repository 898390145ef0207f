/*
 * Brings the tables of the program's databases into line with a description of their structure
 * kept in a folder beside the program. It creates the tables that are missing, adds described
 * columns and fills them by their default-value rule, and drops columns no longer described once a
 * copy of the database holds their values. It also drops indexes that differ from the description
 * and creates the missing ones. VerifierTables drives a run: it loads the description, lists the
 * tables in description order, checks the main and archive databases once, then verifies each
 * table while moving the progress bar. Errors gather in messages_ and are shown after each table.
 * copies_ and colonnesSupprimees_ last one run and feed the closing report, while indexManquants
 * is a separate start-up test telling whether a run is worth doing.
 */
#include "store/VerificationTables.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Progression.h"
#include "base/Reglages.h"
#include "base/Version.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DecisionVerification.h"
#include "store/Dialecte.h"
#include "store/Integrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace velorin {

namespace {
// Quotes a table, column or index name as the base's engine expects, through the dialect.
QString identifiant(const BaseDonnees& base, const QString& nom)
{
    return dialecte::identifiant(base.moteur(), nom);
}

// Small-letter copies, so that column lists compare without regard to case, both with contains()
// and with list equality.
QStringList enMinuscules(const QStringList& noms)
{
    QStringList resultat;
    for (const QString& nom : noms) resultat.append(nom.toLower());
    return resultat;
}

// The type's first letter in capitals, so "c" and "C" give 'C'. An empty type gives a null QChar,
// which matches none of the letters tested later.
QChar codeType(const QString& type)
{
    return type.isEmpty() ? QChar() : type.at(0).toUpper();
}

// Source table and column of a "S->C" rule.
std::pair<QString, QString> sourceEtColonne(const QString& texte, const QString& regle)
{
    // Splits at the first arrow: "Villes -> Nom" gives ("Villes", "Nom"). With no arrow the whole
    // text becomes the source and the column stays empty, which is refused. regle only serves the
    // message, so callers passing a part of a rule still report the whole rule.
    const int fleche = texte.indexOf(QLatin1String("->"));
    const QString source = texte.left(fleche).trimmed();
    const QString colonne = fleche < 0 ? QString() : texte.mid(fleche + 2).trimmed();
    if (source.isEmpty() || colonne.isEmpty())
        throw Erreur(u"La règle de valeur par défaut \""_qs + regle + u"\" est incorrecte."_qs);
    return {source, colonne};
}

// Puts the progress bar back as it was once the filling of a column is over.
class RestaurationBarre {
public:
    // Records the bar's maximum and position when built. A null bar is accepted, and then nothing
    // is restored.
    explicit RestaurationBarre(Progression* progression)
        : progression_(progression)
        , maximum_(progression ? progression->maximum() : 0)
        , position_(progression ? progression->position() : 0)
    {
    }
    // Runs also when an exception leaves the scope, so a failed conditional filling still gives
    // the table loop its own maximum and position back.
    ~RestaurationBarre()
    {
        if (!progression_) return;
        progression_->setMaximum(maximum_);
        progression_->setPosition(position_);
    }
    RestaurationBarre(const RestaurationBarre&) = delete;
    RestaurationBarre& operator=(const RestaurationBarre&) = delete;

private:
    Progression* progression_;
    int maximum_;
    int position_;
};
} // namespace

// Uses the running program's version, which a completed run records through VerifIni::terminer.
VerificationTables::VerificationTables(DMCommun& commun)
    : VerificationTables(commun, texteVersionProgramme())
{
}

// Takes the version to record as given.
VerificationTables::VerificationTables(DMCommun& commun, QString versionProgramme)
    : commun_(commun)
    , versionProgramme_(std::move(versionProgramme))
{
}

// The structure description is read from the "StructuresTables" subfolder of the program folder,
// both by a run and by indexManquants.
QString VerificationTables::dossierStructures(const QString& dossierProgramme)
{
    return QDir(dossierProgramme).filePath(QStringLiteral("StructuresTables"));
}

// ---------------------------------------------------------------- all tables

void VerificationTables::VerifierTables(Progression* progression)
{
    // Kept as a member so that evenements and remplirParCondition reach the bar. It is reset at
    // the end so that no later call uses it after this run.
    progression_ = progression;
    const QString donnees = commun_.dossierDonnees();
    // Without a data folder nothing is verified and VerifIni is never started.
    if (donnees.isEmpty()) return;
    VerifIni verif(donnees);
    try {
        // The run is marked as begun at the clock's current time. Every path through this try ends
        // in either terminer or abandonner.
        verif.commencer(commun_.services().horloge.maintenant());
        // Without the description only a message is shown, and the run then still reaches
        // terminer.
        if (!DescriptionStructures::presente(dossierStructures(commun_.dossierProgramme()))) {
            message(u"Le programme n'a pas pu vérifier les tables car il n'a pas trouvé la structure des tables."_qs);
        } else {
            if (progression_) progression_->setLibelle(u"Initialisation...."_qs);
            // A damaged description stops everything here, before the first change.
            description_.charger(dossierStructures(commun_.dossierProgramme()));
            // The table list comes before the integrity check, and the check comes before the
            // loop, because mettreAJourTable reads endommagees_ for every table.
            const QStringList tables = listeTables();
            verifierIntegriteBases();
            // One step per table: the position is the table's index before it is verified, and it
            // is set to the maximum once all are done.
            if (progression_) progression_->setMaximum(static_cast<int>(tables.size()));
            for (int i = 0; i < tables.size(); ++i) {
                if (progression_) {
                    progression_->setPosition(i);
                    progression_->setLibelle(u"Vérification de la table "_qs + tables.at(i));
                }
                // Lets the interface redraw between tables. A long run would otherwise leave the
                // window frozen.
                evenements();
                verifierTable(tables.at(i));
            }
            if (progression_) {
                progression_->setLibelle(u"La vérification des tables est terminée."_qs);
                progression_->setPosition(progression_->maximum());
            }
            evenements();
            // A short pause with the closing label shown.
            commun_.services().horloge.attendre(500);
        }
        verif.terminer(versionProgramme_);
    } catch (const std::exception& e) {
        // Messages are no longer held, so this one and any still queued appear at once.
        differer_ = false;
        message(u"Erreur pendant la vérification des tables : "_qs + texteErreur(e));
        // Version is not written: the next start verifies again.
        verif.abandonner();
    }
    // Whatever stopped the verification, the owner learns which values went and where they are kept.
    signalerSuppressions();
    // copieAvantVerification skips any key already in copies_. Clearing it makes the next run take
    // fresh copies.
    copies_.clear();
    progression_ = nullptr;
}

QStringList VerificationTables::listeTables()
{
    QStringList noms;
    try {
        // A description without a ValDef column has no default-value rules, and champsDecrits then
        // reads one column fewer.
        avecValDef_ = description_.base()
                          .colonnes(QStringLiteral("ChampDescription"))
                          .contains(QStringLiteral("ValDef"), Qt::CaseInsensitive);
        // In the description's order: a ValDef rule may read a table described before.
        QSqlQuery requete = description_.base().executer(
            QStringLiteral("SELECT NomTable, MIN(Ordre) AS Premier FROM ChampDescription "
                           "WHERE trim(coalesce(NomTable, '')) <> '' GROUP BY lower(NomTable) ORDER BY Premier"));
        while (requete.next()) noms.append(requete.value(0).toString().trimmed());
    } catch (const std::exception& e) {
        // A failure keeps the names read so far. The run goes on with that list, which may be
        // empty.
        message(u"Erreur pendant la préparation de la liste des tables : "_qs + texteErreur(e));
    }
    return noms;
}

void VerificationTables::verifierTable(const QString& table)
{
    // Messages raised while this table is verified are queued and shown together after it. A
    // failure of this table is reported and the next table is still verified.
    differer_ = true;
    try {
        BaseDonnees& base = commun_.baseDeTable(table);
        if (base.tableExiste(table))
            mettreAJourTable(base, table);
        else
            creerTable(base, table);
    } catch (const std::exception& e) {
        message(u"Erreur lors de la vérification de la table "_qs + table + u" : "_qs + texteErreur(e));
    }
    differer_ = false;
    afficherMessages();
}

QList<VerificationTables::Champ> VerificationTables::champsDecrits(const QString& table)
{
    QList<Champ> champs;
    // Fields come in their described order, matched on the table name without regard to case. With
    // ValDef the select list ends "Nom, ValDef", and without it just "Nom".
    QSqlQuery requete
        = description_.base().executer(QStringLiteral("SELECT NomChamps, Type, Taille, Nom%1 FROM ChampDescription "
                                                      "WHERE NomTable = ? COLLATE NOCASE ORDER BY Ordre")
                                           .arg(avecValDef_ ? QStringLiteral(", ValDef") : QString()),
            {table});
    while (requete.next()) {
        Champ champ;
        champ.nomChamps = requete.value(0).toString().trimmed();
        champ.type = requete.value(1).toString().trimmed();
        // A missing or non-numeric size reads as 0.
        champ.taille = requete.value(2).toInt();
        champ.nom = requete.value(3).toString();
        if (avecValDef_) champ.valDef = requete.value(4);
        // A row with a blank field name is skipped.
        if (!champ.nomChamps.isEmpty()) champs.append(champ);
    }
    return champs;
}

QList<VerificationTables::IndexDecrit> VerificationTables::indexDecrits(const QString& table)
{
    QList<IndexDecrit> index;
    QSqlQuery requete
        = description_.base().executer(QStringLiteral("SELECT NomIndex, Champs, Options FROM IndexDescription "
                                                      "WHERE NomTable = ? COLLATE NOCASE ORDER BY Ordre"),
            {table});
    // The index name is trimmed, while its columns and options go unchanged to the dialect.
    while (requete.next())
        index.append({requete.value(0).toString().trimmed(), requete.value(1).toString(), requete.value(2).toString()});
    return index;
}

// ---------------------------------------------------------------- create

void VerificationTables::creerTable(BaseDonnees& base, const QString& table)
{
    // The statement is built first, outside any transaction. A failure to read the description
    // then changes nothing in the base.
    QString creation;
    QList<IndexDecrit> index;
    QString typeInconnu;
    QStringList noms;
    try {
        const QList<Champ> champs = champsDecrits(table);
        index = indexDecrits(table);
        // Two fields give the lines "CREATE TABLE <t> (", the first field, ",", the second field,
        // " )", joined with line breaks.
        QStringList lignes{u"CREATE TABLE "_qs + identifiant(base, table) + u" ("_qs};
        for (int i = 0; i < champs.size(); ++i) {
            const Champ& champ = champs.at(i);
            const QString definition = dialecte::definitionColonne(base.moteur(), champ.type, champ.taille);
            // Only the first unknown type is kept for the message, and the statement is still
            // completed.
            if (definition.isEmpty() && typeInconnu.isEmpty())
                typeInconnu
                    = u"Type de champ inconnu \""_qs + champ.type + u"\" pour le champ "_qs + champ.nomChamps + u"."_qs;
            lignes.append(identifiant(base, champ.nomChamps) + definition);
            noms.append(champ.nomChamps);
            // A comma goes between definitions, never after the last.
            if (i < champs.size() - 1) lignes.append(QStringLiteral(","));
        }
        lignes.append(QStringLiteral(" )"));
        creation = lignes.join(QLatin1Char('\n'));
    } catch (const std::exception& e) {
        message(u"Erreur pendant la préparation de création de la table "_qs + table + u" : "_qs + texteErreur(e));
        return;
    }

    // The table and its indexes appear together.
    Transaction transaction(base);
    try {
        // SQLite would accept a column without a type: refuse it as the statement's failure.
        if (!typeInconnu.isEmpty()) throw Erreur(typeInconnu);
        base.executer(creation);
        // Column comments giving the described names are written only on the server engine.
        if (base.surServeur())
            for (const QString& commentaire : dialecte::commentairesNoms(table, noms)) base.executer(commentaire);
    } catch (const std::exception& e) {
        message(u"Erreur pendant la création de la table "_qs + table + u" : "_qs + texteErreur(e));
        return;
    }
    // Indexes have their own inner transaction and their own message. A failure leaves the table
    // created without its indexes, since the outer transaction is still confirmed below.
    try {
        Transaction ajoutIndex(base);
        QStringList existants;
        for (const IndexExistant& existant : indexExistants(base, table)) existants.append(existant.nom);
        for (const IndexDecrit& decrit : index) {
            const QString nom = dialecte::nomIndex(table, decrit.nomIndex);
            // The existing index names are read first. Appending each one created also skips a
            // name listed twice in the description.
            if (existants.contains(nom, Qt::CaseInsensitive)) continue;
            base.executer(dialecte::creationIndex(
                base.moteur(), table, decrit.nomIndex, decrit.champs, decrit.options, base.colonnesTexte(table)));
            existants.append(nom);
        }
        ajoutIndex.valider();
    } catch (const std::exception& e) {
        message(u"Les index de la table "_qs + table + u" n'ont pu être vérifiés."_qs + u"\n"_qs
            + u"Veuillez le faire manuellement à l'aide de la réindexation."_qs + u"\n"_qs + texteErreur(e));
    }
    transaction.valider();
}

// ---------------------------------------------------------------- upgrade

void VerificationTables::mettreAJourTable(BaseDonnees& base, const QString& table)
{
    // Only tables of a database still damaged after the global REINDEX are checked one by one. A
    // table still damaged raises an error here, before any change, and verifierTable reports it.
    if (endommagees_.contains(&base)) verifierIntegrite(base, table);
    const QList<Champ> champs = champsDecrits(table);
    const QList<IndexDecrit> index = indexDecrits(table);
    // A column that is no longer described is dropped only once a copy of the database holds
    // its values; without the copy it stays (the copy cannot be made inside the transaction).
    bool supprimer = true;
    // Pairs of a dropped column and its count of non-null values, for the closing report.
    QList<std::pair<QString, qint64>> valeursSupprimees;
    try {
        const QStringList anciennes = colonnesNonDecrites(base, table, champs);
        // The copy is taken only when there are columns to drop and the table holds at least one
        // row. An empty table loses nothing, so it gets no copy.
        if (!anciennes.isEmpty()
            && base.valeur(u"SELECT 1 FROM "_qs + identifiant(base, table) + u" LIMIT 1"_qs).isValid()) {
            copieAvantVerification(base, table);
            for (const QString& colonne : anciennes) {
                // COUNT of the column counts non-null values, so a column that held only nulls is
                // not reported.
                const qint64 nombre = base.valeur(u"SELECT COUNT("_qs + identifiant(base, colonne) + u") FROM "_qs
                                              + identifiant(base, table))
                                          .toLongLong();
                if (nombre > 0) valeursSupprimees.append({colonne, nombre});
            }
        }
    } catch (const std::exception& e) {
        // The copy or the count failed: supprimerColonnes is skipped and the columns stay.
        supprimer = false;
        message(u"Erreur lors de la vérification de la table "_qs + table + u" : "_qs
            + u"les champs qui ne sont plus décrits sont gardés, faute d'avoir pu copier la base : "_qs
            + texteErreur(e));
    }
    // Each step reports its own failure and the next one still runs: a column that cannot be
    // dropped (a view reads it) must not keep the table from its new columns and indexes.
    Transaction transaction(base);
    // ajouterColonnes and verifierIndex report their own failures. Only the drop needs this try,
    // so that a refused drop does not stop the index step.
    ajouterColonnes(base, table, champs);
    try {
        if (supprimer) supprimerColonnes(base, table, champs);
    } catch (const std::exception& e) {
        message(u"Erreur lors de la vérification de la table "_qs + table + u" : "_qs + texteErreur(e));
    }
    verifierIndex(base, table, index);
    transaction.valider();

    // The columns are read again after the commit, so a column counted but not dropped goes
    // unreported. A report line reads "Clients.Fax (3 valeurs)", followed in the trace by the
    // table copy's name on the server or the copy file's name otherwise.
    const QStringList restantes = enMinuscules(colonnesTable(base, table));
    for (const auto& [colonne, nombre] : valeursSupprimees) {
        if (restantes.contains(colonne.toLower())) continue;
        const QString texte = table + u"."_qs + colonne + u" ("_qs + QString::number(nombre)
            + (nombre > 1 ? u" valeurs)"_qs : u" valeur)"_qs);
        colonnesSupprimees_.append(texte);
        const QString copie = base.surServeur() ? copies_.value(base.fichier() + u"/"_qs + table)
                                                : QFileInfo(copies_.value(base.fichier())).fileName();
        commun_.TracerEvenement(u"Champ supprimé : "_qs + texte + u", copie "_qs + copie);
    }
}

// The comparison ignores case, and the names returned keep the base's own spelling.
QStringList VerificationTables::colonnesNonDecrites(BaseDonnees& base, const QString& table, const QList<Champ>& champs)
{
    QSet<QString> decrites;
    for (const Champ& champ : champs) decrites.insert(champ.nomChamps.toLower());
    QStringList anciennes;
    for (const QString& colonne : colonnesTable(base, table))
        if (!decrites.contains(colonne.toLower())) anciennes.append(colonne);
    return anciennes;
}

void VerificationTables::copieAvantVerification(BaseDonnees& base, const QString& table)
{
    if (base.surServeur()) {
        // On the server the table is copied beside itself, under a dated name.
        const QString copie
            = (u"avantverif_"_qs + commun_.services().horloge.maintenant().toString(u"yyyyMMdd_HHmmss_"_qs) + table)
                  .toLower()
                  .left(63);
        if (copies_.contains(base.fichier() + u"/"_qs + table)) return;
        base.executer(u"CREATE TABLE "_qs + identifiant(base, copie) + u" AS TABLE "_qs + identifiant(base, table));
        copies_.insert(base.fichier() + u"/"_qs + table, copie);
        commun_.TracerEvenement(u"Copie de la table avant la vérification : "_qs + copie);
        return;
    }
    // One file copy per database per run, keyed by the database file.
    if (copies_.contains(base.fichier())) return;
    const QFileInfo fichier(base.fichier());
    // One copy per database and verification, named after the moment, the main database's
    // plainly and any other with its own name after it.
    QString nom = u"AvantVerif-"_qs + commun_.services().horloge.maintenant().toString(u"yyyyMMdd-HHmmss"_qs);
    // A database other than the main one adds its name: "Archives.db" gives
    // "AvantVerif-<moment>-Archives.db".
    if (fichier.fileName().compare(DMCommun::nomBase(), Qt::CaseInsensitive) != 0)
        nom += QLatin1Char('-') + fichier.completeBaseName();
    QString chemin = fichier.dir().filePath(nom + u".db"_qs);
    // Two copies in the same second would share a name, so "-2", "-3" and so on are added until no
    // file has that name. VACUUM INTO fails on an existing non-empty file.
    for (int n = 2; QFileInfo::exists(chemin); ++n)
        chemin = fichier.dir().filePath(nom + u"-"_qs + QString::number(n) + u".db"_qs);
    // A consistent copy, made by SQLite itself while the database stays in use.
    base.executer(QStringLiteral("VACUUM INTO ?"), {chemin});
    // Recorded only after VACUUM INTO succeeds. A failed copy raises in mettreAJourTable, and the
    // columns are then kept.
    copies_.insert(base.fichier(), chemin);
    commun_.TracerEvenement(u"Copie de la base avant la vérification : "_qs + QFileInfo(chemin).fileName());
}

// Called on every path of a run. It lists every copy taken, including copies of databases where
// the columns in the end stayed.
void VerificationTables::signalerSuppressions()
{
    if (colonnesSupprimees_.isEmpty()) return;
    QStringList copies;
    // File paths get native separators. Server copies are table names and pass through unchanged.
    for (const QString& copie : std::as_const(copies_)) copies.append(QDir::toNativeSeparators(copie));
    commun_.services().dialogues.information(
        u"La vérification des tables a supprimé des champs qui ne sont plus décrits et qui contenaient des valeurs :\n"_qs
        + colonnesSupprimees_.join(QLatin1Char('\n')) + u"\n"_qs
        + u"La base telle qu'elle était avant la vérification est gardée dans "_qs + copies.join(u" et "_qs) + u"."_qs);
    colonnesSupprimees_.clear();
}

// An empty result from controlerIntegrite means the database is sound. A database that is not open
// is skipped.
void VerificationTables::verifierIntegriteBases()
{
    // Once for each database rather than once per table: the check reads every page.
    endommagees_.clear();
    for (BaseDonnees* base : {&commun_.base(), &commun_.baseArchives()}) {
        if (!base->estOuverte() || controlerIntegrite(*base).isEmpty()) continue;
        // The damaged index files of old were deleted and rebuilt; here the indexes are
        // rebuilt from the tables' rows, which are never deleted.
        try {
            base->executer(QStringLiteral("REINDEX"));
        } catch (const std::exception&) {
            // A unique index over rows that no longer are: each table then tells its own.
        }
        // The second check decides: a repaired database is only traced, and one still damaged goes
        // into endommagees_ for the per-table check.
        if (controlerIntegrite(*base).isEmpty())
            commun_.TracerEvenement(
                u"Base "_qs + QFileInfo(base->fichier()).fileName() + u" endommagée : index reconstruits."_qs);
        else
            endommagees_.insert(base);
    }
}

// A sound table returns at once. A damaged one is reindexed alone, and both a failed REINDEX and a
// table still damaged afterwards raise errors. The REINDEX error carries the earlier damage report
// with it.
void VerificationTables::verifierIntegrite(BaseDonnees& base, const QString& table)
{
    const QString avant = controlerIntegrite(base, table);
    if (avant.isEmpty()) return;
    try {
        base.executer(u"REINDEX "_qs + identifiant(base, table));
    } catch (const std::exception& e) {
        throw Erreur(avant + u"\n"_qs + texteErreur(e));
    }
    const QString apres = controlerIntegrite(base, table);
    if (!apres.isEmpty()) throw Erreur(apres);
    commun_.TracerEvenement(u"Table "_qs + table + u" endommagée : index reconstruits."_qs);
}

void VerificationTables::ajouterColonnes(BaseDonnees& base, const QString& table, const QList<Champ>& champs)
{
    // Refreshed after each column, so a field described twice in different cases is added once.
    QStringList existantes = enMinuscules(colonnesTable(base, table));
    for (const Champ& champ : champs) {
        if (existantes.contains(champ.nomChamps.toLower())) continue;
        try {
            // An unknown type is refused before any change and reported. The loop then goes on
            // with the next field.
            const QString definition = dialecte::definitionColonne(base.moteur(), champ.type, champ.taille);
            if (definition.isEmpty())
                throw Erreur(
                    u"Type de champ inconnu \""_qs + champ.type + u"\" pour le champ "_qs + champ.nomChamps + u"."_qs);
            // A failed step rolls back alone (the server refuses anything more from a transaction
            // after a failure, unless back at a save point).
            Transaction ajout(base);
            base.executer(u"ALTER TABLE "_qs + identifiant(base, table) + u"\n"_qs + u"ADD "_qs
                + identifiant(base, champ.nomChamps) + definition);
            if (base.surServeur())
                for (const QString& commentaire : dialecte::commentairesNoms(table, {champ.nomChamps}))
                    base.executer(commentaire);
            ajout.valider();
        } catch (const std::exception& e) {
            // The message names the field by its description name, not its column name.
            message(u"Erreur pendant l'ajout du champs \""_qs + champ.nom + u"\" à la table "_qs + table + u" : "_qs
                + texteErreur(e));
            continue;
        }
        // Filling needs a non-empty rule and a type letter other than 'A'. A column that could not
        // be added never reaches this point.
        if (avecValDef_ && !champ.valDef.isNull() && !champ.valDef.toString().isEmpty()
            && codeType(champ.type) != QLatin1Char('A')) {
            try {
                // The whole column or nothing: a failure leaves it empty, never half filled.
                Transaction remplissage(base);
                remplirColonne(base, table, champ);
                remplissage.valider();
            } catch (const std::exception& e) {
                message(u"Erreur pendant le remplissage du champs \""_qs + champ.nom + u"\" à la table "_qs + table
                    + u" : "_qs + texteErreur(e));
            }
        }
        existantes = enMinuscules(colonnesTable(base, table));
    }
}

void VerificationTables::remplirColonne(BaseDonnees& base, const QString& table, const Champ& champ)
{
    // A conditional rule also holds an arrow, so the leading ';' is tested first. ";CodeVille =
    // :Code;Villes->Nom" is conditional, "Villes->Nom" copies one value, and anything else is a
    // plain value.
    const QString regle = champ.valDef.toString();
    if (regle.startsWith(QLatin1Char(';'))) {
        remplirParCondition(base, table, champ, regle);
    } else if (regle.contains(QLatin1String("->"))) {
        remplirDepuisSource(base, table, champ, regle);
    } else {
        const QString debut = u"UPDATE "_qs + identifiant(base, table) + u"\n"_qs + u"SET "_qs
            + identifiant(base, champ.nomChamps) + u" = "_qs;
        const QChar type = codeType(champ.type);
        static const QStringList booleens{u"true"_qs, u"false"_qs, u"vrai"_qs, u"faux"_qs};
        // Types C, D, M and T, and a Boolean written as a word, are converted by valeurPourType
        // and bound. Other rules go into the statement as written: 'N' with "0" gives "SET <col> =
        // 0", while 'B' with "vrai" is bound.
        if (type == QLatin1Char('C') || type == QLatin1Char('D') || type == QLatin1Char('M')
            || type == QLatin1Char('T')
            // A Boolean written as a word is stored as the number every engine keeps.
            || (type == QLatin1Char('B') && booleens.contains(regle.trimmed().toLower())))
            base.executer(debut + u"?"_qs, {dialecte::valeurPourType(champ.type, regle)});
        else
            // A number, a Boolean or an expression written in the description.
            base.executer(debut + regle);
    }
}

void VerificationTables::remplirDepuisSource(
    BaseDonnees& base, const QString& table, const Champ& champ, const QString& regle)
{
    // The source table may live in another database than the one being filled.
    const auto [source, colonne] = sourceEtColonne(regle, regle);
    BaseDonnees& baseSource = commun_.baseDeTable(source);
    // The first record is the first in the order of the primary index.
    QString ordre = QStringLiteral("rowid");
    for (const IndexExistant& index : indexExistants(baseSource, source)) {
        if (dialecte::nomIndexDecrit(source, index.nom) != QString()) continue;
        QStringList colonnes;
        for (const QString& c : index.colonnes) colonnes.append(identifiant(baseSource, c));
        if (!colonnes.isEmpty()) ordre = colonnes.join(QStringLiteral(", "));
    }
    // Only one record is read. Its value, converted to the target type, is written into every row.
    const QList<QSqlRecord> premier = lireTable(baseSource,
        u"SELECT "_qs + identifiant(baseSource, colonne) + u" FROM "_qs + identifiant(baseSource, source)
            + u" ORDER BY "_qs + ordre + u" LIMIT 1"_qs);
    // An empty source table has no value to give: the column stays empty.
    if (premier.isEmpty()) return;
    const QVariant valeur = dialecte::valeurPourType(champ.type, premier.first().value(0));
    base.executer(u"UPDATE "_qs + identifiant(base, table) + u"\n"_qs + u"SET "_qs + identifiant(base, champ.nomChamps)
            + u" = ?"_qs,
        {valeur});
}

void VerificationTables::remplirParCondition(
    BaseDonnees& base, const QString& table, const Champ& champ, const QString& regle)
{
    // ";Cond;S->C" or ";Cond;S->C;Rest", of which only 100 characters are read.
    const QString corps = regle.mid(1, 100);
    const int fin = corps.indexOf(QLatin1Char(';'));
    const QString condition = corps.left(fin).trimmed();
    const QString suite = fin < 0 ? QString() : corps.mid(fin + 1);
    const int finSource = suite.indexOf(QLatin1Char(';'));
    const QString texteSource = finSource < 0 ? suite : suite.left(finSource);
    const QString reste = finSource < 0 ? QString() : suite.mid(finSource + 1).trimmed();
    // The text after the condition's last colon is both the placeholder's name and the source
    // column whose value binds it.
    const int deuxPoints = condition.lastIndexOf(QLatin1Char(':'));
    const QString parametre = deuxPoints < 0 ? QString() : condition.mid(deuxPoints + 1).trimmed();
    // A missing second ';', an empty condition or a condition with no ':' name is refused before
    // anything is read.
    if (fin < 0 || condition.isEmpty() || parametre.isEmpty())
        throw Erreur(u"La règle de valeur par défaut \""_qs + regle + u"\" est incorrecte."_qs);
    const auto [source, colonne] = sourceEtColonne(texteSource, regle);

    // The whole source table is read before the first update, since lireTable reads to the end.
    const QList<QSqlRecord> enregistrements = lireTable(
        commun_.baseDeTable(source), u"SELECT * FROM "_qs + identifiant(commun_.baseDeTable(source), source));
    const QString miseAJour = u"UPDATE "_qs + identifiant(base, table) + u"\n"_qs + u"SET "_qs
        + identifiant(base, champ.nomChamps) + u" = :NouvVal"_qs + u"\n"_qs + u"WHERE "_qs + condition;
    {
        RestaurationBarre restauration(progression_);
        // The bar counts the source rows during the filling. RestaurationBarre puts the table
        // count back afterwards.
        if (progression_) progression_->setMaximum(static_cast<int>(enregistrements.size()));
        for (int i = 0; i < enregistrements.size(); ++i) {
            const QSqlRecord& enregistrement = enregistrements.at(i);
            if (progression_) progression_->setPosition(i + 1);
            // A missing source column raises on the first record. The caller's transaction then
            // leaves the column empty.
            for (const QString& nom : {colonne, parametre})
                if (enregistrement.indexOf(nom) < 0)
                    throw Erreur(u"La table "_qs + source + u" n'a pas de champ "_qs + nom + u"."_qs);
            // For each Villes row the update sets the column to that row's Nom where CodeVille
            // equals that row's Code. A source with no rows updates nothing.
            base.executer(miseAJour,
                QVariantMap{{QStringLiteral("NouvVal"), enregistrement.value(colonne)},
                    {parametre, enregistrement.value(parametre)}});
            evenements();
        }
    }
    // The rest is an SQL expression written as is, applied only to rows no source row matched, in
    // the example the text 'inconnue'.
    if (!reste.isEmpty())
        base.executer(u"UPDATE "_qs + identifiant(base, table) + u"\n"_qs + u"SET "_qs
            + identifiant(base, champ.nomChamps) + u" = "_qs + reste + u"\n"_qs + u"WHERE "_qs
            + identifiant(base, champ.nomChamps) + u" IS NULL"_qs);
}

void VerificationTables::supprimerColonnes(BaseDonnees& base, const QString& table, const QList<Champ>& champs)
{
    QSet<QString> decrites;
    for (const Champ& champ : champs) decrites.insert(champ.nomChamps.toLower());
    // Picks the last undescribed column, drops it, then reads the columns again. The loop ends
    // when none is left, and an error leaves the remaining columns in place.
    for (;;) {
        // From the last column towards the first, starting again after each drop.
        const QStringList colonnes = colonnesTable(base, table);
        QString colonne;
        for (auto it = colonnes.crbegin(); it != colonnes.crend() && colonne.isEmpty(); ++it)
            if (!decrites.contains(it->toLower())) colonne = *it;
        if (colonne.isEmpty()) return;
        // Each drop is confirmed alone, so the columns dropped before an error stay dropped.
        Transaction suppression(base);
        // SQLite refuses to drop an indexed column: its indexes go first and the index
        // check recreates the described ones.
        for (const IndexExistant& index : indexExistants(base, table))
            if (index.nomme && index.colonnes.contains(colonne, Qt::CaseInsensitive))
                base.executer(u"DROP INDEX "_qs + identifiant(base, index.nom));
        base.executer(
            u"ALTER TABLE "_qs + identifiant(base, table) + u"\n"_qs + u"DROP "_qs + identifiant(base, colonne));
        suppression.valider();
    }
}

// One transaction for the whole step. Any failure returns before valider with one message, and the
// table is left without this step's index changes.
void VerificationTables::verifierIndex(BaseDonnees& base, const QString& table, const QList<IndexDecrit>& decrits)
{
    try {
        Transaction modification(base);
        // Indexes that are not described, or not on the described columns, are dropped.
        for (const IndexExistant& index : indexExistants(base, table)) {
            if (!index.nomme) continue;
            const std::optional<QString> nomDecrit = dialecte::nomIndexDecrit(table, index.nom);
            const IndexDecrit* decrit = nullptr;
            if (nomDecrit) {
                for (const IndexDecrit& d : decrits)
                    if (d.nomIndex.compare(*nomDecrit, Qt::CaseInsensitive) == 0) {
                        decrit = &d;
                        break;
                    }
            }
            // Column lists are compared in order but without regard to case. A described index on
            // (Nom, Prenom) that exists only on (Nom) is dropped here and recreated below.
            if (!decrit || enMinuscules(dialecte::champsIndex(decrit->champs)) != enMinuscules(index.colonnes))
                base.executer(u"DROP INDEX "_qs + identifiant(base, index.nom));
        }
        // Then the missing ones are added.
        QStringList existants;
        // Read again after the drops, so a dropped index counts as missing and is created anew.
        for (const IndexExistant& index : indexExistants(base, table)) existants.append(index.nom);
        for (const IndexDecrit& decrit : decrits) {
            const QString nom = dialecte::nomIndex(table, decrit.nomIndex);
            if (existants.contains(nom, Qt::CaseInsensitive)) continue;
            base.executer(dialecte::creationIndex(
                base.moteur(), table, decrit.nomIndex, decrit.champs, decrit.options, base.colonnesTexte(table)));
            existants.append(nom);
        }
        modification.valider();
    } catch (const std::exception& e) {
        message(u"Les index de la table "_qs + table + u" n'ont pu être vérifiés."_qs + u"\n"_qs
            + u"Veuillez le faire manuellement à l'aide de la régénération."_qs + u"\n"_qs + texteErreur(e));
    }
}

// ---------------------------------------------------------------- start-up decision

bool VerificationTables::indexManquants()
{
    // True when a described index is missing, when a described column is missing from its table (a
    // table not yet created has none), or when anything fails. False when there is no description.
    try {
        const QString dossier = dossierStructures(commun_.dossierProgramme());
        if (!DescriptionStructures::presente(dossier)) return false;
        DescriptionStructures description;
        description.charger(dossier);
        QSqlQuery requete
            = description.base().executer(QStringLiteral("SELECT DISTINCT NomTable, NomIndex FROM IndexDescription "
                                                         "WHERE trim(coalesce(NomTable, '')) <> ''"));
        while (requete.next()) {
            const QString table = requete.value(0).toString().trimmed();
            BaseDonnees& base = commun_.baseDeTable(table);
            const QString nom = dialecte::nomIndex(table, requete.value(1).toString());
            // On the server the name is looked up in small letters within the current schema. In
            // SQLite it is matched without regard to case.
            const QVariant trouve = base.surServeur()
                ? base.valeur(QStringLiteral("SELECT 1 FROM pg_class WHERE relkind = 'i' AND relname = ? "
                                             "AND relnamespace = current_schema()::regnamespace"),
                    {nom.toLower()})
                : base.valeur(
                    QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
                    {nom});
            if (!trouve.isValid()) return true;
        }
        // Ends the first query before the second one is run on the same description.
        requete.finish();
        // A column the description added since the folder was last verified (a new version of
        // the same number, a folder copied from an older installation): the verification adds it.
        QSqlQuery champs = description.base().executer(
            QStringLiteral("SELECT NomTable, NomChamps FROM ChampDescription WHERE trim(coalesce(NomTable, '')) <> '' "
                           "AND trim(coalesce(NomChamps, '')) <> '' ORDER BY NomTable"));
        // Rows come grouped by table, so each table's columns are read from its base once. The
        // names are put in small letters for the comparison.
        QString tableLue;
        QStringList colonnes;
        while (champs.next()) {
            const QString table = champs.value(0).toString().trimmed();
            if (table.compare(tableLue, Qt::CaseInsensitive) != 0) {
                tableLue = table;
                colonnes = commun_.baseDeTable(table).colonnes(table);
                for (QString& c : colonnes) c = c.toLower();
            }
            if (!colonnes.contains(champs.value(1).toString().trimmed().toLower())) return true;
        }
        return false;
    } catch (const std::exception&) {
        // What cannot be checked is verified.
        return true;
    }
}

// ---------------------------------------------------------------- helpers

QList<VerificationTables::IndexExistant> VerificationTables::indexExistants(BaseDonnees& base, const QString& table)
{
    QList<IndexExistant> index;
    // Copies the base's index list into this class's own type.
    for (const BaseDonnees::Index& lu : base.index(table)) index.append({lu.nom, lu.colonnes, lu.nomme});
    return index;
}

QStringList VerificationTables::colonnesTable(BaseDonnees& base, const QString& table)
{
    // Read through a statement, so that a table that cannot be read stops its verification.
    if (base.surServeur()) return base.colonnes(table);
    QStringList colonnes;
    for (const QSqlRecord& ligne : lireTable(base, u"PRAGMA table_info("_qs + identifiant(base, table) + u")"_qs))
        colonnes.append(ligne.value(QStringLiteral("name")).toString());
    return colonnes;
}

QList<QSqlRecord> VerificationTables::lireTable(BaseDonnees& base, const QString& sql)
{
    // Read to the end at once: a statement left open would keep the table locked against
    // the structure changes that follow.
    QList<QSqlRecord> lignes;
    QSqlQuery requete = base.executer(sql);
    while (requete.next()) lignes.append(requete.record());
    return lignes;
}

// Keeps the interface responsive through the bar when there is one, otherwise through the clock
// service.
void VerificationTables::evenements()
{
    if (progression_)
        progression_->traiterEvenements();
    else
        commun_.services().horloge.traiterEvenements();
}

void VerificationTables::message(const QString& texte)
{
    // Queued, and shown at once unless a table's verification holds messages back.
    messages_.append(texte);
    if (!differer_) afficherMessages();
}

void VerificationTables::afficherMessages()
{
    // The queue is emptied before the dialogs open, so each text is shown only once.
    const QStringList messages = std::exchange(messages_, {});
    for (const QString& texte : messages) commun_.services().dialogues.erreur(texte);
}

} // namespace velorin
