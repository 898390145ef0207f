/*
 * Holds the texts and templates of the document languages, each language being a folder under
 * "Langues" in the data folder, found without regard to letter case. Plain texts are read as UTF-8
 * or Windows-1252 and written as UTF-8. Rich texts go through the RTF reader and writer. All file
 * writes pass through ecrireOctets, and every failure is reported as a French sentence in the
 * optional erreur pointer. Template captions are the "Label…" text places of an Etat:
 * libellesLangue reads them from the language's file or from a built-in layout registered by the
 * documents, and traduireModele writes them back in the same way.
 */
#include "settings/TextesDocuments.h"

#include "base/ArchiveZip.h"
#include "base/Fichiers.h"
#include "base/Windows1252.h"
#include "editions/EtatFichier.h"
#include "editions/Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

#include <map>

namespace velorin {

const std::vector<TexteDocument>& textesDocuments()
{
    using G = GroupeTexte;
    // Built once, on first call. The order is the texts screen's, and texteMailBonCadeau in the
    // header indexes entry 8, so inserting or moving an entry shifts that index.
    static const std::vector<TexteDocument> textes{
        {u"EnteteContrat.RTF"_qs, u"Texte à insérer dans l'entête des contrats"_qs, G::Contrat},
        {u"EnteteContrat2.RTF"_qs, u"Second texte d'entete des contrats"_qs, G::Contrat},
        {u"ContratReserv.RTF"_qs, u"Texte à insérer dans le bas de page des contrats"_qs, G::Contrat},
        {u"CondGen.RTF"_qs, u"Conditions générales à joindre aux contrats"_qs, G::Contrat},
        {u"TexteMailContrat.TXT"_qs, u"Texte standard des mails d'envoi de contrats"_qs, G::Mail},
        {u"TexteMailRelance.TXT"_qs, u"Texte standard des mails de relance"_qs, G::Mail},
        {u"TexteMailAR.TXT"_qs, u"Texte standard des mails d'accusé de réception"_qs, G::Mail},
        {u"TexteMailMerci.TXT"_qs, u"Texte standard des mails de remerciement"_qs, G::Mail},
        {u"TexteMailBonC.TXT"_qs, u"Texte des mails d'envoi de contrat de bons cadeaux"_qs, G::Mail},
        {u"EnteteFacture.RTF"_qs, u"Texte à insérer dans l'entête des factures"_qs, G::Facture},
        {u"BasFacture.RTF"_qs, u"Texte à insérer dans le bas de page des factures"_qs, G::Facture},
    };
    return textes;
}

QString fichierDansDossier(const QString& dossier, const QString& nom)
{
    // An empty result means no file matches; the path is then joined as spelt so that a caller can
    // create it.
    const QString trouve = fichiers::trouverSansCasse(dossier, nom);
    return trouve.isEmpty() ? QDir(dossier).filePath(nom) : trouve;
}

QString dossierLangue(const QString& dossierDonnees, const QString& langue)
{
    // Both levels are looked up without regard to case: first "Langues", then the language inside
    // it.
    return fichierDansDossier(fichierDansDossier(dossierDonnees, QStringLiteral("Langues")), langue);
}

namespace {

void raison(QString* erreur, const QString& texte)
{
    // erreur is optional; a null pointer just drops the reason.
    if (erreur) *erreur = texte;
}

// Reads a whole file; a missing file gives no bytes.
bool lireOctets(const QString& chemin, QByteArray& octets, QString* erreur)
{
    octets.clear();
    // A missing file is a success with no bytes, so a language that lacks a text shows it empty
    // instead of failing.
    if (!QFileInfo::exists(chemin)) return true;
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        raison(erreur, QStringLiteral("Impossible de lire le fichier « %1 » : %2").arg(chemin, fichier.errorString()));
        return false;
    }
    octets = fichier.readAll();
    return true;
}

bool ecrireOctets(const QString& chemin, const QByteArray& octets, QString* erreur)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(); if open, the
    // full write or commit fails, the previous file stays as it was.
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size() || !fichier.commit()) {
        raison(erreur,
            QStringLiteral("Impossible d'enregistrer le fichier « %1 » : %2").arg(chemin, fichier.errorString()));
        return false;
    }
    return true;
}

} // namespace

QString decoderTextePlat(const QByteArray& octets)
{
    // Stateless, so hasError() below reflects these bytes alone.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texte = utf8(octets);
    // A UTF-8 byte-order mark would otherwise show as an invisible first character.
    if (!utf8.hasError()) return texte.startsWith(QChar(0xFEFF)) ? texte.mid(1) : texte;
    return depuisWindows1252(octets);
}

