#include "mailassist/GestionMessagerie.h"

#include "base/FichierIni.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace velorin {

// ---------------------------------------------------------------- FicMail.Ini

bool ecrireFichierMail(const QString& dossierDonnees, const QString& destinataire, const QString& objet,
    const QString& fichier, const QStringList& lignesCorps)
{
    // One value is one line of the file: a line break inside a value would start a key or a
    // section of its own. Body lines are split on each break; elsewhere a break is a space.
    static const QRegularExpression sautDeLigne(QStringLiteral("\r\n|\r|\n"));
    const auto surUneLigne = [](QString valeur) { return valeur.replace(sautDeLigne, QStringLiteral(" ")); };
    QStringList lignes;
    for (const QString& ligne : lignesCorps) lignes += ligne.split(sautDeLigne);

    FichierIni ini(QDir(dossierDonnees).filePath(QStringLiteral("FicMail.Ini")));
    return ini.modifier([&](FichierIni::Contenu& c) {
        c.effacerSection(u"Mail"_qs);
        c.effacerSection(u"Corps"_qs);
        c.ecrire(u"Mail"_qs, u"Destinataire"_qs, surUneLigne(destinataire));
        c.ecrire(u"Mail"_qs, u"Objet"_qs, surUneLigne(objet));
        c.ecrire(u"Mail"_qs, u"Fichier"_qs, surUneLigne(fichier));
        for (int i = 0; i < lignes.size(); ++i) c.ecrire(u"Corps"_qs, u"Ligne"_qs + QString::number(i), lignes.at(i));
    });
}

// ---------------------------------------------------------------- mail program handling

QString nomExecutableMissivo()
{
    return QStringLiteral("missivo");
}

GestionMessagerie::GestionMessagerie(InfoIni& info, QString dossierDonnees, Plateforme& plateforme, Horloge& horloge)
    : info_(info)
    , dossierDonnees_(std::move(dossierDonnees))
    , plateforme_(plateforme)
    , horloge_(horloge)
{
}

void GestionMessagerie::avant()
{
    reglages_ = info_.messagerie();
    redemarrer_ = false;
    if (reglages_.nomProgMail.isEmpty() || !reglages_.fermerProg) return;
    const qint64 pid = plateforme_.chercherProcessus(QFileInfo(reglages_.nomProgMail).completeBaseName());
    if (pid < 0) return;
    // A program that cannot be ended is simply not restarted.
    if (!plateforme_.terminerProcessus(pid)) return;
    horloge_.attendre(attenteFermetureMs);
    redemarrer_ = !reglages_.garderFerme;
}

void GestionMessagerie::apres()
{
    if (!redemarrer_) return;
    redemarrer_ = false;
    plateforme_.demarrer(reglages_.nomProgMail, {});
    horloge_.attendre(attenteRedemarrageMs);
    plateforme_.amenerAuPremierPlan();
}

bool GestionMessagerie::lancerAssistant(
    const QString& destinataire, const QString& objet, const QString& fichier, const QStringList& lignesCorps)
{
    // Read here too: the assistant may be started without a document handled before it.
    if (!info_.messagerie().assistant) return false;
    const QString programme = QDir(info_.dossierProgramme()).filePath(nomExecutableMissivo());
    if (!QFileInfo::exists(programme)) return false;
    // Without its hand-off the assistant would show an older mail.
    if (!ecrireFichierMail(dossierDonnees_, destinataire, objet, fichier, lignesCorps)) return false;
    // The assistant looks beside itself unless told where the data folder's file is: on a
    // network installation or another site the two differ.
    qputenv("MISSIVO_FICMAIL", QFile::encodeName(QDir(dossierDonnees_).filePath(QStringLiteral("FicMail.Ini"))));
    plateforme_.executerEtAttendre(programme, {}, horloge_);
    return true;
}

void GestionMessagerie::autourDuDocument(const std::function<void()>& produire, bool avecAssistant,
    const QString& destinataire, const QString& objet, const QString& fichier, const QStringList& lignesCorps)
{
    avant();
    if (produire) produire();
    apres();
    if (avecAssistant) lancerAssistant(destinataire, objet, fichier, lignesCorps);
}

bool GestionMessagerie::envoyerMailSysteme(
    const QString& objet, const QString& corps, const QString& a, const QString& copie, const QString& copieCachee)
{
    avant();
    const bool ok = plateforme_.envoyerMail(objet, corps, a, copie, copieCachee);
    apres();
    return ok;
}

} // namespace velorin
