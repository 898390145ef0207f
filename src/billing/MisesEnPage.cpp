/*
 * Builds the print layouts of the stays' documents: the booking contract with its general
 * conditions, the invoice, the reservation sheet, and the gift-voucher contract and invoice. Each
 * is built as an Etat of bands holding placed items. Small helpers make the items: fixed texts,
 * fields bound to a column, fields whose text a named handler computes, rich texts, and rules.
 * Larger helpers add shared blocks: host and client addresses, column headings with the detail
 * line, totals, tax and VAT footers. Each public function builds a fresh Etat by appending bands
 * in the order they stack. Its group bands are keyed on IdReg, and the strings in gestionnaire and
 * avantImpression name handlers supplied at print time.
 */
#include "billing/MisesEnPage.h"

#include <QRectF>

#include <memory>

namespace velorin::misesEnPage {

namespace {

// Every other item helper starts from this one. The frame is x, y, width l and height h. The
// defaults (size 9, not bold, left and vertically centred) are what most places in the file rely
// on. An empty contenu leaves the place blank until something fills it by its name, as remplirHote
// does for the host's places.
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

// Built through etiquette so that frame, size and alignment are set the same way, then turned into
// a field. The column name is also the place's name, so two fields on one column in a band need
// one of them renamed (see LibelleSejour).
Place champ(const QString& colonne, double x, double y, double l, double h, const QString& format = {},
    double taille = 9, bool gras = false, int alignement = Qt::AlignLeft | Qt::AlignVCenter)
{
    Place p = etiquette(colonne, x, y, l, h, {}, taille, gras, alignement);
    p.type = TypePlace::Champ;
    p.champ = colonne;
    p.format = format;
    return p;
}

// A field whose printed text comes from the named handler rather than straight from the column.
// Size is forced to 9 and not bold, which is why callers set gras afterwards on the departure
// dates. Example: calcule(ResteDu, PrixTotal, ResteDuGetText) reads PrixTotal but prints what the
// handler returns.
Place calcule(const QString& nom, const QString& colonne, const QString& gestionnaire, double x, double y, double l,
    double h, const QString& format = {}, int alignement = Qt::AlignLeft | Qt::AlignVCenter)
{
    Place p = champ(colonne, x, y, l, h, format, 9, false, alignement);
    p.nom = nom;
    p.gestionnaire = gestionnaire;
    return p;
}

// Every caller passes a height of 0.1 and marks the place etirable through this helper. The bands
// that hold these places are only 2 or 3 high apart from the invoice header, so the frame only
// anchors the top and left of the text.
Place riche(const QString& nom, double x, double y, double l, double h)
{
    Place p;
    p.type = TypePlace::TexteRiche;
    p.nom = nom;
    p.cadre = QRectF(x, y, l, h);
    p.etirable = true;
    return p;
}

// A rule of length l at height y; the zero frame height makes it horizontal.
Place trait(double x, double y, double l)
{
    Place p;
    p.type = TypePlace::Ligne;
    p.cadre = QRectF(x, y, l, 0);
    return p;
}

// Right alignment for the amount and quantity columns, so their figures line up on their right
// edge.
constexpr int droite = Qt::AlignRight | Qt::AlignVCenter;
constexpr int centre = Qt::AlignHCenter | Qt::AlignVCenter;

// The host's details printed in headers and footers.
void placesHote(Bande& bande, double y)
{
    // The guest house's name, then who runs it and in which legal form.
    bande.ajouter(etiquette(u"NomHeb"_qs, 0, y, 95, 6, {}, 12, true));
    // The host block starts with the name in 12 bold, 6 high. Its rows sit at y+6, +10, +14.5 and
    // +19, so the block ends at y+23.5, within the 24 where the contract's title begins.
    bande.ajouter(etiquette(u"ExploitantHeb"_qs, 0, y + 6, 95, 4, {}, 8));
    bande.ajouter(etiquette(u"Adr1Heb"_qs, 0, y + 10, 95, 4.5));
    bande.ajouter(etiquette(u"Adr2Heb"_qs, 0, y + 14.5, 95, 4.5));
    // The only host place with a handler: postcode and town are joined at print time, while the
    // other host places stay empty etiquettes to be filled by name.
    Place cp = etiquette(u"CPVilleHeb"_qs, 0, y + 19, 95, 4.5, {});
    cp.gestionnaire = u"CPVilleHebGetText"_qs;
    bande.ajouter(cp);
}

// The guest's (or addressee's) civility, names and address at the right of a header.
void placesClient(Bande& bande, double y)
{
    // The client block sits at x 105 with width 85, so it fills the right half of the 190 width
    // and ends at 190. Rows step down from y+5.5 to y+28 and end at y+32.5. Example: the contract
    // calls this at 36, ending at 68.5, just above LabelConvenu at 70.
    Place nom = etiquette(u"PrenomNom"_qs, 105, y, 85, 5.5, {}, 11, true);
    nom.gestionnaire = u"PrenomNomGetText"_qs;
    bande.ajouter(nom);
    bande.ajouter(champ(u"Societe"_qs, 105, y + 5.5, 85, 4.5));
    bande.ajouter(champ(u"Adr1"_qs, 105, y + 10, 85, 4.5));
    bande.ajouter(champ(u"Adr2"_qs, 105, y + 14.5, 85, 4.5));
    bande.ajouter(champ(u"Adr3"_qs, 105, y + 19, 85, 4.5));
    // Like the host's, the client's postcode and town come from a handler rather than a single
    // column.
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
    // The defaults are the contract's and the invoice's columns; colonnesBonC passes Qte and
    // PrixTot with their own handlers instead.
    QString quantite = u"NbJours"_qs;
    QString gestionnaireQuantite = u"NbJoursGetText"_qs;
    QString total = u"PrixTotP"_qs;
    QString gestionnaireTotal = u"PrixtotGetText"_qs;
};

void colonnes(Etat& etat, const QString& avantDetail, const QString& groupe = {}, const ColonnesQuantite& q = {})
{
    // With no group the headings form a page header named EntetePage. With a group they form a
    // group header named EnteteColonnes, keyed on that field, so they follow each group's own
    // header.
    Bande& titres = etat.ajouter(groupe.isEmpty() ? TypeBande::EntetePage : TypeBande::EnteteGroupe, 7,
        groupe.isEmpty() ? u"EntetePage"_qs : u"EnteteColonnes"_qs);
    titres.champGroupe = groupe;
    // The headings' x and widths are 0–70, 70–95, 96–116, 117–142 and 145–190. The detail places
    // below reuse the same x's, so a change to a column has to be made in both bands.
    titres.ajouter(etiquette(u"LabelIntitule"_qs, 0, 1, 70, 5, u"Intitulé"_qs, 9, true));
    titres.ajouter(etiquette(u"LabelPrixUnitaire"_qs, 70, 1, 25, 5, u"Prix unitaire"_qs, 9, true, droite));
    titres.ajouter(etiquette(u"LabelQuantite"_qs, 96, 1, 20, 5, u"Quantité"_qs, 9, true, droite));
    titres.ajouter(etiquette(u"LabelPrixTotal"_qs, 117, 1, 25, 5, u"Prix total"_qs, 9, true, droite));
    titres.ajouter(etiquette(u"LabelCaracteristiques"_qs, 145, 1, 45, 5, u"Caractéristiques"_qs, 9, true));
    // The rule at 6.5 sits just inside the 7-high band, under the 1–6 headings.
    titres.ajouter(trait(0, 6.5, 190));

    Bande& detail = etat.ajouter(TypeBande::Detail, 5, u"Detail"_qs);
    // The caller names the detail's before-print handler; every caller in this file passes
    // DetailBeforePrint.
    detail.avantImpression = avantDetail;
    // Stretchable so that a long room name wraps instead of being cut at 70.
    Place libelle = champ(u"NomChambre"_qs, 0, 0, 70, 5);
    libelle.etirable = true;
    detail.ajouter(libelle);
    // The heading of a stay of a group, in place of the label: the whole width, as it names the
    // guest and the dates (shown by the detail's handler).
    Place sejour = champ(u"NomChambre"_qs, 0, 0, 190, 5, {}, 9, true);
    sejour.nom = u"LibelleSejour"_qs;
    sejour.gestionnaire = u"LibelleLigneGetText"_qs;
    // Starts hidden, so a plain line prints only the label. It binds the same NomChambre column as
    // the label, hence its distinct name.
    sejour.visible = false;
    detail.ajouter(sejour);
    detail.ajouter(champ(u"PrixUnit"_qs, 70, 0, 25, 5, formatLigne, 9, false, droite));
    // The quantity place is both named and bound by q.quantite, so a caller's ColonnesQuantite
    // decides the column read as well as the place's name.
    detail.ajouter(calcule(q.quantite, q.quantite, q.gestionnaireQuantite, 96, 0, 20, 5, {}, droite));
    detail.ajouter(calcule(q.total, q.total, q.gestionnaireTotal, 117, 0, 25, 5, formatLigne, droite));
    // The capacity reads whole ("2 personnes"); a long tariff name runs on a second line.
    Place caracteristiques = calcule(u"LibCaract"_qs, u"IdTarif"_qs, u"LibCaractGetText"_qs, 145, 0, 22, 5);
    caracteristiques.etirable = true;
    detail.ajouter(caracteristiques);
    // With caracteristiques' 22 from 145, capacity takes 167–190, so both fit under the single
    // Caractéristiques heading.
    detail.ajouter(calcule(u"Capacite"_qs, u"Capacite"_qs, u"CapaciteGetText"_qs, 167, 0, 23, 5));
    // Indented to x 4 and placed at y 5, below the 5-high line, in 8 point. It adds height only
    // when its text stretches the band.
    Place description = riche(u"DescrChambre"_qs, 4, 5, 136, 0.1);
    description.taille = 8;
    detail.ajouter(description);
}

// The contract's free text and its deposit line, shown by the footer's handler.
void texteLibreEtAcompte(Etat& etat, const QString& texteLibre, const QString& region, const QString& libelle)
{
    // Both bands are group footers on IdReg, so they print once per reservation, after the footers
    // added before them.
    Bande& libre = etat.ajouter(TypeBande::PiedGroupe, 2, u"BasTexteLibre"_qs);
    libre.champGroupe = u"IdReg"_qs;
    libre.ajouter(riche(texteLibre, 0, 0, 190, 0.1));
    // The deposit region's children use the 70 and 117 x's of the totals' labels and amounts, so
    // the deposit lines up under the Prix total column.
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
    // The rule at 1 and rows at 2, 7 and 12, each 5 high, end at 17; both callers give the band
    // 19.
    bande.ajouter(trait(0, 1, 190));
    bande.ajouter(etiquette(u"LabelTotal"_qs, 70, 2, 45, 5, u"Total de la réservation"_qs, 9, true));
    bande.ajouter(champ(u"PrixTotal"_qs, 117, 2, 25, 5, formatMontant, 9, true, droite));
    bande.ajouter(etiquette(u"LabelDejaPaye"_qs, 70, 7, 45, 5, u"Déjà payé"_qs));
    bande.ajouter(champ(u"DejaPaye"_qs, 117, 7, 25, 5, formatMontant, 9, false, droite));
    bande.ajouter(etiquette(u"LabelResteDu"_qs, 70, 12, 45, 5, u"Reste dû"_qs, 9, true));
    // Remaining due is read from PrixTotal but printed by ResteDuGetText with no format, unlike
    // the formatMontant fields above it.
    bande.ajouter(calcule(u"ResteDu"_qs, u"PrixTotal"_qs, u"ResteDuGetText"_qs, 117, 12, 25, 5, {}, droite));
}

// Under the totals, the tourist tax the house collects for the commune, apart from the VAT,
// what of it the guest already paid, and what remains to pay in all; sized by its handler.
void taxeSejour(Etat& etat)
{
    // 16 high for three 5-high rows at 0, 5 and 10.
    Bande& b = etat.ajouter(TypeBande::PiedGroupe, 16, u"BasTaxeSejour"_qs);
    b.champGroupe = u"IdReg"_qs;
    b.avantImpression = u"BasTaxeSejourBeforePrint"_qs;
    b.ajouter(etiquette(u"LabelTaxeSejourDue"_qs, 70, 0, 45, 5, u"Taxe de séjour"_qs));
    // The amounts are empty etiquettes, not fields, so only the band's handler can give them text.
    b.ajouter(etiquette(u"TaxeSejourDue"_qs, 117, 0, 25, 5, {}, 9, false, droite));
    b.ajouter(etiquette(u"LabelTaxeSejourPayee"_qs, 70, 5, 45, 5, u"Taxe déjà payée"_qs));
    b.ajouter(etiquette(u"TaxeSejourPayee"_qs, 117, 5, 25, 5, {}, 9, false, droite));
    b.ajouter(etiquette(u"LabelTotalARegler"_qs, 70, 10, 45, 5, u"Total à régler"_qs, 9, true));
    b.ajouter(etiquette(u"TotalARegler"_qs, 117, 10, 25, 5, {}, 9, true, droite));
}

// The host's phone, mail, site and registrations.
void coordonneesHote(Bande& bande, double y)
{
    // The first row splits 190 into 60, 70 and 60. The next two rows split it into halves of 95,
    // so the block is 12 high from y. Example: in the invoice's 14-high page footer at y 1 it ends
    // at 13.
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
    // The discount band: a rule, then before-discount and discount rows at 2 and 7 that end at 12,
    // the band's height.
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
    // Paired with x. The rate, base, VAT and gross columns span 44–68, 70–94, 95–116 and 117–142;
    // the last matches the lines' Prix total column.
    const double l[]{24, 24, 21, 25};
    tva.ajouter(etiquette(u"LabelTauxTVA"_qs, x[0], 2, l[0], 5, u"Taux de TVA"_qs, 8, true, droite));
    tva.ajouter(etiquette(u"LabelBaseHT"_qs, x[1], 2, l[1], 5, u"Base HT"_qs, 8, true, droite));
    tva.ajouter(etiquette(u"LabelMontantTVA"_qs, x[2], 2, l[2], 5, u"Montant TVA"_qs, 8, true, droite));
    tva.ajouter(etiquette(u"LabelTTCTVA"_qs, x[3], 2, l[3], 5, u"Total TTC"_qs, 8, true, droite));
    // One row per rate, lignesTVA of them, each 4.5 high from y 7. Example: row i=1 is at 11.5 and
    // its places are named TauxTVA2, BaseHT2, MontantTVA2 and TTCTVA2, as the suffix is i+1.
    for (int i = 0; i < lignesTVA; ++i) {
        const QString n = QString::number(i + 1);
        const double y = 7 + 4.5 * i;
        tva.ajouter(etiquette(u"TauxTVA"_qs + n, x[0], y, l[0], 4.5, {}, 8, false, droite));
        tva.ajouter(etiquette(u"BaseHT"_qs + n, x[1], y, l[1], 4.5, {}, 8, false, droite));
        tva.ajouter(etiquette(u"MontantTVA"_qs + n, x[2], y, l[2], 4.5, {}, 8, false, droite));
        tva.ajouter(etiquette(u"TTCTVA"_qs + n, x[3], y, l[3], 4.5, {}, 8, false, droite));
    }
    // The total row is placed at y 7, the same as the first rate row, and MentionTVA spans the
    // headings' row at y 2. As built, these frames overlap those places, and the band's handler
    // sizes the band.
    tva.ajouter(etiquette(u"LabelTotalTVA"_qs, x[0], 7, l[0], 4.5, u"Total"_qs, 8, true, droite));
    tva.ajouter(etiquette(u"TotalHT"_qs, x[1], 7, l[1], 4.5, {}, 8, true, droite));
    tva.ajouter(etiquette(u"TotalTVA"_qs, x[2], 7, l[2], 4.5, {}, 8, true, droite));
    tva.ajouter(etiquette(u"TotalTTC"_qs, x[3], 7, l[3], 4.5, {}, 8, true, droite));
    tva.ajouter(etiquette(u"MentionTVA"_qs, 0, 2, 190, 5, {}, 9, true));
}

// One stretchable 8-point line for the professional customers' mentions, in its own group footer
// so its handler can size it apart from the others.
void mentionsProfessionnels(Etat& etat)
{
    Bande& pros = etat.ajouter(TypeBande::PiedGroupe, 6, u"BasMentionsPro"_qs);
    pros.champGroupe = u"IdReg"_qs;
    pros.avantImpression = u"BasMentionsProBeforePrint"_qs;
    Place mentions = etiquette(u"MentionsPro"_qs, 0, 1, 190, 4, {}, 8);
    mentions.etirable = true;
    pros.ajouter(mentions);
}

// The donor's civility, names and address at the right of a header, under a caption.
void placesDonateur(Bande& bande, double y, const QString& legende)
{
    // The caption goes 5 above y only when given. The voucher contract passes one at 40, so it
    // lands at 35; the voucher invoice passes none.
    if (!legende.isEmpty()) bande.ajouter(etiquette(u"LabelOffertPar"_qs, 105, y - 5, 85, 5, legende));
    // The donor's name, from a handler, in 11 bold. The address rows step 4.5 from y+5.5 to
    // y+23.5, so the block ends at y+28.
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
    // Grouped on IdReg, so the headings follow each reservation's group header rather than heading
    // every page.
    colonnes(etat, u"DetailBeforePrint"_qs, u"IdReg"_qs,
        {u"Qte"_qs, u"QteBonCGetText"_qs, u"PrixTot"_qs, u"PrixTotBonCGetText"_qs});
}

// A single row at y: persons, the number of nights before its label, and the validity date from x
// 105.
void enteteBonC(Bande& bande, double y)
{
    bande.ajouter(etiquette(u"LabelNbPers"_qs, 0, y, 40, 5, u"Nombre de personnes :"_qs));
    bande.ajouter(champ(u"NbPers"_qs, 40, y, 15, 5, {}, 9, true));
    bande.ajouter(champ(u"NbJours"_qs, 60, y, 10, 5, {}, 9, true, droite));
    bande.ajouter(etiquette(u"LabelNuits"_qs, 71, y, 20, 5, u"nuit(s)"_qs));
    bande.ajouter(etiquette(u"LabelValidite"_qs, 105, y, 35, 5, u"Valable jusqu'au :"_qs));
    bande.ajouter(champ(u"DateValid"_qs, 140, y, 25, 5, {}, 9, true));
}

} // namespace

// The contract stacks four title bands: host, title, client and agreement in an 80-high header,
// then the stay's region and two rich texts. It adds the page-header columns, then the IdReg
// footers in this order: totals, tourist tax, free text and deposit, signatures. It ends with the
// general conditions as a sub-layout.
Etat contrat()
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
    // A 12-high band holding one 11-high region. The nights and dates line is at 0 and the persons
    // line at 5.5.
    Bande& entete = etat.ajouter(TypeBande::Titre, 12, u"RegEnteteBande"_qs);
    Place region;
    region.type = TypePlace::Region;
    region.nom = u"RegEntete"_qs;
    region.cadre = QRectF(0, 0, 190, 11);
    region.enfants.push_back(champ(u"NbJours"_qs, 0, 0, 10, 5, {}, 9, true, droite));
    region.enfants.push_back(etiquette(u"LabelNuitsDu"_qs, 11, 0, 18, 5, u"nuit(s) du"_qs));
    region.enfants.push_back(champ(u"DateDeb"_qs, 29, 0, 35, 5, u"dd MMMM yyyy"_qs, 9, true));
    region.enfants.push_back(etiquette(u"LabelAu"_qs, 64, 0, 8, 5, u"au"_qs));
    // The departure date is bound to DateFin but printed through DateFinFactureGetText with the
    // long date format. It is set bold afterwards because calcule forces it plain.
    Place depart = calcule(u"DateDep"_qs, u"DateFin"_qs, u"DateFinFactureGetText"_qs, 72, 0, 40, 5, u"dd MMMM yyyy"_qs);
    depart.gras = true;
    region.enfants.push_back(depart);
    region.enfants.push_back(etiquette(u"LabelNbPers"_qs, 0, 5.5, 40, 5, u"Nombre de personnes :"_qs));
    region.enfants.push_back(champ(u"NbPers"_qs, 40, 5.5, 20, 5, {}, 9, true));
    entete.ajouter(region);
    // Two separate 3-high title bands, one for each header text, so each rich text stretches its
    // own band.
    Bande& textes = etat.ajouter(TypeBande::Titre, 3, u"TextesEntete"_qs);
    textes.ajouter(riche(u"TexteEntete"_qs, 0, 0, 190, 0.1));
    Bande& textes2 = etat.ajouter(TypeBande::Titre, 3, u"TextesEntete2"_qs);
    textes2.ajouter(riche(u"TexteEntete2"_qs, 0, 0, 190, 0.1));
    // No group is passed, so the contract's column headings head every page.
    colonnes(etat, u"DetailBeforePrint"_qs);

