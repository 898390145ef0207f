/*
 * Typed access to info.ini in the program folder: backups, the network folder, mail program
 * options, data sites, mail and FTP connections and the database server. Each getter reads the
 * file anew through FichierIni. A single setter stores at once, and a group of values goes through
 * modifier so that it is written in one pass. Passwords are kept in a CoffreSecrets under the same
 * section name, and a password left in info.ini is moved there when read. The free functions parse
 * a connection string and obtain the network data folder, asking the user through Dialogues when
 * the stored one is unusable.
 */
#include "base/Reglages.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velorin {

namespace {
const QString sSauvegardes = QStringLiteral("SauvegardesAuto");
const QString sReseau = QStringLiteral("Reseau");
const QString sMissivo = QStringLiteral("Missivo");
const QString sSites = QStringLiteral("Sites");

// Mail has its own section; any other genre uses ParamFTP, which also holds the SiteAOuvrir and
// ProgAOuvrir keys.
QString sectionConnexion(InfoIni::Connexion genre)
{
    return genre == InfoIni::Connexion::Mail ? QStringLiteral("ParamMail") : QStringLiteral("ParamFTP");
}
} // namespace

// ---------------------------------------------------------------- info.ini

InfoIni::InfoIni(const QString& dossierProgramme)
    : dossierProgramme_(dossierProgramme)
    , fichier_(QDir(dossierProgramme).filePath(QStringLiteral("info.ini")))
{
}

bool InfoIni::faireSauvegarde() const
{
    // Backups count as enabled when the key is absent.
    return fichier_.lireBooleen(sSauvegardes, u"FaireSauvegarde"_qs, true);
}
void InfoIni::setFaireSauvegarde(bool valeur)
{
    fichier_.ecrireBooleen(sSauvegardes, u"FaireSauvegarde"_qs, valeur);
}
int InfoIni::nbJours(int defaut) const
{
    return fichier_.lireEntier(sSauvegardes, u"NbJours"_qs, defaut);
}
void InfoIni::setNbJours(int valeur)
{
    fichier_.ecrireEntier(sSauvegardes, u"NbJours"_qs, valeur);
}
int InfoIni::nbFic(int defaut) const
{
    return fichier_.lireEntier(sSauvegardes, u"NbFic"_qs, defaut);
}
void InfoIni::setNbFic(int valeur)
{
    fichier_.ecrireEntier(sSauvegardes, u"NbFic"_qs, valeur);
}

QString InfoIni::repDest() const
{
    // Empty means the default; a relative folder is taken from the program folder, never from
    // wherever the program was started.
    const QString defaut = QDir(dossierProgramme_).filePath(QStringLiteral("Sauvegardes"));
    const QString lu = fichier_.lireTexte(sSauvegardes, u"RepDest"_qs, defaut).trimmed();
    // A key that is present but blank trims to empty and also gives the default; a relative value
    // such as "Sauv" gives the program folder's Sauv.
    if (lu.isEmpty()) return defaut;
    return QDir::isRelativePath(lu) ? QDir(dossierProgramme_).filePath(lu) : lu;
}
void InfoIni::setRepDest(const QString& dossier)
{
    fichier_.ecrireTexte(sSauvegardes, u"RepDest"_qs, dossier);
}
bool InfoIni::sauverFermeture() const
{
    return fichier_.lireBooleen(sSauvegardes, u"SauverFermeture"_qs, false);
}
void InfoIni::setSauverFermeture(bool valeur)
{
    fichier_.ecrireBooleen(sSauvegardes, u"SauverFermeture"_qs, valeur);
}

// A day count of 0, whether stored or from an absent key, counts as never set: 7 days, backups on
// and 4 files are written together and 7 is returned. Any other value, negative included, is
// returned as it is.
int InfoIni::nbJoursAvecDefauts()
{
    const int jours = nbJours(0);
    if (jours != 0) return jours;
    fichier_.modifier([](FichierIni::Contenu& c) {
        c.ecrire(sSauvegardes, u"NbJours"_qs, u"7"_qs);
        c.ecrire(sSauvegardes, u"FaireSauvegarde"_qs, u"1"_qs);
        c.ecrire(sSauvegardes, u"NbFic"_qs, u"4"_qs);
    });
    return 7;
}

