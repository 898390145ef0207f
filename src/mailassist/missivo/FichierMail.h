#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace missivo {

// The message Velorin prepared: recipient, subject, attachment and body lines.
struct MessagePrepare {
    QString destinataire;
    QString objet;
    QString fichier;
    QStringList lignesCorps;
};

// Name of the variable in which Velorin gives the hand-off file's path, when its data folder
// is not the "Donnees" folder beside the assistant (network installation, another site).
inline constexpr char variableFichierMail[] = "MISSIVO_FICMAIL";

// The hand-off file in a folder, whatever the case of its name ("FicMail.Ini" or
// "FicMail.ini"); empty when there is none.
QString trouverFichierMail(const QString& dossier);

// Where the assistant reads its message: the file named by the variable when it is set,
// otherwise the hand-off file of the "Donnees" folder beside the program, which is created
// when missing. Empty when there is no file to read.
QString fichierMailAOuvrir(const QString& dossierProgramme);

// Reads the hand-off file. A value is the text after the first "=" exactly as written
// (spaces, "=", ";" and "#" kept); the body lines come in the order of the file. Nothing
// when the file cannot be read.
std::optional<MessagePrepare> lireFichierMail(const QString& chemin);

} // namespace missivo