    // 19 high to hold the totals, whose last row ends at 17.
    Bande& pied = etat.ajouter(TypeBande::PiedGroupe, 19, u"BasGroupe"_qs);
    pied.champGroupe = u"IdReg"_qs;
    pied.avantImpression = u"BasGroupeBeforePrint"_qs;
    totaux(pied);
    taxeSejour(etat);
    texteLibreEtAcompte(etat, u"TexteLibre"_qs, u"RegAcompte"_qs, u"LibelleAcompte"_qs);
    Bande& signatures = etat.ajouter(TypeBande::PiedGroupe, 48, u"BasSignatures"_qs);
    signatures.champGroupe = u"IdReg"_qs;
    // An empty label, left for the band's handler or the named fill to complete.
    signatures.ajouter(etiquette(u"FaitA"_qs, 0, 2, 80, 5));
    signatures.ajouter(etiquette(u"LabelLe"_qs, 80, 2, 8, 5, u"Le "_qs));
    signatures.ajouter(champ(u"DateEnvContrat"_qs, 88, 2, 40, 5));
    signatures.ajouter(etiquette(u"LabelLocataire"_qs, 10, 9, 60, 5, u"Le locataire"_qs, 9, true));
    signatures.ajouter(etiquette(u"LabelProprietaire"_qs, 120, 9, 60, 5, u"Le propriétaire"_qs, 9, true));
    // The host's details start at 30 and end at 42. The tax line at 43, 4 high, ends at 47 inside
    // the 48-high band.
    coordonneesHote(signatures, 30);
    // The name is the same as the invoice's BasTaxe band's, and both bands carry LabelTaxeSejour
    // with ligneTaxeSejour.
    signatures.avantImpression = u"BasTaxeBeforePrint"_qs;
    signatures.ajouter(etiquette(u"LabelTaxeSejour"_qs, 0, 43, 190, 4, ligneTaxeSejour, 8, false, centre));