QString InfoIni::dossierReseau() const
{
    return fichier_.lireTexte(sReseau, u"Dossier"_qs);
}
void InfoIni::setDossierReseau(const QString& dossier)
{
    fichier_.ecrireTexte(sReseau, u"Dossier"_qs, dossier);
}
int InfoIni::frequence() const
{
    return fichier_.lireEntier(sReseau, u"Frequence"_qs, 5);
}
void InfoIni::setFrequence(int secondes)
{
    fichier_.ecrireEntier(sReseau, u"Frequence"_qs, secondes);
}

ReglagesMessagerie InfoIni::messagerie() const
{
    ReglagesMessagerie r;
    r.nomProgMail = fichier_.lireTexte(sMissivo, u"NomProgMail"_qs);
    r.fermerProg = fichier_.lireBooleen(sMissivo, u"FermerProg"_qs, false);
    r.garderFerme = fichier_.lireBooleen(sMissivo, u"GarderFerme"_qs, false);
    r.assistant = fichier_.lireBooleen(sMissivo, u"Assistant"_qs, false);
    r.envoiDirect = fichier_.lireBooleen(sMissivo, u"EnvoiDirect"_qs, false);
    return r;
}

QString InfoIni::messageEcritureImpossible()
{
    return u"Vos paramètres n'ont pas pu être enregistrés dans le fichier info.ini du dossier du programme."_qs;
}

bool InfoIni::setMessagerie(const ReglagesMessagerie& r)
{
    // All five values go through one read-apply-store pass, and the result is the one modifier
    // reports.
    return fichier_.modifier([&](FichierIni::Contenu& c) {
        const auto booleen = [](bool b) { return b ? u"1"_qs : u"0"_qs; };
        c.ecrire(sMissivo, u"NomProgMail"_qs, r.nomProgMail);
        c.ecrire(sMissivo, u"FermerProg"_qs, booleen(r.fermerProg));
        c.ecrire(sMissivo, u"GarderFerme"_qs, booleen(r.garderFerme));
        c.ecrire(sMissivo, u"Assistant"_qs, booleen(r.assistant));
        c.ecrire(sMissivo, u"EnvoiDirect"_qs, booleen(r.envoiDirect));
    });
}

QList<Site> InfoIni::sites()
{
    QList<Site> resultat;
    FichierIni::Contenu contenu;
    // On first use, when the Sites section has no key, a site named Principal pointing to the
    // program folder's Donnees is written. The image is copied out of the lambda so that the keys
    // can be listed after the file has been stored.
    fichier_.modifier([&](FichierIni::Contenu& c) {
        if (c.cles(sSites).isEmpty())
            c.ecrire(sSites, u"Principal"_qs, QDir(dossierProgramme_).filePath(QStringLiteral("Donnees")));
        contenu = c;
    });
    for (const QString& nom : contenu.cles(sSites)) resultat.append({nom, contenu.valeur(sSites, nom)});
    return resultat;
}

bool InfoIni::setSites(const QList<Site>& sites)
{
    return fichier_.modifier([&](FichierIni::Contenu& c) {
        // The section is erased and then rewritten, so sites left out of the list disappear and
        // the file follows the list's order.
        c.effacerSection(sSites);
        for (const Site& site : sites) c.ecrire(sSites, site.nom, site.dossier);
    });
}

QString InfoIni::dossierSite(const QString& nom) const
{
    // Empty when no site has that name.
    return fichier_.lireTexte(sSites, nom);
}

