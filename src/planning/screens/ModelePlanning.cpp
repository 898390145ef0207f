/*
 * Presents the planning as a Qt table model and paints its cells. Each cell maps to a Position
 * made of an accommodation index and a day index, and the presentation swaps which of the two is
 * the row. data() sends accommodation lines to donneeChambre and the lines past them (remarks,
 * room count, meals) to donneeResume. charger and setPresentation replace content or shape inside
 * a model reset, while setCouleurs only signals a change over every cell. Only the "Observations"
 * line is editable: setData stores the remark in fenetre_ and emits remarqueModifiee.
 * DeleguePlanning draws each cell from the standard roles plus the extra roles, and shows
 * selection on accommodation days only.
 */
#include "planning/screens/ModelePlanning.h"

#include "base/DatesFr.h"
#include "planning/Calendrier.h"
#include "planning/DonneesPlanning.h"

#include <QLineEdit>
#include <QPainter>

namespace velorin {

namespace {

// Colour numbers of the colour settings used by the planning.
constexpr int titresZones = 6;
// Indices into the colour table, read with at(), so each one must be inside every table passed to
// setCouleurs.
constexpr int fondFeries = 7;
constexpr int fondWeekEnd = 8;
constexpr int fondRepas = 9;
constexpr int surlignageJour = 10;
constexpr int texteNonConfirmees = 11;
constexpr int texteSoldees = 12;
constexpr int texteNonImprimees = 13;
constexpr int texteOption = 14;

} // namespace

QColor ModelePlanning::couleurFixe()
{
    return {0xA6, 0xCA, 0xF0};
}

QString ModelePlanning::titreCoin() const
{
    return presentation_ == Verticale ? u"Date"_qs : u"Chambre"_qs;
}

ModelePlanning::ModelePlanning(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ModelePlanning::charger(const TListeChambres& chambres, const FenetrePlanning& fenetre, bool avecRepas)
{
    // The reset must wrap the assignments because rowCount and columnCount depend on chambres_ and
    // avecRepas_ through nombrePositionsChambre.
    beginResetModel();
    chambres_ = chambres;
    fenetre_ = fenetre;
    avecRepas_ = avecRepas;
    endResetModel();
}

void ModelePlanning::setPresentation(Presentation presentation)
{
    // An unchanged presentation skips the reset, which would otherwise invalidate every index the
    // views hold.
    if (presentation == presentation_) return;
    beginResetModel();
    presentation_ = presentation;
    endResetModel();
}

void ModelePlanning::setCouleurs(const TCouleurs& couleurs)
{
    couleurs_ = couleurs;
    // dataChanged spans the whole grid, from index(0, 0) to the last cell. The guard avoids
    // building index(-1, …) when the grid has no rows or columns.
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ModelePlanning::setAujourdhui(const QDate& jour)
{
    // Emits nothing: the new date is only read by later calls to data() and headerData().
    aujourdhui_ = jour;
}

ModelePlanning::Position ModelePlanning::position(const QModelIndex& index) const
{
    if (!index.isValid()) return {};
    // In Verticale the row is the day and the column the accommodation: index(3, 5) gives chambre
    // 5, jour 3. In Horizontale the same index gives chambre 3, jour 5.
    return presentation_ == Verticale ? Position{index.column(), index.row()} : Position{index.row(), index.column()};
}

QModelIndex ModelePlanning::indexDe(Position p) const
{
    if (!p.valide()) return {};
    // The inverse of position(): it swaps the pair back according to the same presentation.
    return presentation_ == Verticale ? index(p.jour, p.chambre) : index(p.chambre, p.jour);
}

const TJourPlan* ModelePlanning::jourPlan(Position p) const
{
    // Returns nullptr for the summary lines (chambre from N upward) and for any day outside
    // 0..joursPlanning-1.
    if (p.chambre < 0 || p.chambre >= chambres_.size() || p.jour < 0 || p.jour >= joursPlanning) return nullptr;
    return &chambres_.at(p.chambre).Jours.at(std::size_t(p.jour));
}

QString ModelePlanning::texteJour(const TJourPlan& jour)
{
    // Any state not listed shows an empty cell.
    switch (jour.Etat) {
    case EtatReservation::Fermee: return u"Fermée"_qs;
    case EtatReservation::Option: return u"Option "_qs + jour.NomHote;
    case EtatReservation::Reserve: return jour.NomHote;
    default: return {};
    }
}

QColor ModelePlanning::couleurTexte(const TJourPlan& jour, int couleurChambre, const TCouleurs& couleurs)
{
    // Looks up a numbered colour of the given table and converts it to a QColor.
    const auto c = [&](int numero) { return couleurs::versQColor(couleurs.at(std::size_t(numero))); };
    // The first matching test wins. An option gets texteOption even if its contract is missing,
    // and a day without a received contract gets texteNonConfirmees even when it is paid.
    if (jour.Etat == EtatReservation::Option) return c(texteOption);
    if (!jour.ContratRecu) return c(texteNonConfirmees);
    if (jour.Solde) return c(texteSoldees);
    if (jour.ContratNonEnvoye) return c(texteNonImprimees);
    // The accommodation's own colour applies only when it is above 0; otherwise the colour falls
    // back to titresZones.
    if (couleurChambre > 0) return couleurs::versQColor(couleurChambre);
    return c(titresZones);
}

QColor ModelePlanning::couleurGroupe(int idReg)
{
    // Stored blue-green-red, as every colour of the program.
    static constexpr int palette[10]
        = {0x0000FF, 0x00FF00, 0xFF0000, 0x000080, 0x008000, 0x800000, 0x808080, 0x660066, 0x666600, 0x006666};
    // A group id of 0 or below gives an invalid QColor.
    if (idReg <= 0) return {};
    // The palette cycles over 10 entries: id 1 → entry 0, id 10 → entry 9, id 11 → entry 0 again,
    // id 12 → entry 1.
    return couleurs::versQColor(palette[(idReg - 1) % 10]);
}

int ModelePlanning::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    // Rows are either the joursPlanning days or the N accommodations plus 2 or 3 summary lines;
    // columnCount gives the other one.
    return presentation_ == Verticale ? joursPlanning : nombrePositionsChambre();
}

int ModelePlanning::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return presentation_ == Verticale ? nombrePositionsChambre() : joursPlanning;
}

QVariant ModelePlanning::data(const QModelIndex& index, int role) const
{
    const Position p = position(index);
    if (!p.valide()) return {};
    // Positions below N are accommodations. N, N + 1 and N + 2 are the summary lines handled by
    // donneeResume.
    if (p.chambre < chambres_.size()) return donneeChambre(p, role);
    return donneeResume(p, role);
}

QVariant ModelePlanning::donneeChambre(Position p, int role) const
{
    const TMoisChambre& chambre = chambres_.at(p.chambre);
    const TJourPlan& jour = chambre.Jours.at(std::size_t(p.jour));
    switch (role) {
    case Qt::DisplayRole: return texteJour(jour);
    // The background comes from the day's TypeJour; any other type is white.
    case Qt::BackgroundRole:
        switch (jour.TypeJour) {
        case typesJour::Ferie: return couleurs::versQColor(couleurs_.at(fondFeries));
        case typesJour::WeekEnd: return couleurs::versQColor(couleurs_.at(fondWeekEnd));
        case typesJour::AvecRepas: return couleurs::versQColor(couleurs_.at(fondRepas));
        default: return QColor(Qt::white);
        }
    case Qt::ForegroundRole: return couleurTexte(jour, chambre.Couleur, couleurs_);
    // An invalid QVariant tells the delegate to draw no frame; only a CouleurPrest above 0 yields
    // one. RoleGroupe below follows the same rule.
    case RoleCadre: return jour.CouleurPrest > 0 ? QVariant(couleurs::versQColor(jour.CouleurPrest)) : QVariant();
    case RoleGroupe: return jour.IdReg > 0 ? QVariant(couleurGroupe(jour.IdReg)) : QVariant();
    case RoleMilieuSejour: return jour.MilieuSejour;
    default: return {};
    }
}

QVariant ModelePlanning::donneeResume(Position p, int role) const
{
    // With n accommodations, position n is "Observations", n + 1 is "Nb Ch." and any higher
    // position is read as "Repas".
    const int n = int(chambres_.size());
    const auto i = std::size_t(p.jour);
    switch (role) {
    case Qt::DisplayRole:
    // EditRole shares the display text, so the editor opens on the stored remark.
    case Qt::EditRole: {
        if (p.chambre == n) return fenetre_.Remarques.at(i);
        // Zero shows as an empty cell: 3 rooms booked shows "3", none shows nothing.
        const int valeur = p.chambre == n + 1 ? fenetre_.ChambresReservees.at(i) : fenetre_.Repas.at(i);
        return valeur == 0 ? QString() : QString::number(valeur);
    }
    case Qt::ToolTipRole:
        if (p.chambre == n) return fenetre_.Remarques.at(i);
        // The menu tooltip needs both the "Repas" line and a platsDuJour callback; an empty
        // std::function would not be called.
        if (p.chambre == n + 2 && platsDuJour)
            return u"Menu du "_qs + dates::courte(dateDuJour(p.jour)) + u" :\n"_qs + platsDuJour(dateDuJour(p.jour));
        return {};
    case Qt::BackgroundRole:
        // Today's date highlights the whole summary cell of that day; other days keep the fixed
        // colour.
        if (dateDuJour(p.jour) == aujourdhui_) return couleurs::versQColor(couleurs_.at(surlignageJour));
        return couleurFixe();
    case Qt::ForegroundRole: return couleurs::versQColor(couleurs_.at(titresZones));
    // True only for "Nb Ch." and "Repas", so remarks stay left-aligned.
    case RoleLigneResume: return p.chambre > n;
    default: return {};
    }
}

QString ModelePlanning::enteteJour(int jour) const
{
    const QDate date = dateDuJour(jour);
    // The day name comes from the first accommodation's NomJour. When there is no accommodation or
    // the name is empty, calendrier::nomJour supplies it. The header is that name, a space, then
    // the date as dd/MM.
    QString nom = chambres_.isEmpty() ? QString() : chambres_.first().Jours.at(std::size_t(jour)).NomJour;
    if (nom.isEmpty()) nom = calendrier::nomJour(date);
    return nom + u' ' + date.toString(u"dd/MM"_qs);
}

QString ModelePlanning::enteteChambre(int chambre) const
{
    const int n = int(chambres_.size());
    // Sections past n + 1 all read "Repas"; the section is not bounded.
    if (chambre < n) return chambres_.at(chambre).Nom;
    if (chambre == n) return u"Observations"_qs;
    if (chambre == n + 1) return u"Nb Ch."_qs;
    return u"Repas"_qs;
}

QVariant ModelePlanning::fondEnteteChambre(int chambre) const
{
    // An accommodation's own colour applies only when above 0; summary sections and uncoloured
    // accommodations get couleurFixe.
    if (chambre < chambres_.size() && chambres_.at(chambre).Couleur > 0)
        return couleurs::versQColor(chambres_.at(chambre).Couleur);
    return couleurFixe();
}

QColor ModelePlanning::texteLisibleSur(const QColor& fond)
{
    // Black on light colours, white on dark ones (relative luminance of the colour).
    const double luminance = 0.299 * fond.red() + 0.587 * fond.green() + 0.114 * fond.blue();
    // Pure blue (0, 0, 255) weighs 0.114 × 255 ≈ 29, below 140, so its text is white. A grey of
    // 200 on each channel weighs 200, so its text is black.
    return luminance < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

QVariant ModelePlanning::headerData(int section, Qt::Orientation orientation, int role) const
{
    // True when this header runs along the days: vertical headers in Verticale, horizontal headers
    // in Horizontale.
    const bool axeJours = (orientation == Qt::Vertical) == (presentation_ == Verticale);
    if (role == Qt::DisplayRole) return axeJours ? enteteJour(section) : enteteChambre(section);
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Background and foreground are built from the same fond, so the text colour always
        // follows the background it sits on.
        QColor fond = couleurFixe();
        if (!axeJours)
            fond = fondEnteteChambre(section).value<QColor>();
        else if (dateDuJour(section) == aujourdhui_)
            fond = couleurs::versQColor(couleurs_.at(surlignageJour));
        // A header's text stays readable whatever colour the accommodation was given.
        return role == Qt::BackgroundRole ? fond : texteLisibleSur(fond);
    }
    return {};
}

Qt::ItemFlags ModelePlanning::flags(const QModelIndex& index) const
{
    const Position p = position(index);
    // Invalid positions and the lines past "Observations" are enabled only, so they can be neither
    // selected nor edited.
    if (!p.valide() || p.chambre > ligneObservations()) return Qt::ItemIsEnabled;
    Qt::ItemFlags resultat = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Accommodation days are selectable but read-only; only the remarks line adds ItemIsEditable.
    if (p.chambre == ligneObservations()) resultat |= Qt::ItemIsEditable;
    return resultat;
}

bool ModelePlanning::setData(const QModelIndex& index, const QVariant& valeur, int role)
{
    const Position p = position(index);
    // Refuses every role but EditRole and every line but "Observations".
    if (role != Qt::EditRole || p.chambre != ligneObservations()) return false;
    const QString texte = valeur.toString();
    // An unchanged text returns false and emits nothing, so confirming an editor without typing
    // writes no remark.
    if (texte == fenetre_.Remarques.at(std::size_t(p.jour))) return false;
    fenetre_.Remarques.at(std::size_t(p.jour)) = texte;
    emit dataChanged(index, index);
    // Emitted after the model holds the new text; the date is fenetre_.Debut plus the day index.
    emit remarqueModifiee(dateDuJour(p.jour), texte);
    return true;
}

QWidget* DeleguePlanning::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editeur = QStyledItemDelegate::createEditor(parent, option, index);
    // Only a QLineEdit editor gets the limit; any other editor the base delegate builds is
    // returned untouched.
    if (auto* ligne = qobject_cast<QLineEdit*>(editeur)) ligne->setMaxLength(DonneesPlanning::longueurRemarque);
    return editeur;
}

