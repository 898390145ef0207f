/*
 * Checks the French registration numbers typed on the guest house's details and turns their faults
 * into French messages. compacter is the first step everywhere: blanks are dropped and letters
 * raised before any check. controleChiffres first settles form (digits only, exact length), and a
 * Luhn sum or a digit sum then settles the key. The erreur… functions pick which check to run from
 * the length of what was typed, and map each Defaut to a sentence quoting the entry as typed.
 */
#include "settings/Immatriculation.h"

namespace velorin::immatriculation {

namespace {

// False on an empty string, so an empty number never passes as digits.
bool chiffresSeuls(const QString& texte)
{
    for (const QChar c : texte)
        if (c < u'0' || c > u'9') return false;
    return !texte.isEmpty();
}

// Luhn sum from the rightmost digit: every second digit is doubled, and 9 is taken off when it
// reaches two digits. For "123456782" the digits give 2+7+7+3+5+8+3+4+1 = 40, a multiple of 10, so
// the number is valid.
bool luhn(const QString& chiffres)
{
    int somme = 0;
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        int d = chiffres.at(chiffres.size() - 1 - i).unicode() - u'0';
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        somme += d;
    }
    return somme % 10 == 0;
}

Defaut controleChiffres(const QString& saisie, qsizetype longueur)
{
    const QString n = compacter(saisie);
    // Letters make a number wrong whatever its length: say so first.
    if (!n.isEmpty() && !chiffresSeuls(n)) return Defaut::Caracteres;
    // An empty entry skips the character test above and is reported as a length fault.
    if (n.size() != longueur) return Defaut::Longueur;
    return Defaut::Aucun;
}

const QString sirenLaPoste = QStringLiteral("356000000");

} // namespace

QString compacter(const QString& saisie)
{
    QString n;
    for (const QChar c : saisie)
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F)) n += c.toUpper();
    return n;
}

Defaut controleSiren(const QString& saisie)
{
    const Defaut forme = controleChiffres(saisie, 9);
    if (forme != Defaut::Aucun) return forme;
    // Reached only with nine digits, so luhn reads digits only.
    return luhn(compacter(saisie)) ? Defaut::Aucun : Defaut::Cle;
}

Defaut controleSiret(const QString& saisie)
{
    const Defaut forme = controleChiffres(saisie, 14);
    if (forme != Defaut::Aucun) return forme;
    const QString n = compacter(saisie);
    // Numbers starting with the SIREN held in sirenLaPoste are not checked by Luhn: the sum of all
    // fourteen digits must be a multiple of 5.
    if (n.left(9) == sirenLaPoste) {
        int somme = 0;
        for (const QChar c : n) somme += c.unicode() - u'0';
        return somme % 5 == 0 ? Defaut::Aucun : Defaut::Cle;
    }
    // Both the whole SIRET and its first nine digits, the SIREN, must pass Luhn.
    return luhn(n) && luhn(n.left(9)) ? Defaut::Aucun : Defaut::Cle;
}

int cleTVA(const QString& siren)
{
    // Nine digits fit easily in a qlonglong. For 123456782, 123456782 mod 97 = 32 and (12 + 3 ×
    // 32) mod 97 = 11, giving FR 11 123456782.
    const qlonglong valeur = compacter(siren).toLongLong();
    return static_cast<int>((12 + 3 * (valeur % 97)) % 97);
}

Defaut controleNumTVA(const QString& saisie)
{
    const QString n = compacter(saisie);
    // "FR" plus 2 key digits plus 9 SIREN digits make 13 characters; a short "FR12" gives
    // Longueur, while "XX…" or "FR1A" gives Caracteres.
    if (n.size() != 13) {
        // Letters where digits belong are the first thing to tell.
        if (!n.startsWith(u"FR"_qs) || (n.size() > 2 && !chiffresSeuls(n.mid(2)))) return Defaut::Caracteres;
        return Defaut::Longueur;
    }
    if (!n.startsWith(u"FR"_qs) || !chiffresSeuls(n.mid(2))) return Defaut::Caracteres;
    // Characters 4 onward, the SIREN, follow "FR" and the two key digits.
    const QString siren = n.mid(4);
    if (controleSiren(siren) != Defaut::Aucun) return Defaut::Cle;
    return n.mid(2, 2).toInt() == cleTVA(siren) ? Defaut::Aucun : Defaut::Cle;
}