ParamConnexion InfoIni::connexion(Connexion genre) const
{
    const QString s = sectionConnexion(genre);
    CoffreSecrets coffre(dossierProgramme_);
    QString motPasse = coffre.lire(s).value_or(QString());
    const QString ancien = fichier_.lireTexte(s, u"MotPasse"_qs);
    // A MotPasse key still in info.ini is used only when the vault had none. It is copied into the
    // vault and removed from info.ini only after that write succeeds, so a failed write leaves it
    // to be moved on a later call.
    if (!ancien.isEmpty()) {
        // Left by an earlier version, readable by anyone who reads info.ini: moved to its place.
        if (motPasse.isEmpty()) motPasse = ancien;
        if (coffre.ecrire(s, motPasse)) fichier_.effacerCle(s, u"MotPasse"_qs);
    }
    // Encryption counts as required unless ChiffrementExige reads exactly "0" after trimming; an
    // absent key therefore means required.
    return {fichier_.lireTexte(s, u"Utilisateur"_qs), motPasse, fichier_.lireTexte(s, u"Hote"_qs),
        fichier_.lireTexte(s, u"RepDest"_qs), fichier_.lireTexte(s, u"Port"_qs),
        fichier_.lireTexte(s, u"ChiffrementExige"_qs).trimmed() != u"0"_qs,
        fichier_.lireTexte(s, u"ClePublique"_qs).trimmed()};
}

bool InfoIni::setConnexion(Connexion genre, const ParamConnexion& v)
{
    const QString s = sectionConnexion(genre);
    // The vault is written first; when that fails, info.ini is not touched and false is returned.
    if (!CoffreSecrets(dossierProgramme_).ecrire(s, v.motPasse)) return false;
    return fichier_.modifier([&](FichierIni::Contenu& c) {
        // A trusted certificate belongs to the server it was accepted for: another server
        // starts again from the system's trust.
        const bool memeServeur = c.valeur(s, u"Hote"_qs) == v.hote && c.valeur(s, u"Port"_qs) == v.port;
        c.ecrire(s, u"Utilisateur"_qs, v.utilisateur);
        c.effacerCle(s, u"MotPasse"_qs);
        c.ecrire(s, u"Hote"_qs, v.hote);
        c.ecrire(s, u"RepDest"_qs, v.repDest);
        c.ecrire(s, u"Port"_qs, v.port);
        c.ecrire(s, u"ChiffrementExige"_qs, v.chiffrementExige ? u"1"_qs : u"0"_qs);
        c.ecrire(s, u"ClePublique"_qs, memeServeur ? v.clePublique : QString());
    });
}

ParamServeur InfoIni::serveur() const
{
    const QString s = u"Serveur"_qs;
    ParamServeur v;
    v.base = fichier_.lireTexte(s, u"Base"_qs).trimmed();
    // When actif() is false right after Base is read, the other fields keep their defaults and the
    // vault is not read.
    if (!v.actif()) return v;
    v.hote = fichier_.lireTexte(s, u"Hote"_qs).trimmed();
    bool ok = false;
    const int port = fichier_.lireTexte(s, u"Port"_qs).trimmed().toInt(&ok);
    // The port is taken only when it parses as an integer from 1 to 65535, so "70000" or "abc"
    // leaves v.port at its default.
    if (ok && port > 0 && port < 65536) v.port = port;
    v.utilisateur = fichier_.lireTexte(s, u"Utilisateur"_qs).trimmed();
    const QString schema = fichier_.lireTexte(s, u"Schema"_qs).trimmed();
    if (!schema.isEmpty()) v.schema = schema;
    v.motPasse = CoffreSecrets(dossierProgramme_).lire(s).value_or(QString());
    return v;
}

ParamServeur lireParamServeur(const QString& texte)
{
    ParamServeur serveur;
    // PGPASSWORD from the environment is used unless a password= piece overrides it.
    serveur.motPasse = qEnvironmentVariable("PGPASSWORD");
    const QStringList morceaux = texte.split(u' ', Qt::SkipEmptyParts);
    for (const QString& morceau : morceaux) {
        const QString cle = morceau.section(u'=', 0, 0);
        // The value is everything after the first '=', so "password=a=b" gives "a=b", and a piece
        // with no '=' gets an empty value. Values cannot hold spaces, because the text is split on
        // spaces. A port that does not parse gives 0.
        const QString valeur = morceau.section(u'=', 1);
        if (cle == u"host"_qs)
            serveur.hote = valeur;
        else if (cle == u"port"_qs)
            serveur.port = valeur.toInt();
        else if (cle == u"dbname"_qs)
            serveur.base = valeur;
        else if (cle == u"user"_qs)
            serveur.utilisateur = valeur;
        else if (cle == u"password"_qs)
            serveur.motPasse = valeur;
        else if (cle == u"schema"_qs)
            serveur.schema = valeur;
        else
            throw Erreur(u"Paramètre de connexion inconnu : "_qs + cle);
    }
    if (!serveur.actif()) throw Erreur(u"La connexion ne nomme aucune base (dbname=...)."_qs);
    return serveur;
}