bool lireTextePlat(const QString& chemin, QString& texte, QString* erreur)
{
    QByteArray octets;
    if (!lireOctets(chemin, octets, erreur)) return false;
    // Lines end with "\n" in memory: a text edit would make "\r\n" two paragraphs.
    texte = decoderTextePlat(octets);
    // "\r\n" must be replaced before lone "\r", or each Windows line end would become two "\n".
    texte.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return true;
}

bool ecrireTextePlat(const QString& chemin, const QString& texte, QString* erreur)
{
    // toUtf8 writes no byte-order mark.
    return ecrireOctets(chemin, texte.toUtf8(), erreur);
}

bool lireTexteRiche(const QString& chemin, QTextDocument& document, QString* erreur)
{
    QByteArray octets;
    // Cleared first, so a missing or empty file leaves an empty document.
    document.clear();
    if (!lireOctets(chemin, octets, erreur)) return false;
    if (octets.isEmpty()) return true;
    // A text saved as plain words by another editor is still shown.
    if (!estRtf(octets)) {
        document.setPlainText(decoderTextePlat(octets));
        return true;
    }
    QString pourquoi;
    // pourquoi collects the RTF reader's reason, which is then wrapped with the file name.
    if (lireRtf(octets, document, &pourquoi)) return true;
    raison(erreur, QStringLiteral("Le fichier « %1 » n'a pu être lu entièrement : %2").arg(chemin, pourquoi));
    return false;
}

bool ecrireTexteRiche(const QString& chemin, const QTextDocument& document, QString* erreur)
{
    return ecrireOctets(chemin, ecrireRtf(document), erreur);
}

QString apercuTexte(const QString& chemin)
{
    // The extension chooses the reader. Errors are ignored: the preview shows whatever was read,
    // or nothing.
    if (chemin.endsWith(QLatin1String(".RTF"), Qt::CaseInsensitive)) {
        QTextDocument document;
        lireTexteRiche(chemin, document);
        return document.toPlainText();
    }
    QString texte;
    lireTextePlat(chemin, texte);
    return texte;
}

// A language names a folder of Langues: letters and digits only (nomLangueValide).
bool creerLangue(const QString& dossierDonnees, const QString& langue, const QString& depuis, QString* erreur)
{
    // Checked before any path is built from the name.
    if (!nomLangueValide(langue)) {
        raison(erreur,
            QStringLiteral("Le nom de langue « %1 » ne peut contenir que des lettres et des chiffres.").arg(langue));
        return false;
    }
    const QString langues = fichierDansDossier(dossierDonnees, QStringLiteral("Langues"));
    const QString cible = QDir(langues).filePath(langue);
    if (!QDir().mkpath(cible)) {
        raison(erreur, QStringLiteral("Impossible de créer le dossier « %1 ».").arg(cible));
        return false;
    }
    // With no source language, the new folder is left empty.
    if (depuis.isEmpty()) return true;
    const QDir source(dossierLangue(dossierDonnees, depuis));
    // Only files whose names end in ".rtm", in any case, sorted by name.
    const QStringList modeles
        = source.entryList(QDir::Files, QDir::Name)
              .filter(QRegularExpression(QStringLiteral("\\.rtm$"), QRegularExpression::CaseInsensitiveOption));
    for (const QString& modele : modeles) {
        const QString copie = QDir(cible).filePath(modele);
        // Copied under a temporary name, so that a copy cut short never passes for a template.
        const QString temporaire = copie + QStringLiteral(".tmp");
        // QFile::copy does not overwrite, so a ".tmp" left by an earlier failed copy has to go
        // first.
        QFile::remove(temporaire);
        if (!QFile::copy(source.filePath(modele), temporaire) || !QFile::rename(temporaire, copie)) {
            QFile::remove(temporaire);
            // On any failure the new folder is removed with what was already copied, so no
            // half-filled language remains.
            QDir(cible).removeRecursively();
            raison(erreur, QStringLiteral("Impossible de copier le modèle « %1 » dans « %2 ».").arg(modele, cible));
            return false;
        }
    }
    return true;
}

bool supprimerLangue(const QString& dossierDonnees, const QString& langue, QString* erreur)
{
    if (!nomLangueValide(langue)) {
        raison(erreur, QStringLiteral("Le nom de langue « %1 » ne désigne pas un dossier de langue.").arg(langue));
        return false;
    }
    const QString dossier = dossierLangue(dossierDonnees, langue);
    // A folder that does not exist is a failure too, not a silent success.
    if (!QFileInfo(dossier).isDir() || !QDir(dossier).removeRecursively()) {
        raison(erreur, QStringLiteral("Impossible de supprimer le dossier « %1 ».").arg(dossier));
        return false;
    }
    return true;
}