QString erreurSiret(const QString& saisie)
{
    const QString n = compacter(saisie);
    if (n.isEmpty()) return {};
    // Any length other than 9 goes through the SIRET check, so a 10-digit entry gets the 14-digit
    // length message.
    const bool siren = n.size() == 9;
    switch (siren ? controleSiren(n) : controleSiret(n)) {
    case Defaut::Aucun: return {};
    case Defaut::Caracteres:
        return u"Le numéro SIRET « %1 » ne doit contenir que des chiffres (les espaces entre les groupes sont "
               u"admis)."_qs.arg(saisie.trimmed());
    case Defaut::Longueur:
        return u"Le numéro SIRET « %1 » doit compter 14 chiffres (ou 9 chiffres pour un numéro SIREN seul)."_qs.arg(
            saisie.trimmed());
    case Defaut::Cle:
        return (siren ? u"Le numéro SIREN « %1 » n'est pas valide : sa clé ne correspond pas à ses chiffres. "
                        u"Vérifiez-le sur votre avis de situation au répertoire SIRENE."_qs
                      : u"Le numéro SIRET « %1 » n'est pas valide : sa clé ne correspond pas à ses chiffres. "
                        u"Vérifiez-le sur votre avis de situation au répertoire SIRENE."_qs)
            .arg(saisie.trimmed());
    }
    return {};
}

QString erreurNumTVA(const QString& saisie, const QString& siret)
{
    const QString n = compacter(saisie);
    if (n.isEmpty()) return {};
    switch (controleNumTVA(n)) {
    case Defaut::Aucun: break;
    case Defaut::Caracteres:
    case Defaut::Longueur:
        return u"Le numéro de TVA intracommunautaire « %1 » doit s'écrire FR, suivi de sa clé de deux chiffres et "
               u"des 9 chiffres du numéro SIREN (par exemple FR 11 123456782)."_qs.arg(saisie.trimmed());
    case Defaut::Cle: {
        // controleNumTVA gives Cle both for a bad SIREN and for a wrong key; checking the SIREN
        // again tells the two apart.
        const QString sirenTVA = n.mid(4);
        if (controleSiren(sirenTVA) != Defaut::Aucun)
            return u"Le numéro de TVA intracommunautaire « %1 » ne contient pas un numéro SIREN valide."_qs.arg(
                saisie.trimmed());
        return u"La clé du numéro de TVA intracommunautaire « %1 » ne correspond pas à son numéro SIREN : pour "
               u"le SIREN %2, le numéro est FR%3%4."_qs.arg(saisie.trimmed(), sirenTVA)
                   .arg(cleTVA(sirenTVA), 2, 10, QLatin1Char('0'))
                   .arg(sirenTVA);
    }
    }
    const QString s = compacter(siret);
    // The SIRET field is compared only when it is itself a valid SIREN or SIRET; otherwise its own
    // message covers it.
    if ((s.size() == 9 || s.size() == 14) && erreurSiret(s).isEmpty() && s.left(9) != n.mid(4))
        return u"Le numéro de TVA intracommunautaire « %1 » ne correspond pas au numéro SIRET : il doit contenir "
               u"le numéro SIREN %2."_qs.arg(saisie.trimmed(), formaterSiret(s.left(9)));
    return {};
}

QString formaterSiret(const QString& saisie)
{
    const QString n = compacter(saisie);
    // Anything not shaped as a SIREN or SIRET, such as a VAT number, comes back trimmed but
    // otherwise as typed.
    if (!chiffresSeuls(n) || (n.size() != 9 && n.size() != 14)) return saisie.trimmed();
    QString texte = n.left(3) + u' ' + n.mid(3, 3) + u' ' + n.mid(6, 3);
    if (n.size() == 14) texte += u' ' + n.mid(9);
    return texte;
}

QString libelleSiret(const QString& saisie)
{
    return compacter(saisie).size() == 9 ? u"SIREN"_qs : u"SIRET"_qs;
}

} // namespace velorin::immatriculation
