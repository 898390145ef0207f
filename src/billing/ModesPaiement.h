#pragma once

#include <QList>
#include <QString>

namespace velorin {

class DMCommun;
class AccesDonnees;
class Catalogue;

struct TModePaiement {
    int Identifiant = 0;
    QString Nom;

    bool operator==(const TModePaiement&) const = default;
};

// The payment modes of the ledger: listed by the entry screens, kept by their own screen.
// Each write is one transaction; failures are shown and give the neutral result.
class ModesPaiement {
public:
    ModesPaiement(DMCommun& commun, AccesDonnees& acces, Catalogue& catalogue);

    // Every mode, by identifier. Empty after a failure (shown).
    QList<TModePaiement> Liste();
    // The mode's name; empty when it does not exist.
    QString Nom(int identifiant);
    // A new mode under a newly allocated identifier; 0 after a failure (shown).
    int Ajouter(const QString& nom);
    // Renames the mode; an empty name is refused with a message.
    bool Renommer(int identifiant, const QString& nom);
    // Deletes the mode unless an entry of the ledger uses it (the shared deletion check tells
    // why); the check and the deletion are one transaction, so that an entry saved meanwhile
    // on another workstation is seen.
    bool Supprimer(int identifiant);

private:
    DMCommun& commun_;
    AccesDonnees& acces_;
    Catalogue& catalogue_;
};

} // namespace velorin