void DeleguePlanning::paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // save/restore bracket every pen and font change, so the painter goes back to the view as it
    // arrived.
    peintre->save();
    const QRect r = option.rect;
    // Only the accommodations' days show the selection; the remarks and summary lines keep
    // their fixed colour.
    const auto* modele = qobject_cast<const ModelePlanning*>(index.model());
    // modele is null when the index belongs to another model. Such a cell then shows no selection,
    // no option shortening, and a horizontal mid-stay line.
    const bool jourHebergement = modele && modele->position(index).chambre < modele->ligneObservations();
    const bool selectionne = jourHebergement && (option.state & QStyle::State_Selected);
    const QVariant fond = index.data(Qt::BackgroundRole);
    // Selected accommodation days are filled blue with white text instead of their role colours.
    peintre->fillRect(r, selectionne ? QColor(Qt::blue) : fond.value<QColor>());
    const QColor texte = selectionne ? QColor(Qt::white) : index.data(Qt::ForegroundRole).value<QColor>();
    peintre->setPen(texte);
    peintre->setFont(option.font);
    const bool resume = index.data(ModelePlanning::RoleLigneResume).toBool();
    // Two pixels of margin on the left and the right of the text.
    const QRect zone = r.adjusted(2, 0, -2, 0);
    QString ecrit = index.data().toString();
    // Only when the full text is wider than the zone: "Option " + guest name is replaced by the
    // name alone, and then elided if still too wide.
    if (jourHebergement && option.fontMetrics.horizontalAdvance(ecrit) > zone.width()) {
        // A narrow option cell names its guest: its colour already says it is an option.
        const TJourPlan* jour = modele->jourPlan(modele->position(index));
        if (jour && jour->Etat == EtatReservation::Option) ecrit = jour->NomHote;
    }
    // Summary lines align right. Text still too long is cut with an ellipsis at its end.
    peintre->drawText(zone, Qt::AlignVCenter | (resume ? Qt::AlignRight : Qt::AlignLeft),
        option.fontMetrics.elidedText(ecrit, Qt::ElideRight, zone.width()));

    const QVariant cadre = index.data(ModelePlanning::RoleCadre);
    if (cadre.isValid()) {
        peintre->setPen(cadre.value<QColor>());
        // Shrinking by one pixel keeps the frame's right and bottom edges inside the cell.
        peintre->drawRect(r.adjusted(0, 0, -1, -1));
    }
    const QVariant groupe = index.data(ModelePlanning::RoleGroupe);
    // A 4 × 4 square near the bottom-right corner.
    if (groupe.isValid()) peintre->fillRect(QRect(r.right() - 5, r.bottom() - 5, 4, 4), groupe.value<QColor>());
    if (index.data(ModelePlanning::RoleMilieuSejour).toBool()) {
        peintre->setPen(QPen(Qt::black, 1, Qt::DashLine));
        // The dashed line lies on the edge shared with the next day: the right edge when days run
        // across columns, the bottom edge when they run down rows.
        if (modele && modele->presentation() == ModelePlanning::Horizontale)
            peintre->drawLine(r.topRight(), r.bottomRight());
        else
            peintre->drawLine(r.bottomLeft(), r.bottomRight());
    }
    peintre->restore();
}

} // namespace velorin
