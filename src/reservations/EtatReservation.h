#pragma once

namespace velorin {

// States of a reservation and of its planning days (columns Reservation.Etat and Planning.Etat).
// Days in state 2 or 3 are occupied; a day without a planning row is free, and "Libre" is never
// stored: saving a reservation as free deletes it.
struct EtatReservation {
    static constexpr int Fermee = 0;
    static constexpr int Libre = 1;
    static constexpr int Option = 2;
    static constexpr int Reserve = 3;

    static constexpr bool occupe(int etat) { return etat == Option || etat == Reserve; }
};

} // namespace velorin
