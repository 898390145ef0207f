/*
 * Turns a layout and its data rows into pages of placed elements, then paints those pages onto a
 * QPainter, an image, a paged device or a PDF file. Building a Rendu runs a Paginateur, which
 * walks the rows, opens and closes group bands when group fields change, resolves each band's
 * places into elements and appends them to the pages, opening a page when a band does not fit.
 * Every measurement and drawing takes place in a fixed 600 dpi frame, and painting scales that
 * frame to the device's resolution. Page numbers are filled at paint time, once the page count is
 * known.
 */
#include "editions/Rendu.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace velorin {

namespace {

// Texts are measured and drawn in a 600 dpi frame whatever the device, so that the pages
// are cut the same way on the screen, the printer and in a PDF.
constexpr double kDpi = 600.0;
// Pixels per millimetre in the 600 dpi frame: 600 / 25.4 ≈ 23.62.
constexpr double kPxParMm = kDpi / 25.4;
// Room left inside a text's frame, in millimetres, so that neighbouring cells stay apart.
constexpr double margeInterieure = 0.8;

// A 1×1 image kept for the whole run and set to 600 dpi (600 / 0.0254 ≈ 23622 dots per metre); it
// is the device rich texts lay themselves out on, so their line breaks do not depend on the
// screen.
QPaintDevice* appareilReference()
{
    static QImage reference = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(qRound(kDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return image;
    }();
    return &reference;
}

// Point size to pixels in the 600 dpi frame: 8 pt gives 8 × 600 / 72 ≈ 66.7, rounded to 67 px, and
// never less than 1.
QFont police(const Place& place)
{
    QFont f(place.police);
    f.setPixelSize(std::max(1, qRound(place.taille * kDpi / 72.0)));
    f.setBold(place.gras);
    f.setItalic(place.italique);
    f.setUnderline(place.souligne);
    return f;
}

QRectF enPixels(const QRectF& mm)
{
    return {mm.x() * kPxParMm, mm.y() * kPxParMm, mm.width() * kPxParMm, mm.height() * kPxParMm};
}

// The kinds of place that carry a string; rich text, lines, images and regions do not.
bool estTexte(TypePlace type)
{
    return type == TypePlace::Texte || type == TypePlace::Champ || type == TypePlace::Calcul
        || type == TypePlace::NumeroPage;
}

// Shared between an element and its copies, so every slice of a cut rich text draws from the same
// laid-out document; its width is the frame's width in pixels, with no document margin.
std::shared_ptr<QTextDocument> documentRiche(const Place& place, double largeurMm)
{
    auto document = std::make_shared<QTextDocument>();
    document->documentLayout()->setPaintDevice(appareilReference());
    document->setDocumentMargin(0);
    document->setDefaultFont(police(place));
    document->setHtml(place.texte);
    document->setTextWidth(largeurMm * kPxParMm);
    return document;
}

// The lines of a laid-out rich text, from top to bottom: their top and bottom in mm and their text.
struct LigneRiche {
    double haut;
    double bas;
    QString texte;
};

// Line tops and bottoms are taken relative to the document, converted to mm and sorted by their
// top, which the slicing code walks in order.
std::vector<LigneRiche> lignesRiches(const QTextDocument& document)
{
    std::vector<LigneRiche> lignes;
    document.documentLayout(); // lays the document out when it was not yet
    for (QTextBlock bloc = document.begin(); bloc.isValid(); bloc = bloc.next()) {
        const QTextLayout* texte = bloc.layout();
        // Blocks without a layout are skipped.
        if (!texte) continue;
        const double origine = texte->position().y();
        for (int i = 0; i < texte->lineCount(); ++i) {
            const QTextLine ligne = texte->lineAt(i);
            lignes.push_back({(origine + ligne.y()) / kPxParMm, (origine + ligne.y() + ligne.height()) / kPxParMm,
                bloc.text().mid(ligne.textStart(), ligne.textLength())});
        }
    }
    std::sort(lignes.begin(), lignes.end(), [](const LigneRiche& a, const LigneRiche& b) { return a.haut < b.haut; });
    return lignes;
}

} // namespace

// Lays the bands out row by row, opening a page whenever the next band does not fit.
class Paginateur {
public:
    Paginateur(Rendu& rendu, const Etat& etat, const DonneesEtat& donnees, const Gestionnaires& gestionnaires)
        : rendu_(rendu)
        , etat_(etat)
        , donnees_(donnees)
        , gestionnaires_(gestionnaires)
    {
    }

