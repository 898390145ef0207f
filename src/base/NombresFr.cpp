#include "base/NombresFr.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace velorin::nombres {

QString texte(double valeur)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(valeur == 0 ? 0.0 : valeur, 'g', 15); // no "-0"
}

QString texteFr(double valeur)
{
    return QString::number(valeur == 0 ? 0.0 : valeur, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

namespace {

// One section of a format: what stands before, among and after the digits.
struct Section {
    QString prefixe; // literal text before the first placeholder
    QString entier; // integer placeholders and the literals among them ("," removed)
    bool groupes = false;
    int decimalesMin = 0;
    int decimalesMax = 0;
    bool pointDecimal = false;
    QString suffixe; // literal text after the last placeholder
};

// The absolute value rounded as it is read (15 significant digits), so that 1.005 shows "1,01".
double arrondiAffiche(double valeur, int decimales)
{
    const double facteur = std::pow(10.0, decimales);
    const double decale = QString::number(std::abs(valeur) * facteur, 'g', 15).toDouble();
    return std::round(decale) / facteur;
}

bool estChiffre(QChar c)
{
    return c == u'0' || c == u'#';
}

// Splits "a;b;c" on the semicolons that are not inside quotes.
QStringList sections(const QString& format)
{
    QStringList resultat(QString{});
    QChar guillemet;
    for (const QChar c : format) {
        if (!guillemet.isNull()) {
            if (c == guillemet) guillemet = QChar();
        } else if (c == u'"' || c == u'\'') {
            guillemet = c;
        } else if (c == u';') {
            resultat.append(QString{});
            continue;
        }
        resultat.last().append(c);
    }
    return resultat;
}

Section lireSection(const QString& texte)
{
    // Literals become single characters tagged by position; quotes only protect them.
    Section s;
    enum class Zone { Prefixe, Entier, Decimales } zone = Zone::Prefixe;
    QString apresDernier; // literals met since the last placeholder
    QChar guillemet;
    for (const QChar c : texte) {
        if (!guillemet.isNull()) {
            if (c == guillemet)
                guillemet = QChar();
            else
                apresDernier.append(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            guillemet = c;
            continue;
        }
        if (estChiffre(c)) {
            if (zone == Zone::Prefixe) {
                s.prefixe += apresDernier;
                zone = Zone::Entier;
            } else if (zone == Zone::Entier) {
                s.entier += apresDernier;
            }
            apresDernier.clear();
            if (zone == Zone::Entier) {
                s.entier.append(c);
            } else {
                ++s.decimalesMax;
                if (c == u'0') s.decimalesMin = s.decimalesMax;
            }
        } else if (c == u'.' && zone != Zone::Decimales && !s.pointDecimal) {
            if (zone == Zone::Prefixe)
                s.prefixe += apresDernier;
            else
                s.entier += apresDernier;
            apresDernier.clear();
            s.pointDecimal = true;
            zone = Zone::Decimales;
        } else if (c == u',' && zone == Zone::Entier) {
            s.groupes = true;
        } else {
            apresDernier.append(c);
        }
    }
    if (zone == Zone::Prefixe)
        s.prefixe += apresDernier;
    else
        s.suffixe = apresDernier;
    return s;
}

QString ecrire(const Section& s, double valeur)
{
    // Digits of the rounded absolute value, at the largest number of decimals shown.
    const double arrondi = arrondiAffiche(valeur, s.decimalesMax);
    QString chiffres = QString::number(arrondi, 'f', s.decimalesMax);
    QString partieEntiere = chiffres.section(u'.', 0, 0);
    QString decimales = s.decimalesMax > 0 ? chiffres.section(u'.', 1, 1) : QString{};
    while (decimales.size() > s.decimalesMin && decimales.endsWith(u'0')) decimales.chop(1);

    int minimum = 0;
    for (const QChar c : s.entier)
        if (c == u'0') ++minimum;
    if (partieEntiere == u"0" && minimum == 0) partieEntiere.clear();
    while (partieEntiere.size() < minimum) partieEntiere.prepend(u'0');
    if (s.groupes)
        for (qsizetype i = partieEntiere.size() - 3; i > 0; i -= 3) partieEntiere.insert(i, u' ');

    // The digits are laid from the right over the placeholders; the leftmost placeholder takes
    // whatever remains, and a literal is kept only when digits still remain for its left.
    QString entier;
    qsizetype reste = partieEntiere.size();
    qsizetype premier = -1;
    for (qsizetype i = 0; i < s.entier.size(); ++i)
        if (estChiffre(s.entier.at(i))) {
            premier = i;
            break;
        }
    for (qsizetype i = s.entier.size() - 1; i >= 0; --i) {
        const QChar c = s.entier.at(i);
        if (estChiffre(c)) {
            if (i == premier) {
                entier.prepend(partieEntiere.left(reste));
                reste = 0;
            } else if (reste > 0) {
                entier.prepend(partieEntiere.at(--reste));
            }
        } else if (reste > 0) {
            entier.prepend(c);
        }
    }
    if (premier < 0) entier = partieEntiere; // no integer placeholder: ".00" gives ",50"

    QString resultat = s.prefixe + entier;
    if (!decimales.isEmpty()) resultat += u',' + decimales;
    return resultat + s.suffixe;
}

} // namespace

QString formater(const QString& format, double valeur)
{
    if (std::isnan(valeur)) return {};
    if (format.isEmpty()) return texteFr(valeur);
    const QStringList parties = sections(format);
    const Section positive = lireSection(parties.at(0));
    // Zero is what rounds to zero at the decimals shown, so that -0.001 is not "-0,00".
    const bool nul = arrondiAffiche(valeur, positive.decimalesMax) == 0;
    if (nul) {
        if (parties.size() > 2 && !parties.at(2).isEmpty()) return ecrire(lireSection(parties.at(2)), 0);
        return ecrire(positive, 0);
    }
    if (valeur < 0) {
        if (parties.size() > 1 && !parties.at(1).isEmpty()) return ecrire(lireSection(parties.at(1)), valeur);
        return u'-' + ecrire(positive, valeur);
    }
    return ecrire(positive, valeur);
}

} // namespace velorin::nombres
