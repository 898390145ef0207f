/*
 * Turns edited QSqlRecord rows into INSERT and UPDATE statements and converts values between their
 * in-memory and stored forms. Each write first resolves the stored table name, then keeps only the
 * record's fields that the table has as columns (matched case-insensitively) and binds their
 * values through stockee in field order. mettreAJour also leaves out Identifiant, which is bound
 * last for the WHERE clause, and the change counter, which it advances through numModif before the
 * statement runs.
 */
#include "catalogue/LignesTable.h"

#include "base/Erreur.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/NumModif.h"

#include <QSqlField>

namespace velorin::lignes {

namespace {

// Every write goes through here, so an unknown table fails with Erreur before any statement is
// built.
QString nomStocke(BaseDonnees& base, const QString& table)
{
    const QString nom = base.nomTable(identifiantSql(table));
    if (nom.isEmpty()) throw Erreur(u"La table %1 n'existe pas."_qs.arg(table));
    return nom;
}

} // namespace

QSqlRecord nouvelle(BaseDonnees& base, const QString& table)
{
    QSqlRecord ligne = base.enregistrementVide(nomStocke(base, table));
    // clearValues makes every field null, whatever the empty record brought.
    ligne.clearValues();
    return ligne;
}

void inserer(BaseDonnees& base, const QString& table, const QSqlRecord& ligne)
{
    const QString nom = nomStocke(base, table);
    const QStringList colonnes = base.colonnes(nom);
    QStringList noms;
    QStringList marques;
    QVariantList valeurs;
    for (int i = 0; i < ligne.count(); ++i) {
        const QString colonne = ligne.fieldName(i);
        if (!colonnes.contains(colonne, Qt::CaseInsensitive)) continue;
        noms.append(identifiantSql(colonne));
        marques.append(QStringLiteral("?"));
        valeurs.append(stockee(ligne.value(i)));
    }
    base.executer(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(nom, noms.join(QStringLiteral(", ")), marques.join(QStringLiteral(", "))),
        valeurs);
}

void mettreAJour(BaseDonnees& base, const QString& table, QSqlRecord& ligne, const QStringList& colonnesGardees)
{
    const QString nom = nomStocke(base, table);
    const QStringList colonnes = base.colonnes(nom);
    QStringList affectations;
    QVariantList valeurs;
    bool versionnee = false;
    for (int i = 0; i < ligne.count(); ++i) {
        const QString colonne = ligne.fieldName(i);
        if (!colonnes.contains(colonne, Qt::CaseInsensitive)) continue;
        if (colonne.compare(u"Identifiant"_qs, Qt::CaseInsensitive) == 0) continue;
        if (colonne.compare(numModif::colonne(), Qt::CaseInsensitive) == 0) {
            versionnee = true;
            continue;
        }
        if (colonnesGardees.contains(colonne, Qt::CaseInsensitive)) continue;
        affectations.append(identifiantSql(colonne) + QStringLiteral(" = ?"));
        valeurs.append(stockee(ligne.value(i)));
    }
    // The counter is advanced even when nothing else is assigned: a record holding only
    // Identifiant, NumModif and kept columns still goes through avancer before the early return.
    if (versionnee)
        ligne.setValue(numModif::colonne(),
            numModif::avancer(
                base, nom, ligne.value(u"Identifiant"_qs).toInt(), numModif::valeur(ligne.value(numModif::colonne()))));
    if (affectations.isEmpty()) return;
    // Identifiant is bound after the SET values to match the last placeholder.
    valeurs.append(ligne.value(u"Identifiant"_qs));
    base.executer(
        QStringLiteral("UPDATE %1 SET %2 WHERE Identifiant = ?").arg(nom, affectations.join(QStringLiteral(", "))),
        valeurs);
}

bool memeVersion(const QSqlRecord& a, const QSqlRecord& b)
{
    return numModif::valeur(a.value(numModif::colonne())) == numModif::valeur(b.value(numModif::colonne()));
}

void poser(QSqlRecord& ligne, const QString& colonne, const QVariant& valeur)
{
    if (ligne.contains(colonne)) ligne.setValue(colonne, valeur);
}

QVariant stockee(const QVariant& valeur)
{
    // A null keeps its type, and a date becomes yyyy-MM-dd text as well as a Boolean becoming 0/1.
    if (valeur.isNull()) return valeur;
    if (valeur.typeId() == QMetaType::Bool) return valeur.toBool() ? 1 : 0;
    if (valeur.typeId() == QMetaType::QDate) return dateIso(valeur.toDate());
    return valeur;
}

QDate date(const QVariant& valeur)
{
    if (valeur.isNull()) return {};
    if (valeur.typeId() == QMetaType::QDate) return valeur.toDate();
    // Only the first ten characters, the yyyy-MM-dd part, are parsed, so a trailing time is
    // ignored; unparsable text gives an invalid date.
    return QDate::fromString(valeur.toString().trimmed().left(10), Qt::ISODate);
}

QString dateIso(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

bool booleen(const QVariant& valeur)
{
    // Text is trimmed and lower-cased first, so " Vrai " is true; anything else falls to toInt,
    // where non-numeric text gives 0 and so false.
    const QString texte = valeur.toString().trimmed().toLower();
    if (texte == QLatin1String("true") || texte == QLatin1String("vrai")) return true;
    if (texte == QLatin1String("false") || texte == QLatin1String("faux")) return false;
    return valeur.toInt() != 0;
}

bool memesValeurs(const QSqlRecord& a, const QSqlRecord& b)
{
    // Only a's columns are walked, and a column b lacks reads as null; values are compared as
    // text, so a must already hold stored forms (1, not true) to match b.
    for (int i = 0; i < a.count(); ++i) {
        const QVariant va = a.value(i);
        const QVariant vb = b.value(a.fieldName(i));
        if (va.isNull() && vb.isNull()) continue;
        if (va.isNull() != vb.isNull() || va.toString() != vb.toString()) return false;
    }
    return true;
}

} // namespace velorin::lignes