    // Group levels are the distinct group fields of heading and footer bands, in band order,
    // outermost first. For each row, the first level whose key changed is the break: footers close
    // from the innermost level up to it, then headings open from it inwards. Example with levels
    // A, B: rows (1,x) then (1,y) close and reopen B only; (2,y) closes B then A and opens A then
    // B.
    void executer()
    {
        std::vector<QString> niveaux;
        for (const Bande& b : etat_.bandes)
            if ((b.type == TypeBande::EnteteGroupe || b.type == TypeBande::PiedGroupe)
                && std::find(niveaux.begin(), niveaux.end(), b.champGroupe) == niveaux.end())
                niveaux.push_back(b.champGroupe);
        const int n = static_cast<int>(donnees_.lignes.size());
        std::vector<int> debuts(niveaux.size(), 0);
        std::vector<QString> cles(niveaux.size());

        // The first page opens on row 0 even when there are no rows, so titles, page headers and
        // footers are always printed.
        ouvrirPage(0);
        for (int ligne = 0; ligne < n; ++ligne) {
            size_t rupture = niveaux.size();
            for (size_t i = 0; i < niveaux.size(); ++i) {
                const QString cle = donnees_.valeur(ligne, niveaux[i]).toString();
                // Row 0 always breaks at level 0, so every heading is printed for the first row.
                if (ligne == 0 || cle != cles[i]) {
                    rupture = std::min(rupture, i);
                }
                // Keys are stored for every level, also below the break, so the next comparison
                // starts from this row.
                cles[i] = cle;
            }
            // Each footer sums the rows from its group's first row to the row just before this
            // one.
            if (ligne > 0)
                for (size_t i = niveaux.size(); i-- > rupture;)
                    poserGroupe(TypeBande::PiedGroupe, niveaux[i], debuts[i], ligne);
            for (size_t i = rupture; i < niveaux.size(); ++i) {
                debuts[i] = ligne;
                poserGroupe(TypeBande::EnteteGroupe, niveaux[i], ligne, ligne);
            }
            // Every detail band is placed for this row, with sums over this row alone.
            for (size_t b = 0; b < etat_.bandes.size(); ++b)
                if (etat_.bandes[b].type == TypeBande::Detail) poser(b, ligne, ligne, ligne + 1);
        }
        // Closes the groups left open by the last row, innermost first.
        if (n > 0)
            for (size_t i = niveaux.size(); i-- > 0;) poserGroupe(TypeBande::PiedGroupe, niveaux[i], debuts[i], n);
        // Summary bands read the last row (-1 when there is none) and sum over every row.
        for (size_t b = 0; b < etat_.bandes.size(); ++b)
            if (etat_.bandes[b].type == TypeBande::Resume) poser(b, n > 0 ? n - 1 : -1, 0, n);
        fermerPage(n > 0 ? n - 1 : -1);

        // Sub-reports follow on pages of their own, on the first row of the data.
        for (const Bande& b : etat_.bandes) {
            // Only visible sub-report bands that carry a sub-layout are printed.
            if (b.type != TypeBande::SousEtat || !b.visible || !b.sousEtat) continue;
            // The sub-report gets the same columns and only the first row, or one empty row when
            // there is no data.
            DonneesEtat premiere{donnees_.colonnes, {}};
            if (n > 0)
                premiere.lignes.push_back(donnees_.lignes.front());
            else
                premiere.lignes.emplace_back();
            // The sub-layout takes the parent's orientation and paper, so every page of the Rendu
            // has one size.
            Etat sous = *b.sousEtat;
            sous.paysage = etat_.paysage;
            sous.papier = etat_.papier;
            // Appends its pages to the same Rendu; its own first page gets its title bands, and
            // page numbers count every page of the Rendu.
            Paginateur(rendu_, sous, premiere, gestionnaires_).executer();
        }
    }

private:
    // Height the body may reach: the page height less the bottom margin and the visible page
    // footers. It is computed on each call, since handlers can show or hide footers while pages
    // are laid out.
    double basUtile() const
    {
        double pied = 0;
        for (const Bande& b : etat_.bandes)
            if (b.type == TypeBande::PiedPage && b.visible) pied += b.hauteur;
        return etat_.hauteurPage() - etat_.marge - pied;
    }