namespace {

bool estLibelle(const Place& p)
{
    // Only text places whose name starts with "Label", in any case, count as captions.
    return p.type == TypePlace::Texte && p.nom.startsWith(QLatin1String("Label"), Qt::CaseInsensitive);
}

// Depth first, each place before its children, which gives the layout order of the captions.
template <typename Fonction> void parcourir(std::vector<Place>& places, Fonction&& f)
{
    for (Place& p : places) {
        f(p);
        parcourir(p.enfants, f);
    }
}

// The places of every band come first, and only then the sub-reports, recursively. The two loops
// keep sub-report captions after all those of the main layout.
template <typename Fonction> void parcourir(Etat& etat, Fonction&& f)
{
    for (Bande& b : etat.bandes) parcourir(b.places, f);
    for (Bande& b : etat.bandes)
        if (b.sousEtat) parcourir(*b.sousEtat, f);
}

std::map<QString, std::function<Etat()>>& etatsIntegres()
{
    // A function-local static, so registrations made while other objects are being set up find it
    // already built.
    static std::map<QString, std::function<Etat()>> etats;
    return etats;
}

} // namespace

QList<LibelleModele> libellesModele(const Etat& etat)
{
    QList<LibelleModele> libelles;
    // parcourir takes non-const places, so it walks a copy and the caller's Etat is left
    // unchanged.
    Etat copie = etat;
    parcourir(copie, [&](Place& p) {
        if (estLibelle(p)) libelles.append({p.nom, p.texte});
    });
    return libelles;
}

void appliquerLibelles(Etat& etat, const QList<LibelleModele>& libelles)
{
    parcourir(etat, [&](Place& p) {
        if (!estLibelle(p)) return;
        // Names are compared without regard to case. Every entry is tried, so when a name appears
        // twice the later caption wins.
        for (const LibelleModele& l : libelles)
            if (l.nom.compare(p.nom, Qt::CaseInsensitive) == 0) p.texte = l.texte;
    });
}

void enregistrerEtatIntegre(const QString& modele, std::function<Etat()> fabrique)
{
    // Keys are lowercased, so "Contrat.RTM" and "contrat.rtm" share one entry; registering again
    // replaces the factory.
    etatsIntegres()[modele.toLower()] = std::move(fabrique);
}

std::optional<Etat> etatIntegre(const QString& modele)
{
    const auto it = etatsIntegres().find(modele.toLower());
    // An empty std::function counts as no layout.
    if (it == etatsIntegres().end() || !it->second) return std::nullopt;
    // The factory runs on every call, so each caller gets its own Etat.
    return it->second();
}

QList<LibelleModele> libellesLangue(const QString& dossierDonnees, const QString& langue, const QString& modele)
{
    const QString chemin = fichiers::trouverSansCasse(dossierLangue(dossierDonnees, langue), modele);
    if (!chemin.isEmpty()) {
        // chargerEtat gets the built-in layout along with the file, or an empty Etat when none is
        // registered.
        const Etat integre = etatIntegre(modele).value_or(Etat{});
        return libellesModele(chargerEtat(chemin, integre));
    }
    // With no file in the language folder, the captions come from the built-in layout alone.
    if (const auto integre = etatIntegre(modele)) return libellesModele(*integre);
    return {};
}

bool traduireModele(const QString& dossierDonnees, const QString& langue, const QString& modele,
    const QList<LibelleModele>& libelles, QString* erreur)
{
    const QString dossier = dossierLangue(dossierDonnees, langue);
    const QString existant = fichiers::trouverSansCasse(dossier, modele);
    Etat etat;
    if (!existant.isEmpty()) {
        QString pourquoi;
        auto lu = lireEtat(existant, &pourquoi);
        if (!lu) {
            // Rewriting it from the built-in layout would lose the user's layout.
            raison(erreur, QStringLiteral("Le modèle « %1 » n'a pu être lu : %2").arg(existant, pourquoi));
            return false;
        }
        etat = *std::move(lu);
    } else if (auto integre = etatIntegre(modele)) {
        etat = *std::move(integre);
    } else {
        raison(erreur, QStringLiteral("Aucune mise en page n'est connue pour le modèle « %1 ».").arg(modele));
        return false;
    }
    appliquerLibelles(etat, libelles);
    // Needed when the layout comes from the built-in one: the language folder may not exist yet.
    if (!QFileInfo(dossier).isDir() && !QDir().mkpath(dossier)) {
        raison(erreur, QStringLiteral("Impossible de créer le dossier « %1 ».").arg(dossier));
        return false;
    }
    // An existing file is rewritten under its own spelling; a new one takes the template name as
    // given.
    return enregistrerEtat(etat, existant.isEmpty() ? QDir(dossier).filePath(modele) : existant, erreur);
}

} // namespace velorin