    // Height 0 for a sub-layout band. The conditions are built afresh and held by a shared_ptr, so
    // each contract built here owns its own conditions layout.
    Bande& conditions = etat.ajouter(TypeBande::SousEtat, 0, u"ConditionsGen"_qs);
    conditions.sousEtat = std::make_shared<Etat>(misesEnPage::conditions());
    return etat;
}

// The conditions: a 32-high summary of dates, persons and total, then the conditions' rich text in
// a 2-high band, then a closing Resume band.
Etat conditions()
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
    // The euro sign is a separate label at 71, right after the 45–70 amount field.
    rappel.ajouter(etiquette(u"LabelEuro"_qs, 71, 21, 6, 5, u"€"_qs, 9, true));
    Bande& corps = etat.ajouter(TypeBande::Titre, 2, u"DetailCondGen"_qs);
    corps.avantImpression = u"DetailCondGenBeforePrint"_qs;
    corps.ajouter(riche(u"TexteCondGen"_qs, 0, 0, 190, 0.1));
    Bande& fin = etat.ajouter(TypeBande::Resume, 10, u"FinCondGen"_qs);
    fin.ajouter(etiquette(u"LabelConserver"_qs, 0, 3, 190, 5, u"Cette page est à conserver."_qs, 9, true, centre));
    return etat;
}