    // Title bands print only on the first page this paginator opens; page headers print on every
    // page. Both are placed without cutting, so placing them can never open another page.
    void ouvrirPage(int ligne)
    {
        rendu_.pages_.emplace_back();
        y_ = etat_.marge;
        hautCorps_ = y_;
        if (premiere_) {
            premiere_ = false;
            for (size_t b = 0; b < etat_.bandes.size(); ++b)
                if (etat_.bandes[b].type == TypeBande::Titre) poser(b, ligne, ligne, ligne, false);
        }
        for (size_t b = 0; b < etat_.bandes.size(); ++b)
            if (etat_.bandes[b].type == TypeBande::EntetePage) poser(b, ligne, ligne, ligne, false);
    }

    // Footers are placed from the bottom of the usable area down, whatever height the body
    // reached.
    void fermerPage(int ligne)
    {
        y_ = basUtile();
        for (size_t b = 0; b < etat_.bandes.size(); ++b)
            if (etat_.bandes[b].type == TypeBande::PiedPage) poser(b, ligne, ligne, ligne, false);
    }

    // Places the heading or footer bands of one group field. Headings read the group's first row;
    // footers read its last row and sum its rows.
    void poserGroupe(TypeBande type, const QString& champ, int debut, int fin)
    {
        for (size_t b = 0; b < etat_.bandes.size(); ++b) {
            const Bande& bande = etat_.bandes[b];
            if (bande.type != type || bande.champGroupe != champ) continue;
            if (type == TypeBande::EnteteGroupe) {
                // A heading asking for a new page moves only when the page already holds something
                // below its headers, so no empty page is left behind; the closed page's footer
                // reads the row before the group.
                if (bande.nouvellePage && y_ > hautCorps_ + 0.01) {
                    fermerPage(debut - 1);
                    ouvrirPage(debut);
                }
                // A group heading never stays alone at the bottom of a page.
                double suite = 0;
                for (const Bande& d : etat_.bandes)
                    if (d.type == TypeBande::Detail && d.visible) suite += d.hauteur;
                poser(b, debut, debut, debut + 1, true, suite);
            } else {
                poser(b, fin - 1, debut, fin);
            }
        }
    }

    // Places band `index` for row `ligne` (sums over rows debut..fin-1); a band that does
    // not fit (with `suite` millimetres after it) opens a new page first.
    void poser(size_t index, int ligne, int debut, int fin, bool coupure = true, double suite = 0)
    {
        // Context for fields and handlers: the data and the row being printed.
        const LigneEtat contexte{&donnees_, ligne};
        {
            // The band handler runs before the visibility check, so it can hide the band for this
            // row only.
            const QString& handler = etat_.bandes[index].avantImpression;
            if (!handler.isEmpty()) {
                const auto it = gestionnaires_.bandes.find(handler);
                if (it != gestionnaires_.bandes.end()) it->second(etat_, contexte);
            }
        }
        const Bande& bande = etat_.bandes[index];
        if (!bande.visible) return;
        std::vector<Rendu::Element> elements;
        double hauteur = bande.hauteur;
        // Resolving the places raises the band's height to the bottom of its lowest place,
        // stretched texts included.
        for (const Place& place : bande.places) resoudre(place, QPointF(0, 0), contexte, debut, fin, elements, hauteur);
        // Height of an empty page's body, below its headers and above its footers.
        const double corps = basUtile() - hautCorps_;
        // Page headers and footers are never cut: they open the pages a cut would open.
        Rendu::Element* riche = bande.type == TypeBande::EntetePage || bande.type == TypeBande::PiedPage
            ? nullptr
            : texteADecouper(elements, hauteur);
        // A page is opened only when the band, plus the room it keeps for what follows, overflows
        // and the page already holds body content; on an empty body the band is placed even though
        // it overflows, so pages are never opened forever.
        if (coupure && y_ + hauteur + suite > basUtile() + 0.01 && y_ > hautCorps_ + 0.01) {
            // A band that no page could hold starts here when its rich text's first lines fit.
            if (!riche || hauteur <= corps + 0.01 || !premiereTrancheTient(*riche)) {
                fermerPage(ligne);
                ouvrirPage(ligne);
            }
        }
        // A band with rich text that still runs past the usable area is cut between lines over
        // several pages.
        if (riche && y_ + hauteur > basUtile() + 0.01) {
            poserDecoupe(elements, *riche, ligne);
            return;
        }
        for (Rendu::Element& e : elements) {
            // Places that follow the band's height are stretched down to its final height, so they
            // match a neighbour that grew.
            if (e.place.hauteurBande) e.cadre.setBottom(hauteur);
            e.cadre.translate(etat_.marge, y_);
            rendu_.pages_.back().push_back(std::move(e));
        }
        y_ += hauteur;
        // The body's top moves under each title and page header; a page counts as empty while y_
        // has not gone past it.
        if (bande.type == TypeBande::EntetePage || bande.type == TypeBande::Titre) hautCorps_ = y_;
    }

