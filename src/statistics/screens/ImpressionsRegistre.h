#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace velorin {

struct ContexteEcrans;
class Imprimante;
class Progression;

// The lodger register of the month from premier to dernier at the typed tax price: in the
// preview when apercu, else straight to the printer (imprimante, or the system's); progression,
// when given, is told when the stays are found and the layout begins. Throws on a database
// failure, for the print selection to report.
void ImprimerRegistreLogeur(ContexteEcrans& contexte, const QString& prixTexte, bool apercu, const QDate& dernier,
    const QDate& premier, QWidget* parent = nullptr, Imprimante* imprimante = nullptr,
    Progression* progression = nullptr);

} // namespace velorin
