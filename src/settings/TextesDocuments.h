#pragma once

#include "editions/Etat.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QTextDocument;

namespace velorin {

// The free texts of a document language and the fixed words of its templates, as the texts
// screen edits them. Every write goes to a temporary name first, then replaces the file, so a
// failure leaves the previous file whole; failures come back as a French sentence.

enum class GroupeTexte { Contrat, Mail, Facture };

struct TexteDocument {
    QString fichier; // name as created; an existing file is found whatever its letter case
    QString titre;
    GroupeTexte groupe;
    bool riche() const { return fichier.endsWith(QLatin1String(".RTF"), Qt::CaseInsensitive); }
};

// The eleven texts of a language folder, in the order of the texts screen.
const std::vector<TexteDocument>& textesDocuments();

// Index of the voucher mail text, whose variables are the voucher's.
constexpr int texteMailBonCadeau = 8;

// The folder of a language ("Langues/<langue>" of the data folder, names compared without
// regard to letter case); the path as spelt when it does not exist.
QString dossierLangue(const QString& dossierDonnees, const QString& langue);
// A file of a folder found without regard to letter case; the path as spelt when missing.
QString fichierDansDossier(const QString& dossier, const QString& nom);

// Plain texts: UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), else
// Windows-1252, as older versions wrote them. A missing file reads as empty.
QString decoderTextePlat(const QByteArray& octets);
// lireTextePlat gives lines ending with "\n", whatever the file used.
bool lireTextePlat(const QString& chemin, QString& texte, QString* erreur = nullptr);
// Written as UTF-8.
bool ecrireTextePlat(const QString& chemin, const QString& texte, QString* erreur = nullptr);

// Rich texts: RTF files. A missing file reads as an empty document; a damaged one keeps what
// could be read and says so.
bool lireTexteRiche(const QString& chemin, QTextDocument& document, QString* erreur = nullptr);
bool ecrireTexteRiche(const QString& chemin, const QTextDocument& document, QString* erreur = nullptr);
// The text of a file as the preview shows it, plain whatever its kind; empty when missing.
QString apercuTexte(const QString& chemin);

// A new language folder holding a copy of every template ("*.rtm") of the language `depuis`.
// False with the reason when the folder could not be made or a template not copied (the new
// folder is then removed again).
bool creerLangue(
    const QString& dossierDonnees, const QString& langue, const QString& depuis, QString* erreur = nullptr);
// Removes the language folder with every file in it.
bool supprimerLangue(const QString& dossierDonnees, const QString& langue, QString* erreur = nullptr);

// The fixed words of a template: its text places whose name begins with "Label", in layout
// order (bands, regions, then sub-reports).
struct LibelleModele {
    QString nom;
    QString texte;
};
QList<LibelleModele> libellesModele(const Etat& etat);
// Puts the captions into the places of those names; the others are left as they are.
void appliquerLibelles(Etat& etat, const QList<LibelleModele>& libelles);

// The built-in layouts of the documents, by template file name ("contrat.rtm"), for a
// language that has no template of its own yet. The documents register theirs.
void enregistrerEtatIntegre(const QString& modele, std::function<Etat()> fabrique);
std::optional<Etat> etatIntegre(const QString& modele);

// The labels of a language's template: the file's when it exists and can be read, else the
// built-in layout's (empty when there is none).
QList<LibelleModele> libellesLangue(const QString& dossierDonnees, const QString& langue, const QString& modele);
// Writes the captions into the language's template: the file's layout, or the built-in one when
// the language has none yet (the template file is then created). False with the reason; a
// template that exists but cannot be read is left untouched.
bool traduireModele(const QString& dossierDonnees, const QString& langue, const QString& modele,
    const QList<LibelleModele>& libelles, QString* erreur = nullptr);

} // namespace velorin