    // The stretching rich text that makes the band as tall as it is, when there is one.
    static Rendu::Element* texteADecouper(std::vector<Rendu::Element>& elements, double hauteur)
    {
        for (Rendu::Element& e : elements)
            if (e.document && e.place.etirable && e.cadre.bottom() >= hauteur - 0.01
                && e.cadre.height() > e.place.cadre.height() + 0.01)
                return &e;
        return nullptr;
    }

    // Room from the text's top down to the usable bottom; true when at least the first line fits
    // in it.
    bool premiereTrancheTient(const Rendu::Element& riche) const
    {
        const double place = basUtile() - y_ - riche.cadre.top();
        const std::vector<LigneRiche> lignes = lignesRiches(*riche.document);
        return !lignes.empty() && lignes.front().bas <= place + 0.01;
    }

    // Places a band whose rich text runs over the page: the other places and the first lines
    // go here, the rest of the text on the following pages, each slice ending between lines.
    void poserDecoupe(std::vector<Rendu::Element>& elements, Rendu::Element& riche, int ligne)
    {
        // Line positions are relative to the document's top, in mm; total is the text's full
        // height.
        const std::vector<LigneRiche> lignes = lignesRiches(*riche.document);
        const double total = riche.cadre.height();
        // The cut text is copied before the others are moved out: every slice is made from this
        // copy.
        Rendu::Element modele = riche;
        // The band's other places go on the current page, at the current height, unstretched.
        for (Rendu::Element& e : elements) {
            if (&e == &riche) continue;
            e.cadre.translate(etat_.marge, y_);
            rendu_.pages_.back().push_back(std::move(e));
        }
        double debut = 0;
        // Page position where the current slice starts.
        double haut = y_ + modele.cadre.top();
        size_t prochaine = 0;
        while (true) {
            const double place = basUtile() - haut;
            double fin = total;
            // The rest of the text does not fit: the slice ends after the last whole line that
            // does. Example: 50 mm of room and lines ending every 5 mm give a 50 mm slice, and the
            // next one starts at 50.
            if (total - debut > place + 0.01) {
                // The last line that ends within the room; at least one line, or the room
                // itself for a line taller than a page, so that every page moves on.
                fin = debut;
                size_t i = prochaine;
                while (i < lignes.size() && lignes[i].bas - debut <= place + 0.01) fin = lignes[i++].bas;
                // No whole line fits: on a page that already holds body content the text moves to
                // a new page; on an empty page the slice is cut at the room itself (at least 1
                // mm), skipping the lines it covers.
                if (i == prochaine) {
                    if (haut > hautCorps_ + 0.01) {
                        fermerPage(ligne);
                        ouvrirPage(ligne);
                        haut = y_;
                        continue;
                    }
                    fin = debut + std::max(1.0, place);
                    while (i < lignes.size() && lignes[i].bas <= fin + 0.01) ++i;
                }
                prochaine = i;
            } else {
                prochaine = lignes.size();
            }
            // A slice shifts the document up by its start (decalage) and shows only its own
            // height.
            Rendu::Element tranche = modele;
            tranche.tranche = true;
            tranche.decalage = debut;
            tranche.cadre = QRectF(etat_.marge + modele.cadre.left(), haut, modele.cadre.width(), fin - debut);
            // The plain text of the lines that lie wholly inside the slice, as textes() reports
            // it.
            QStringList texte;
            for (const LigneRiche& l : lignes)
                if (l.haut >= debut - 0.01 && l.bas <= fin + 0.01) texte.append(l.texte);
            tranche.texte = texte.join(QLatin1Char('\n'));
            rendu_.pages_.back().push_back(std::move(tranche));
            // The last slice leaves y_ just below itself.
            if (fin >= total - 0.01) {
                y_ = haut + (fin - debut);
                return;
            }
            debut = fin;
            fermerPage(ligne);
            ouvrirPage(ligne);
            haut = y_;
        }
    }

