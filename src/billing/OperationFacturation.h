#pragma once

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "store/BaseDonnees.h"

#include <utility>

namespace velorin {

// A refusal whose text is the whole message to show (not an error text that follows the
// operation's sentence).
class Refus : public Erreur {
public:
    using Erreur::Erreur;
};

// The billing operations: each is one transaction that begins as a write. Called on its own,
// its failure is shown (the operation's sentence, " : ", the error text; a refusal as it is)
// and it returns its neutral value with nothing written. Called inside another operation's
// transaction, it is part of that one: its failure goes up and the caller rolls back the whole.
template <typename R, typename Travail>
R operationFacturation(BaseDonnees& base, Dialogues& dialogues, const QString& phrase, R neutre, Travail&& travail)
{
    const auto executer = [&] {
        Transaction transaction(base);
        R resultat = std::forward<Travail>(travail)();
        transaction.valider();
        return resultat;
    };
    if (base.profondeurTransaction() > 0) return executer();
    try {
        return executer();
    } catch (const Refus& refus) {
        dialogues.information(refus.texte());
    } catch (const std::exception& e) {
        dialogues.erreur(phrase + QStringLiteral(" : ") + texteErreur(e));
    }
    return neutre;
}

} // namespace velorin
