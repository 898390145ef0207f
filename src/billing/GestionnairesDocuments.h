#pragma once

#include "editions/Etat.h"

#include <QString>

#include <memory>

class QTextDocument;

namespace velorin {

class BaseDonnees;
struct ServicesDocuments;
struct Options;

// The handlers the documents' layouts name (texts computed from a row, bands filled or sized
// before they print), and the guest house's details they show.
namespace gestionnairesDocuments {

// The handlers of the stays' documents, in the language (its texts and its conditions).
Gestionnaires gestionnaires(const ServicesDocuments& dm, const QString& langue);
// The handlers of the voucher layouts, beside the shared ones: the header's and the free texts,
// the deposit label of the options and the house's VAT number.
void gestionnairesBonC(Gestionnaires& g, const std::shared_ptr<QTextDocument>& entete,
    const std::shared_ptr<QTextDocument>& libre, const Options& options, const QString& numTVA);
// Fills the places of the guest house's details a layout holds, from its contact record.
void remplirHote(Etat& etat, BaseDonnees& base);

} // namespace gestionnairesDocuments
} // namespace velorin
