// Publication of the planning, sent to a real FTP server (pyftpdlib on 127.0.0.1).

#include "PensionWeb.h"

#include "planning/PublicationWeb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A socket listening on 127.0.0.1: the system accepts connections on it, and nobody ever
// answers them.
class Ecoute {
public:
    // Binds loopback with port 0 left by the zeroed address, so the system picks a free port.
    // getsockname then reads that port back, and port stays 0 if any step fails. Since accept is
    // never called, connections wait in the backlog of 8 and get no greeting.
    Ecoute()
    {
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof adresse;
        if (bind(descripteur_, reinterpret_cast<sockaddr*>(&adresse), taille) == 0 && listen(descripteur_, 8) == 0
            && getsockname(descripteur_, reinterpret_cast<sockaddr*>(&adresse), &taille) == 0)
            port = ntohs(adresse.sin_port);
    }
    ~Ecoute() { close(descripteur_); }
    Ecoute(const Ecoute&) = delete;
    Ecoute& operator=(const Ecoute&) = delete;
    int port = 0;

private:
    // The socket is created by this initializer, before the constructor body binds it.
    int descripteur_ = socket(AF_INET, SOCK_STREAM, 0);
};

int portFerme()
{
    // The listener is destroyed at the end of this statement, so the returned port has no listener
    // behind it.
    return Ecoute().port; // closed when it goes
}

struct Publication : PensionWeb {
    // Short delays keep each failure case in EchecsDEnvoi under its 15-second bound.
    Publication() { publication.setDelais(3000, 2000); }
    bool publier(int style, const ParamConnexion& compte)
    {
        // Dialogs are cleared first, so messages() holds only this publication's texts.
        env.dialogues.vider();
        // The period is July 2026. true asks for the FTP send as well, while false only creates
        // the files, as in FichierAbsentEtActionApresEnvoi.
        return publication.PublierPlanning(periode("2026-07-01", "2026-07-31"), exportation(style), true, compte);
    }
    QStringList messages() const { return env.dialogues.textes(); }
    PublicationWeb publication{velorin.commun(), velorin.acces(), velorin.options()};
};

} // namespace

