/*
 * Translates the schema description's one-letter type codes to and from SQLite column
 * declarations. It converts loose values such as texts, dates and numbers into the stored form for
 * each code, names and builds the described indexes, and supplies the French ordering used for
 * sorting. The functions keep no state apart from each thread's collator. valeurPourType relies on
 * lireDate and the valeur* writers, and creationIndex relies on champsIndex, nomIndex and
 * identifiant, so a change to a stored form or a naming rule reaches every caller of these.
 */
#include "store/Dialecte.h"

#include "base/DatesFr.h"
#include "base/Erreur.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

namespace velorin::dialecte {

namespace {
// Joins the table and the described name in index names; nomIndex and nomIndexDecrit must agree on
// it, or the names no longer read back.
const QString separateurIndex = QStringLiteral("__");
// Stands for the primary index, which has no described name.
const QString nomPrimaire = QStringLiteral("PRIMAIRE");

// Only the first character of a type code counts, upper-cased so that "char" and "C" match; an
// empty code gives a null QChar, which no switch case accepts.
QChar code(const QString& type)
{
    return type.isEmpty() ? QChar() : type.at(0).toUpper();
}

// Error text quoting the rejected value and the kind expected, such as: La valeur "abc" n'est pas
// un entier.
Erreur valeurInvalide(const QVariant& valeur, const QString& genre)
{
    return Erreur(u"La valeur \""_qs + valeur.toString() + u"\" n'est pas "_qs + genre + u"."_qs);
}
} // namespace

int comparaisonFrancaise(QStringView a, QStringView b)
{
    // Built once per thread, on that thread's first call. Numeric mode puts "Chambre 2" before
    // "Chambre 10", where plain character order would put 10 first.
    thread_local const QCollator collateur = [] {
        QCollator c{QLocale(QLocale::French, QLocale::France)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    const int resultat = collateur.compare(a, b);
    // Equal to the dictionary (case aside): in a stable order all the same.
    if (resultat != 0) return resultat;
    // For example, "abc" and "ABC" compare equal for the collator, and character order then puts
    // "ABC" first because 'A' is below 'a'.
    return a.compare(b);
}

QString nomTriFrancais()
{
    return QStringLiteral("FRANCAIS");
}

QString triFrancais(const QString& expression)
{
    return expression + QStringLiteral(" COLLATE ") + nomTriFrancais();
}

QString identifiant(const QString& nom)
{
    // Brackets, not double quotes: SQLite takes an unknown "name" for a text literal, which
    // would turn a misspelt column into a constant instead of an error.
    if (!nom.contains(QLatin1Char(']'))) return QLatin1Char('[') + nom + QLatin1Char(']');
    // A name holding ']' cannot be bracketed, so it goes in double quotes with each inner quote
    // doubled: a]"b becomes "a]""b".
    QString double_ = nom;
    double_.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + double_ + QLatin1Char('"');
}

QString definitionColonne(const QString& type, int taille)
{
    // The size matters only for 'C': ("char", 30) gives " CHAR(30)". An unknown or empty code
    // gives an empty text, which the caller must test.
    switch (code(type).unicode()) {
    // SQLite numbers such a column itself; it can only be the table's rowid.
    case 'A': return QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case 'B': return QStringLiteral(" BOOLEAN");
    case 'C': return QStringLiteral(" CHAR(%1)").arg(taille);
    case 'D': return QStringLiteral(" DATE");
    case 'F': return QStringLiteral(" FLOAT");
    case 'I': return QStringLiteral(" INTEGER");
    // A memo holds text of any length: TEXT, whatever the described size.
    case 'M': return QStringLiteral(" TEXT");
    case 'T': return QStringLiteral(" TIME");
    default: return {};
    }
}

QChar codeType(const QString& typeDeclare)
{
    const QString t = typeDeclare.trimmed().toUpper();
    // The inverse of definitionColonne, matched on the trimmed, upper-cased declaration: "integer
    // primary key autoincrement" gives 'A', "CHAR(30)" gives 'C', BLOB is read as a memo, and
    // anything unlisted, such as "VARCHAR(10)", gives a null QChar.
    if (t.startsWith(QLatin1String("INTEGER PRIMARY KEY"))) return QLatin1Char('A');
    if (t == QLatin1String("BOOLEAN")) return QLatin1Char('B');
    if (t.startsWith(QLatin1String("CHAR"))) return QLatin1Char('C');
    if (t == QLatin1String("DATE")) return QLatin1Char('D');
    if (t == QLatin1String("FLOAT")) return QLatin1Char('F');
    if (t == QLatin1String("INTEGER")) return QLatin1Char('I');
    if (t == QLatin1String("TEXT") || t.startsWith(QLatin1String("BLOB"))) return QLatin1Char('M');
    if (t == QLatin1String("TIME")) return QLatin1Char('T');
    return {};
}

QVariant valeurBooleen(bool valeur)
{
    return valeur ? 1 : 0;
}

QVariant valeurDate(const QDate& date)
{
    // An invalid date is stored as null.
    if (!date.isValid()) return QVariant();
    int annee = 0;
    int mois = 0;
    int jour = 0;
    date.getDate(&annee, &mois, &jour);
    // Only years of at most four digits fit the hand-built text; other years go through Qt's ISO
    // form.
    if (annee < 0 || annee > 9999) return QVariant(date.toString(Qt::ISODate));
    // Written by hand: imports and printouts bind tens of thousands of dates.
    const char16_t texte[10] = {char16_t(u'0' + annee / 1000), char16_t(u'0' + annee / 100 % 10),
        char16_t(u'0' + annee / 10 % 10), char16_t(u'0' + annee % 10), u'-', char16_t(u'0' + mois / 10),
        char16_t(u'0' + mois % 10), u'-', char16_t(u'0' + jour / 10), char16_t(u'0' + jour % 10)};
    // Year, month and day are zero-padded to 4, 2 and 2 digits, so year 987 begins "0987".
    return QVariant(QString(reinterpret_cast<const QChar*>(texte), 10));
}

QVariant valeurHeure(const QTime& heure)
{
    return heure.isValid() ? QVariant(heure.toString(QStringLiteral("hh:mm:ss"))) : QVariant();
}

QDate lireDate(const QVariant& valeur)
{
    // Values already typed as a date or a date-time are taken as they are.
    if (valeur.typeId() == QMetaType::QDate) return valeur.toDate();
    if (valeur.typeId() == QMetaType::QDateTime) return valeur.toDateTime().date();
    const QString texte = valeur.toString().trimmed();
    // The stored form, yyyy-MM-dd, read digit by digit: reports read thousands of them.
    if (texte.size() >= 10 && texte.at(4) == u'-' && texte.at(7) == u'-') {
        int chiffres[8];
        int n = 0;
        for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t c = texte.at(i).unicode();
            if (c < u'0' || c > u'9') break;
            chiffres[n++] = c - u'0';
        }
        if (n == 8) {
            const QDate jour(chiffres[0] * 1000 + chiffres[1] * 100 + chiffres[2] * 10 + chiffres[3],
                chiffres[4] * 10 + chiffres[5], chiffres[6] * 10 + chiffres[7]);
            // An impossible date, such as month 13, falls through to the other parsers.
            if (jour.isValid()) return jour;
        }
    }
    // Only the first ten characters are read, so a stored date followed by a time still reads;
    // when ISO fails, the whole text goes to dates::lireCourte.
    const QDate iso = QDate::fromString(texte.left(10), Qt::ISODate);
    return iso.isValid() ? iso : dates::lireCourte(texte);
}

QVariant valeurPourType(const QString& type, const QVariant& valeur)
{
    // A null value stays null for every code, even an unknown one, which would otherwise throw.
    if (valeur.isNull()) return {};
    // Texts get lenient parsing below; other types use QVariant's own conversions.
    const bool texte = valeur.typeId() == QMetaType::QString;
    const QString brut = valeur.toString().trimmed();
    switch (code(type).unicode()) {
    case 'B': {
        if (!texte) return valeurBooleen(valeur.toBool());
        const QString b = brut.toLower();
        // Text accepts true, vrai, 1 or -1 and false, faux or 0, in any letter case after
        // trimming; "oui" throws.
        if (b == QLatin1String("true") || b == QLatin1String("vrai") || b == QLatin1String("1")
            || b == QLatin1String("-1"))
            return valeurBooleen(true);
        if (b == QLatin1String("false") || b == QLatin1String("faux") || b == QLatin1String("0"))
            return valeurBooleen(false);
        throw valeurInvalide(valeur, u"un booléen"_qs);
    }
    case 'C':
    // Texts are kept untrimmed and are not checked against the column size.
    case 'M': return valeur.toString();
    case 'D': {
        const QDate date = lireDate(valeur);
        if (!date.isValid()) throw valeurInvalide(valeur, u"une date"_qs);
        return valeurDate(date);
    }
    case 'F': {
        bool ok = false;
        // A decimal comma is accepted in text: "3,5" gives 3.5.
        const double d
            = texte ? QString(brut).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok) : valeur.toDouble(&ok);
        if (!ok) throw valeurInvalide(valeur, u"un nombre"_qs);
        return d;
    }
    case 'A':
    case 'I': {
        bool ok = false;
        // Text must be a whole integer: " 42 " gives 42, while "4.2" throws.
        const qlonglong n = texte ? brut.toLongLong(&ok) : valeur.toLongLong(&ok);
        if (!ok) throw valeurInvalide(valeur, u"un entier"_qs);
        return n;
    }
    case 'T': {
        QTime heure = valeur.typeId() == QMetaType::QTime ? valeur.toTime() : QTime();
        // Text may leave out the seconds: "08:05" is stored as "08:05:00".
        if (!heure.isValid()) heure = QTime::fromString(brut, QStringLiteral("hh:mm:ss"));
        if (!heure.isValid()) heure = QTime::fromString(brut, QStringLiteral("hh:mm"));
        if (!heure.isValid()) throw valeurInvalide(valeur, u"une heure"_qs);
        return valeurHeure(heure);
    }
    // Also reached for an empty type code.
    default: throw Erreur(u"Type de champ inconnu : \""_qs + type + u"\"."_qs);
    }
}

QString nomIndex(const QString& table, const QString& nomDecrit)
{
    // For table Client, an empty or blank name gives Client__PRIMAIRE, and " Nom " gives
    // Client__Nom.
    return table + separateurIndex + (nomDecrit.trimmed().isEmpty() ? nomPrimaire : nomDecrit.trimmed());
}

std::optional<QString> nomIndexDecrit(const QString& table, const QString& nomSql)
{
    const QString prefixe = table + separateurIndex;
    // Inverse of nomIndex, ignoring case. For table Client, client__NOM gives "NOM",
    // CLIENT__primaire gives an empty text, and a bare "Client__" or another table's prefix gives
    // nothing.
    if (!nomSql.startsWith(prefixe, Qt::CaseInsensitive) || nomSql.size() == prefixe.size()) return std::nullopt;
    const QString nom = nomSql.mid(prefixe.size());
    if (nom.compare(nomPrimaire, Qt::CaseInsensitive) == 0) return QString();
    return nom;
}

QStringList champsIndex(const QString& champs)
{
    QStringList resultat;
    const QStringList morceaux = champs.split(QLatin1Char(';'));
    // "A; ;B;" gives A and B: blank pieces are dropped.
    for (const QString& morceau : morceaux)
        if (!morceau.trimmed().isEmpty()) resultat.append(morceau.trimmed());
    return resultat;
}

QString creationIndex(const QString& table, const QString& nomDecrit, const QString& champs, const QString& options)
{
    // Options are matched as substrings of the upper-cased text, so their order and separators do
    // not matter.
    const QString mots = options.toUpper();
    const bool unique = mots.contains(QLatin1String("IXPRIMARY")) || mots.contains(QLatin1String("IXUNIQUE"));
    QString suffixe;
    if (mots.contains(QLatin1String("IXCASEINSENSITIVE"))) suffixe += QStringLiteral(" COLLATE NOCASE");
    if (mots.contains(QLatin1String("IXDESCENDING"))) suffixe += QStringLiteral(" DESC");
    const QStringList colonnes = champsIndex(champs);
    if (colonnes.isEmpty()) throw Erreur(u"L'index "_qs + nomIndex(table, nomDecrit) + u" n'a aucun champ."_qs);
    QStringList definitions;
    // The collation and direction apply to every column alike. Champs "Nom;Prenom" with
    // IXCASEINSENSITIVE gives [Nom] COLLATE NOCASE, [Prenom] COLLATE NOCASE.
    for (const QString& colonne : colonnes) definitions.append(identifiant(colonne) + suffixe);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), identifiant(nomIndex(table, nomDecrit)),
            identifiant(table), definitions.join(QStringLiteral(", ")));
}

} // namespace velorin::dialecte
