/*
 * Builds the callbacks a report layout calls while printing contracts, invoices and gift vouchers:
 * text getters keyed "…GetText" that turn a data row into a place's text, and band handlers keyed
 * "…BeforePrint" that fill, show, hide or move places before a band prints. gestionnaires reads,
 * once, the options, the host's contact, the accommodation descriptions, the tariff names and the
 * rich texts of the chosen language into a shared Contexte. Its lambdas capture that Contexte, so
 * printing a row runs no query. The VAT table is computed for each run of rows sharing an IdReg.
 * gestionnairesBonC adds the voucher callbacks to a set already built.
 */
#include "billing/GestionnairesDocuments.h"

#include "base/NombresFr.h"
#include "base/Windows1252.h"
#include "billing/Documents.h"
#include "billing/DossiersLangues.h"
#include "billing/Facturation.h"
#include "billing/MisesEnPage.h"
#include "settings/Immatriculation.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"

#include <QSqlQuery>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <map>

namespace velorin::gestionnairesDocuments {

using misesEnPage::formatMontant;
using misesEnPage::lignesTVA;
using misesEnPage::ligneTaxeSejour;

namespace {

// A name part of a label: followed by one blank when another part follows.
QString joindre(const QStringList& parties)
{
    // Parts are trimmed and blank ones dropped, so {"", "Anne", " Morel "} gives "Anne Morel" with
    // no stray blank.
    QStringList pleines;
    for (const QString& p : parties)
        if (!p.trimmed().isEmpty()) pleines.append(p.trimmed());
    return pleines.join(QLatin1Char(' '));
}

// Printed in place of the whole VAT table when the options set FranchiseTVA (see the BasTVA band).
const QString mentionFranchise = u"TVA non applicable, art. 293 B du CGI"_qs;

// The first ten fields are filled by position in lireHote, so their order must match the column
// list written there.
struct Hote {
    QString nom, adr1, adr2, codPost, ville, tel, mail, site, rcs, ape;
    QString civilite{}, prenom{}, etablissement{}, formeJuridique{}, siret{}, numTVA{};
};

// Owned through a shared_ptr that every lambda capturing it holds, so it lives as long as the
// handlers. A null rich text means the language has none: remplirRiche then empties its place, and
// the conditions band is hidden.
struct Contexte {
    const ServicesDocuments* dm = nullptr;
    QString langue;
    Options options;
    std::map<int, QString> descriptions; // accommodation -> description as HTML
    std::map<int, QString> tarifs; // tariff type -> name
    std::unique_ptr<QTextDocument> texteLibre;
    std::unique_ptr<QTextDocument> texteBasFacture;
    std::unique_ptr<QTextDocument> texteEnteteFacture;
    std::unique_ptr<QTextDocument> enteteContrat, enteteContrat2;
    std::unique_ptr<QTextDocument> condGen;
    Hote hote;
};

// The host is the contact of type 0, and only its first row is read. With no such row every field
// stays empty, and places such as "Tél : " then show their fixed prefix alone.
Hote lireHote(BaseDonnees& base)
{
    Hote h;
    QSqlQuery requete
        = base.executer(QStringLiteral("Select * from contact where Typecontact = ") + QString::number(0));
    if (!requete.next()) return h;
    const auto v
        = [&](const char* colonne) { return requete.value(QString::fromLatin1(colonne)).toString().trimmed(); };
    h = {v("Nom"), v("Adr1"), v("Adr2"), v("CodPost"), v("Ville"), v("Tel"), v("Mail"), v("Site"), v("RCS"), v("APE")};
    h.civilite = v("Civilite");
    h.prenom = v("Prenom");
    h.etablissement = v("Societe");
    h.formeJuridique = v("FormeJuridique");
    h.siret = v("Siret");
    h.numTVA = v("NumTVA");
    return h;
}

// Who runs the guest house, in which legal form: the line under its name.
QString exploitant(const Hote& h)
{
    // With an establishment name, the line reads "<first name> <name>, <form>". Without one it
    // holds only the legal form, since the person's name then heads the document. Empty parts are
    // removed so no lone ", " is printed.
    QStringList parties;
    if (!h.etablissement.isEmpty()) parties.append(joindre({h.prenom, h.nom}));
    parties.append(h.formeJuridique);
    parties.removeAll(QString());
    return parties.join(u", "_qs);
}

// Fills the host's places a layout holds.
void remplirPlacesHote(Etat& etat, const Hote& h)
{
    // Documents are headed by the guest house's name; the owner's name and legal form follow.
    etat.definirTexte(u"NomHeb"_qs, h.etablissement.isEmpty() ? h.nom : h.etablissement);
    etat.definirTexte(u"EtablissementHeb"_qs, h.etablissement);
    etat.definirTexte(u"ExploitantHeb"_qs, exploitant(h));
    etat.definirTexte(u"FormeJuridiqueHeb"_qs, h.formeJuridique);
    // An empty SIRET leaves the place empty; otherwise its label and spacing come from
    // immatriculation.
    etat.definirTexte(u"SiretHeb"_qs,
        h.siret.isEmpty()
            ? QString()
            : immatriculation::libelleSiret(h.siret) + u" : "_qs + immatriculation::formaterSiret(h.siret));
    etat.definirTexte(u"TVAHeb"_qs, h.numTVA.isEmpty() ? QString() : u"N° TVA intracom. : "_qs + h.numTVA);
    etat.definirTexte(u"Adr1Heb"_qs, h.adr1);
    etat.definirTexte(u"Adr2Heb"_qs, h.adr2);
    // These places get their prefix even when the value is empty.
    etat.definirTexte(u"TelHeb"_qs, u"Tél : "_qs + h.tel);
    etat.definirTexte(u"MailHeb"_qs, u"email : "_qs + h.mail);
    etat.definirTexte(u"SiteHeb"_qs, u"Site internet : "_qs + h.site);
    etat.definirTexte(u"RCSHeb"_qs, u"RCS : "_qs + h.rcs);
    etat.definirTexte(u"APEHeb"_qs, u"Code APE : "_qs + h.ape);
    etat.definirTexte(u"FaitA"_qs, u"Fait à "_qs + h.ville);
}

// "Acompte" or "Arrhes", with the percentage when the deposit is one.
QString libelleAcompte(const Options& o)
{
    // With a nonzero ModeArrhes the label has no percentage and ends with a blank. Otherwise it
    // carries PourcentAcompte as texteFr writes it, e.g. "Acompte de 30 %" when AcompteArrhes is
    // set.
    if (o.ModeArrhes != 0) return o.AcompteArrhes ? u"Acompte "_qs : u"Arrhes "_qs;
    return (o.AcompteArrhes ? u"Acompte de "_qs : u"Arrhes de "_qs) + nombres::texteFr(o.PourcentAcompte) + u" %"_qs;
}

// What a professional customer's invoice must say of its payment.
QString mentionsProfessionnel(const Options& o)
{
    // A blank CondPaiement falls back to payment on receipt, and a TauxPenalites of zero or less
    // falls back to the ECB rate sentence. A full stop is added only when missing, so "30 jours"
    // becomes "Conditions de paiement : 30 jours.", followed by the fixed legal sentences.
    const QString conditions
        = o.CondPaiement.trimmed().isEmpty() ? u"paiement à réception de la facture"_qs : o.CondPaiement.trimmed();
    const QString taux = o.TauxPenalites > 0
        ? u"au taux annuel de "_qs + nombres::texteFr(o.TauxPenalites) + u" %"_qs
        : u"au taux directeur de la Banque centrale européenne majoré de 10 points"_qs;
    QString phrase = u"Conditions de paiement : "_qs + conditions;
    if (!phrase.endsWith(QLatin1Char('.'))) phrase += QLatin1Char('.');
    return phrase + u" Pas d'escompte pour paiement anticipé. En cas de retard de paiement, pénalités "_qs + taux
        + u", et indemnité forfaitaire pour frais de recouvrement de 40 € (articles L441-10 et D441-5 du Code de "
          u"commerce)."_qs;
}

// One VAT rate of an invoice: its base, its tax and both together.
struct LigneTVA {
    double taux = 0;
    double ht = 0;
    double tva = 0;
    double ttc = 0;
};

struct VentilationTVA {
    std::vector<LigneTVA> taux; // by rate
    double avantRemise = 0; // the lines before the discount
    double remise = 0; // the discount lines (negative)
    // Tells the discount band whether to show, since a discount that sums to zero still counts as
    // one.
    bool avecRemise = false;
};

// The rows of the group of the row being printed (same IdReg), first and past-the-last.
std::pair<int, int> bornesGroupe(const LigneEtat& l)
{
    // The IdReg values are compared as text. The group is the contiguous run around the current
    // row, so rows must come ordered by IdReg. Example: IdReg values 5,5,7,7,7 with current row 3
    // give {2,5}. A row without data gives the empty range {0,0}.
    if (!l.donnees || l.ligne < 0) return {0, 0};
    const DonneesEtat& d = *l.donnees;
    const QString cle = d.valeur(l.ligne, u"IdReg"_qs).toString();
    int debut = l.ligne, fin = l.ligne + 1;
    while (debut > 0 && d.valeur(debut - 1, u"IdReg"_qs).toString() == cle) --debut;
    while (fin < static_cast<int>(d.lignes.size()) && d.valeur(fin, u"IdReg"_qs).toString() == cle) ++fin;
    return {debut, fin};
}

// The VAT of a document by rate, from its lines' two parts (an invoice), or from the document's
// own split when its lines carry none (a gift voucher). Each rate's tax and gross amount are
// rounded to the cent, the base being their difference; what rounding leaves between the rates
// and the document's total goes to the largest rate, so that the rates add up to the total.
VentilationTVA ventilerTVA(const LigneEtat& l)
{
    VentilationTVA v;
    if (!l.donnees || l.ligne < 0) return v;
    const DonneesEtat& d = *l.donnees;
    // Rates are keyed by the rate in hundredths, rounded, so 10 and 10.0000001 share one row. The
    // map's order gives the table rows in increasing rate.
    std::map<qint64, LigneTVA> parTaux;
    const auto ajouter = [&](const QVariant& taux, const QVariant& ht, const QVariant& tva) {
        // A part whose base and tax are both near zero makes no row, so a line with a single rate
        // adds no empty 0 % row.
        if (qFuzzyIsNull(ht.toDouble()) && qFuzzyIsNull(tva.toDouble())) return;
        LigneTVA& t = parTaux[qRound64(taux.toDouble() * 100)];
        t.taux = qRound64(taux.toDouble() * 100) / 100.0;
        t.ht += ht.toDouble();
        t.tva += tva.toDouble();
    };
    const auto [debut, fin] = bornesGroupe(l);
    // A TVA1 column means invoice lines; the voucher data has none and is read from the current
    // row only.
    if (d.indexColonne(u"TVA1"_qs) >= 0) {
        for (int r = debut; r < fin; ++r) {
            const int type = d.valeur(r, u"TypePrest"_qs).toInt();
            // Headings and free lines count in neither the VAT nor the totals before and after the
            // discount.
            if (type == TypeLigneFacture::EnTete || d.valeur(r, u"Offert"_qs).toBool()) continue;
            ajouter(d.valeur(r, u"Taux1"_qs), d.valeur(r, u"HT1"_qs), d.valeur(r, u"TVA1"_qs));
            ajouter(d.valeur(r, u"Taux2"_qs), d.valeur(r, u"HT2"_qs), d.valeur(r, u"TVA2"_qs));
            const double total = d.valeur(r, u"PrixTotP"_qs).toDouble();
            if (type == TypeLigneFacture::Remise) {
                v.remise += total;
                v.avecRemise = true;
            } else {
                v.avantRemise += total;
            }
        }
    } else {
        ajouter(l.valeur(u"ResTaux1"_qs), l.valeur(u"ResHT1"_qs), l.valeur(u"ResTVA1"_qs));
        ajouter(l.valeur(u"ResTaux2"_qs), l.valeur(u"ResHT2"_qs), l.valeur(u"ResTVA2"_qs));
    }
    v.avantRemise = round2(v.avantRemise);
    v.remise = round2(v.remise);
    for (auto& [cle, t] : parTaux) {
        // The gross amount is rounded from the unrounded sums and the base is derived last.
        // Example: base 90.909 and tax 9.091 give gross 100.00, tax 9.09 and base 90.91.
        const double ttc = round2(t.ht + t.tva);
        t.tva = round2(t.tva);
        t.ttc = ttc;
        t.ht = round2(ttc - t.tva);
        v.taux.push_back(t);
    }
    const QVariant total = l.valeur(u"PrixTotal"_qs);
    if (!v.taux.empty() && total.isValid() && !total.isNull()) {
        double somme = 0;
        for (const LigneTVA& t : v.taux) somme += t.ttc;
        // Up to one cent per rate is evened out. Example: two rates summing 99.99 against a total
        // of 100.00 leave 0.01, which goes to the rate with the largest gross; its base is
        // recomputed and its tax kept. A gap of 0.05 stays. No evening is done when PrixTotal is
        // absent or null.
        const double ecart = round2(round2(total.toDouble()) - somme);
        // Only rounding is evened out: a real difference stays visible.
        if (std::abs(ecart) > 0.001 && std::abs(ecart) <= 0.01 * static_cast<double>(v.taux.size())) {
            auto plusGrand = std::max_element(v.taux.begin(), v.taux.end(),
                [](const LigneTVA& a, const LigneTVA& b) { return std::abs(a.ttc) < std::abs(b.ttc); });
            plusGrand->ttc = round2(plusGrand->ttc + ecart);
            plusGrand->ht = round2(plusGrand->ttc - plusGrand->tva);
        }
    }
    return v;
}

// A layout without that place is left alone. A null document empties the place rather than leaving
// the text it was designed with.
void remplirRiche(Etat& etat, const QString& nom, const QTextDocument* document)
{
    if (Place* p = etat.trouver(nom)) {
        if (document)
            p->remplir(*document);
        else
            p->texte.clear();
    }
}

} // namespace

// Reads the host again on each call, for layouts filled outside gestionnaires.
void remplirHote(Etat& etat, BaseDonnees& base)
{
    remplirPlacesHote(etat, lireHote(base));
}

// The options are read once here, so option changes made after the handlers are built do not show
// in them.
Gestionnaires gestionnaires(const ServicesDocuments& dm, const QString& langue)
{
    auto c = std::make_shared<Contexte>();
    c->dm = &dm;
    c->langue = langue;
    c->options = dm.options.lire();
    BaseDonnees& b = dm.commun.base();
    c->hote = lireHote(b);
    {
        // Only accommodations (TypePrest 0) are read. A description is parsed by documentDepuis
        // from its Windows-1252 form and kept as HTML only when its plain text is not blank.
        QSqlQuery q = b.executer(QStringLiteral("SELECT Identifiant, Description FROM Prestation WHERE TypePrest = 0"));
        while (q.next()) {
            const QString brut = q.value(1).toString();
            if (brut.trimmed().isEmpty()) continue;
            const auto doc = documentDepuis(versWindows1252(brut), brut);
            if (!doc->toPlainText().trimmed().isEmpty()) c->descriptions[q.value(0).toInt()] = doc->toHtml();
        }
    }
    {
        QSqlQuery q = b.executer(QStringLiteral("SELECT Identifiant, Nom FROM TypeTarif"));
        while (q.next()) c->tarifs[q.value(0).toInt()] = q.value(1).toString();
    }
    // Each rich text comes from the folder of the chosen language; a missing file leaves its
    // pointer null.
    const DossiersLangues langues(dm.commun);
    c->texteLibre = langues.texteRiche(langue, Documents::fichierTexte(Documents::ContratReserv));
    c->texteBasFacture = langues.texteRiche(langue, Documents::fichierTexte(Documents::BasFacture));
    c->texteEnteteFacture = langues.texteRiche(langue, Documents::fichierTexte(Documents::EnteteFacture));
    c->enteteContrat = langues.texteRiche(langue, Documents::fichierTexte(Documents::EnteteContrat));
    c->enteteContrat2 = langues.texteRiche(langue, Documents::fichierTexte(Documents::EnteteContrat2));
    c->condGen = langues.texteRiche(langue, Documents::fichierTexte(Documents::CondGen));

    Gestionnaires g;
    const auto type = [](const LigneEtat& l) { return l.valeur(u"TypePrest"_qs).toInt(); };
    const auto montant = [](double v) { return nombres::formater(formatMontant, v); };
    g.textes[u"PrenomNomGetText"_qs] = [](const Place&, const LigneEtat& l) {
        return joindre(
            {l.valeur(u"Civilite"_qs).toString(), l.valeur(u"Prenom"_qs).toString(), l.valeur(u"Nom"_qs).toString()});
    };
    g.textes[u"CPVilleGetText"_qs] = [](const Place&, const LigneEtat& l) {
        return joindre({l.valeur(u"CodPost"_qs).toString(), l.valeur(u"Ville"_qs).toString()});
    };
    g.textes[u"CPVilleHebGetText"_qs] = [c](const Place&, const LigneEtat&) {
        return joindre({c->hote.codPost, c->hote.ville});
    };
    // The departure is the day after the last night. The place's own field is used when it names
    // an existing column, otherwise DateFin. An invalid date prints nothing.
    g.textes[u"DateFinFactureGetText"_qs] = [](const Place& p, const LigneEtat& l) {
        // The last night of the place's column (DateFin, or DerDate for a whole invoice).
        const QString colonne
            = p.champ.isEmpty() || !l.donnees || l.donnees->indexColonne(p.champ) < 0 ? u"DateFin"_qs : p.champ;
        const QDate fin = l.valeur(colonne).toDate();
        return fin.isValid() ? texteValeur(fin.addDays(1), p.format) : QString();
    };
    g.textes[u"NuitsSejourGetText"_qs] = [](const Place&, const LigneEtat& l) {
        const QDate deb = l.valeur(u"DateDeb"_qs).toDate(), fin = l.valeur(u"DateFin"_qs).toDate();
        // Nights count both ends as nights: a first night on day 1 and a last night on day 3 give
        // daysTo 2, plus 1, so 3 nights. NuitsFacture does the same over the invoice's PremDate
        // and DerDate.
        return deb.isValid() && fin.isValid() ? QString::number(deb.daysTo(fin) + 1) : QString();
    };
    g.textes[u"NuitsFactureGetText"_qs] = [](const Place&, const LigneEtat& l) {
        const QDate deb = l.valeur(u"PremDate"_qs).toDate(), fin = l.valeur(u"DerDate"_qs).toDate();
        return deb.isValid() && fin.isValid() ? QString::number(deb.daysTo(fin) + 1) : QString();
    };
    // The heading of a stay of a group names its guest: "Séjour de Mme Anne Morel du … au …".
    g.textes[u"LibelleLigneGetText"_qs] = [type](const Place& p, const LigneEtat& l) {
        const QString libelle = l.valeur(p.champ.isEmpty() ? u"NomChambre"_qs : p.champ).toString();
        const QString hote = joindre({l.valeur(u"CivSejour"_qs).toString(), l.valeur(u"PrenomSejour"_qs).toString(),
            l.valeur(u"NomSejour"_qs).toString()});
        const QString sejourDu = u"Séjour du "_qs;
        // Only a heading that starts with "Séjour du " and has a guest is rewritten; "Séjour du X
        // au Y" becomes "Séjour de <guest> du X au Y". Every other label prints as it is.
        if (type(l) != TypeLigneFacture::EnTete || hote.isEmpty() || !libelle.startsWith(sejourDu)) return libelle;
        return u"Séjour de "_qs + hote + u" du "_qs + libelle.mid(sejourDu.size());
    };
    g.textes[u"LibCaractGetText"_qs] = [c, type](const Place&, const LigneEtat& l) {
        // Only night lines show a tariff type; an IdTarif missing from TypeTarif prints nothing.
        if (type(l) != TypeLigneFacture::Nuits) return QString();
        const auto it = c->tarifs.find(l.valeur(u"IdTarif"_qs).toInt());
        return it == c->tarifs.end() ? QString() : it->second;
    };
    g.textes[u"NbJoursGetText"_qs] = [type](const Place&, const LigneEtat& l) {
        const QVariant n = l.valeur(u"NbJours"_qs);
        if (type(l) == TypeLigneFacture::Nuits) return n.toString() + u" nuits"_qs;
        // The heading of a stay carries its nights in its label already.
        return type(l) == TypeLigneFacture::EnTete ? QString() : n.toString();
    };
    g.textes[u"CapaciteGetText"_qs] = [type](const Place&, const LigneEtat& l) {
        if (type(l) != TypeLigneFacture::Nuits) return QString();
        return l.valeur(u"Capacite"_qs).toString() + u" personnes"_qs;
    };
    g.textes[u"PrixtotGetText"_qs] = [type](const Place& p, const LigneEtat& l) {
        // A heading prints no price, and a free line prints "Offert" instead of its amount.
        if (type(l) == TypeLigneFacture::EnTete) return QString();
        if (l.valeur(u"Offert"_qs).toBool()) return u"Offert"_qs;
        return texteValeur(l.valeur(u"PrixTotP"_qs).toDouble(), p.format);
    };
    g.textes[u"SoldeReservGetText"_qs] = [montant](const Place&, const LigneEtat& l) {
        // Balance after the deposit; ResteDu below subtracts what is already paid instead. Either
        // is negative when more has come in than the total.
        return montant(l.valeur(u"PrixTotal"_qs).toDouble() - l.valeur(u"Acompte"_qs).toDouble());
    };
    g.textes[u"ResteDuGetText"_qs] = [montant](const Place&, const LigneEtat& l) {
        return montant(l.valeur(u"PrixTotal"_qs).toDouble() - l.valeur(u"DejaPaye"_qs).toDouble());
    };

    g.bandes[u"EnteteBeforePrint"_qs] = [c](Etat& etat, const LigneEtat&) {
        remplirRiche(etat, u"TexteEntete"_qs, c->enteteContrat.get());
        remplirRiche(etat, u"TexteEntete2"_qs, c->enteteContrat2.get());
        remplirPlacesHote(etat, c->hote);
    };
    g.bandes[u"EnteteFactureBeforePrint"_qs] = [c](Etat& etat, const LigneEtat&) {
        remplirRiche(etat, u"TexteEnteteFacture"_qs, c->texteEnteteFacture.get());
        remplirPlacesHote(etat, c->hote);
    };
    g.bandes[u"BasGroupeFactureBeforePrint"_qs]
        = [c](Etat& etat, const LigneEtat&) { remplirRiche(etat, u"TexteBasFacture"_qs, c->texteBasFacture.get()); };
    g.bandes[u"BasRemiseBeforePrint"_qs] = [montant](Etat& etat, const LigneEtat& l) {
        const VentilationTVA v = ventilerTVA(l);
        // The band shows only when the group holds a discount line.
        etat.montrer(u"BasRemise"_qs, v.avecRemise);
        etat.definirTexte(u"TotalAvantRemise"_qs, montant(v.avantRemise));
        etat.definirTexte(u"MontantRemise"_qs, montant(v.remise));
    };
    g.bandes[u"BasTVABeforePrint"_qs] = [c, montant](Etat& etat, const LigneEtat& l) {
        const bool franchise = c->options.FranchiseTVA;
        const VentilationTVA v = ventilerTVA(l);
        // Rows beyond the layout's lignesTVA slots are left out of the table and of its totals;
        // under the VAT exemption none are shown.
        const int n = franchise ? 0 : static_cast<int>(std::min<size_t>(v.taux.size(), lignesTVA));
        for (const char* nom : {"LabelTauxTVA", "LabelBaseHT", "LabelMontantTVA", "LabelTTCTVA", "LabelTotalTVA",
                 "TotalHT", "TotalTVA", "TotalTTC"})
            etat.montrer(QString::fromLatin1(nom), !franchise);
        etat.montrer(u"MentionTVA"_qs, franchise);
        etat.definirTexte(u"MentionTVA"_qs, franchise ? mentionFranchise : QString());
        double ht = 0, tva = 0, ttc = 0;
        for (int i = 0; i < lignesTVA; ++i) {
            const QString numero = QString::number(i + 1);
            const bool montree = i < n;
            // Unused slots are hidden and emptied, so a layout's sample text never prints.
            const LigneTVA ligne = montree ? v.taux.at(static_cast<size_t>(i)) : LigneTVA{};
            const std::pair<QString, QString> textes[]{{u"TauxTVA"_qs, nombres::texteFr(ligne.taux) + u" %"_qs},
                {u"BaseHT"_qs, montant(ligne.ht)}, {u"MontantTVA"_qs, montant(ligne.tva)},
                {u"TTCTVA"_qs, montant(ligne.ttc)}};
            for (const auto& [nom, texte] : textes) {
                etat.montrer(nom + numero, montree);
                etat.definirTexte(nom + numero, montree ? texte : QString());
            }
            if (!montree) continue;
            ht += ligne.ht;
            tva += ligne.tva;
            ttc += ligne.ttc;
        }
        etat.definirTexte(u"TotalHT"_qs, montant(round2(ht)));
        etat.definirTexte(u"TotalTVA"_qs, montant(round2(tva)));
        etat.definirTexte(u"TotalTTC"_qs, montant(round2(ttc)));
        // The totals row sits below the shown rates, in the layout's units. Example: two rates
        // give 7 + 9 = 16 and a band height of 22; under the exemption the band is 8 high, holding
        // the mention only.
        const double basTable = 7 + 4.5 * n;
        for (const char* nom : {"LabelTotalTVA", "TotalHT", "TotalTVA", "TotalTTC"})
            if (Place* p = etat.trouver(QString::fromLatin1(nom))) p->cadre.moveTop(basTable);
        if (Bande* bande = etat.bande(u"BasTVA"_qs)) bande->hauteur = franchise ? 8 : basTable + 6;
    };
    g.bandes[u"BasTaxeSejourBeforePrint"_qs] = [montant](Etat& etat, const LigneEtat& l) {
        const double due = round2(l.valeur(u"TaxeSejour"_qs).toDouble());
        const double payee = round2(l.valeur(u"TaxeEncaissee"_qs).toDouble());
        // The band shows when tax is either due or collected; collected tax prints as a negative
        // amount.
        const bool montree = due > 0 || payee > 0;
        etat.montrer(u"BasTaxeSejour"_qs, montree);
        if (!montree) return;
        etat.definirTexte(u"TaxeSejourDue"_qs, montant(due));
        etat.montrer(u"LabelTaxeSejourPayee"_qs, payee > 0);
        etat.montrer(u"TaxeSejourPayee"_qs, payee > 0);
        etat.definirTexte(u"TaxeSejourPayee"_qs, payee > 0 ? montant(-payee) : QString());
        // Example: total 300, paid 100, tax due 6, tax collected 2 give 300 − 100 + 6 − 2 = 204 to
        // pay. The total moves down to 10 when the collected line shows, and to 5 otherwise.
        const double reste = l.valeur(u"PrixTotal"_qs).toDouble() - l.valeur(u"DejaPaye"_qs).toDouble() + due - payee;
        etat.definirTexte(u"TotalARegler"_qs, montant(round2(reste)));
        const double basTotal = payee > 0 ? 10 : 5;
        for (const char* nom : {"LabelTotalARegler", "TotalARegler"})
            if (Place* p = etat.trouver(QString::fromLatin1(nom))) p->cadre.moveTop(basTotal);
        if (Bande* bande = etat.bande(u"BasTaxeSejour"_qs)) bande->hauteur = basTotal + 6;
    };
    // Whether the prices hold the tourist tax, or where it is collected.
    g.bandes[u"BasTaxeBeforePrint"_qs] = [](Etat& etat, const LigneEtat& l) {
        // The tax on the invoice wins, then a tax collected by the platform; with neither, the
        // default text ligneTaxeSejour is printed.
        const QString commune = l.valeur(u"CommuneTaxe"_qs).toString().trimmed();
        QString texte = ligneTaxeSejour;
        if (l.valeur(u"TaxeSejour"_qs).toDouble() > 0)
            texte = (commune.isEmpty() ? u"La taxe de séjour est perçue pour le compte de la commune"_qs
                                       : u"La taxe de séjour est perçue pour le compte de la commune de "_qs + commune)
                + u" ; elle n'est pas soumise à la TVA."_qs;
        else if (l.valeur(u"TaxePlateforme"_qs).toDouble() > 0)
            texte = u"La taxe de séjour est perçue par la plateforme de réservation."_qs;
        etat.definirTexte(u"LabelTaxeSejour"_qs, texte);
    };
    g.bandes[u"BasMentionsProBeforePrint"_qs] = [c](Etat& etat, const LigneEtat& l) {
        // The customer counts as a professional when the guest or the voucher's donor has a
        // company name.
        const bool professionnel = !l.valeur(u"Societe"_qs).toString().trimmed().isEmpty()
            || !l.valeur(u"SocieteDon"_qs).toString().trimmed().isEmpty();
        etat.montrer(u"BasMentionsPro"_qs, professionnel);
        etat.definirTexte(u"MentionsPro"_qs, professionnel ? mentionsProfessionnel(c->options) : QString());
    };
    g.bandes[u"BasGroupeBeforePrint"_qs] = [c](Etat& etat, const LigneEtat& l) {
        remplirRiche(etat, u"TexteLibre"_qs, c->texteLibre.get());
        // The contract's free text fills both the reservation place and the voucher place,
        // whichever the layout holds.
        remplirRiche(etat, u"TexteLibreBonC"_qs, c->texteLibre.get());
        const bool avecAcompte = l.valeur(u"AvecAcompte"_qs).toBool();
        etat.montrer(u"RegAcompte"_qs, avecAcompte);
        etat.definirTexte(u"LibelleAcompte"_qs, libelleAcompte(c->options));
        remplirPlacesHote(etat, c->hote);
    };
    g.bandes[u"SommaireBeforePrint"_qs]
        = [c](Etat& etat, const LigneEtat&) { etat.montrer(u"ConditionsGen"_qs, c->condGen != nullptr); };
    const auto condGen
        = [c](Etat& etat, const LigneEtat&) { remplirRiche(etat, u"TexteCondGen"_qs, c->condGen.get()); };
    // Both band names fill the same place, so layouts using either name print the conditions.
    g.bandes[u"DetailCondGenBeforePrint"_qs] = condGen;
    g.bandes[u"TexteCondGenPrint"_qs] = condGen;
    g.bandes[u"DetailBeforePrint"_qs] = [c, type](Etat& etat, const LigneEtat& l) {
        // Only when the layout has LibelleSejour: headings show it, and the other rows show
        // NomChambre.
        if (Place* sejour = etat.trouver(u"LibelleSejour"_qs)) {
            const bool entete = type(l) == TypeLigneFacture::EnTete;
            sejour->visible = entete;
            if (Place* libelle = etat.trouver(u"NomChambre"_qs)) libelle->visible = !entete;
        }
        Place* p = etat.trouver(u"DescrChambre"_qs);
        if (!p) return;
        QString html;
        // Only night lines whose accommodation has a non-blank description show it; the place is
        // switched to rich text so the HTML is rendered.
        if (type(l) == TypeLigneFacture::Nuits) {
            const auto it = c->descriptions.find(l.valeur(u"IdPrest"_qs).toInt());
            if (it != c->descriptions.end()) html = it->second;
        }
        p->type = TypePlace::TexteRiche;
        p->texte = html;
        p->visible = !html.isEmpty();
    };
    return g;
}

// Entries with the same key as one already in g are replaced. The options are copied into the
// lambda, and the two texts are kept alive by their shared_ptrs.
void gestionnairesBonC(Gestionnaires& g, const std::shared_ptr<QTextDocument>& entete,
    const std::shared_ptr<QTextDocument>& libre, const Options& options, const QString& numTVA)
{
    g.textes[u"BenefGetText"_qs] = [](const Place&, const LigneEtat& l) {
        return joindre({l.valeur(u"CivBen"_qs).toString(), l.valeur(u"PrenomBen"_qs).toString(),
            l.valeur(u"NomBen"_qs).toString()});
    };
    g.textes[u"DonateurGetText"_qs] = [](const Place&, const LigneEtat& l) {
        return joindre({l.valeur(u"CivDon"_qs).toString(), l.valeur(u"PrenomDon"_qs).toString(),
            l.valeur(u"NomDon"_qs).toString()});
    };
    g.textes[u"CPVilleDonGetText"_qs] = [](const Place&, const LigneEtat& l) {
        return joindre({l.valeur(u"CPostDon"_qs).toString(), l.valeur(u"VilleDon"_qs).toString()});
    };
    // Night lines get " nuits"; every other line prints the bare quantity.
    g.textes[u"QteBonCGetText"_qs] = [](const Place&, const LigneEtat& l) {
        const QString qte = l.valeur(u"Qte"_qs).toString();
        return l.valeur(u"TypePrest"_qs).toInt() == TypeLigneFacture::Nuits ? qte + u" nuits"_qs : qte;
    };
    g.textes[u"PrixTotBonCGetText"_qs] = [](const Place& p, const LigneEtat& l) {
        if (l.valeur(u"Offert"_qs).toBool()) return u"Offert"_qs;
        return texteValeur(l.valeur(u"PrixTot"_qs).toDouble(), p.format);
    };
    g.bandes[u"EnteteBonCBeforePrint"_qs] = [entete, numTVA](Etat& etat, const LigneEtat&) {
        remplirRiche(etat, u"TexteEntBonC"_qs, entete.get());
        // Printed with its label even when numTVA is empty.
        etat.definirTexte(u"TVAHeb"_qs, u"N° TVA intracom. : "_qs + numTVA);
    };
    g.bandes[u"BasBonCBeforePrint"_qs] = [libre, options, numTVA](Etat& etat, const LigneEtat& l) {
        remplirRiche(etat, u"TexteLibreBonC"_qs, libre.get());
        // A deposit is asked only while something is due.
        const double du = l.valeur(u"PrixTotal"_qs).toDouble() - l.valeur(u"DejaPaye"_qs).toDouble();
        // The half-cent threshold ignores rounding: with a total of 100 and 99.996 paid, 0.004 is
        // due, so the deposit row stays hidden.
        etat.montrer(u"RegAcompteBonC"_qs, l.valeur(u"AvecAcompte"_qs).toBool() && du >= 0.005);
        etat.definirTexte(u"LbAcompteBonC"_qs, libelleAcompte(options));
        etat.definirTexte(u"TVAHeb"_qs, u"N° TVA intracom. : "_qs + numTVA);
    };
}

} // namespace velorin::gestionnairesDocuments
