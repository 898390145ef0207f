/*
 * A window holding one TCadreReserv frame that shows reservations one at a time, with a navigator
 * when it is given several. SourceReservations keeps the list and the current position. Each move
 * first asks the frame to save a changed reservation, and stays put when the frame refuses. The OK
 * button goes through the same save, and column widths are collected from the frame and applied
 * back to it.
 */
#include "reservations/screens/TFrmReserv.h"

#include "reservations/screens/BranchementEcrans.h"
#include "reservations/screens/TCadreReserv.h"
#include "store/Options.h"
#include "ui/Navigateur.h"
#include "ui/ServicesMetier.h"

#include <QVBoxLayout>

namespace velorin {

namespace {

// The reservations the window moves among. A changed reservation is checked and saved before
// another is shown; a refused one keeps the window where it is.
class SourceReservations : public SourceSaisie {
public:
    // The start position is clamped to the list. With an empty list it is 0 and ouvrir opens
    // nothing.
    SourceReservations(TCadreReserv& cadre, QList<int> reservations, int position, QObject* parent)
        : SourceSaisie(parent)
        , cadre_(cadre)
        , reservations_(std::move(reservations))
        , position_(qBound(0, position, qMax(0, int(reservations_.size()) - 1)))
    {
    }

    void ouvrir() override
    {
        // The guard keeps an empty list from indexing, but the change is still signalled.
        if (position_ < reservations_.size()) cadre_.OuvrirReservation(reservations_.at(position_));
        emit enregistrementChange();
    }
    bool enEdition() const override { return cadre_.modifiee(); }
    // The window's OK has checked and saved it already.
    void enregistrer() override { }
    void annuler() override { cadre_.Abandonner(); }
    void premier() override { aller(0); }
    void precedent() override { aller(position_ - 1); }
    void suivant() override { aller(position_ + 1); }
    void dernier() override { aller(int(reservations_.size()) - 1); }

private:
    void aller(int position)
    {
        // Moves past either end are ignored, not clamped, and a move to the current position
        // reloads nothing.
        if (position < 0 || position >= reservations_.size() || position == position_) return;
        // The frame's save decides. A refused or failed save keeps the current reservation on
        // screen.
        if (!cadre_.EnregistrerSiModifiee()) return;
        position_ = position;
        ouvrir();
    }

    TCadreReserv& cadre_;
    QList<int> reservations_;
    int position_ = 0;
};

} // namespace

TFrmReserv::TFrmReserv(ContexteEcrans& contexte, QList<int> reservations, int position, QWidget* parent)
    : T_FrmSaisie(contexte, parent)
{
    setWindowTitle(QStringLiteral("Reservation"));
    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(6, 6, 6, 6);
    cadre_ = new TCadreReserv(contexte, centre());
    // The frame's connections to other screens are made before the lists are filled and before any
    // reservation is opened.
    brancherEcransReservation(*cadre_, contexte);
    disposition->addWidget(cadre_);
    cadre_->ChoisirDisposition(1);
    cadre_->AfficherRepas(contexte.velorin.options().memoire().AffRepas);
    cadre_->RemplirListes();
    ajouterCadre(cadre_);
    // Read before the list is moved into the source.
    const bool plusieurs = reservations.size() > 1;
    DefinirSource(new SourceReservations(*cadre_, std::move(reservations), position, this));
    navigateur()->setVisible(plusieurs);
    resize(1320, 640);
}

TFrmReserv::TFrmReserv(ContexteEcrans& contexte, int reservation, QWidget* parent)
    : TFrmReserv(contexte, QList<int>{reservation}, 0, parent)
{
}

QList<TLargeurCol> TFrmReserv::collecterLargeurs()
{
    return cadre_->largeursColonnes();
}

void TFrmReserv::appliquerLargeurs()
{
    cadre_->appliquerLargeurs(largeurs());
}

bool TFrmReserv::Valider()
{
    // The same save as a navigation move. False keeps the window open with the reservation.
    return cadre_->EnregistrerSiModifiee();
}

} // namespace velorin