// The invoice's header is a group header on IdReg with nouvellePage set, so each reservation's
// invoice starts on a new page with its own host, number and client.
Etat facture()
{
    Etat etat;
    etat.nom = u"Facture"_qs;
    Bande& entete = etat.ajouter(TypeBande::EnteteGroupe, 84, u"EnteteFacture"_qs);
    entete.champGroupe = u"IdReg"_qs;
    entete.nouvellePage = true;
    entete.avantImpression = u"EnteteFactureBeforePrint"_qs;
    placesHote(entete, 0);
    // The title and the number and date rows sit at the right. Their labels are right-aligned in
    // 105–150 and their values in 151–190.
    entete.ajouter(etiquette(u"LabelFacture"_qs, 105, 0, 85, 9, u"FACTURE"_qs, 16, true, droite));
    entete.ajouter(etiquette(u"LabelNumFac"_qs, 105, 10, 45, 5, u"Facture N°"_qs, 9, false, droite));
    entete.ajouter(champ(u"NumFac"_qs, 151, 10, 39, 5, {}, 9, true, droite));
    entete.ajouter(etiquette(u"LabelLe"_qs, 105, 15, 45, 5, u"Le"_qs, 9, false, droite));
    entete.ajouter(champ(u"DateFact"_qs, 151, 15, 39, 5, {}, 9, false, droite));
    // The client block at 26 ends at 58.5, before the stay's line at 61.
    placesClient(entete, 26);
    // The stays the invoice covers, from the first arrival to the last departure, and every
    // person of them.
    entete.ajouter(etiquette(u"LabelConcerne"_qs, 0, 61, 40, 5, u"Concerne votre séjour :"_qs));
    // The number of nights is bound to PremDate and computed by NuitsFactureGetText, since the
    // invoice spans from the first arrival (PremDate) to the last departure (DerDate).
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
    // The invoice's header text at 74 in the 84-high band, stretched by its content.
    entete.ajouter(riche(u"TexteEnteteFacture"_qs, 0, 74, 190, 0.1));
    // Grouped on IdReg, so the headings come right after each EnteteFacture, both being group
    // headers on the same field.
    colonnes(etat, u"DetailBeforePrint"_qs, u"IdReg"_qs);
    // Unlike the contract, the discount and VAT footers are added before the totals band, so they
    // print above it.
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
    // The tourist-tax line is in its own 8-high footer here, with the same handler and text as the
    // contract's signatures band.
    Bande& taxe = etat.ajouter(TypeBande::PiedGroupe, 8, u"BasTaxe"_qs);
    taxe.champGroupe = u"IdReg"_qs;
    taxe.avantImpression = u"BasTaxeBeforePrint"_qs;
    taxe.ajouter(etiquette(u"LabelTaxeSejour"_qs, 0, 2, 190, 4, ligneTaxeSejour, 8, false, centre));
    // The only page footer: the host's details at the bottom of every invoice page.
    Bande& piedPage = etat.ajouter(TypeBande::PiedPage, 14, u"PiedPage"_qs);
    coordonneesHote(piedPage, 1);
    return etat;
}

