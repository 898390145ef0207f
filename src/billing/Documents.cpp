#include "billing/Documents.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Horloge.h"
#include "base/NombresFr.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "base/Windows1252.h"
#include "billing/Facturation.h"
#include "billing/TaxeSejour.h"
#include "editions/EtatFichier.h"
#include "editions/Rendu.h"
#include "editions/Rtf.h"
#include "settings/Immatriculation.h"
#include "settings/TextesDocuments.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "store/RequetePreparee.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <map>

namespace velorin {

namespace {

const QString formatMontant = QStringLiteral("### ### ##0.00");
const QString formatVariable = QStringLiteral("# ### ### ##0.00");
const QString formatLigne = QStringLiteral("#,0.00;-#,0.00");

// Columns of the document data that hold dates and times (stored as text).
bool colonneDate(const QString& nom)
{
    static const QStringList dates{u"DateDeb"_qs, u"DateFin"_qs, u"DateEnvContrat"_qs, u"DateSaisie"_qs,
        u"DateRecContrat"_qs, u"DateFact"_qs, u"DateValid"_qs, u"PremDate"_qs, u"DerDate"_qs};
    return dates.contains(nom);
}
bool colonneHeure(const QString& nom)
{
    return nom == u"HeureArr"_qs || nom == u"HeureDep"_qs;
}

DonneesEtat lireDonnees(QSqlQuery& requete)
{
    DonneesEtat donnees;
    const QSqlRecord enregistrement = requete.record();
    for (int i = 0; i < enregistrement.count(); ++i) donnees.colonnes.append(enregistrement.fieldName(i));
    while (requete.next()) {
        QVariantList ligne;
        ligne.reserve(donnees.colonnes.size());
        for (int i = 0; i < donnees.colonnes.size(); ++i) {
            const QVariant v = requete.value(i);
            const QString& nom = donnees.colonnes.at(i);
            if (v.isNull())
                ligne.append(QVariant());
            else if (colonneDate(nom)) {
                const QDate jour = dialecte::lireDate(v);
                ligne.append(jour.isValid() ? QVariant(jour) : QVariant());
            } else if (colonneHeure(nom)) {
                const QTime heure = QTime::fromString(v.toString().left(5), QStringLiteral("hh:mm"));
                ligne.append(heure.isValid() ? heure.toString(QStringLiteral("hh:mm")) : QString());
            } else
                ligne.append(v);
        }
        donnees.lignes.push_back(std::move(ligne));
    }
    return donnees;
}

// A name part of a label: followed by one blank when another part follows.
QString joindre(const QStringList& parties)
{
    QStringList pleines;
    for (const QString& p : parties)
        if (!p.trimmed().isEmpty()) pleines.append(p.trimmed());
    return pleines.join(QLatin1Char(' '));
}

// A rich text as it is stored: RTF, Qt's HTML or plain text.
std::unique_ptr<QTextDocument> documentDepuis(const QByteArray& octets, const QString& texte)
{
    auto document = std::make_unique<QTextDocument>();
    if (estRtf(octets))
        lireRtf(octets, *document);
    else if (Qt::mightBeRichText(texte))
        document->setHtml(texte);
    else
        document->setPlainText(texte);
    return document;
}

// ---- Building the built-in layouts

Place etiquette(const QString& nom, double x, double y, double l, double h, const QString& contenu = {},
    double taille = 9, bool gras = false, int alignement = Qt::AlignLeft | Qt::AlignVCenter)
{
    Place p;
    p.type = TypePlace::Texte;
    p.nom = nom;
    p.cadre = QRectF(x, y, l, h);
    p.texte = contenu;
    p.taille = taille;
    p.gras = gras;
    p.alignement = alignement;
    return p;
}

Place champ(const QString& colonne, double x, double y, double l, double h, const QString& format = {},
    double taille = 9, bool gras = false, int alignement = Qt::AlignLeft | Qt::AlignVCenter)
{
    Place p = etiquette(colonne, x, y, l, h, {}, taille, gras, alignement);
    p.type = TypePlace::Champ;
    p.champ = colonne;
    p.format = format;
    return p;
}

Place calcule(const QString& nom, const QString& colonne, const QString& gestionnaire, double x, double y, double l,
    double h, const QString& format = {}, int alignement = Qt::AlignLeft | Qt::AlignVCenter)
{
    Place p = champ(colonne, x, y, l, h, format, 9, false, alignement);
    p.nom = nom;
    p.gestionnaire = gestionnaire;
    return p;
}

Place riche(const QString& nom, double x, double y, double l, double h)
{
    Place p;
    p.type = TypePlace::TexteRiche;
    p.nom = nom;
    p.cadre = QRectF(x, y, l, h);
    p.etirable = true;
    return p;
}

Place trait(double x, double y, double l)
{
    Place p;
    p.type = TypePlace::Ligne;
    p.cadre = QRectF(x, y, l, 0);
    return p;
}

constexpr int droite = Qt::AlignRight | Qt::AlignVCenter;
// Rows of the VAT summary of an invoice: one per rate found on its lines.
constexpr int lignesTVA = 4;
constexpr int centre = Qt::AlignHCenter | Qt::AlignVCenter;

// The host's details printed in headers and footers.
void placesHote(Bande& bande, double y)
{
    // The guest house's name, then who runs it and in which legal form.
    bande.ajouter(etiquette(u"NomHeb"_qs, 0, y, 95, 6, {}, 12, true));
    bande.ajouter(etiquette(u"ExploitantHeb"_qs, 0, y + 6, 95, 4, {}, 8));
    bande.ajouter(etiquette(u"Adr1Heb"_qs, 0, y + 10, 95, 4.5));
    bande.ajouter(etiquette(u"Adr2Heb"_qs, 0, y + 14.5, 95, 4.5));
    Place cp = etiquette(u"CPVilleHeb"_qs, 0, y + 19, 95, 4.5, {});
    cp.gestionnaire = u"CPVilleHebGetText"_qs;
    bande.ajouter(cp);
}

// The guest's (or addressee's) civility, names and address at the right of a header.
void placesClient(Bande& bande, double y)
{
    Place nom = etiquette(u"PrenomNom"_qs, 105, y, 85, 5.5, {}, 11, true);
    nom.gestionnaire = u"PrenomNomGetText"_qs;
    bande.ajouter(nom);
    bande.ajouter(champ(u"Societe"_qs, 105, y + 5.5, 85, 4.5));
    bande.ajouter(champ(u"Adr1"_qs, 105, y + 10, 85, 4.5));
    bande.ajouter(champ(u"Adr2"_qs, 105, y + 14.5, 85, 4.5));
    bande.ajouter(champ(u"Adr3"_qs, 105, y + 19, 85, 4.5));
    Place cp = etiquette(u"CPVille"_qs, 105, y + 23.5, 85, 4.5, {});
    cp.gestionnaire = u"CPVilleGetText"_qs;
    bande.ajouter(cp);
    bande.ajouter(champ(u"Pays"_qs, 105, y + 28, 85, 4.5));
}

// Column headings and detail line shared by the contract and the invoice. The headings
// head every page, or, given a group field, follow the heading of each group (an invoice
// starts with its addresses, the headings under them).
// The quantity and total columns of the detail line and their handlers.
struct ColonnesQuantite {
    QString quantite = u"NbJours"_qs;
    QString gestionnaireQuantite = u"NbJoursGetText"_qs;
    QString total = u"PrixTotP"_qs;
    QString gestionnaireTotal = u"PrixtotGetText"_qs;
};

void colonnes(Etat& etat, const QString& avantDetail, const QString& groupe = {}, const ColonnesQuantite& q = {})
{
    Bande& titres = etat.ajouter(groupe.isEmpty() ? TypeBande::EntetePage : TypeBande::EnteteGroupe, 7,
        groupe.isEmpty() ? u"EntetePage"_qs : u"EnteteColonnes"_qs);
    titres.champGroupe = groupe;
    titres.ajouter(etiquette(u"LabelIntitule"_qs, 0, 1, 70, 5, u"Intitulé"_qs, 9, true));
    titres.ajouter(etiquette(u"LabelPrixUnitaire"_qs, 70, 1, 25, 5, u"Prix unitaire"_qs, 9, true, droite));
    titres.ajouter(etiquette(u"LabelQuantite"_qs, 96, 1, 20, 5, u"Quantité"_qs, 9, true, droite));
    titres.ajouter(etiquette(u"LabelPrixTotal"_qs, 117, 1, 25, 5, u"Prix total"_qs, 9, true, droite));
    titres.ajouter(etiquette(u"LabelCaracteristiques"_qs, 145, 1, 45, 5, u"Caractéristiques"_qs, 9, true));
    titres.ajouter(trait(0, 6.5, 190));

    Bande& detail = etat.ajouter(TypeBande::Detail, 5, u"Detail"_qs);
    detail.avantImpression = avantDetail;
    Place libelle = champ(u"NomChambre"_qs, 0, 0, 70, 5);
    libelle.etirable = true;
    detail.ajouter(libelle);
    // The heading of a stay of a group, in place of the label: the whole width, as it names the
    // guest and the dates (shown by the detail's handler).
    Place sejour = champ(u"NomChambre"_qs, 0, 0, 190, 5, {}, 9, true);
    sejour.nom = u"LibelleSejour"_qs;
    sejour.gestionnaire = u"LibelleLigneGetText"_qs;
    sejour.visible = false;
    detail.ajouter(sejour);
    detail.ajouter(champ(u"PrixUnit"_qs, 70, 0, 25, 5, formatLigne, 9, false, droite));
    detail.ajouter(calcule(q.quantite, q.quantite, q.gestionnaireQuantite, 96, 0, 20, 5, {}, droite));
    detail.ajouter(calcule(q.total, q.total, q.gestionnaireTotal, 117, 0, 25, 5, formatLigne, droite));
    // The capacity reads whole ("2 personnes"); a long tariff name runs on a second line.
    Place caracteristiques = calcule(u"LibCaract"_qs, u"IdTarif"_qs, u"LibCaractGetText"_qs, 145, 0, 22, 5);
    caracteristiques.etirable = true;
    detail.ajouter(caracteristiques);
    detail.ajouter(calcule(u"Capacite"_qs, u"Capacite"_qs, u"CapaciteGetText"_qs, 167, 0, 23, 5));
    Place description = riche(u"DescrChambre"_qs, 4, 5, 136, 0.1);
    description.taille = 8;
    detail.ajouter(description);
}

// The contract's free text and its deposit line, shown by the footer's handler.
void texteLibreEtAcompte(Etat& etat, const QString& texteLibre, const QString& region, const QString& libelle)
{
    Bande& libre = etat.ajouter(TypeBande::PiedGroupe, 2, u"BasTexteLibre"_qs);
    libre.champGroupe = u"IdReg"_qs;
    libre.ajouter(riche(texteLibre, 0, 0, 190, 0.1));
    Bande& acompte = etat.ajouter(TypeBande::PiedGroupe, 7, u"BasAcompte"_qs);
    acompte.champGroupe = u"IdReg"_qs;
    Place regAcompte;
    regAcompte.type = TypePlace::Region;
    regAcompte.nom = region;
    regAcompte.cadre = QRectF(0, 1, 190, 5);
    regAcompte.enfants.push_back(etiquette(libelle, 70, 0, 45, 5, {}, 9, true));
    regAcompte.enfants.push_back(champ(u"Acompte"_qs, 117, 0, 25, 5, formatMontant, 9, true, droite));
    acompte.ajouter(regAcompte);
}

// Total, paid and due, at the top of a group footer.
void totaux(Bande& bande)
{
    bande.ajouter(trait(0, 1, 190));
    bande.ajouter(etiquette(u"LabelTotal"_qs, 70, 2, 45, 5, u"Total de la réservation"_qs, 9, true));
    bande.ajouter(champ(u"PrixTotal"_qs, 117, 2, 25, 5, formatMontant, 9, true, droite));
    bande.ajouter(etiquette(u"LabelDejaPaye"_qs, 70, 7, 45, 5, u"Déjà payé"_qs));
    bande.ajouter(champ(u"DejaPaye"_qs, 117, 7, 25, 5, formatMontant, 9, false, droite));
    bande.ajouter(etiquette(u"LabelResteDu"_qs, 70, 12, 45, 5, u"Reste dû"_qs, 9, true));
    bande.ajouter(calcule(u"ResteDu"_qs, u"PrixTotal"_qs, u"ResteDuGetText"_qs, 117, 12, 25, 5, {}, droite));
}

// Under the totals, the tourist tax the house collects for the commune, apart from the VAT,
// what of it the guest already paid, and what remains to pay in all; sized by its handler.
void taxeSejour(Etat& etat)
{
    Bande& b = etat.ajouter(TypeBande::PiedGroupe, 16, u"BasTaxeSejour"_qs);
    b.champGroupe = u"IdReg"_qs;
    b.avantImpression = u"BasTaxeSejourBeforePrint"_qs;
    b.ajouter(etiquette(u"LabelTaxeSejourDue"_qs, 70, 0, 45, 5, u"Taxe de séjour"_qs));
    b.ajouter(etiquette(u"TaxeSejourDue"_qs, 117, 0, 25, 5, {}, 9, false, droite));
    b.ajouter(etiquette(u"LabelTaxeSejourPayee"_qs, 70, 5, 45, 5, u"Taxe déjà payée"_qs));
    b.ajouter(etiquette(u"TaxeSejourPayee"_qs, 117, 5, 25, 5, {}, 9, false, droite));
    b.ajouter(etiquette(u"LabelTotalARegler"_qs, 70, 10, 45, 5, u"Total à régler"_qs, 9, true));
    b.ajouter(etiquette(u"TotalARegler"_qs, 117, 10, 25, 5, {}, 9, true, droite));
}

// The tourist tax of the stays a document covers, on every row, for the bands that print it.
void ajouterTaxeSejour(DonneesEtat& donnees, const TaxeDocument& t)
{
    donnees.colonnes << u"TaxeSejour"_qs << u"TaxePlateforme"_qs << u"TaxeEncaissee"_qs << u"CommuneTaxe"_qs;
    for (QVariantList& ligne : donnees.lignes) ligne << t.due << t.plateforme << t.encaissee << t.commune;
}

// The host's phone, mail, site and registrations.
void coordonneesHote(Bande& bande, double y)
{
    bande.ajouter(etiquette(u"TelHeb"_qs, 0, y, 60, 4, {}, 8));
    bande.ajouter(etiquette(u"MailHeb"_qs, 60, y, 70, 4, {}, 8));
    bande.ajouter(etiquette(u"SiteHeb"_qs, 130, y, 60, 4, {}, 8));
    bande.ajouter(etiquette(u"RCSHeb"_qs, 0, y + 4, 95, 4, {}, 8));
    bande.ajouter(etiquette(u"APEHeb"_qs, 95, y + 4, 95, 4, {}, 8));
    bande.ajouter(etiquette(u"SiretHeb"_qs, 0, y + 8, 95, 4, {}, 8));
    bande.ajouter(etiquette(u"TVAHeb"_qs, 95, y + 8, 95, 4, {}, 8));
}

// Below an invoice's lines: the discount, the VAT by rate (or the franchise mention), and for a
// professional customer the payment terms; each band sized by its handler.
void piedFacture(Etat& etat)
{
    Bande& remise = etat.ajouter(TypeBande::PiedGroupe, 12, u"BasRemise"_qs);
    remise.champGroupe = u"IdReg"_qs;
    remise.avantImpression = u"BasRemiseBeforePrint"_qs;
    remise.ajouter(trait(0, 1, 190));
    remise.ajouter(etiquette(u"LabelAvantRemise"_qs, 70, 2, 45, 5, u"Total avant remise"_qs));
    remise.ajouter(etiquette(u"TotalAvantRemise"_qs, 117, 2, 25, 5, {}, 9, false, droite));
    remise.ajouter(etiquette(u"LabelRemise"_qs, 70, 7, 45, 5, u"Remise"_qs));
    remise.ajouter(etiquette(u"MontantRemise"_qs, 117, 7, 25, 5, {}, 9, false, droite));

    Bande& tva = etat.ajouter(TypeBande::PiedGroupe, 14, u"BasTVA"_qs);
    tva.champGroupe = u"IdReg"_qs;
    tva.avantImpression = u"BasTVABeforePrint"_qs;
    tva.ajouter(trait(0, 1, 190));
    // The gross column under the lines' totals.
    const double x[]{44, 70, 95, 117};
    const double l[]{24, 24, 21, 25};
    tva.ajouter(etiquette(u"LabelTauxTVA"_qs, x[0], 2, l[0], 5, u"Taux de TVA"_qs, 8, true, droite));
    tva.ajouter(etiquette(u"LabelBaseHT"_qs, x[1], 2, l[1], 5, u"Base HT"_qs, 8, true, droite));
    tva.ajouter(etiquette(u"LabelMontantTVA"_qs, x[2], 2, l[2], 5, u"Montant TVA"_qs, 8, true, droite));
    tva.ajouter(etiquette(u"LabelTTCTVA"_qs, x[3], 2, l[3], 5, u"Total TTC"_qs, 8, true, droite));
    for (int i = 0; i < lignesTVA; ++i) {
        const QString n = QString::number(i + 1);
        const double y = 7 + 4.5 * i;
        tva.ajouter(etiquette(u"TauxTVA"_qs + n, x[0], y, l[0], 4.5, {}, 8, false, droite));
        tva.ajouter(etiquette(u"BaseHT"_qs + n, x[1], y, l[1], 4.5, {}, 8, false, droite));
        tva.ajouter(etiquette(u"MontantTVA"_qs + n, x[2], y, l[2], 4.5, {}, 8, false, droite));
        tva.ajouter(etiquette(u"TTCTVA"_qs + n, x[3], y, l[3], 4.5, {}, 8, false, droite));
    }
    tva.ajouter(etiquette(u"LabelTotalTVA"_qs, x[0], 7, l[0], 4.5, u"Total"_qs, 8, true, droite));
    tva.ajouter(etiquette(u"TotalHT"_qs, x[1], 7, l[1], 4.5, {}, 8, true, droite));
    tva.ajouter(etiquette(u"TotalTVA"_qs, x[2], 7, l[2], 4.5, {}, 8, true, droite));
    tva.ajouter(etiquette(u"TotalTTC"_qs, x[3], 7, l[3], 4.5, {}, 8, true, droite));
    tva.ajouter(etiquette(u"MentionTVA"_qs, 0, 2, 190, 5, {}, 9, true));
}

void mentionsProfessionnels(Etat& etat)
{
    Bande& pros = etat.ajouter(TypeBande::PiedGroupe, 6, u"BasMentionsPro"_qs);
    pros.champGroupe = u"IdReg"_qs;
    pros.avantImpression = u"BasMentionsProBeforePrint"_qs;
    Place mentions = etiquette(u"MentionsPro"_qs, 0, 1, 190, 4, {}, 8);
    mentions.etirable = true;
    pros.ajouter(mentions);
}

const QString ligneTaxeSejour = u"La taxe de séjour est comprise dans le prix."_qs;
const QString mentionFranchise = u"TVA non applicable, art. 293 B du CGI"_qs;

// ---- Values used by the handlers

struct Hote {
    QString nom, adr1, adr2, codPost, ville, tel, mail, site, rcs, ape;
    QString civilite{}, prenom{}, etablissement{}, formeJuridique{}, siret{}, numTVA{};
};

struct Contexte {
    DMVelorin* dm = nullptr;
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
    QStringList parties;
    if (!h.etablissement.isEmpty()) parties.append(joindre({h.prenom, h.nom}));
    parties.append(h.formeJuridique);
    parties.removeAll(QString());
    return parties.join(u", "_qs);
}

// Fills the host's places a layout holds.
void remplirHote(Etat& etat, const Hote& h)
{
    // Documents are headed by the guest house's name; the owner's name and legal form follow.
    etat.definirTexte(u"NomHeb"_qs, h.etablissement.isEmpty() ? h.nom : h.etablissement);
    etat.definirTexte(u"EtablissementHeb"_qs, h.etablissement);
    etat.definirTexte(u"ExploitantHeb"_qs, exploitant(h));
    etat.definirTexte(u"FormeJuridiqueHeb"_qs, h.formeJuridique);
    etat.definirTexte(u"SiretHeb"_qs,
        h.siret.isEmpty()
            ? QString()
            : immatriculation::libelleSiret(h.siret) + u" : "_qs + immatriculation::formaterSiret(h.siret));
    etat.definirTexte(u"TVAHeb"_qs, h.numTVA.isEmpty() ? QString() : u"N° TVA intracom. : "_qs + h.numTVA);
    etat.definirTexte(u"Adr1Heb"_qs, h.adr1);
    etat.definirTexte(u"Adr2Heb"_qs, h.adr2);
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
    if (o.ModeArrhes != 0) return o.AcompteArrhes ? u"Acompte "_qs : u"Arrhes "_qs;
    return (o.AcompteArrhes ? u"Acompte de "_qs : u"Arrhes de "_qs) + nombres::texteFr(o.PourcentAcompte) + u" %"_qs;
}

// What a professional customer's invoice must say of its payment.
QString mentionsProfessionnel(const Options& o)
{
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
    bool avecRemise = false;
};

// The rows of the group of the row being printed (same IdReg), first and past-the-last.
std::pair<int, int> bornesGroupe(const LigneEtat& l)
{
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
    std::map<qint64, LigneTVA> parTaux;
    const auto ajouter = [&](const QVariant& taux, const QVariant& ht, const QVariant& tva) {
        if (qFuzzyIsNull(ht.toDouble()) && qFuzzyIsNull(tva.toDouble())) return;
        LigneTVA& t = parTaux[qRound64(taux.toDouble() * 100)];
        t.taux = qRound64(taux.toDouble() * 100) / 100.0;
        t.ht += ht.toDouble();
        t.tva += tva.toDouble();
    };
    const auto [debut, fin] = bornesGroupe(l);
    if (d.indexColonne(u"TVA1"_qs) >= 0) {
        for (int r = debut; r < fin; ++r) {
            const int type = d.valeur(r, u"TypePrest"_qs).toInt();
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

void remplirRiche(Etat& etat, const QString& nom, const QTextDocument* document)
{
    if (Place* p = etat.trouver(nom)) {
        if (document)
            p->remplir(*document);
        else
            p->texte.clear();
    }
}

QString nomSansEtoile(QString nom)
{
    const int etoile = nom.indexOf(QLatin1Char('*'));
    if (etoile >= 0) nom.remove(etoile, 1);
    return nom;
}

} // namespace

// =============================================================================================

Documents::Documents(DMVelorin& dm)
    : dm_(dm)
{
    // The texts screen offers the fixed words of these layouts for a language without template.
    const std::pair<QString, Etat (*)()> integres[]{{u"contrat.rtm"_qs, &Documents::ContratIntegre},
        {u"fichereserv.rtm"_qs, &Documents::FicheReservationIntegree},
        {u"factureTVA.rtm"_qs, &Documents::FactureIntegree}};
    for (const auto& [modele, fabrique] : integres)
        if (!etatIntegre(modele)) enregistrerEtatIntegre(modele, fabrique);
}

TaxeSejour Documents::taxe()
{
    return TaxeSejour(base(), dialogues(), dm_.options().memoire().PrixTaxeSej);
}

BaseDonnees& Documents::base()
{
    return dm_.commun().base();
}
Dialogues& Documents::dialogues()
{
    return dm_.commun().services().dialogues;
}

QString Documents::fichierTexte(Texte numero)
{
    return textesDocuments().at(static_cast<size_t>(numero)).fichier;
}

// ---- Files

QString Documents::dossierLangues() const
{
    const QString donnees = dm_.commun().dossierDonnees();
    const QString trouve = fichiers::trouverSansCasse(donnees, u"Langues"_qs);
    return trouve.isEmpty() ? QDir(donnees).filePath(u"Langues"_qs) : trouve;
}

QString Documents::dossierLangue(const QString& langue) const
{
    const QString code = langue.trimmed();
    if (code.isEmpty()) return {};
    for (const QChar c : code)
        if (!c.isLetterOrNumber()) return {};
    const QString racine = dossierLangues();
    const QString trouve = fichiers::trouverSansCasse(racine, code);
    return trouve.isEmpty() ? QDir(racine).filePath(code) : trouve;
}

QString Documents::fichierLangue(const QString& langue, const QString& nom) const
{
    const QString dossier = dossierLangue(langue);
    if (dossier.isEmpty()) return {};
    const QString chemin = fichiers::trouverSansCasse(dossier, nom);
    return QFileInfo(chemin).isFile() ? chemin : QString();
}

QString Documents::cheminLangue(const QString& langue, const QString& nom) const
{
    const QString dossier = dossierLangue(langue);
    if (dossier.isEmpty()) return {};
    const QString existant = fichiers::trouverSansCasse(dossier, nom);
    return existant.isEmpty() ? QDir(dossier).filePath(nom) : existant;
}

QString Documents::texteLangue(const QString& langue, const QString& nom) const
{
    QString texte;
    const QString chemin = fichierLangue(langue, nom);
    if (chemin.isEmpty() || !lireTextePlat(chemin, texte)) return {};
    return texte;
}

std::unique_ptr<QTextDocument> Documents::texteRiche(const QString& langue, const QString& nom) const
{
    QFile fichier(fichierLangue(langue, nom));
    if (fichier.fileName().isEmpty() || !fichier.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray octets = fichier.readAll();
    auto document = documentDepuis(octets, estRtf(octets) ? QString() : decoderTextePlat(octets));
    if (document->toPlainText().trimmed().isEmpty()) return nullptr;
    return document;
}

QString Documents::lireValeurTexte(const QString& langue, Texte numero) const
{
    return texteLangue(langue, fichierTexte(numero));
}

// ---- Variable fields

QString Documents::RemplacerVariables(const QString& Texte, int Id)
{
    if (!Texte.contains(u"<#"_qs)) return Texte;
    std::map<QString, QString> valeurs;
    try {
        BaseDonnees& b = base();
        const auto montant = [](const QVariant& v) { return nombres::formater(formatVariable, v.toDouble()); };
        const auto date = [](const QVariant& v) {
            const QDate jour = dialecte::lireDate(v);
            return jour.isValid() ? dates::courte(jour) : QString();
        };
        const auto duree = [](int nuits) { return nombres::formater(u"##0"_qs, nuits) + u" nuits"_qs; };
        if (Id > 0) {
            QSqlQuery r = b.executer(
                QStringLiteral("SELECT C.Nom, C.Prenom, R.DateEnvContrat, R.DateDeb, R.DateFin, R.PrixTotal, "
                               "R.Acompte FROM Reservation R LEFT JOIN Contact C ON C.Identifiant = R.IdContact "
                               "WHERE R.Identifiant = ?"),
                {Id});
            if (r.next()) {
                valeurs[u"NOM"_qs] = r.value(0).toString();
                valeurs[u"PRENOM"_qs] = r.value(1).toString();
                valeurs[u"DATERES"_qs] = date(r.value(2));
                valeurs[u"DATEARR"_qs] = date(r.value(3));
                const QDate fin = dialecte::lireDate(r.value(4));
                valeurs[u"DATEDEP"_qs] = fin.isValid() ? dates::courte(fin.addDays(1)) : QString();
                valeurs[u"TOTAL"_qs] = montant(r.value(5));
                valeurs[u"ARRHES"_qs] = montant(r.value(6));
                r.finish();
                // The nights of the first accommodation line.
                const QList<TLigneFacture> lignes = dm_.facturation().lecteurLignes()(Id);
                for (const TLigneFacture& l : lignes)
                    if (l.TypePrest == TypeLigneFacture::Nuits) {
                        valeurs[u"DUREE"_qs] = duree(l.NbJours);
                        break;
                    }
            }
        } else {
            QSqlQuery v = b.executer(
                QStringLiteral(
                    "SELECT D.Nom, D.Prenom, B.DateEnvContrat, B.PrixTotal, B.Acompte, E.Nom, E.Prenom, "
                    "B.NbJours, B.DateValid FROM BonsCadeau B LEFT JOIN Contact D ON D.Identifiant = B.IdDonateur "
                    "LEFT JOIN Contact E ON E.Identifiant = B.IdBenef WHERE B.Identifiant = ?"),
                {-Id});
            if (v.next()) {
                valeurs[u"NOM"_qs] = v.value(0).toString();
                valeurs[u"PRENOM"_qs] = v.value(1).toString();
                valeurs[u"DATERES"_qs] = date(v.value(2));
                valeurs[u"TOTAL"_qs] = montant(v.value(3));
                valeurs[u"ARRHES"_qs] = montant(v.value(4));
                valeurs[u"BENOM"_qs] = v.value(5).toString();
                valeurs[u"BEPRENOM"_qs] = v.value(6).toString();
                valeurs[u"DUREE"_qs] = duree(v.value(7).toInt());
                valeurs[u"VALIDITE"_qs] = date(v.value(8));
            }
        }
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors du remplacement des champs variables : "_qs + texteErreur(e));
    }

    // One pass from left to right: what was put in is never read again.
    QString resultat;
    qsizetype position = 0;
    while (true) {
        const qsizetype debut = Texte.indexOf(u"<#"_qs, position);
        if (debut < 0) break;
        resultat += QStringView(Texte).mid(position, debut - position);
        qsizetype fin = Texte.indexOf(QLatin1Char('>'), debut + 2);
        const qsizetype finJeton = fin < 0 ? Texte.size() : fin;
        QString jeton = Texte.mid(debut + 2, finJeton - debut - 2);
        jeton.remove(QLatin1Char(' '));
        jeton.remove(QLatin1Char('\t'));
        if (jeton.endsWith(QLatin1Char('#'))) jeton.chop(1);
        const auto it = valeurs.find(jeton.toUpper());
        if (it != valeurs.end()) resultat += it->second;
        position = fin < 0 ? Texte.size() : fin + 1;
    }
    resultat += QStringView(Texte).mid(position);
    return resultat;
}

QString Documents::AdresseMail(int Id)
{
    try {
        const QVariant adresse = Id > 0
            ? base().valeur(QStringLiteral("SELECT C.Mail FROM Reservation R JOIN Contact C ON C.Identifiant = "
                                           "R.IdContact WHERE R.Identifiant = ?"),
                {Id})
            : base().valeur(QStringLiteral("SELECT C.Mail FROM BonsCadeau B JOIN Contact C ON C.Identifiant = "
                                           "B.IdDonateur WHERE B.Identifiant = ?"),
                {-Id});
        return adresse.toString().trimmed();
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la lecture de l'adresse mail : "_qs + texteErreur(e));
        return {};
    }
}

// ---- Contract lines

void Documents::PreparerContrat(int IdReserv)
{
    BaseDonnees& b = base();
    Transaction transaction(b);
    b.executer(QStringLiteral("DELETE FROM TmpContrat"));
    int idReg = 0;
    int idContact = -1;
    {
        QSqlQuery r
            = b.executer(QStringLiteral("SELECT IdReg, IdContact FROM Reservation WHERE Identifiant = ?"), {IdReserv});
        if (!r.next()) throw Erreur(u"la réservation %1 n'existe pas."_qs.arg(IdReserv));
        idReg = qMax(0, r.value(0).toInt());
        idContact = r.value(1).toInt();
    }
    if (idReg > 0) {
        const QVariant contact
            = b.valeur(QStringLiteral("SELECT IdContact FROM Regroupements WHERE Identifiant = ?"), {idReg});
        if (contact.isValid() && !contact.isNull()) idContact = contact.toInt();
    }
    struct Membre {
        int id;
        QDate deb, fin;
    };
    QList<Membre> membres;
    double acompte = 0, prixTotal = 0, dejaPaye = 0;
    {
        QSqlQuery m = idReg > 0
            ? b.executer(QStringLiteral("SELECT Identifiant, DateDeb, DateFin, Acompte, PrixTotal, DejaPaye FROM "
                                        "Reservation WHERE IdReg = ? ORDER BY DateDeb, DateFin, Identifiant"),
                {idReg})
            : b.executer(QStringLiteral("SELECT Identifiant, DateDeb, DateFin, Acompte, PrixTotal, DejaPaye FROM "
                                        "Reservation WHERE Identifiant = ?"),
                {IdReserv});
        while (m.next()) {
            membres.append({m.value(0).toInt(), dialecte::lireDate(m.value(1)), dialecte::lireDate(m.value(2))});
            acompte += m.value(3).toDouble();
            prixTotal += m.value(4).toDouble();
            dejaPaye += m.value(5).toDouble();
        }
    }

    const auto lire = dm_.facturation().lecteurLignes();
    QList<QPair<int, TLigneFacture>> lignes;
    TMontantsTVA sommes;
    QDate premiere, derniere;
    for (const Membre& m : membres) {
        if (idReg > 0) {
            TLigneFacture entete;
            entete.TypePrest = TypeLigneFacture::EnTete;
            entete.IdPrest = -1;
            entete.Libelle = u"Séjour du "_qs + dates::courte(m.deb) + u" au "_qs + dates::courte(m.fin.addDays(1));
            entete.NbJours = static_cast<int>(m.deb.daysTo(m.fin)) + 1;
            lignes.append({m.id, entete});
        }
        for (const TLigneFacture& l : lire(m.id)) {
            lignes.append({m.id, l});
            if (l.Offert) continue;
            sommes += l.parts;
            sommes.Total += l.PrixTotP;
        }
        if (m.deb.isValid() && (!premiere.isValid() || m.deb < premiere)) premiere = m.deb;
        if (m.fin.isValid() && (!derniere.isValid() || m.fin > derniere)) derniere = m.fin;
    }

    if (!lignes.isEmpty()) {
        const int premier = dm_.acces().allouerIdentifiants(u"TmpContrat"_qs, static_cast<int>(lignes.size()));
        RequetePreparee inserer(b,
            QStringLiteral("INSERT INTO TmpContrat (Identifiant, IdReserv, IdReg, IdContact, TypePrest, IdPrest, "
                           "IdTarif, NomChambre, Capacite, NbJours, PrixUnit, PrixTotP, HT1, HT2, Taux1, Taux2, "
                           "TVA1, TVA2, TTC1, TTC2, Offert) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)"));
        for (int n = 0; n < lignes.size(); ++n) {
            const auto& [reservation, l] = lignes.at(n);
            const bool entete = l.TypePrest == TypeLigneFacture::EnTete;
            const auto montant = [entete](double valeur) { return entete ? QVariant() : QVariant(valeur); };
            inserer.executer({premier + n, reservation, idReg, idContact, l.TypePrest, l.IdPrest,
                entete ? QVariant() : QVariant(l.IdTarif), l.Libelle.left(50), l.Capacite, l.NbJours,
                montant(l.PrixUnit), montant(l.PrixTotP), montant(l.parts.HT1), montant(l.parts.HT2), montant(l.Taux1),
                montant(l.Taux2), montant(l.parts.TVA1), montant(l.parts.TVA2), montant(l.parts.TTC1),
                montant(l.parts.TTC2), dialecte::valeurBooleen(l.Offert)});
        }
        if (idReg > 0 && premiere.isValid() && derniere.isValid())
            b.executer(QStringLiteral("UPDATE TmpContrat SET NbJours = ? WHERE Identifiant = ?"),
                {static_cast<int>(premiere.daysTo(derniere)) + 1, premier});
    }
    if (idReg > 0) {
        const OptionsMemoire& options = dm_.options().memoire();
        b.executer(QStringLiteral("UPDATE Regroupements SET HT1 = ?, HT2 = ?, TVA1 = ?, TVA2 = ?, TTC1 = ?, TTC2 = ?, "
                                  "Taux1 = ?, Taux2 = ?, DejaPaye = ?, PrixTotal = ?, Acompte = ?, PremDate = ?, "
                                  "DerDate = ? WHERE Identifiant = ?"),
            {sommes.HT1, sommes.HT2, sommes.TVA1, sommes.TVA2, sommes.TTC1, sommes.TTC2, options.Taux1, options.Taux2,
                dejaPaye, prixTotal, acompte, dialecte::valeurDate(premiere), dialecte::valeurDate(derniere), idReg});
    }
    transaction.valider();
}

std::optional<DonneesEtat> Documents::DonneesContrat(int IdReserv, bool fiche)
{
    try {
        BaseDonnees& b = base();
        // Filled and read under one write lock: another workstation's contract waits.
        Transaction transaction(b);
        if (!fiche) {
            // The sending date: kept once set on a single reservation, today on every member of a group.
            const QVariant aujourdhui = dialecte::valeurDate(dm_.commun().services().horloge.aujourdhui());
            const int idReg
                = b.valeur(QStringLiteral("SELECT IdReg FROM Reservation WHERE Identifiant = ?"), {IdReserv}).toInt();
            if (idReg > 0)
                b.executer(
                    QStringLiteral("UPDATE Reservation SET DateEnvContrat = ? WHERE IdReg = ?"), {aujourdhui, idReg});
            else
                b.executer(QStringLiteral("UPDATE Reservation SET DateEnvContrat = ? WHERE Identifiant = ? AND "
                                          "(DateEnvContrat IS NULL OR DateEnvContrat = '' OR DateEnvContrat <= "
                                          "'1899-12-30')"),
                    {aujourdhui, IdReserv});
        }
        PreparerContrat(IdReserv);
        const QString dates = fiche ? u"R.DateDeb, R.DateFin"_qs
                                    : u"CASE WHEN G.Identifiant IS NULL THEN R.DateDeb ELSE G.PremDate END AS DateDeb, "
                                      "CASE WHEN G.Identifiant IS NULL THEN R.DateFin ELSE G.DerDate END AS DateFin"_qs;
        const auto somme = [](const char* r, const char* g, const char* nom) {
            return QStringLiteral("CASE WHEN G.Identifiant IS NULL THEN R.%1 ELSE G.%2 END AS %3")
                .arg(QLatin1String(r), QLatin1String(g), QLatin1String(nom));
        };
        QStringList montants;
        for (const char* c : {"Acompte", "PrixTotal", "DejaPaye"}) montants << somme(c, c, c);
        const std::pair<const char*, const char*> parts[]{{"HT1", "ResHT1"}, {"HT2", "ResHT2"}, {"Taux1", "ResTaux1"},
            {"Taux2", "ResTaux2"}, {"TVA1", "ResTVA1"}, {"TVA2", "ResTVA2"}, {"TTC1", "ResTTC1"}, {"TTC2", "ResTTC2"}};
        for (const auto& [c, nom] : parts) montants << somme(c, c, nom);
        QSqlQuery requete = b.executer(u"SELECT R.Identifiant AS Identifiant, "_qs + dates +
                // A group's contract counts the persons of every stay; the sheet those of its own.
                (fiche ? u", R.NbPers"_qs
                       : u", CASE WHEN G.Identifiant IS NULL THEN R.NbPers ELSE (SELECT SUM(M.NbPers) FROM Reservation "
                         u"M "
                         "WHERE M.IdReg = G.Identifiant) END AS NbPers"_qs)
                + u", R.DateEnvContrat, R.AvecAcompte, R.NumFac, R.Remarque, R.DateSaisie, R.DateRecContrat, "
                  "R.HeureArr, R.HeureDep, "_qs
                + montants.join(u", "_qs)
                + u", C.Civilite, C.Nom, C.Prenom, C.Adr1, C.Adr2, C.Adr3, C.CodPost, C.Ville, C.Mail, C.Pays, "
                  "C.Societe, C.Tel, C.Fax, C.Langue, T.IdReg, T.IdReserv, T.TypePrest, T.IdPrest, T.NomChambre, "
                  "T.Capacite, T.IdTarif, T.PrixUnit, T.Offert, T.NbJours, T.PrixTotP, T.HT1, T.HT2, T.Taux1, T.Taux2, "
                  "T.TVA1, T.TVA2, T.TTC1, T.TTC2 FROM TmpContrat T JOIN Reservation R ON R.Identifiant = T.IdReserv "
                  "LEFT JOIN Regroupements G ON T.IdReg > 0 AND G.Identifiant = T.IdReg "
                  "LEFT JOIN Contact C ON C.Identifiant = T.IdContact WHERE T.IdReg = "
                  "(SELECT CASE WHEN IdReg > 0 THEN IdReg ELSE 0 END FROM Reservation WHERE Identifiant = ?) ORDER BY "_qs
                + (fiche ? u"T.IdReg, T.IdReserv, T.TypePrest, T.IdPrest"_qs
                         : u"T.IdReg, T.Identifiant, T.TypePrest, T.IdPrest"_qs),
            {IdReserv});
        DonneesEtat donnees = lireDonnees(requete);
        requete.finish();
        if (!fiche) {
            QList<int> sejours;
            const int colonne = donnees.indexColonne(u"IdReserv"_qs);
            for (const QVariantList& ligne : donnees.lignes)
                if (colonne >= 0 && !sejours.contains(ligne.at(colonne).toInt()))
                    sejours.append(ligne.at(colonne).toInt());
            ajouterTaxeSejour(donnees, taxe().taxeDocument(sejours));
        }
        transaction.valider();
        return donnees;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation du contrat : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

std::optional<DonneesEtat> Documents::DonneesFacture(int IdFact)
{
    try {
        QSqlQuery requete = base().executer(
            QStringLiteral(
                "SELECT L.TypePrest, R.IdReg AS Identifiant, R.IdReg, R.DateDeb, R.DateFin, R.NbPers, R.Acompte, "
                "R.DateEnvContrat, R.AvecAcompte, R.HeureArr, R.HeureDep, F.PrixTotal, F.DejaPaye, F.NumFac, "
                "F.DateFact, F.HT1 AS ResHT1, F.HT2 AS ResHT2, F.Taux1 AS ResTaux1, F.Taux2 AS ResTaux2, "
                "F.TVA1 AS ResTVA1, F.TVA2 AS ResTVA2, F.TTC1 AS ResTTC1, F.TTC2 AS ResTTC2, C.Civilite, C.Nom, "
                "C.Prenom, C.Adr1, C.Adr2, C.Adr3, C.CodPost, C.Ville, C.Mail, C.Pays, C.Societe, C.Langue, C.Tel, "
                "L.Libelle AS NomChambre, L.Capacite, L.IdPrest, L.NumLig, L.IdTarif, L.PrixUnit, L.Offert, "
                "L.NbJours, L.PrixTotP, L.HT1, L.HT2, L.Taux1, L.Taux2, L.TVA1, L.TVA2, L.TTC1, L.TTC2, "
                // The guest of each stay, and what the whole invoice covers.
                "S.Civilite AS CivSejour, S.Prenom AS PrenomSejour, S.Nom AS NomSejour, "
                "(SELECT MIN(D.DateDeb) FROM Reservation D WHERE D.Identifiant IN (SELECT M.IdReserv FROM FactLig M "
                "WHERE M.IdFact = F.Identifiant)) AS PremDate, "
                "(SELECT MAX(D.DateFin) FROM Reservation D WHERE D.Identifiant IN (SELECT M.IdReserv FROM FactLig M "
                "WHERE M.IdFact = F.Identifiant)) AS DerDate, "
                "(SELECT SUM(D.NbPers) FROM Reservation D WHERE D.Identifiant IN (SELECT M.IdReserv FROM FactLig M "
                "WHERE M.IdFact = F.Identifiant)) AS NbPersTotal "
                "FROM Factures F JOIN FactLig L ON L.IdFact = F.Identifiant "
                "LEFT JOIN Reservation R ON R.Identifiant = L.IdReserv "
                "LEFT JOIN Contact S ON S.Identifiant = R.IdContact "
                "LEFT JOIN Contact C ON C.Identifiant = F.IdContact WHERE F.Identifiant = ? ORDER BY L.NumLig"),
            {IdFact});
        DonneesEtat donnees = lireDonnees(requete);
        requete.finish();
        QList<int> sejours;
        QSqlQuery couverts = base().executer(
            QStringLiteral("SELECT DISTINCT IdReserv FROM FactLig WHERE IdFact = ? AND IdReserv > 0 ORDER BY IdReserv"),
            {IdFact});
        while (couverts.next()) sejours.append(couverts.value(0).toInt());
        couverts.finish();
        ajouterTaxeSejour(donnees, taxe().taxeDocument(sejours));
        return donnees;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation de la facture : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

// ---- Layouts

Etat Documents::ContratIntegre()
{
    Etat etat;
    etat.nom = u"Contrat"_qs;
    Bande& titre = etat.ajouter(TypeBande::Titre, 80, u"Entete"_qs);
    titre.avantImpression = u"EnteteBeforePrint"_qs;
    placesHote(titre, 0);
    titre.ajouter(etiquette(u"LabelTitre"_qs, 0, 24, 190, 9, u"Confirmation de réservation"_qs, 16, true, centre));
    placesClient(titre, 36);
    titre.ajouter(etiquette(u"LabelConvenu"_qs, 0, 70, 190, 5,
        u"Il a été convenu d'une réservation de chambres d'hôtes aux conditions suivantes :"_qs));
    Bande& entete = etat.ajouter(TypeBande::Titre, 12, u"RegEnteteBande"_qs);
    Place region;
    region.type = TypePlace::Region;
    region.nom = u"RegEntete"_qs;
    region.cadre = QRectF(0, 0, 190, 11);
    region.enfants.push_back(champ(u"NbJours"_qs, 0, 0, 10, 5, {}, 9, true, droite));
    region.enfants.push_back(etiquette(u"LabelNuitsDu"_qs, 11, 0, 18, 5, u"nuit(s) du"_qs));
    region.enfants.push_back(champ(u"DateDeb"_qs, 29, 0, 35, 5, u"dd MMMM yyyy"_qs, 9, true));
    region.enfants.push_back(etiquette(u"LabelAu"_qs, 64, 0, 8, 5, u"au"_qs));
    Place depart = calcule(u"DateDep"_qs, u"DateFin"_qs, u"DateFinFactureGetText"_qs, 72, 0, 40, 5, u"dd MMMM yyyy"_qs);
    depart.gras = true;
    region.enfants.push_back(depart);
    region.enfants.push_back(etiquette(u"LabelNbPers"_qs, 0, 5.5, 40, 5, u"Nombre de personnes :"_qs));
    region.enfants.push_back(champ(u"NbPers"_qs, 40, 5.5, 20, 5, {}, 9, true));
    entete.ajouter(region);
    Bande& textes = etat.ajouter(TypeBande::Titre, 3, u"TextesEntete"_qs);
    textes.ajouter(riche(u"TexteEntete"_qs, 0, 0, 190, 0.1));
    Bande& textes2 = etat.ajouter(TypeBande::Titre, 3, u"TextesEntete2"_qs);
    textes2.ajouter(riche(u"TexteEntete2"_qs, 0, 0, 190, 0.1));
    colonnes(etat, u"DetailBeforePrint"_qs);

    Bande& pied = etat.ajouter(TypeBande::PiedGroupe, 19, u"BasGroupe"_qs);
    pied.champGroupe = u"IdReg"_qs;
    pied.avantImpression = u"BasGroupeBeforePrint"_qs;
    totaux(pied);
    taxeSejour(etat);
    texteLibreEtAcompte(etat, u"TexteLibre"_qs, u"RegAcompte"_qs, u"LibelleAcompte"_qs);
    Bande& signatures = etat.ajouter(TypeBande::PiedGroupe, 48, u"BasSignatures"_qs);
    signatures.champGroupe = u"IdReg"_qs;
    signatures.ajouter(etiquette(u"FaitA"_qs, 0, 2, 80, 5));
    signatures.ajouter(etiquette(u"LabelLe"_qs, 80, 2, 8, 5, u"Le "_qs));
    signatures.ajouter(champ(u"DateEnvContrat"_qs, 88, 2, 40, 5));
    signatures.ajouter(etiquette(u"LabelLocataire"_qs, 10, 9, 60, 5, u"Le locataire"_qs, 9, true));
    signatures.ajouter(etiquette(u"LabelProprietaire"_qs, 120, 9, 60, 5, u"Le propriétaire"_qs, 9, true));
    coordonneesHote(signatures, 30);
    signatures.avantImpression = u"BasTaxeBeforePrint"_qs;
    signatures.ajouter(etiquette(u"LabelTaxeSejour"_qs, 0, 43, 190, 4, ligneTaxeSejour, 8, false, centre));

    Bande& conditions = etat.ajouter(TypeBande::SousEtat, 0, u"ConditionsGen"_qs);
    conditions.sousEtat = std::make_shared<Etat>(ConditionsIntegrees());
    return etat;
}

Etat Documents::ConditionsIntegrees()
{
    Etat etat;
    etat.nom = u"ConditionsGen"_qs;
    Bande& rappel = etat.ajouter(TypeBande::Titre, 32, u"Sommaire"_qs);
    rappel.avantImpression = u"SommaireBeforePrint"_qs;
    rappel.ajouter(etiquette(u"LabelRappel"_qs, 0, 0, 190, 7, u"Rappel de votre réservation"_qs, 12, true));
    rappel.ajouter(etiquette(u"LabelDu"_qs, 0, 9, 8, 5, u"Du"_qs));
    rappel.ajouter(champ(u"DateDeb"_qs, 8, 9, 35, 5, u"dd MMMM yyyy"_qs, 9, true));
    rappel.ajouter(etiquette(u"LabelAu"_qs, 44, 9, 8, 5, u"au"_qs));
    Place depart = calcule(u"DateDep"_qs, u"DateFin"_qs, u"DateFinFactureGetText"_qs, 52, 9, 40, 5, u"dd MMMM yyyy"_qs);
    depart.gras = true;
    rappel.ajouter(depart);
    rappel.ajouter(etiquette(u"LabelNbPers"_qs, 0, 15, 45, 5, u"Nombre de personnes :"_qs));
    rappel.ajouter(champ(u"NbPers"_qs, 45, 15, 20, 5, {}, 9, true));
    rappel.ajouter(etiquette(u"LabelTotal"_qs, 0, 21, 45, 5, u"Total de la réservation :"_qs));
    rappel.ajouter(champ(u"PrixTotal"_qs, 45, 21, 25, 5, formatMontant, 9, true, droite));
    rappel.ajouter(etiquette(u"LabelEuro"_qs, 71, 21, 6, 5, u"€"_qs, 9, true));
    Bande& corps = etat.ajouter(TypeBande::Titre, 2, u"DetailCondGen"_qs);
    corps.avantImpression = u"DetailCondGenBeforePrint"_qs;
    corps.ajouter(riche(u"TexteCondGen"_qs, 0, 0, 190, 0.1));
    Bande& fin = etat.ajouter(TypeBande::Resume, 10, u"FinCondGen"_qs);
    fin.ajouter(etiquette(u"LabelConserver"_qs, 0, 3, 190, 5, u"Cette page est à conserver."_qs, 9, true, centre));
    return etat;
}

Etat Documents::FactureIntegree()
{
    Etat etat;
    etat.nom = u"Facture"_qs;
    Bande& entete = etat.ajouter(TypeBande::EnteteGroupe, 84, u"EnteteFacture"_qs);
    entete.champGroupe = u"IdReg"_qs;
    entete.nouvellePage = true;
    entete.avantImpression = u"EnteteFactureBeforePrint"_qs;
    placesHote(entete, 0);
    entete.ajouter(etiquette(u"LabelFacture"_qs, 105, 0, 85, 9, u"FACTURE"_qs, 16, true, droite));
    entete.ajouter(etiquette(u"LabelNumFac"_qs, 105, 10, 45, 5, u"Facture N°"_qs, 9, false, droite));
    entete.ajouter(champ(u"NumFac"_qs, 151, 10, 39, 5, {}, 9, true, droite));
    entete.ajouter(etiquette(u"LabelLe"_qs, 105, 15, 45, 5, u"Le"_qs, 9, false, droite));
    entete.ajouter(champ(u"DateFact"_qs, 151, 15, 39, 5, {}, 9, false, droite));
    placesClient(entete, 26);
    // The stays the invoice covers, from the first arrival to the last departure, and every
    // person of them.
    entete.ajouter(etiquette(u"LabelConcerne"_qs, 0, 61, 40, 5, u"Concerne votre séjour :"_qs));
    entete.ajouter(calcule(u"NbNuits"_qs, u"PremDate"_qs, u"NuitsFactureGetText"_qs, 40, 61, 8, 5, {}, droite));
    entete.ajouter(etiquette(u"LabelNuitsDu"_qs, 49, 61, 18, 5, u"nuit(s) du"_qs));
    entete.ajouter(champ(u"PremDate"_qs, 67, 61, 35, 5, u"dd MMMM yyyy"_qs, 9, true));
    entete.ajouter(etiquette(u"LabelAu"_qs, 102, 61, 8, 5, u"au"_qs));
    Place depart
        = calcule(u"DateDep"_qs, u"DerDate"_qs, u"DateFinFactureGetText"_qs, 110, 61, 40, 5, u"dd MMMM yyyy"_qs);
    depart.gras = true;
    entete.ajouter(depart);
    entete.ajouter(etiquette(u"LabelNbPers"_qs, 0, 67, 40, 5, u"Nombre de personnes :"_qs));
    entete.ajouter(champ(u"NbPersTotal"_qs, 40, 67, 20, 5, {}, 9, true));
    entete.ajouter(riche(u"TexteEnteteFacture"_qs, 0, 74, 190, 0.1));
    colonnes(etat, u"DetailBeforePrint"_qs, u"IdReg"_qs);
    piedFacture(etat);
    Bande& pied = etat.ajouter(TypeBande::PiedGroupe, 19, u"BasGroupeFacture"_qs);
    pied.champGroupe = u"IdReg"_qs;
    pied.avantImpression = u"BasGroupeFactureBeforePrint"_qs;
    totaux(pied);
    taxeSejour(etat);
    mentionsProfessionnels(etat);
    Bande& bas = etat.ajouter(TypeBande::PiedGroupe, 3, u"BasTexteFacture"_qs);
    bas.champGroupe = u"IdReg"_qs;
    bas.ajouter(riche(u"TexteBasFacture"_qs, 0, 2, 190, 0.1));
    Bande& taxe = etat.ajouter(TypeBande::PiedGroupe, 8, u"BasTaxe"_qs);
    taxe.champGroupe = u"IdReg"_qs;
    taxe.avantImpression = u"BasTaxeBeforePrint"_qs;
    taxe.ajouter(etiquette(u"LabelTaxeSejour"_qs, 0, 2, 190, 4, ligneTaxeSejour, 8, false, centre));
    Bande& piedPage = etat.ajouter(TypeBande::PiedPage, 14, u"PiedPage"_qs);
    coordonneesHote(piedPage, 1);
    return etat;
}

Etat Documents::FicheReservationIntegree()
{
    Etat etat;
    etat.nom = u"FicheReservation"_qs;
    Bande& titre = etat.ajouter(TypeBande::Titre, 62, u"Entete"_qs);
    titre.ajouter(etiquette(u"LabelTitre"_qs, 0, 0, 190, 9, u"RESERVATION"_qs, 16, true, centre));
    titre.ajouter(etiquette(u"LabelDateSaisie"_qs, 0, 11, 30, 5, u"Prise le :"_qs));
    titre.ajouter(champ(u"DateSaisie"_qs, 30, 11, 40, 5));
    Place nom = etiquette(u"PrenomNom"_qs, 0, 17, 120, 5.5, {}, 11, true);
    nom.gestionnaire = u"PrenomNomGetText"_qs;
    titre.ajouter(nom);
    titre.ajouter(champ(u"Adr1"_qs, 0, 23, 120, 4.5));
    titre.ajouter(champ(u"Adr2"_qs, 0, 27.5, 120, 4.5));
    Place cp = etiquette(u"CPVille"_qs, 0, 32, 120, 4.5, {});
    cp.gestionnaire = u"CPVilleGetText"_qs;
    titre.ajouter(cp);
    titre.ajouter(etiquette(u"LabelNbPers"_qs, 125, 17, 40, 5, u"Nombre de personnes :"_qs));
    titre.ajouter(champ(u"NbPers"_qs, 165, 17, 25, 5, {}, 9, true));
    titre.ajouter(etiquette(u"LabelTel"_qs, 125, 23, 12, 5, u"Tél :"_qs));
    titre.ajouter(champ(u"Tel"_qs, 137, 23, 53, 5));
    titre.ajouter(etiquette(u"LabelFax"_qs, 125, 28, 12, 5, u"Fax :"_qs));
    titre.ajouter(champ(u"Fax"_qs, 137, 28, 53, 5));
    titre.ajouter(etiquette(u"LabelArrivee"_qs, 0, 39, 25, 5, u"Arrivée :"_qs));
    titre.ajouter(champ(u"DateDeb"_qs, 25, 39, 60, 5, u"dddd dd MMMM yyyy"_qs, 9, true));
    titre.ajouter(champ(u"HeureArr"_qs, 86, 39, 20, 5));
    titre.ajouter(etiquette(u"LabelDepart"_qs, 0, 45, 25, 5, u"Départ :"_qs));
    Place depart
        = calcule(u"DateDep"_qs, u"DateFin"_qs, u"DateFinFactureGetText"_qs, 25, 45, 60, 5, u"dddd dd MMMM yyyy"_qs);
    depart.gras = true;
    titre.ajouter(depart);
    titre.ajouter(champ(u"HeureDep"_qs, 86, 45, 20, 5));
    titre.ajouter(etiquette(u"LabelNuits"_qs, 0, 51, 25, 5, u"Nuits :"_qs));
    Place nuits = calcule(u"Nuits"_qs, u"DateDeb"_qs, u"NuitsSejourGetText"_qs, 25, 51, 20, 5);
    titre.ajouter(nuits);
    titre.ajouter(trait(0, 60, 190));
    Bande& detail = etat.ajouter(TypeBande::Detail, 5, u"Detail"_qs);
    Place libelle = champ(u"NomChambre"_qs, 0, 0, 140, 5);
    libelle.etirable = true;
    detail.ajouter(libelle);
    detail.ajouter(calcule(u"PrixTotP"_qs, u"PrixTotP"_qs, u"PrixtotGetText"_qs, 145, 0, 30, 5, formatLigne, droite));
    Bande& pied = etat.ajouter(TypeBande::Resume, 50, u"Bas"_qs);
    pied.ajouter(trait(0, 1, 190));
    pied.ajouter(etiquette(u"LabelTotal"_qs, 100, 2, 40, 5, u"Total"_qs, 9, true));
    pied.ajouter(champ(u"PrixTotal"_qs, 145, 2, 30, 5, formatMontant, 9, true, droite));
    pied.ajouter(etiquette(u"LabelAcompteDemande"_qs, 100, 8, 40, 5, u"Acompte demandé :"_qs));
    pied.ajouter(champ(u"Acompte"_qs, 145, 8, 30, 5, formatMontant, 9, false, droite));
    pied.ajouter(etiquette(u"LabelAcompteRecu"_qs, 100, 13, 40, 5, u"Acompte reçu :"_qs));
    pied.ajouter(champ(u"DejaPaye"_qs, 145, 13, 30, 5, formatMontant, 9, false, droite));
    pied.ajouter(etiquette(u"LabelSolde"_qs, 100, 18, 40, 5, u"Solde :"_qs, 9, true));
    pied.ajouter(calcule(u"Solde"_qs, u"PrixTotal"_qs, u"ResteDuGetText"_qs, 145, 18, 30, 5, {}, droite));
    pied.ajouter(etiquette(u"LabelNotes"_qs, 0, 26, 20, 5, u"Notes :"_qs, 9, true));
    Place remarque = champ(u"Remarque"_qs, 20, 26, 170, 5);
    remarque.etirable = true;
    pied.ajouter(remarque);
    return etat;
}

// ---- Handlers

Gestionnaires Documents::gestionnaires(const QString& langue)
{
    auto c = std::make_shared<Contexte>();
    c->dm = &dm_;
    c->langue = langue;
    c->options = dm_.options().lire();
    BaseDonnees& b = base();
    c->hote = lireHote(b);
    {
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
    c->texteLibre = texteRiche(langue, fichierTexte(ContratReserv));
    c->texteBasFacture = texteRiche(langue, fichierTexte(BasFacture));
    c->texteEnteteFacture = texteRiche(langue, fichierTexte(EnteteFacture));
    c->enteteContrat = texteRiche(langue, fichierTexte(EnteteContrat));
    c->enteteContrat2 = texteRiche(langue, fichierTexte(EnteteContrat2));
    c->condGen = texteRiche(langue, fichierTexte(CondGen));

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
    g.textes[u"DateFinFactureGetText"_qs] = [](const Place& p, const LigneEtat& l) {
        // The last night of the place's column (DateFin, or DerDate for a whole invoice).
        const QString colonne
            = p.champ.isEmpty() || !l.donnees || l.donnees->indexColonne(p.champ) < 0 ? u"DateFin"_qs : p.champ;
        const QDate fin = l.valeur(colonne).toDate();
        return fin.isValid() ? texteValeur(fin.addDays(1), p.format) : QString();
    };
    g.textes[u"NuitsSejourGetText"_qs] = [](const Place&, const LigneEtat& l) {
        const QDate deb = l.valeur(u"DateDeb"_qs).toDate(), fin = l.valeur(u"DateFin"_qs).toDate();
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
        if (type(l) != TypeLigneFacture::EnTete || hote.isEmpty() || !libelle.startsWith(sejourDu)) return libelle;
        return u"Séjour de "_qs + hote + u" du "_qs + libelle.mid(sejourDu.size());
    };
    g.textes[u"LibCaractGetText"_qs] = [c, type](const Place&, const LigneEtat& l) {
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
        if (type(l) == TypeLigneFacture::EnTete) return QString();
        if (l.valeur(u"Offert"_qs).toBool()) return u"Offert"_qs;
        return texteValeur(l.valeur(u"PrixTotP"_qs).toDouble(), p.format);
    };
    g.textes[u"SoldeReservGetText"_qs] = [montant](const Place&, const LigneEtat& l) {
        return montant(l.valeur(u"PrixTotal"_qs).toDouble() - l.valeur(u"Acompte"_qs).toDouble());
    };
    g.textes[u"ResteDuGetText"_qs] = [montant](const Place&, const LigneEtat& l) {
        return montant(l.valeur(u"PrixTotal"_qs).toDouble() - l.valeur(u"DejaPaye"_qs).toDouble());
    };

    g.bandes[u"EnteteBeforePrint"_qs] = [c](Etat& etat, const LigneEtat&) {
        remplirRiche(etat, u"TexteEntete"_qs, c->enteteContrat.get());
        remplirRiche(etat, u"TexteEntete2"_qs, c->enteteContrat2.get());
        remplirHote(etat, c->hote);
    };
    g.bandes[u"EnteteFactureBeforePrint"_qs] = [c](Etat& etat, const LigneEtat&) {
        remplirRiche(etat, u"TexteEnteteFacture"_qs, c->texteEnteteFacture.get());
        remplirHote(etat, c->hote);
    };
    g.bandes[u"BasGroupeFactureBeforePrint"_qs]
        = [c](Etat& etat, const LigneEtat&) { remplirRiche(etat, u"TexteBasFacture"_qs, c->texteBasFacture.get()); };
    g.bandes[u"BasRemiseBeforePrint"_qs] = [montant](Etat& etat, const LigneEtat& l) {
        const VentilationTVA v = ventilerTVA(l);
        etat.montrer(u"BasRemise"_qs, v.avecRemise);
        etat.definirTexte(u"TotalAvantRemise"_qs, montant(v.avantRemise));
        etat.definirTexte(u"MontantRemise"_qs, montant(v.remise));
    };
    g.bandes[u"BasTVABeforePrint"_qs] = [c, montant](Etat& etat, const LigneEtat& l) {
        const bool franchise = c->options.FranchiseTVA;
        const VentilationTVA v = ventilerTVA(l);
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
        const double basTable = 7 + 4.5 * n;
        for (const char* nom : {"LabelTotalTVA", "TotalHT", "TotalTVA", "TotalTTC"})
            if (Place* p = etat.trouver(QString::fromLatin1(nom))) p->cadre.moveTop(basTable);
        if (Bande* bande = etat.bande(u"BasTVA"_qs)) bande->hauteur = franchise ? 8 : basTable + 6;
    };
    g.bandes[u"BasTaxeSejourBeforePrint"_qs] = [montant](Etat& etat, const LigneEtat& l) {
        const double due = round2(l.valeur(u"TaxeSejour"_qs).toDouble());
        const double payee = round2(l.valeur(u"TaxeEncaissee"_qs).toDouble());
        const bool montree = due > 0 || payee > 0;
        etat.montrer(u"BasTaxeSejour"_qs, montree);
        if (!montree) return;
        etat.definirTexte(u"TaxeSejourDue"_qs, montant(due));
        etat.montrer(u"LabelTaxeSejourPayee"_qs, payee > 0);
        etat.montrer(u"TaxeSejourPayee"_qs, payee > 0);
        etat.definirTexte(u"TaxeSejourPayee"_qs, payee > 0 ? montant(-payee) : QString());
        const double reste = l.valeur(u"PrixTotal"_qs).toDouble() - l.valeur(u"DejaPaye"_qs).toDouble() + due - payee;
        etat.definirTexte(u"TotalARegler"_qs, montant(round2(reste)));
        const double basTotal = payee > 0 ? 10 : 5;
        for (const char* nom : {"LabelTotalARegler", "TotalARegler"})
            if (Place* p = etat.trouver(QString::fromLatin1(nom))) p->cadre.moveTop(basTotal);
        if (Bande* bande = etat.bande(u"BasTaxeSejour"_qs)) bande->hauteur = basTotal + 6;
    };
    // Whether the prices hold the tourist tax, or where it is collected.
    g.bandes[u"BasTaxeBeforePrint"_qs] = [](Etat& etat, const LigneEtat& l) {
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
        const bool professionnel = !l.valeur(u"Societe"_qs).toString().trimmed().isEmpty()
            || !l.valeur(u"SocieteDon"_qs).toString().trimmed().isEmpty();
        etat.montrer(u"BasMentionsPro"_qs, professionnel);
        etat.definirTexte(u"MentionsPro"_qs, professionnel ? mentionsProfessionnel(c->options) : QString());
    };
    g.bandes[u"BasGroupeBeforePrint"_qs] = [c](Etat& etat, const LigneEtat& l) {
        remplirRiche(etat, u"TexteLibre"_qs, c->texteLibre.get());
        remplirRiche(etat, u"TexteLibreBonC"_qs, c->texteLibre.get());
        const bool avecAcompte = l.valeur(u"AvecAcompte"_qs).toBool();
        etat.montrer(u"RegAcompte"_qs, avecAcompte);
        etat.definirTexte(u"LibelleAcompte"_qs, libelleAcompte(c->options));
        remplirHote(etat, c->hote);
    };
    g.bandes[u"SommaireBeforePrint"_qs]
        = [c](Etat& etat, const LigneEtat&) { etat.montrer(u"ConditionsGen"_qs, c->condGen != nullptr); };
    const auto condGen
        = [c](Etat& etat, const LigneEtat&) { remplirRiche(etat, u"TexteCondGen"_qs, c->condGen.get()); };
    g.bandes[u"DetailCondGenBeforePrint"_qs] = condGen;
    g.bandes[u"TexteCondGenPrint"_qs] = condGen;
    g.bandes[u"DetailBeforePrint"_qs] = [c, type](Etat& etat, const LigneEtat& l) {
        if (Place* sejour = etat.trouver(u"LibelleSejour"_qs)) {
            const bool entete = type(l) == TypeLigneFacture::EnTete;
            sejour->visible = entete;
            if (Place* libelle = etat.trouver(u"NomChambre"_qs)) libelle->visible = !entete;
        }
        Place* p = etat.trouver(u"DescrChambre"_qs);
        if (!p) return;
        QString html;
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

// ---- File names

QString Documents::nomFichierSur(const QString& nom)
{
    // Letters (accented ones too), digits, spaces, "-", "_" and "." only: the name goes into
    // mail programs' command lines, where a quote or a comma could add a recipient.
    QString sur;
    for (const QChar c : nom)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.') sur += c;
    sur = sur.trimmed();
    // Neither "." nor "..", nor a name Windows keeps for itself by its ending.
    while (sur.startsWith(QLatin1Char('.'))) sur.remove(0, 1);
    while (sur.endsWith(QLatin1Char('.')) || sur.endsWith(QLatin1Char(' '))) sur.chop(1);
    return sur.left(100);
}

QString Documents::pdfContrat(const QString& nom, const QDate& dateDeb) const
{
    const QString donnees = dm_.commun().dossierDonnees();
    QString dossier = fichiers::trouverSansCasse(donnees, u"Contrats"_qs);
    if (dossier.isEmpty()) dossier = QDir(donnees).filePath(u"contrats"_qs);
    return QDir(dossier).filePath(
        u"Contrat_"_qs + nomFichierSur(nomSansEtoile(nom)) + u"_"_qs + dateDeb.toString(u"ddMMyyyy"_qs) + u".PDF"_qs);
}

QString Documents::pdfFacture(const QString& nom, const QDate& depart) const
{
    const QString donnees = dm_.commun().dossierDonnees();
    QString dossier = fichiers::trouverSansCasse(donnees, u"factures"_qs);
    if (dossier.isEmpty()) dossier = QDir(donnees).filePath(u"factures"_qs);
    return QDir(dossier).filePath(
        u"Facture_"_qs + nomFichierSur(nomSansEtoile(nom)) + u"_"_qs + depart.toString(u"ddMMyyyy"_qs) + u".PDF"_qs);
}

namespace {
QString fichierPdfOublies(const QString& donnees)
{
    return QDir(donnees).filePath(u"PdfTemporaires.ini"_qs);
}
} // namespace

void Documents::oublierPdfPlusTard(const QString& chemin)
{
    FichierIni ini(fichierPdfOublies(dm_.commun().dossierDonnees()));
    const QString poste = dm_.commun().nomPoste();
    ini.ecrireTexte(poste, u"PDF"_qs + QString::number(ini.cles(poste).size()), QFileInfo(chemin).absoluteFilePath());
}

void Documents::supprimerPdfOublies()
{
    const QString donnees = dm_.commun().dossierDonnees();
    if (donnees.isEmpty()) return;
    FichierIni ini(fichierPdfOublies(donnees));
    if (!ini.existe()) return;
    const QString poste = dm_.commun().nomPoste();
    const QStringList cles = ini.cles(poste);
    for (const QString& cle : cles) {
        const QString chemin = ini.lireTexte(poste, cle);
        // Only a PDF of the document folders, whatever the file says.
        const QFileInfo info(chemin);
        const QString dossier = info.absolutePath();
        if (info.suffix().compare(u"pdf"_qs, Qt::CaseInsensitive) == 0
            && QDir::cleanPath(QFileInfo(dossier).absolutePath()) == QDir::cleanPath(QDir(donnees).absolutePath()))
            QFile::remove(chemin);
    }
    ini.effacerSection(poste);
}

// ---- Documents

DocumentPret Documents::preparerDocument(const DonneesEtat& donnees, const QString& modele, Etat integre,
    const QString& titre, const std::function<void(Etat&, const QString&)>& ajuster)
{
    const LigneEtat premiere{&donnees, donnees.lignes.empty() ? -1 : 0};
    QString langue = premiere.valeur(u"Langue"_qs).toString().trimmed();
    if (langue.isEmpty()) langue = u"FR"_qs;
    Etat etat = chargerEtat(fichierLangue(langue, modele), std::move(integre));
    if (ajuster) ajuster(etat, langue);
    remplirHote(etat, lireHote(base()));
    DocumentPret doc;
    doc.langue = langue;
    doc.titre = titre;
    doc.rendu = std::make_shared<Rendu>(etat, donnees, gestionnaires(langue));
    doc.mail.a = premiere.valeur(u"Mail"_qs).toString().trimmed();
    doc.mail.ouvrirPdf = dm_.options().lire().AffPDF;
    return doc;
}

namespace {
// The text of a document's mail when the language has none of its own.
QString texteMailParDefaut(const QString& document)
{
    return u"Bonjour,\n\nVous trouverez ci-joint %1.\n\nNous restons à votre disposition pour toute question.\n\n"
           u"Cordialement,"_qs.arg(document);
}
QString ouParDefaut(const QString& texte, const QString& document)
{
    return texte.trimmed().isEmpty() ? texteMailParDefaut(document) : texte;
}
} // namespace

std::optional<DocumentPret> Documents::DocumentContrat(int IdReserv)
{
    const std::optional<DonneesEtat> donnees = DonneesContrat(IdReserv, false);
    if (!donnees) return std::nullopt;
    try {
        const LigneEtat premiere{&*donnees, donnees->lignes.empty() ? -1 : 0};
        DocumentPret doc = preparerDocument(
            *donnees, u"contrat.rtm"_qs, ContratIntegre(), u"Contrat"_qs, [&](Etat& etat, const QString& langue) {
                // The conditions page only when the language has conditions to print.
                const bool conditions = texteRiche(langue, fichierTexte(CondGen)) != nullptr;
                etat.montrer(u"ConditionsGen"_qs, conditions);
                if (!conditions)
                    for (Bande& b : etat.bandes)
                        if (b.type == TypeBande::SousEtat) b.visible = false;
                if (premiere.valeur(u"IdReg"_qs).toInt() > 0) etat.montrer(u"RegEntete"_qs, false);
            });
        doc.avecMail = true;
        doc.mail.objet = u"Votre réservation"_qs;
        doc.mail.corps = ouParDefaut(RemplacerVariables(lireValeurTexte(doc.langue, TexteMailContrat), IdReserv),
            u"le contrat de votre réservation"_qs);
        doc.mail.fichierPdf
            = pdfContrat(premiere.valeur(u"Nom"_qs).toString(), premiere.valeur(u"DateDeb"_qs).toDate());
        QDir().mkpath(QFileInfo(doc.mail.fichierPdf).absolutePath());
        return doc;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation du contrat : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

std::optional<DocumentPret> Documents::DocumentFicheReservation(int IdReserv)
{
    const std::optional<DonneesEtat> donnees = DonneesContrat(IdReserv, true);
    if (!donnees) return std::nullopt;
    try {
        DocumentPret doc
            = preparerDocument(*donnees, u"fichereserv.rtm"_qs, FicheReservationIntegree(), u"Fiche de réservation"_qs);
        // Its PDF goes to a private temporary folder when mailed from the preview.
        doc.avecMail = true;
        doc.mail.objet = u"Votre réservation"_qs;
        doc.mail.corps = texteMailParDefaut(u"la fiche de votre réservation"_qs);
        return doc;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation de la fiche de réservation : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

std::optional<DocumentPret> Documents::DocumentFacture(int IdFact)
{
    const std::optional<DonneesEtat> donnees = DonneesFacture(IdFact);
    if (!donnees) return std::nullopt;
    try {
        const LigneEtat premiere{&*donnees, donnees->lignes.empty() ? -1 : 0};
        DocumentPret doc = preparerDocument(*donnees, u"factureTVA.rtm"_qs, FactureIntegree(), u"Facture"_qs);
        doc.avecMail = true;
        doc.mail.objet = u"Votre facture "_qs;
        doc.mail.corps = texteMailParDefaut(u"votre facture"_qs);
        QDate depart = premiere.valeur(u"DateFin"_qs).toDate().addDays(1);
        if (!depart.isValid()) depart = premiere.valeur(u"DateFact"_qs).toDate();
        doc.mail.fichierPdf = pdfFacture(premiere.valeur(u"Nom"_qs).toString(), depart);
        QDir().mkpath(QFileInfo(doc.mail.fichierPdf).absolutePath());
        return doc;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation de la facture : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

EnvoiMail Documents::envoiMail()
{
    DMCommun& commun = dm_.commun();
    return EnvoiMail(commun.info(), commun.dossierDonnees(), commun.services(),
        {dm_.contacts().MailHote(), dm_.contacts().NomEtablissement()});
}

void Documents::envoyer(const DocumentPret& document, bool apercu, bool assistant)
{
    DMCommun& commun = dm_.commun();
    Services services = commun.services();
    GestionMessagerie messagerie(commun.info(), commun.dossierDonnees(), services.plateforme, services.horloge);
    const ReglagesMessagerie reglages = commun.info().messagerie();
    const ModeEnvoi mode = modeEnvoi(reglages);
    const QString missivo = QDir(commun.dossierProgramme()).filePath(nomExecutableMissivo());
    const bool versAssistant = assistant && mode == ModeEnvoi::Assistant && QFileInfo::exists(missivo);
    const bool garder = dm_.options().lire().EnrPDF;

    messagerie.avant();
    // The attachment the assistant names exists before it starts, even without preview.
    bool pdfEcrit = false;
    if (versAssistant) {
        QString erreur;
        pdfEcrit = document.rendu->ecrirePdf(document.mail.fichierPdf, document.titre, &erreur);
        if (!pdfEcrit) services.dialogues.erreur(erreur);
    }
    // "Envoyer par mail" in the preview hands the document over at once, the preview still
    // open: to the assistant, or to the mail account after its compose box. Otherwise the
    // assistant starts once the document is out.
    bool assistantLance = false;
    const auto remettre = [&](const QString& pdf) {
        assistantLance = true;
        return envoiMail().envoyer({document.mail.a, document.mail.copie, document.mail.objet, document.mail.corps,
            QFileInfo(pdf).absoluteFilePath()});
    };
    if (sortie_) {
        DocumentPret sortant = document;
        if (mode != ModeEnvoi::Bureau) sortant.mail.remettre = remettre;
        if (apercu)
            sortie_->apercu(sortant);
        else
            sortie_->imprimer(sortant);
    }
    messagerie.apres();
    if (pdfEcrit && !assistantLance
        && !messagerie.lancerAssistant(document.mail.a, document.mail.objet,
            QFileInfo(document.mail.fichierPdf).absoluteFilePath(), document.mail.corps.split(QLatin1Char('\n'))))
        services.dialogues.erreur(u"Le fichier d'échange avec l'assistant de messagerie n'a pas pu être écrit "
                                  "dans le dossier « %1 » : le mail n'est pas préparé."_qs.arg(
                                      QDir::toNativeSeparators(commun.dossierDonnees())));
    if (!garder && QFileInfo::exists(document.mail.fichierPdf)) {
        // A mail client handed the file from the preview may still be reading it.
        if (apercu)
            oublierPdfPlusTard(document.mail.fichierPdf);
        else
            QFile::remove(document.mail.fichierPdf);
    }
}

int Documents::IdFactureReservation(int IdReserv)
{
    try {
        return qMax(0,
            base().valeur(QStringLiteral("SELECT IdFact FROM Reservation WHERE Identifiant = ?"), {IdReserv}).toInt());
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la lecture de la facture : "_qs + texteErreur(e));
        return 0;
    }
}

void Documents::ImprimerContrat(int IdReserv, bool Apercu)
{
    if (const auto doc = DocumentContrat(IdReserv)) envoyer(*doc, Apercu, true);
}

void Documents::ImprimerFicheReservation(int IdReserv, bool Apercu)
{
    if (const auto doc = DocumentFicheReservation(IdReserv)) envoyer(*doc, Apercu, false);
}

void Documents::ImprimerFacture(int IdFact, bool Apercu)
{
    if (const auto doc = DocumentFacture(IdFact)) envoyer(*doc, Apercu, false);
}

namespace {
// The language's text a mail without document starts from; none for a free mail.
std::optional<Documents::Texte> texteDuMail(Documents::Mail mail)
{
    switch (mail) {
    case Documents::Mail::Libre: break;
    case Documents::Mail::Relance: return Documents::TexteMailRelance;
    case Documents::Mail::AccuseReception: return Documents::TexteMailAR;
    case Documents::Mail::Remerciement: return Documents::TexteMailMerci;
    }
    return std::nullopt;
}
} // namespace

bool Documents::EnvoyerMail(int IdReserv, Mail mail, const QString& langue, const QString& copie)
{
    DMCommun& commun = dm_.commun();
    Services services = commun.services();
    const QString code = langue.trimmed().isEmpty() ? u"FR"_qs : langue.trimmed();
    const std::optional<Texte> texte = texteDuMail(mail);
    QString corps = texte ? lireValeurTexte(code, *texte) : QString();
    const QString adresse = AdresseMail(IdReserv);
    if (adresse.isEmpty()) {
        services.dialogues.information(u"L'adresse mail de votre hôte n'est pas renseignée. Vous ne pouvez pas lui "
                                       "envoyer de mail."_qs);
        return false;
    }
    for (const QString& a : {adresse, copie.trimmed()}) {
        const QString refus = erreurAdresseMail(a);
        if (!refus.isEmpty()) {
            services.dialogues.erreur(refus);
            return false;
        }
    }
    corps = RemplacerVariables(corps, IdReserv);
    const QString objet = u"Votre réservation"_qs;
    if (!ecrireFichierMail(commun.dossierDonnees(), adresse, objet, {}, corps.split(QLatin1Char('\n')))) {
        services.dialogues.erreur(
            u"Le fichier d'échange avec l'assistant de messagerie n'a pas pu être écrit dans "
            "le dossier « %1 » : le mail n'est pas envoyé."_qs.arg(QDir::toNativeSeparators(commun.dossierDonnees())));
        return false;
    }
    return envoiMail().envoyer({adresse, copie.trimmed(), objet, corps, {}});
}

// =============================================================================================
// Gift voucher documents

namespace {

// The handlers of the voucher layouts, beside the shared ones.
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
        etat.definirTexte(u"TVAHeb"_qs, u"N° TVA intracom. : "_qs + numTVA);
    };
    g.bandes[u"BasBonCBeforePrint"_qs] = [libre, options, numTVA](Etat& etat, const LigneEtat& l) {
        remplirRiche(etat, u"TexteLibreBonC"_qs, libre.get());
        // A deposit is asked only while something is due.
        const double du = l.valeur(u"PrixTotal"_qs).toDouble() - l.valeur(u"DejaPaye"_qs).toDouble();
        etat.montrer(u"RegAcompteBonC"_qs, l.valeur(u"AvecAcompte"_qs).toBool() && du >= 0.005);
        etat.definirTexte(u"LbAcompteBonC"_qs, libelleAcompte(options));
        etat.definirTexte(u"TVAHeb"_qs, u"N° TVA intracom. : "_qs + numTVA);
    };
}

// The donor's civility, names and address at the right of a header, under a caption.
void placesDonateur(Bande& bande, double y, const QString& legende)
{
    if (!legende.isEmpty()) bande.ajouter(etiquette(u"LabelOffertPar"_qs, 105, y - 5, 85, 5, legende));
    Place nom = etiquette(u"Donateur"_qs, 105, y, 85, 5.5, {}, 11, true);
    nom.gestionnaire = u"DonateurGetText"_qs;
    bande.ajouter(nom);
    bande.ajouter(champ(u"Adr1Don"_qs, 105, y + 5.5, 85, 4.5));
    bande.ajouter(champ(u"Adr2Don"_qs, 105, y + 10, 85, 4.5));
    bande.ajouter(champ(u"Adr3Don"_qs, 105, y + 14.5, 85, 4.5));
    Place cp = etiquette(u"CPVilleDon"_qs, 105, y + 19, 85, 4.5, {});
    cp.gestionnaire = u"CPVilleDonGetText"_qs;
    bande.ajouter(cp);
    bande.ajouter(champ(u"PaysDon"_qs, 105, y + 23.5, 85, 4.5));
}

// Headings and detail line of the voucher documents: their lines carry Qte and PrixTot.
void colonnesBonC(Etat& etat)
{
    colonnes(etat, u"DetailBeforePrint"_qs, u"IdReg"_qs,
        {u"Qte"_qs, u"QteBonCGetText"_qs, u"PrixTot"_qs, u"PrixTotBonCGetText"_qs});
}

void enteteBonC(Bande& bande, double y)
{
    bande.ajouter(etiquette(u"LabelNbPers"_qs, 0, y, 40, 5, u"Nombre de personnes :"_qs));
    bande.ajouter(champ(u"NbPers"_qs, 40, y, 15, 5, {}, 9, true));
    bande.ajouter(champ(u"NbJours"_qs, 60, y, 10, 5, {}, 9, true, droite));
    bande.ajouter(etiquette(u"LabelNuits"_qs, 71, y, 20, 5, u"nuit(s)"_qs));
    bande.ajouter(etiquette(u"LabelValidite"_qs, 105, y, 35, 5, u"Valable jusqu'au :"_qs));
    bande.ajouter(champ(u"DateValid"_qs, 140, y, 25, 5, {}, 9, true));
}

QString pdfBonC(const QString& donnees, const QString& prefixe, const QString& nomDon, const QString& nomBen)
{
    QString dossier = fichiers::trouverSansCasse(donnees, u"Contrats"_qs);
    if (dossier.isEmpty()) dossier = QDir(donnees).filePath(u"contrats"_qs);
    return QDir(dossier).filePath(prefixe + Documents::nomFichierSur(nomSansEtoile(nomDon)) + u"_"_qs
        + Documents::nomFichierSur(nomSansEtoile(nomBen)) + u".PDF"_qs);
}

} // namespace

Etat Documents::ContratBonCIntegre()
{
    Etat etat;
    etat.nom = u"ContratBonC"_qs;
    Bande& titre = etat.ajouter(TypeBande::Titre, 92, u"Entete"_qs);
    titre.avantImpression = u"EnteteBonCBeforePrint"_qs;
    placesHote(titre, 0);
    titre.ajouter(
        etiquette(u"LabelTitre"_qs, 0, 24, 190, 9, u"Contrat de réservation bon cadeau"_qs, 16, true, centre));
    placesDonateur(titre, 40, u"offert par : "_qs);
    titre.ajouter(etiquette(u"LabelPour"_qs, 0, 75, 15, 5, u"pour :"_qs));
    Place benef = etiquette(u"Beneficiaire"_qs, 15, 75, 100, 5, {}, 10, true);
    benef.gestionnaire = u"BenefGetText"_qs;
    titre.ajouter(benef);
    enteteBonC(titre, 82);
    Bande& textes = etat.ajouter(TypeBande::Titre, 3, u"TextesEntete"_qs);
    textes.ajouter(riche(u"TexteEntBonC"_qs, 0, 0, 190, 0.1));
    colonnesBonC(etat);
    Bande& pied = etat.ajouter(TypeBande::PiedGroupe, 8, u"BasGroupe"_qs);
    pied.champGroupe = u"IdReg"_qs;
    pied.avantImpression = u"BasBonCBeforePrint"_qs;
    pied.ajouter(trait(0, 1, 190));
    pied.ajouter(etiquette(u"LabelTotal"_qs, 70, 2, 45, 5, u"Total de la réservation"_qs, 9, true));
    pied.ajouter(champ(u"PrixTotal"_qs, 117, 2, 25, 5, formatMontant, 9, true, droite));
    texteLibreEtAcompte(etat, u"TexteLibreBonC"_qs, u"RegAcompteBonC"_qs, u"LbAcompteBonC"_qs);
    Bande& signatures = etat.ajouter(TypeBande::PiedGroupe, 30, u"BasSignatures"_qs);
    signatures.champGroupe = u"IdReg"_qs;
    signatures.ajouter(etiquette(u"FaitA"_qs, 0, 2, 80, 5));
    signatures.ajouter(etiquette(u"LabelLe"_qs, 80, 2, 8, 5, u"Le "_qs));
    signatures.ajouter(champ(u"DateEnvContrat"_qs, 88, 2, 40, 5));
    coordonneesHote(signatures, 18);
    return etat;
}

Etat Documents::FactureBonCIntegree()
{
    Etat etat;
    etat.nom = u"FactureBonC"_qs;
    Bande& entete = etat.ajouter(TypeBande::Titre, 78, u"EnteteFacture"_qs);
    entete.avantImpression = u"EnteteBonCBeforePrint"_qs;
    placesHote(entete, 0);
    entete.ajouter(etiquette(u"LabelFacture"_qs, 105, 0, 85, 9, u"Facture"_qs, 16, true, droite));
    entete.ajouter(etiquette(u"LabelNumFac"_qs, 105, 10, 45, 5, u"Facture N°"_qs, 9, false, droite));
    entete.ajouter(champ(u"NumFac"_qs, 151, 10, 39, 5, {}, 9, true, droite));
    entete.ajouter(etiquette(u"LabelLe"_qs, 105, 15, 45, 5, u"Le"_qs, 9, false, droite));
    entete.ajouter(champ(u"DateFact"_qs, 151, 15, 39, 5, {}, 9, false, droite));
    placesDonateur(entete, 26, {});
    entete.ajouter(etiquette(u"LabelPour"_qs, 0, 62, 15, 5, u"pour :"_qs));
    Place benef = etiquette(u"Beneficiaire"_qs, 15, 62, 100, 5, {}, 10, true);
    benef.gestionnaire = u"BenefGetText"_qs;
    entete.ajouter(benef);
    enteteBonC(entete, 69);
    colonnesBonC(etat);
    piedFacture(etat);
    Bande& pied = etat.ajouter(TypeBande::PiedGroupe, 19, u"BasGroupeFacture"_qs);
    pied.champGroupe = u"IdReg"_qs;
    totaux(pied);
    mentionsProfessionnels(etat);
    Bande& piedPage = etat.ajouter(TypeBande::PiedPage, 14, u"PiedPage"_qs);
    coordonneesHote(piedPage, 1);
    return etat;
}

std::optional<DonneesEtat> Documents::DonneesBonC(int idBon)
{
    try {
        const QString entete = QStringLiteral(
            "SELECT B.Identifiant, 0 AS IdReg, B.NbJours, B.NbPers, B.PrixTotal, B.Acompte, "
            // Converted, its receipts went to the stay: what they paid of it, up to its price.
            "CASE WHEN COALESCE(B.IdReservDest, -1) > 0 THEN (SELECT CASE WHEN SUM(E.Montant) > B.PrixTotal "
            "THEN B.PrixTotal ELSE COALESCE(SUM(E.Montant), 0) END FROM DepRec E WHERE E.TypeEcr = 1 "
            "AND E.IdRef IN (-B.Identifiant, B.IdReservDest)) "
            "ELSE (SELECT COALESCE(SUM(E.Montant), 0) FROM DepRec E WHERE E.TypeEcr = 1 AND E.IdRef = -B.Identifiant) "
            "END AS DejaPaye, "
            "B.DateEnvContrat, B.AvecAcompte, B.NumFac, B.DateValid, B.DateFact, D.Civilite AS CivDon, D.Nom AS "
            "NomDon, "
            "D.Prenom AS PrenomDon, D.Adr1 AS Adr1Don, D.Adr2 AS Adr2Don, D.Adr3 AS Adr3Don, D.CodPost AS CPostDon, "
            "D.Ville AS VilleDon, D.Mail AS MailDon, D.Pays AS PaysDon, D.Langue AS LangueDon, "
            "K.Civilite AS CivBen, K.Nom AS NomBen, K.Prenom AS PrenomBen, K.Adr1 AS Adr1Ben, K.Adr2 AS Adr2Ben, "
            "K.Adr3 AS Adr3Ben, K.CodPost AS CPostBen, K.Ville AS VilleBen, K.Mail AS MailBen, K.Pays AS PaysBen, "
            "K.Langue AS LangueBen, ");
        // After the line's columns, so that the positions the order names stay.
        const QString fin = QStringLiteral(
            ", B.HT1 AS ResHT1, B.HT2 AS ResHT2, B.Taux1 AS ResTaux1, B.Taux2 AS ResTaux2, B.TVA1 AS ResTVA1, "
            "B.TVA2 AS ResTVA2, B.TTC1 AS ResTTC1, B.TTC2 AS ResTTC2, B.DateFact, D.Societe AS SocieteDon");
        const QString depuis = QStringLiteral(" FROM BonsCadeau B LEFT JOIN Contact D ON D.Identifiant = B.IdDonateur "
                                              "LEFT JOIN Contact K ON K.Identifiant = B.IdBenef ");
        // Meals by meal and unit price, as on a stay's invoice: unit price × quantity = total. The
        // paid amount is the ledger's.
        QSqlQuery requete = base().executer(entete
                + u"1 AS TypePrest, P.Nom, P.Nom AS NomChambre, P.Capacite, L.IdPrest, L.IdTarif, 0 AS Offert, "
                  u"L.PrixUnit, "
                  u"L.Qte, L.PrixTot, L.Identifiant AS Ordre"_qs
                + fin + depuis
                + u"JOIN BonCHeb L ON L.IdBon = B.Identifiant LEFT JOIN Prestation P ON P.Identifiant = "
                  u"L.IdPrest WHERE B.Identifiant = :Id UNION ALL "_qs
                + entete
                + u"2, P.Nom, P.Nom, 0, L.IdPrest, 0, 0, L.PrixUnit, SUM(L.Qte), SUM(L.PrixTot), MIN(L.Identifiant)"_qs
                + fin + depuis
                + u"JOIN BonCRepas L ON L.IdBon = B.Identifiant LEFT JOIN Prestation P ON P.Identifiant = "
                  u"L.IdPrest WHERE B.Identifiant = :Id GROUP BY L.IdPrest, L.PrixUnit UNION ALL "_qs
                + entete + u"3, P.Nom, P.Nom, 0, L.IdPrest, 0, L.Offert, L.PrixUnit, L.Qte, L.PrixTot, L.Identifiant"_qs
                + fin + depuis
                + u"JOIN BonCPrest L ON L.IdBon = B.Identifiant LEFT JOIN Prestation P ON P.Identifiant = "
                  u"L.IdPrest WHERE B.Identifiant = :Id ORDER BY TypePrest, Ordre"_qs,
            QVariantMap{{u"Id"_qs, idBon}});
        return lireDonnees(requete);
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation du bon cadeau : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

std::optional<DocumentPret> Documents::DocumentBonC(int idBon, bool contrat)
{
    try {
        if (contrat) {
            // The sending date is set once.
            base().executer(QStringLiteral("UPDATE BonsCadeau SET DateEnvContrat = ? WHERE Identifiant = ? AND "
                                           "(DateEnvContrat IS NULL OR DateEnvContrat = '' OR DateEnvContrat <= "
                                           "'1899-12-30')"),
                {dialecte::valeurDate(dm_.commun().services().horloge.aujourdhui()), idBon});
        }
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation du contrat : "_qs + texteErreur(e));
        return std::nullopt;
    }
    const std::optional<DonneesEtat> donnees = DonneesBonC(idBon);
    if (!donnees) return std::nullopt;
    try {
        const LigneEtat premiere{&*donnees, donnees->lignes.empty() ? -1 : 0};
        if (premiere.ligne < 0) throw Erreur(u"le bon cadeau %1 n'a pas de ligne à imprimer."_qs.arg(idBon));
        QString langue = premiere.valeur(u"LangueDon"_qs).toString().trimmed();
        if (langue.isEmpty()) langue = u"FR"_qs;
        const QString donneesDossier = dm_.commun().dossierDonnees();
        // The voucher templates sit at the data folder's root, not in a language folder.
        const QString modele
            = fichiers::trouverSansCasse(donneesDossier, contrat ? u"contratBonC.rtm"_qs : u"factureBonC.rtm"_qs);
        Etat etat = chargerEtat(modele, contrat ? ContratBonCIntegre() : FactureBonCIntegree());
        remplirHote(etat, lireHote(base()));
        Gestionnaires g = gestionnaires(langue);
        const QString numTVA
            = base().valeur(QStringLiteral("SELECT NumTVA FROM Contact WHERE TypeContact = 0")).toString().trimmed();
        gestionnairesBonC(g, std::shared_ptr<QTextDocument>(texteRiche(langue, fichierTexte(EnteteContrat))),
            std::shared_ptr<QTextDocument>(texteRiche(langue, fichierTexte(ContratReserv))), dm_.options().lire(),
            numTVA);
        DocumentPret doc;
        doc.langue = langue;
        doc.titre = contrat ? u"Contrat de réservation bon cadeau"_qs : u"Facture"_qs;
        doc.rendu = std::make_shared<Rendu>(etat, *donnees, g);
        doc.avecMail = true;
        doc.mail.a = premiere.valeur(u"MailDon"_qs).toString().trimmed();
        doc.mail.ouvrirPdf = dm_.options().lire().AffPDF;
        doc.mail.objet = contrat ? u"Réservation bon cadeau"_qs : u"Facture bon cadeau"_qs;
        doc.mail.corps = contrat ? ouParDefaut(RemplacerVariables(lireValeurTexte(langue, TexteMailBonC), -idBon),
                             u"le contrat de votre bon cadeau"_qs)
                                 : texteMailParDefaut(u"la facture de votre bon cadeau"_qs);
        doc.mail.fichierPdf = pdfBonC(donneesDossier, contrat ? u"ContratBonC_"_qs : u"FactureBonC_"_qs,
            premiere.valeur(u"NomDon"_qs).toString(), premiere.valeur(u"NomBen"_qs).toString());
        QDir().mkpath(QFileInfo(doc.mail.fichierPdf).absolutePath());
        return doc;
    } catch (const std::exception& e) {
        dialogues().erreur((contrat ? u"Erreur lors de la préparation du contrat : "_qs
                                    : u"Erreur lors de la préparation de la facture : "_qs)
            + texteErreur(e));
        return std::nullopt;
    }
}

void Documents::ImprimerContratBonC(int idBon, bool Apercu)
{
    if (const auto doc = DocumentBonC(idBon, true)) envoyer(*doc, Apercu, true);
}

void Documents::ImprimerFactureBonC(int idBon, bool Apercu)
{
    if (const auto doc = DocumentBonC(idBon, false)) envoyer(*doc, Apercu, false);
}

bool Documents::EnvoyerMailBonC(int idBon, Mail mail)
{
    DMCommun& commun = dm_.commun();
    Services services = commun.services();
    QString langue;
    try {
        langue = base()
                     .valeur(QStringLiteral("SELECT C.Langue FROM BonsCadeau B JOIN Contact C ON C.Identifiant = "
                                            "B.IdDonateur WHERE B.Identifiant = ?"),
                         {idBon})
                     .toString()
                     .trimmed();
    } catch (const std::exception& e) {
        services.dialogues.erreur(u"Erreur pendant la recherche d'un bon cadeau : "_qs + texteErreur(e));
        return false;
    }
    if (langue.isEmpty()) langue = u"FR"_qs;
    const std::optional<Texte> texte = texteDuMail(mail);
    QString corps = texte ? lireValeurTexte(langue, *texte) : QString();
    const QString adresse = AdresseMail(-idBon);
    if (adresse.isEmpty()) {
        services.dialogues.information(u"L'adresse mail de votre hôte n'est pas renseignée. Vous ne pouvez pas lui "
                                       "envoyer de mail."_qs);
        return false;
    }
    const QString refus = erreurAdresseMail(adresse);
    if (!refus.isEmpty()) {
        services.dialogues.erreur(refus);
        return false;
    }
    corps = RemplacerVariables(corps, -idBon);
    const QString objet = u"Réservation d'un bon cadeau"_qs;
    if (modeEnvoi(commun.info().messagerie()) == ModeEnvoi::Assistant
        && !ecrireFichierMail(commun.dossierDonnees(), adresse, objet, {}, corps.split(QLatin1Char('\n')))) {
        services.dialogues.erreur(
            u"Le fichier d'échange avec l'assistant de messagerie n'a pas pu être écrit dans "
            "le dossier « %1 » : le mail n'est pas envoyé."_qs.arg(QDir::toNativeSeparators(commun.dossierDonnees())));
        return false;
    }
    return envoiMail().envoyer({adresse, {}, objet, corps, {}});
}

} // namespace velorin
