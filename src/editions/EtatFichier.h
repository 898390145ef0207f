#pragma once

#include "editions/Etat.h"

#include <QLoggingCategory>

#include <optional>

namespace velorin {

Q_DECLARE_LOGGING_CATEGORY(lcEditions)

// Report templates (".rtm" files of the data folder) in a readable format of our own: a JSON
// document describing the layout's bands and places.

// Writes a layout to a template file (temporary name, then renamed); false with a French reason.
bool enregistrerEtat(const Etat& etat, const QString& chemin, QString* erreur = nullptr);
// Reads a template file; nothing, with a French reason, when it cannot be read or understood.
std::optional<Etat> lireEtat(const QString& chemin, QString* erreur = nullptr);
// The template's layout when the file exists and can be read, else the built-in one; a file
// that exists but cannot be read is traced and replaced by the built-in layout.
Etat chargerEtat(const QString& chemin, const Etat& integre);

QByteArray versJson(const Etat& etat);
std::optional<Etat> depuisJson(const QByteArray& json, QString* erreur = nullptr);

} // namespace velorin