// The reservation sheet has no groups. It has one 62-high title band with the client, contact,
// arrival and departure, then a detail line of room and total, then a Resume band with the amounts
// and notes.
Etat ficheReservation()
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
    // Nights are bound to DateDeb and computed by NuitsSejourGetText, not read from a column.
    Place nuits = calcule(u"Nuits"_qs, u"DateDeb"_qs, u"NuitsSejourGetText"_qs, 25, 51, 20, 5);
    titre.ajouter(nuits);
    titre.ajouter(trait(0, 60, 190));
    // This detail band has no before-print handler, unlike the one colonnes builds.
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
    // The balance reuses ResteDuGetText on PrixTotal, like the contract's Reste dû.
    pied.ajouter(calcule(u"Solde"_qs, u"PrixTotal"_qs, u"ResteDuGetText"_qs, 145, 18, 30, 5, {}, droite));
    pied.ajouter(etiquette(u"LabelNotes"_qs, 0, 26, 20, 5, u"Notes :"_qs, 9, true));
    // Stretchable from 20 to 190, so long notes grow into the 50-high Resume band.
    Place remarque = champ(u"Remarque"_qs, 20, 26, 170, 5);
    remarque.etirable = true;
    pied.ajouter(remarque);
    return etat;
}

// The voucher contract: the host, the title, the donor under its caption, the beneficiary and the
// persons, nights and validity row in a 92-high header. Its columns follow each IdReg group; its
// footers hold a total, the free text and deposit under the voucher's names, and the signatures.
Etat contratBonC()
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
    // At 82 the row ends at 87, inside the 92-high header.
    enteteBonC(titre, 82);
    Bande& textes = etat.ajouter(TypeBande::Titre, 3, u"TextesEntete"_qs);
    textes.ajouter(riche(u"TexteEntBonC"_qs, 0, 0, 190, 0.1));
    colonnesBonC(etat);
    // 8 high for a rule and one total row; the voucher contract has no paid or due rows.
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
    // The host's details start at 18 and end at 30, the band's height.
    coordonneesHote(signatures, 18);
    return etat;
}