TEST(PublicationWeb, EnvoisAnonymeEtAvecUtilisateur)
{
    ServeurFtp serveur;
    ASSERT_GT(serveur.port, 0);
    Publication p;

    // Anonymous, first publication, into the log-in folder.
    ParamConnexion anonyme = serveur.compte();
    // With an empty user and password the login is anonymous, and the file lands in the server's
    // anonyme folder.
    anonyme.utilisateur.clear();
    anonyme.motPasse.clear();
    ASSERT_TRUE(p.publier(stylesPlanning::EnColonnes, anonyme));
    EXPECT_EQ(p.messages(), QStringList{u"L'envoi s'est terminé sans erreur."_qs});
    EXPECT_EQ(lireFichier(serveur.chemin(u"anonyme/planning.html"_qs)), lireFichier(p.fichier(u"planning.html"_qs)));

    // A user, a destination folder; style 5 twice: the second replaces the first.
    QDir().mkpath(serveur.chemin(u"velorin/www/été"_qs));
    for (int fois = 0; fois < 2; ++fois) {
        // The second pass renames a contact, so a replaced page differs from the first one.
        if (fois == 1) p.sql("UPDATE Contact SET Nom = 'Dupont' WHERE Identifiant = ?", {p.martin});
        ASSERT_TRUE(p.publier(stylesPlanning::Detaille, serveur.compte(u"www/été"_qs)));
        EXPECT_EQ(p.messages(), QStringList{u"L'envoi s'est terminé sans erreur."_qs});
        for (const QString& nom : {u"planning.html"_qs, u"affdetail.js"_qs})
            EXPECT_EQ(lireFichier(serveur.chemin(u"velorin/www/été/"_qs + nom)), lireFichier(p.fichier(nom))) << fois;
    }
    EXPECT_TRUE(lireFichier(serveur.chemin(u"velorin/www/été/planning.html"_qs)).contains("Dupont"));
    EXPECT_FALSE(lireFichier(serveur.chemin(u"velorin/www/été/affdetail.js"_qs)).contains("Dupont"))
        << "names in the page's cells only";

    // Calendars: one per room, "A/B" among them; the old calendar of a deleted room leaves the
    // data folder and the server, a file that is not a calendar of ours stays.
    p.sql("UPDATE prestation SET Nom = 'A/B' WHERE Identifiant = ?", {p.verte});
    // A leftover calendar of a room that no longer exists sits both locally and on the server.
    // agenda.ics is an unrelated file that must survive.
    ecrireFichier(p.fichier(u"zenda-Ancienne-1-calendar.ICS"_qs), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    ecrireFichier(serveur.chemin(u"velorin/zenda-Ancienne-1-calendar.ICS"_qs), "ancien");
    ecrireFichier(serveur.chemin(u"velorin/agenda.ics"_qs), "autre");
    ASSERT_TRUE(p.publier(stylesPlanning::ICal, serveur.compte()));
    EXPECT_EQ(p.messages(), QStringList{u"L'envoi s'est terminé sans erreur."_qs});
    const QList<TFichierCalendrier> publies
        = PagesWeb(p.velorin.commun(), p.velorin.acces(), p.velorin.options()).FichiersCalendriers(false);
    ASSERT_EQ(publies.size(), 3);
    for (const TFichierCalendrier& f : publies)
        EXPECT_EQ(lireFichier(serveur.chemin(u"velorin/"_qs + f.Fichier)), lireFichier(p.fichier(f.Fichier)))
            << f.Fichier.toStdString();
    EXPECT_FALSE(QFile::exists(p.fichier(u"zenda-Ancienne-1-calendar.ICS"_qs)));
    EXPECT_FALSE(QFile::exists(serveur.chemin(u"velorin/zenda-Ancienne-1-calendar.ICS"_qs)));
    EXPECT_EQ(lireFichier(serveur.chemin(u"velorin/agenda.ics"_qs)), "autre");
    // Four files remain: the three calendars and agenda.ics.
    EXPECT_EQ(QDir(serveur.chemin(u"velorin"_qs)).entryList(QDir::Files | QDir::Hidden).size(), 4)
        << "no temporary file left";
}

// What is published replaces what the server held; a folder above the log-in one is refused; the
// port may be written after the host.
TEST(PublicationWeb, CeQuiEstPublieRemplaceLeServeur)
{
    ServeurFtp serveur;
    ASSERT_GT(serveur.port, 0);
    Publication p;
    ASSERT_TRUE(p.publier(stylesPlanning::Detaille, serveur.compte()));
    ASSERT_TRUE(QFile::exists(serveur.chemin(u"velorin/affdetail.js"_qs)));
    // Switching to the month-by-month style must delete the detailed style's script from the
    // server.
    ASSERT_TRUE(p.publier(stylesPlanning::MoisParMois, serveur.compte()));
    EXPECT_EQ(p.messages(), QStringList{u"L'envoi s'est terminé sans erreur."_qs});
    EXPECT_FALSE(QFile::exists(serveur.chemin(u"velorin/affdetail.js"_qs))) << "the details of the old style are gone";
    EXPECT_EQ(lireFichier(serveur.chemin(u"velorin/planning.html"_qs)), lireFichier(p.fichier(u"planning.html"_qs)));
    // Once more, with nothing left to delete.
    ASSERT_TRUE(p.publier(stylesPlanning::EnColonnes, serveur.compte()));
    EXPECT_EQ(p.messages(), QStringList{u"L'envoi s'est terminé sans erreur."_qs});

    // "www/../../sortie" used to lose its ".." parts and land in "sortie".
    QDir().mkpath(serveur.chemin(u"velorin/sortie"_qs));
    // Each destination that climbs above the log-in folder is refused with a message. publier
    // still returns true because the files were created locally, and sortie stays empty.
    for (const QString& dossier : {u"www/../../sortie"_qs, u".."_qs, u"/../sortie"_qs}) {
        ASSERT_TRUE(p.publier(stylesPlanning::EnColonnes, serveur.compte(dossier))) << "the files are created";
        ASSERT_EQ(p.messages().size(), 1);
        EXPECT_TRUE(p.messages().first().startsWith(
            u"Erreur pendant l'envoi FTP : le dossier de destination ne peut pas contenir « .. »"_qs))
            << p.messages().first().toStdString();
    }
    EXPECT_TRUE(QDir(serveur.chemin(u"velorin/sortie"_qs)).isEmpty());

    // "Exiger une connexion chiffrée" against a server without TLS: nothing sent, the choice named.
    ParamConnexion chiffre = serveur.compte();
    // The page is removed first, so its absence afterwards proves nothing was sent.
    chiffre.chiffrementExige = true;
    QFile::remove(serveur.chemin(u"velorin/planning.html"_qs));
    ASSERT_TRUE(p.publier(stylesPlanning::EnColonnes, chiffre));
    ASSERT_EQ(p.messages().size(), 1);
    EXPECT_TRUE(p.messages().first().startsWith(
        u"Erreur pendant l'envoi FTP : le serveur ne propose pas de connexion chiffrée"_qs))
        << p.messages().first().toStdString();
    EXPECT_FALSE(QFile::exists(serveur.chemin(u"velorin/planning.html"_qs)));

    // The port written after the host, as providers give it; the port field, when set, wins.
    ParamConnexion hote = serveur.compte();
    hote.hote = u"127.0.0.1:"_qs + hote.port;
    hote.port.clear();
    QFile::remove(serveur.chemin(u"velorin/planning.html"_qs));
    ASSERT_TRUE(p.publier(stylesPlanning::EnColonnes, hote));
    EXPECT_EQ(p.messages(), QStringList{u"L'envoi s'est terminé sans erreur."_qs});
    EXPECT_TRUE(QFile::exists(serveur.chemin(u"velorin/planning.html"_qs)));
    const struct {
        const char* saisie;
        const char* hote;
        int port;
        bool valide;
    } cas[] = {
        {"ftp.exemple.fr", "ftp.exemple.fr", 0, true},
        {" ftp.exemple.fr:2121 ", "ftp.exemple.fr", 2121, true},
        {"ftp://ftp.exemple.fr:21/www/", "ftp.exemple.fr", 21, true},
        {"[::1]:2121", "[::1]", 2121, true},
        {"[::1]", "[::1]", 0, true},
        {"ftp.exemple.fr:99999", "ftp.exemple.fr", 0, false},
        {"ftp.exemple.fr:abc", "ftp.exemple.fr", 0, false},
    };
    for (const auto& k : cas) {
        const HoteEtPort lu = lireHoteEtPort(QString::fromUtf8(k.saisie));
        EXPECT_EQ(lu.hote, QString::fromUtf8(k.hote)) << k.saisie;
        EXPECT_EQ(lu.port, k.port) << k.saisie;
        EXPECT_EQ(lu.valide, k.valide) << k.saisie;
    }
    // The third field is the host and the fifth the port. An explicit port wins, then the port in
    // the host, then 21.
    EXPECT_EQ(p.publication.serveur({{}, {}, u"h:2121"_qs, {}, u"2222"_qs}).port, 2222);
    EXPECT_EQ(p.publication.serveur({{}, {}, u"h:2121"_qs, {}, {}}).port, 2121);
    EXPECT_EQ(p.publication.serveur({{}, {}, u"h"_qs, {}, {}}).port, 21);
}

TEST(PublicationWeb, EchecsDEnvoi)
{
    ServeurFtp serveur;
    ASSERT_GT(serveur.port, 0);
    // A server that accepts the connection and never says a word.
    Ecoute muet;
    Publication p;
    ASSERT_TRUE(p.publier(stylesPlanning::EnColonnes, serveur.compte()));
    // Every failed attempt must leave this earlier page untouched on the server.
    const QByteArray precedent = lireFichier(serveur.chemin(u"velorin/planning.html"_qs));
    // The rename makes any page that did get through differ from the saved one.
    p.sql("UPDATE Contact SET Nom = 'Dupont' WHERE Identifiant = ?", {p.martin});

    ParamConnexion fermeture = serveur.compte();
    fermeture.port = QString::number(portFerme());
    ParamConnexion mauvais = serveur.compte();
    mauvais.motPasse = u"faux"_qs;
    ParamConnexion silencieux = serveur.compte();
    silencieux.port = QString::number(muet.port);
    const struct {
        const char* cas;
        ParamConnexion compte;
        QString raison;
    } cas[] = {
        {"port fermé", fermeture, u"le serveur est injoignable"_qs},
        {"mot de passe", mauvais, u"le nom d'utilisateur ou le mot de passe a été refusé"_qs},
        {"dossier", serveur.compte(u"absent"_qs), u"le dossier de destination a été refusé par le serveur"_qs},
        {"muet", silencieux, u"le serveur n'a pas répondu dans le délai"_qs},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        QElapsedTimer chrono;
        chrono.start();
        // Each failure must finish within 15 s with exactly one message giving its reason.
        EXPECT_TRUE(p.publier(stylesPlanning::EnColonnes, k.compte)) << "the files are created";
        EXPECT_LT(chrono.elapsed(), 15000);
        ASSERT_EQ(p.messages().size(), 1);
        EXPECT_TRUE(p.messages().first().startsWith(u"Erreur pendant l'envoi FTP : "_qs + k.raison))
            << p.messages().first().toStdString();
        EXPECT_EQ(lireFichier(serveur.chemin(u"velorin/planning.html"_qs)), precedent);
    }
}

TEST(PublicationWeb, FichierAbsentEtActionApresEnvoi)
{
    Publication p;
    // Nothing has been created yet, so both the HTML style and the calendar style give the same
    // message.
    p.publication.EnvoyerPlanningFTP(stylesPlanning::EnColonnes, {});
    p.publication.EnvoyerPlanningFTP(stylesPlanning::ICal, {});
    EXPECT_EQ(p.messages(),
        QStringList(2,
            u"Vous devez tout d'abord créer le fichier à envoyer, en cliquant sur le bouton "
            u"\"Créer et tester\"."_qs));

    // Created only; then the site is opened and the program started without a shell.
    TOptionsExportPlan e = PensionWeb::exportation(stylesPlanning::EnColonnes);
    // After the creation, the trimmed site is opened. The program text is split with its quotes
    // into a program and its arguments.
    e.ApresEnvoi = true;
    e.SiteAOuvrir = u" https://exemple.fr/planning.html "_qs;
    e.ProgAOuvrir = u"\"/opt/mon navigateur/nav\" --page \"a b\" ; rm -rf x"_qs;
    p.env.dialogues.vider();
    // false creates the files only. The message then names the data folder with native separators.
    ASSERT_TRUE(p.publication.PublierPlanning(p.periode("2026-07-01", "2026-07-31"), e, false, {}));
    EXPECT_EQ(p.messages(),
        QStringList{u"Le fichier planning a été créé avec succès.\nVous pouvez le trouver dans le "
                    u"dossier : \n"_qs
            + QDir::toNativeSeparators(p.commun.dossierDonnees())});
    EXPECT_EQ(p.env.plateforme.ouverts, QStringList{u"https://exemple.fr/planning.html"_qs});
    ASSERT_EQ(p.env.plateforme.demarres.size(), 1);
    EXPECT_EQ(p.env.plateforme.demarres.first(), u"/opt/mon navigateur/nav"_qs);
    EXPECT_EQ(p.env.plateforme.argumentsDemarres.first(),
        (QStringList{u"--page"_qs, u"a b"_qs, u";"_qs, u"rm"_qs, u"-rf"_qs, u"x"_qs}))
        << "arguments for the program itself, no shell to read \";\"";
}

TEST(PublicationWeb, PeriodeDepuisLePlanning)
{
    const QDate aujourdhui = jour("2026-11-15");
    const struct {
        int style;
        int index;
        const char* debut;
        const char* fin;
    } cas[] = {
        {0, 0, "2026-11-15", "2026-12-31"},
        {0, 1, "2026-11-15", "2026-11-30"},
        {0, 2, "2026-11-15", "2026-12-31"},
        {0, 3, "2026-11-15", "2027-01-31"},
        {0, 4, "2026-11-15", "2027-02-28"},
        {0, 12, "2026-11-15", "2027-10-31"},
        {1, 0, "2026-11-01", "2026-12-31"},
        {5, 1, "2026-11-01", "2026-11-30"},
        {6, 5, "2026-11-01", "2027-03-31"},
    };
    // Style 0 starts today; the other styles shown start on the first of the month. Index n ≥ 1
    // ends on the last day of the month n - 1 after the current one, for example 12 gives October
    // 2027. Index 0 ends like index 2, on 31 December.
    for (const auto& k : cas) {
        const TOptionsPlanning o = PublicationWeb::periodeDepuisPlanning(k.style, k.index, aujourdhui);
        EXPECT_EQ(o.DateDeb, jour(k.debut)) << k.style << " " << k.index;
        EXPECT_EQ(o.DateFin, jour(k.fin)) << k.style << " " << k.index;
    }
}

TEST(PublicationWeb, DepuisLePlanning)
{
    ServeurFtp serveur;
    Publication p;
    int demandes = 0;
    // Counts how many times the connection settings are asked for.
    const auto compte = [&] {
        ++demandes;
        return serveur.compte();
    };
    // Nothing saved by the export screen: the message, nothing created.
    EXPECT_FALSE(p.publication.PublierDepuisPlanning(stylesPlanning::EnColonnes, 0, compte));
    EXPECT_EQ(p.messages(),
        QStringList{u"Avant d'envoyer le planning sur internet automatiquement, vous devez définir "
                    u"les options de création et les paramètres d'envoi dans Séjours / envoyer du "
                    u"planning sur internet"_qs});
    EXPECT_FALSE(QFile::exists(p.fichier(u"planning.html"_qs)));
    EXPECT_EQ(demandes, 0);

    // Saving the export screen's layout under cleEcran is what lets publication from the planning
    // proceed. setAOuvrir gives the site to open for the detailed style.
    p.commun.disposition().EnregistrerDisposition(
        PublicationWeb::cleEcran(), {{10, 10, 600, 500, 0}, {1, 1, 1, 0, 2}, {3, 1, 1, 1, -1}});
    p.commun.info().setAOuvrir(stylesPlanning::Detaille, u"https://exemple.fr"_qs, QString());
    ecrireFichier(p.fichier(PublicationWeb::fichierTexte()), QByteArray("Tarifs \xe9t\xe9 : voir le site"));
    p.env.dialogues.vider();
    // Index 1 publishes the current month only, which the page shows as July 2026 with no August.
    ASSERT_TRUE(p.publication.PublierDepuisPlanning(stylesPlanning::Detaille, 1, compte));
    EXPECT_EQ(p.messages(), QStringList{u"L'envoi s'est terminé sans erreur."_qs});
    const QByteArray page = lireFichier(serveur.chemin(u"velorin/planning.html"_qs));
    EXPECT_EQ(page, lireFichier(p.fichier(u"planning.html"_qs)));
    EXPECT_TRUE(page.contains("<td align=\"center\" class=\"titrecol\">Observations</td>"));
    EXPECT_TRUE(page.contains("Tarifs &eacute;t&eacute; : voir le site")) << "Windows-1252 text read";
    EXPECT_TRUE(page.contains("cellspacing=\"1\">")); // the detailed table
    EXPECT_TRUE(page.contains("<option value=\"mois202607\">juillet 2026</option>"));
    EXPECT_FALSE(page.contains("mois202608")) << "the current month only";
    EXPECT_EQ(p.env.plateforme.ouverts, QStringList{u"https://exemple.fr"_qs});

    // Incomplete settings: the message, nothing sent.
    p.env.dialogues.vider();
    // Empty connection settings from the callback stop the send with the message.
    EXPECT_FALSE(p.publication.PublierDepuisPlanning(stylesPlanning::EnColonnes, 0, [] { return ParamConnexion{}; }));
    EXPECT_EQ(p.messages(),
        QStringList{u"Les paramètres de connexion à internet sont incorrects, l'envoi ne peut pas être réalisé."_qs});
}