    // Each place becomes one element without its children; the children are resolved next, placed
    // from the parent's top-left corner, which a stretch of the parent does not move.
    void resoudre(const Place& place, QPointF origine, const LigneEtat& contexte, int debut, int fin,
        std::vector<Rendu::Element>& elements, double& hauteur)
    {
        if (!place.visible) return;
        Rendu::Element e;
        e.place = place;
        e.place.enfants.clear();
        e.cadre = place.cadre.translated(origine);
        switch (place.type) {
        case TypePlace::Texte:
        case TypePlace::NumeroPage: e.texte = place.texte; break;
        case TypePlace::Champ: e.texte = texteValeur(contexte.valeur(place.champ), place.format); break;
        case TypePlace::Calcul: {
            double somme = 0;
            // Sums the field over rows debut to fin-1; a start of -1 (a summary with no rows) is
            // raised to 0.
            for (int l = std::max(0, debut); l < fin; ++l) somme += donnees_.valeur(l, place.champ).toDouble();
            e.texte = texteValeur(somme, place.format);
            break;
        }
        default: break;
        }
        // A named text handler, when one is registered, replaces whatever text the place's kind
        // produced.
        if (!place.gestionnaire.isEmpty()) {
            const auto it = gestionnaires_.textes.find(place.gestionnaire);
            if (it != gestionnaires_.textes.end()) e.texte = it->second(place, contexte);
        }
        // Rich text is laid out at the frame's width; a stretching one grows to the laid-out
        // height, and a non-stretching one keeps its frame.
        if (place.type == TypePlace::TexteRiche) {
            e.document = documentRiche(place, e.cadre.width());
            const double haut = e.document->size().height() / kPxParMm;
            if (place.etirable) e.cadre.setHeight(std::max(e.cadre.height(), haut));
        } else if (place.etirable && estTexte(place.type)) {
            // Measured in the width it is drawn in: the frame less its inner margins.
            const QRectF mesure
                = QFontMetricsF(police(place))
                      .boundingRect(QRectF(0, 0, (e.cadre.width() - 2 * margeInterieure) * kPxParMm, 1e7),
                          Qt::TextWordWrap | place.alignement, e.texte);
            e.cadre.setHeight(std::max(e.cadre.height(), mesure.height() / kPxParMm));
        }
        // The band's height follows the lowest bottom of any place, children included.
        hauteur = std::max(hauteur, e.cadre.bottom());
        const QPointF coin = e.cadre.topLeft();
        elements.push_back(std::move(e));
        for (const Place& enfant : place.enfants) resoudre(enfant, coin, contexte, debut, fin, elements, hauteur);
    }