// The voucher invoice's header is a Titre band, not an IdReg group header as in facture, so it
// prints once with no forced new page. It has no tourist-tax bands.
Etat factureBonC()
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
    // No caption, so no place is added above the donor; the block runs from 26 to 54.
    placesDonateur(entete, 26, {});
    entete.ajouter(etiquette(u"LabelPour"_qs, 0, 62, 15, 5, u"pour :"_qs));
    Place benef = etiquette(u"Beneficiaire"_qs, 15, 62, 100, 5, {}, 10, true);
    benef.gestionnaire = u"BenefGetText"_qs;
    entete.ajouter(benef);
    // At 69 the row ends at 74, inside the 78-high header.
    enteteBonC(entete, 69);
    colonnesBonC(etat);
    piedFacture(etat);
    // Unlike the invoice's BasGroupeFacture, this band gets no before-print handler.
    Bande& pied = etat.ajouter(TypeBande::PiedGroupe, 19, u"BasGroupeFacture"_qs);
    pied.champGroupe = u"IdReg"_qs;
    totaux(pied);
    mentionsProfessionnels(etat);
    Bande& piedPage = etat.ajouter(TypeBande::PiedPage, 14, u"PiedPage"_qs);
    coordonneesHote(piedPage, 1);
    return etat;
}

} // namespace velorin::misesEnPage
