// Publication of the planning: creation, FTP sending and what follows.

#include "planning/PublicationWeb.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "base/Windows1252.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSet>

namespace velorin {

namespace {

// Shown whenever a file to send is missing from the data folder, whether the planning page or any
// room's calendar.
const QString messageACreer
    = u"Vous devez tout d'abord créer le fichier à envoyer, en cliquant sur le bouton \"Créer et tester\"."_qs;

} // namespace

PublicationWeb::PublicationWeb(DMCommun& commun, AccesDonnees& acces, GestionOptions& options)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
{
}

// Builds the connection for one attempt from the parameters and this object's timeouts. The port
// comes first from a port field that parses to 1..65535, then from a port written in the host,
// then 21. Example: host "ftp.exemple.fr:2121" with an empty port field gives 2121, with port
// "990" gives 990, and a field of "70000" is ignored.
ServeurDistant PublicationWeb::serveur(const ParamConnexion& parametres) const
{
    ServeurDistant s;
    // The host may carry its port ("ftp.exemple.fr:2121"); the port field, when set, wins.
    const HoteEtPort hote = lireHoteEtPort(parametres.hote);
    s.hote = hote.hote;
    bool ok = false;
    const int port = parametres.port.trimmed().toInt(&ok);
    s.port = ok && port > 0 && port < 65536 ? port : hote.port > 0 ? hote.port : 21;
    s.utilisateur = parametres.utilisateur;
    s.motPasse = parametres.motPasse;
    s.chiffrementExige = parametres.chiffrementExige;
    s.clePublique = parametres.clePublique;
    s.delaiConnexionMs = delaiConnexionMs_;
    s.delaiInactiviteMs = delaiInactiviteMs_;
    return s;
}

// Sends the files already created in the data folder, then removes the remote files they make out
// of date. Before connecting, it checks that each file exists, that the destination folder is
// valid and that every file can be read. Any failure shows a message and returns false, except
// that a certificate the system does not trust can lead to one more attempt.
bool PublicationWeb::EnvoyerPlanningFTP(int style, const ParamConnexion& parametres)
{
    Dialogues& dialogues = commun_.services().dialogues;
    const QDir dossier(commun_.dossierDonnees());
    const bool calendriers = style == stylesPlanning::ICal;
    QStringList noms;
    bool complet = true;
    if (calendriers) {
        // The calendar of every room as it stands; a room whose calendar was never created
        // asks for "Créer et tester" first.
        try {
            // FichiersCalendriers(false) assigns no name: a room without a calendar file leaves
            // Fichier empty and marks the set incomplete.
            for (const TFichierCalendrier& f : PagesWeb(commun_, acces_, options_).FichiersCalendriers(false)) {
                if (f.Fichier.isEmpty() || !dossier.exists(f.Fichier)) complet = false;
                noms << f.Fichier;
            }
        } catch (const std::exception& e) {
            dialogues.erreur(u"Erreur pendant l'envoi FTP : "_qs + texteErreur(e));
            return false;
        }
    } else if (dossier.exists(PagesWeb::fichierPlanning())) {
        noms << PagesWeb::fichierPlanning();
        // The details script is sent only with the detailed style; other styles send the page
        // alone.
        if (style == stylesPlanning::Detaille) noms << PagesWeb::fichierDetail();
    }
    // Nothing to send, or one calendar missing, stops before any connection.
    if (noms.isEmpty() || !complet) {
        dialogues.information(messageACreer);
        return false;
    }
    if (!ClientFtp::dossierValide(parametres.repDest)) {
        dialogues.erreur(u"Erreur pendant l'envoi FTP : "_qs
            + ErreurTransfert{GenreErreurTransfert::DossierInvalide, parametres.repDest.trimmed()}.message());
        return false;
    }
    // All files are read into memory before connecting, so a read failure stops the sending before
    // anything is uploaded.
    QList<FichierAEnvoyer> fichiers;
    for (const QString& nom : noms) {
        QFile f(dossier.filePath(nom));
        if (!f.open(QIODevice::ReadOnly)) {
            dialogues.erreur(u"Erreur pendant l'envoi FTP : impossible de lire le fichier "_qs
                + QDir::toNativeSeparators(f.fileName()) + u" ("_qs + f.errorString() + u")"_qs);
            return false;
        }
        fichiers.append({nom, f.readAll()});
    }
    ParamConnexion compte = parametres;
    bool confiancePropose = false;
    // Each pass builds a new client from compte, so a public key accepted in the previous pass is
    // used by the next connection. The loop runs at most twice, because confiancePropose allows a
    // single trust question.
    for (;;) {
        ClientFtp client(serveur(compte));
        client.setProgression(progression_);
        bool reussi = client.envoyer(compte.repDest, fichiers);
        // What is published replaces what the server held: the details of an earlier detailed
        // planning, the calendar of a room that no longer exists.
        if (reussi && calendriers) {
            // Names are compared in lower case, so a remote file differing only in case from one
            // just sent is kept. Only files that EstFichierCalendrier recognises can be removed.
            QSet<QString> envoyes;
            for (const QString& nom : std::as_const(noms)) envoyes.insert(nom.toLower());
            QStringList distants;
            reussi = client.lister(compte.repDest, distants);
            QStringList perimes;
            for (const QString& nom : std::as_const(distants))
                if (EstFichierCalendrier(nom) && !envoyes.contains(nom.toLower())) perimes << nom;
            reussi = reussi && client.supprimer(compte.repDest, perimes);
        } else if (reussi && style != stylesPlanning::Detaille) {
            // Every style but the detailed one removes a details script left on the server by an
            // earlier detailed publication.
            reussi = client.supprimer(compte.repDest, {PagesWeb::fichierDetail()});
        }
        if (reussi) break;
        // A certificate the system does not trust: shown to the owner, who may trust it for
        // this server; the sending then starts again.
        if (client.erreur().genre == GenreErreurTransfert::CertificatNonReconnu && !confiancePropose) {
            confiancePropose = true;
            const ServeurDistant s = serveur(compte);
            // The server's certificate is read for the question. When none is returned, or the
            // owner refuses, the error below is shown as for any other failure.
            const auto certificat = certificatDuServeur(u"ftp://"_qs + s.hote, s);
            if (certificat
                && dialogues.question(
                    questionCertificat(u"du serveur FTP"_qs, s.hote, *certificat, !compte.clePublique.isEmpty()))) {
                compte.clePublique = certificat->clePublique;
                InfoIni& info = commun_.info();
                ParamConnexion retenu = info.connexion(InfoIni::Connexion::Ftp);
                // The accepted key is saved only when the stored FTP connection has the same host
                // and port as these parameters, so parameters that differ from the stored ones
                // leave its key untouched.
                if (retenu.hote == compte.hote && retenu.port == compte.port) {
                    retenu.clePublique = compte.clePublique;
                    info.setConnexion(InfoIni::Connexion::Ftp, retenu);
                }
                continue;
            }
        }
        dialogues.erreur(u"Erreur pendant l'envoi FTP : "_qs + client.erreur().message());
        return false;
    }
    dialogues.information(u"L'envoi s'est terminé sans erreur."_qs);
    return true;
}

// Creates the files, then either sends them or says where they were written, then runs the
// after-send action when it is configured. A creation failure returns false with no message of its
// own.
bool PublicationWeb::PublierPlanning(
    const TOptionsPlanning& options, const TOptionsExportPlan& export_, bool envoyer, const ParamConnexion& parametres)
{
    Dialogues& dialogues = commun_.services().dialogues;
    const QString dossier = QDir::toNativeSeparators(commun_.dossierDonnees());
    PagesWeb pages(commun_, acces_, options_);
    const bool calendriers = export_.Style == stylesPlanning::ICal;
    TOptionsPlanning o = options;
    // Calendars are built from a copy with Anonyme cleared; the caller's options stay unchanged.
    if (calendriers) o.Anonyme = false;
    if (!(calendriers ? pages.CreerCalendriersICal(o) : pages.CreerPlanningHtml(o, export_))) return false;
    // EnvoyerPlanningFTP shows its own outcome, and its result does not change the value returned
    // here. The after-send action runs either way.
    if (envoyer)
        EnvoyerPlanningFTP(export_.Style, parametres);
    else if (calendriers)
        dialogues.information(u"Les fichiers calendriers ont été créés avec succès.\nVous pouvez les trouver dans le "
                              u"dossier : \n"_qs
            + dossier);
    else
        dialogues.information(u"Le fichier planning a été créé avec succès.\nVous pouvez le trouver dans le dossier : "
                              u"\n"_qs
            + dossier);
    if (export_.ApresEnvoi) ActionApresEnvoi(export_.SiteAOuvrir, export_.ProgAOuvrir);
    return true;
}

// Opens the site and starts the program, each only when its trimmed text is not empty.
// QProcess::splitCommand honours quotes: "\"mon programme\" -v" gives the executable "mon
// programme" and the argument "-v". A failed start shows the whole command line.
void PublicationWeb::ActionApresEnvoi(const QString& site, const QString& programme)
{
    Services& services = commun_.services();
    if (!site.trimmed().isEmpty()) services.plateforme.ouvrir(site.trimmed());
    if (!programme.trimmed().isEmpty()) {
        // A command line split as a shell would, but started without one.
        QStringList morceaux = QProcess::splitCommand(programme.trimmed());
        if (morceaux.isEmpty()) return;
        const QString executable = morceaux.takeFirst();
        if (!services.plateforme.demarrer(executable, morceaux))
            services.dialogues.erreur(u"Impossible de lancer le programme : "_qs + programme.trimmed());
    }
}

// The period of an automatic publication. indexMaj 1 to 12 ends it at the end of a month: 1 means
// the current month and n the month n - 1 ahead, so on 15 March, 3 gives 31 May. Any other value
// ends it on 31 December. Style 0 starts today, and every other style starts on the first of the
// month.
TOptionsPlanning PublicationWeb::periodeDepuisPlanning(int style, int indexMaj, const QDate& aujourdhui)
{
    TOptionsPlanning o;
    o.DateDeb = aujourdhui;
    const QDate premier(aujourdhui.year(), aujourdhui.month(), 1);
    if (indexMaj >= 1 && indexMaj <= 12) {
        const QDate mois = premier.addMonths(indexMaj == 1 ? 0 : indexMaj - 1);
        o.DateFin = QDate(mois.year(), mois.month(), mois.daysInMonth());
    } else {
        o.DateFin = QDate(aujourdhui.year(), 12, 31);
    }
    if (style > 0) o.DateDeb = premier;
    o.NbChambresParPartie = -1;
    return o;
}

// Rebuilds the creation options from the screen's saved layout, then creates the files and sends
// them. Without at least rows 0 and 1 there are no saved choices and nothing is published. The
// connection parameters are asked for only after the layout has been found.
bool PublicationWeb::PublierDepuisPlanning(
    int style, int indexMaj, const std::function<ParamConnexion()>& obtenirParametres)
{
    DMCommun& commun = commun_;
    Dialogues& dialogues = commun.services().dialogues;
    const auto rangs = commun.disposition().LireDisposition(cleEcran());
    if (!rangs || rangs->size() < 2) {
        dialogues.information(
            u"Avant d'envoyer le planning sur internet automatiquement, vous devez définir les options "
            u"de création et les paramètres d'envoi dans Séjours / envoyer du planning sur internet"_qs);
        return false;
    }
    TOptionsExportPlan e;
    const TDisposition& r1 = rangs->at(1);
    // Row 1 holds flags, 1 meaning on: titles, legend, text, text on top, then the line thickness.
    e.AvecTitres = r1.PosX == 1;
    e.AvecLegende = r1.PosY == 1;
    e.AvecTexte = r1.Larg == 1;
    e.TexteEnHaut = r1.Haut == 1;
    e.EpaisseurTrait = r1.Autre;
    bool avecCapacite = false;
    // Row 2 is optional. Without it, Style stays 0 and the style argument is unused, names and
    // capacity stay off, and there is no after-send action.
    if (rangs->size() > 2) {
        const TDisposition& r2 = rangs->at(2);
        e.Style = style;
        e.AvecNoms = r2.PosY == 1;
        avecCapacite = r2.Larg == 1;
        e.ApresEnvoi = r2.Haut != 0;
        // Contact details are published only together with names.
        e.AvecCoordonnees = e.AvecNoms && r2.Autre == 1;
    }
    if (e.ApresEnvoi) {
        e.SiteAOuvrir = commun.info().siteAOuvrir(e.Style);
        e.ProgAOuvrir = commun.info().progAOuvrir(e.Style);
    }
    e.TexteAccompagnement = LireTexteAccompagnement();
    const TCouleurs& c = commun.couleurs();
    e.CouleurLibre = CouleurHtml(c[17]);
    e.CouleurOccupe = CouleurHtml(c[18]);
    e.CouleurTitre = CouleurHtml(c[20]);
    e.CouleurFond = CouleurHtml(c[15]);
    e.CouleurTexte = CouleurHtml(c[16]);
    e.CouleurCadre = CouleurHtml(c[19]);
    e.FichierHtml = QDir(commun.dossierDonnees()).filePath(PagesWeb::fichierPlanning());
    TOptionsPlanning o = periodeDepuisPlanning(e.Style, indexMaj, commun.services().horloge.aujourdhui());
    o.AvecCapacite = avecCapacite;
    // Anonymity follows the names choice, and remarks are read only for the detailed style.
    o.Anonyme = !e.AvecNoms;
    o.Observations = e.Style == stylesPlanning::Detaille;
    const ParamConnexion parametres = obtenirParametres();
    // User, password and host must all be set; when this check refuses, no file has been created
    // yet.
    if (parametres.utilisateur.isEmpty() || parametres.motPasse.isEmpty() || parametres.hote.isEmpty()) {
        dialogues.information(
            u"Les paramètres de connexion à internet sont incorrects, l'envoi ne peut pas être réalisé."_qs);
        return false;
    }
    return PublierPlanning(o, e, true, parametres);
}

// Returns empty when the file cannot be opened. A leading UTF-8 byte order mark is dropped. The
// bytes are taken as UTF-8 only when decoding and encoding again gives them back unchanged,
// otherwise as Windows-1252. Example: a lone byte 0xE9 is not valid UTF-8, so it does not
// round-trip and is read as "é".
QString PublicationWeb::LireTexteAccompagnement()
{
    QFile f(QDir(commun_.dossierDonnees()).filePath(fichierTexte()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray octets = f.readAll();
    if (octets.startsWith("\xEF\xBB\xBF")) octets.remove(0, 3);
    const QString utf8 = QString::fromUtf8(octets);
    return utf8.toUtf8() == octets ? utf8 : depuisWindows1252(octets);
}

// Line breaks become CR LF. CR LF is first reduced to LF so the second replacement does not double
// it, and "a\r\nb\nc" becomes "a\r\nb\r\nc". The text is written as UTF-8 without a byte order
// mark through QSaveFile, which replaces the file only when commit succeeds. Otherwise the
// previous file stays and an error is shown.
bool PublicationWeb::EnregistrerTexteAccompagnement(const QString& texte)
{
    QString lignes = texte;
    lignes.replace(u"\r\n"_qs, u"\n"_qs);
    lignes.replace(u"\n"_qs, u"\r\n"_qs);
    QSaveFile f(QDir(commun_.dossierDonnees()).filePath(fichierTexte()));
    if (f.open(QIODevice::WriteOnly) && f.write(lignes.toUtf8()) == lignes.toUtf8().size() && f.commit()) return true;
    commun_.services().dialogues.erreur(
        u"Impossible d'écrire le fichier "_qs + fichierTexte() + u" : "_qs + f.errorString());
    return false;
}

} // namespace velorin