bool InfoIni::serveurActif() const
{
    return !fichier_.lireTexte(u"Serveur"_qs, u"Base"_qs).trimmed().isEmpty();
}

bool InfoIni::setServeur(const ParamServeur& v)
{
    const QString s = u"Serveur"_qs;
    // An inactive server stores an empty password, and every key except Base is blanked so that no
    // stale setting remains. A schema of "public" is also stored as empty.
    if (!CoffreSecrets(dossierProgramme_).ecrire(s, v.actif() ? v.motPasse : QString())) return false;
    return fichier_.modifier([&](FichierIni::Contenu& c) {
        c.ecrire(s, u"Base"_qs, v.base.trimmed());
        c.ecrire(s, u"Hote"_qs, v.actif() ? v.hote.trimmed() : QString());
        c.ecrire(s, u"Port"_qs, v.actif() ? QString::number(v.port) : QString());
        c.ecrire(s, u"Utilisateur"_qs, v.actif() ? v.utilisateur.trimmed() : QString());
        c.ecrire(s, u"Schema"_qs, v.actif() && v.schema != u"public"_qs ? v.schema.trimmed() : QString());
    });
}

QString InfoIni::siteAOuvrir(int style) const
{
    // The key carries the style number: style 2 reads SiteAOuvrir2 in the FTP section.
    return fichier_.lireTexte(sectionConnexion(Connexion::Ftp), u"SiteAOuvrir"_qs + QString::number(style));
}

QString InfoIni::progAOuvrir(int style) const
{
    return fichier_.lireTexte(sectionConnexion(Connexion::Ftp), u"ProgAOuvrir"_qs + QString::number(style));
}

bool InfoIni::setAOuvrir(int style, const QString& site, const QString& programme)
{
    const QString s = sectionConnexion(Connexion::Ftp);
    return fichier_.modifier([&](FichierIni::Contenu& c) {
        c.ecrire(s, u"SiteAOuvrir"_qs + QString::number(style), site);
        c.ecrire(s, u"ProgAOuvrir"_qs + QString::number(style), programme);
    });
}

// ---------------------------------------------------------------- network folder

QString dossierDonneesReseau(InfoIni& info, Dialogues& dialogues)
{
    QString dossier = info.dossierReseau();
    // A stored folder that is no longer a directory is reported in a warning and cleared, so that
    // it falls through to the choice dialog like an unset one. The result is empty if the user
    // picks nothing usable.
    if (!dossier.isEmpty() && !QFileInfo(dossier).isDir()) {
        dialogues.avertissement(u"Le programme ne peut pas trouver le dossier réseau suivant : "_qs + u"\n"_qs + dossier
            + u"\n"_qs + u"Veuillez en sélectionner un autre."_qs);
        dossier.clear();
    }
    if (dossier.isEmpty()) dossier = choisirDossierReseau(info, dialogues);
    return dossier;
}

QString choisirDossierReseau(InfoIni& info, Dialogues& dialogues)
{
    const QString choix = dialogues.choisirDossier(
        u"Sélectionnez le dossier réseau où sont installées vos données"_qs, info.dossierReseau());
    // A cancelled dialog or a path that is not a folder returns empty and leaves the stored folder
    // unchanged. Otherwise the cleaned path, where "/srv//donnees/" becomes "/srv/donnees", is
    // stored and returned.
    if (choix.isEmpty() || !QFileInfo(choix).isDir()) return {};
    const QString dossier = QDir::cleanPath(choix);
    info.setDossierReseau(dossier);
    return dossier;
}

} // namespace velorin