    Rendu& rendu_;
    Etat etat_; // a copy: band handlers show and hide places while the pages are laid out
    const DonneesEtat& donnees_;
    const Gestionnaires& gestionnaires_;
    // Current height on the page, in mm from the paper's top edge.
    double y_ = 0;
    // Top of the body, below the title and page headers; y_ above it means nothing has been placed
    // in the body yet.
    double hautCorps_ = 0;
    // Cleared once the first page has received the title bands.
    bool premiere_ = true;
};

// Pagination happens here, so a Rendu is complete once built; the paper size in mm comes from the
// layout.
Rendu::Rendu(const Etat& etat, const DonneesEtat& donnees, const Gestionnaires& gestionnaires)
    : paysage_(etat.paysage)
    , papier_(etat.largeurPage(), etat.hauteurPage())
{
    Paginateur(*this, etat, donnees, gestionnaires).executer();
}

Rendu::~Rendu() = default;

// A4 is recognised in either orientation, with orientation taken from the layout's flag. Any other
// paper is given portrait and turned when wider: 200 × 100 mm becomes 100 × 200 landscape. Margins
// are zero because the layout places its own.
QPageLayout Rendu::miseEnPage() const
{
    // A4 by name, so that printers pick their A4 tray; any other paper by its size, portrait.
    const bool a4 = qFuzzyCompare(std::min(papier_.width(), papier_.height()), 210.0)
        && qFuzzyCompare(std::max(papier_.width(), papier_.height()), 297.0);
    if (a4)
        return QPageLayout(QPageSize(QPageSize::A4), paysage_ ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const bool large = papier_.width() > papier_.height();
    return QPageLayout(QPageSize(large ? papier_.transposed() : papier_, QPageSize::Millimeter),
        large ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

// For page numbers, %1 gets the page's 1-based number and %2 the page count.
QString texteAffiche(const Rendu::Element& e, int page, int pages)
{
    if (e.place.type == TypePlace::NumeroPage) return e.texte.arg(page + 1).arg(pages);
    return e.texte;
}

} // namespace

// One string per element that carries text: a slice's own lines, a whole rich text's plain text,
// or the displayed text of the text kinds. Lines and images give nothing, and a page out of range
// gives an empty list.
QStringList Rendu::textes(int page) const
{
    QStringList resultat;
    if (page < 0 || page >= nombrePages()) return resultat;
    for (const Element& e : pages_[static_cast<size_t>(page)]) {
        if (e.document)
            resultat.append(e.tranche ? e.texte : e.document->toPlainText());
        else if (estTexte(e.place.type))
            resultat.append(texteAffiche(e, page, nombrePages()));
    }
    return resultat;
}

// The 600 dpi frame is scaled to the device: at 96 dpi every length is multiplied by 0.16.
void Rendu::peindrePage(QPainter& peintre, int page) const
{
    if (page < 0 || page >= nombrePages()) return;
    const QPaintDevice* appareil = peintre.device();
    peintre.save();
    peintre.scale(appareil->logicalDpiX() / kDpi, appareil->logicalDpiY() / kDpi);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setRenderHint(QPainter::TextAntialiasing);
    for (const Element& e : pages_[static_cast<size_t>(page)]) {
        const Place& p = e.place;
        const QRectF cadre = enPixels(e.cadre);
        // Line width from points to pixels in the 600 dpi frame, never under 1 px: 0.5 pt gives
        // about 4.2 px.
        const QPen trait(p.couleur, std::max(1.0, p.epaisseur * kDpi / 72.0));
        // The background is filled before the content, so it never covers it.
        if (p.fond.isValid()) peintre.fillRect(cadre, p.fond);
        switch (p.type) {
        case TypePlace::Ligne:
            peintre.setPen(trait);
            peintre.drawLine(cadre.topLeft(), cadre.bottomRight());
            break;
        case TypePlace::Image: {
            QImage image = p.image;
            // An embedded image comes first; only when it is empty is the named file loaded. The
            // image keeps its proportions and sits at the frame's top-left corner.
            if (image.isNull() && !p.fichierImage.isEmpty()) image.load(p.fichierImage);
            if (image.isNull()) break;
            QSizeF taille = QSizeF(image.size()).scaled(cadre.size(), Qt::KeepAspectRatio);
            peintre.drawImage(QRectF(cadre.topLeft(), taille), image);
            break;
        }
        case TypePlace::TexteRiche:
            if (e.document) {
                peintre.save();
                // A slice shows its own lines only; the clip stays half a pixel inside so the
                // lines on either side of a cut are not drawn (nor written into a PDF) twice.
                const double decalage = e.decalage * kPxParMm;
                peintre.translate(cadre.topLeft() - QPointF(0, decalage));
                const QRectF vue(0, decalage, cadre.width(), cadre.height());
                e.document->drawContents(&peintre, e.tranche ? vue.adjusted(0, 0.5, 0, -0.5) : vue);
                peintre.restore();
            }
            break;
        case TypePlace::Region: break;
        // Stretching texts wrap inside the frame; the others stay on one line, with line breaks
        // turned into spaces and the overflow elided with an ellipsis.
        default: {
            const QString texte = texteAffiche(e, page, nombrePages());
            peintre.setFont(police(p));
            peintre.setPen(p.couleur);
            // A little room inside the frame keeps neighbouring cells apart.
            const QRectF interieur = cadre.adjusted(margeInterieure * kPxParMm, 0, -margeInterieure * kPxParMm, 0);
            if (p.etirable) {
                peintre.drawText(interieur, p.alignement | Qt::TextWordWrap, texte);
            } else {
                QString ligne = texte;
                ligne.replace(QLatin1Char('\n'), QLatin1Char(' '));
                // A cut number would read as another amount: a formatted value too wide for its
                // frame is set smaller (down to 60 %) before anything is cut.
                if (!p.format.isEmpty() && (p.type == TypePlace::Champ || p.type == TypePlace::Calcul)) {
                    const double largeur = QFontMetricsF(peintre.font()).horizontalAdvance(ligne);
                    if (largeur > interieur.width() && largeur > 0) {
                        QFont reduite = peintre.font();
                        // Shrink factor: text 120 px wide in 100 px gives 100 / 120 × 0.98 ≈ 0.82,
                        // and never less than 0.6. Fonts from police() are sized in pixels, so
                        // pointSizeF() is -1 and the pixel branch applies: 67 px becomes 54 px.
                        // Text still too wide is then elided.
                        const double facteur = std::max(0.6, interieur.width() / largeur * 0.98);
                        if (reduite.pointSizeF() > 0)
                            reduite.setPointSizeF(reduite.pointSizeF() * facteur);
                        else
                            reduite.setPixelSize(std::max(1, static_cast<int>(reduite.pixelSize() * facteur)));
                        peintre.setFont(reduite);
                    }
                }
                const QFontMetricsF mesure(peintre.font());
                peintre.drawText(interieur, p.alignement | Qt::TextSingleLine,
                    mesure.elidedText(ligne, Qt::ElideRight, interieur.width()));
            }
            break;
        }
        }
        // Borders are drawn after the content, so fills do not cover them.
        if (p.bordure) {
            peintre.setPen(trait);
            peintre.setBrush(Qt::NoBrush);
            peintre.drawRect(cadre);
        }
    }
    peintre.restore();
}

// The height follows the paper's proportions: 800 px wide on A4 portrait gives 1131 px. The dots
// per metre (800 / 0.21 ≈ 3810, about 96.8 dpi) make the page's scaling fill the image exactly.
QImage Rendu::image(int page, int largeur) const
{
    const double largeurMm = papier_.width();
    const double hauteurMm = papier_.height();
    const int hauteur = qRound(largeur * hauteurMm / largeurMm);
    QImage image(std::max(1, largeur), std::max(1, hauteur), QImage::Format_ARGB32_Premultiplied);
    const int pointsParMetre = qRound(largeur / (largeurMm / 1000.0));
    image.setDotsPerMeterX(pointsParMetre);
    image.setDotsPerMeterY(pointsParMetre);
    image.fill(Qt::white);
    QPainter peintre(&image);
    peindrePage(peintre, page);
    return image;
}

// The page layout must be set before the painter begins. Returns false when the painter cannot
// start, when a page cannot be added, or when ending fails.
bool Rendu::peindre(QPagedPaintDevice& appareil) const
{
    appareil.setPageLayout(miseEnPage());
    QPainter peintre;
    if (!peintre.begin(&appareil)) return false;
    // Painters start at the printable area: move the origin back to the paper's corner.
    const QRect zone = appareil.pageLayout().paintRectPixels(appareil.logicalDpiX());
    const QRect papier = appareil.pageLayout().fullRectPixels(appareil.logicalDpiX());
    for (int page = 0; page < nombrePages(); ++page) {
        if (page > 0 && !appareil.newPage()) return false;
        peintre.save();
        peintre.translate(papier.topLeft() - zone.topLeft());
        peindrePage(peintre, page);
        peintre.restore();
    }
    return peintre.end();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure leaves
// any existing file as it was.
bool Rendu::ecrirePdf(const QString& chemin, const QString& titre, QString* erreur) const
{
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly)) {
        if (erreur)
            *erreur
                = QStringLiteral("Impossible d'écrire le fichier PDF « %1 » : %2").arg(chemin, fichier.errorString());
        return false;
    }
    {
        // The writer lives in its own block, so it is destroyed before commit. Its 600 dpi
        // resolution matches the frame, so painting is not rescaled.
        QPdfWriter pdf(&fichier);
        pdf.setResolution(static_cast<int>(kDpi));
        pdf.setTitle(titre);
        pdf.setCreator(QStringLiteral("Velorin"));
        if (!peindre(pdf)) {
            // Painting failed: the temporary file is dropped and the target stays as it was.
            fichier.cancelWriting();
            if (erreur) *erreur = QStringLiteral("Impossible de produire le fichier PDF « %1 ».").arg(chemin);
            return false;
        }
    }
    if (!fichier.commit()) {
        if (erreur)
            *erreur
                = QStringLiteral("Impossible d'écrire le fichier PDF « %1 » : %2").arg(chemin, fichier.errorString());
        return false;
    }
    return true;
}

} // namespace velorin
