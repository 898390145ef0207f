/*
 * Builds and shows the program's printouts. Edition holds the common part. It picks the dialogs
 * and platform: those set with definirServices, otherwise those of the screen the parent belongs
 * to, otherwise program-wide ones. It picks the printer: the one set, otherwise one system printer
 * that all printouts share. It then runs the modal preview, or prints directly and reports a
 * failure. EditionListe turns a list model's grid into an HTML table or a ListeGroupee,
 * EditionGroupee previews or prints a ListeGroupee it is given, and EditionEtat lays out a report
 * once and keeps that layout until a text changes.
 */
#include "ui/Edition.h"

#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Services.h"
#include "editions/EtatListe.h"
#include "editions/ListeGroupee.h"
#include "editions/Rendu.h"
#include "editions/screens/ApercuEtat.h"
#include "editions/screens/ImprimanteQt.h"
#include "ui/DialoguesQt.h"
#include "ui/ModeleListe.h"
#include "ui/T_FrmPI.h"

#include <QPainter>
#include <QTextDocument>

namespace velorin {

namespace {

// The services of the screen a printout is asked from; the program's own outside any screen.
Services servicesDe(QWidget* parent)
{
    // Walks up the parent chain to the first T_FrmPI, so the nearest enclosing screen supplies the
    // services.
    for (QWidget* w = parent; w; w = w->parentWidget())
        if (auto* ecran = qobject_cast<T_FrmPI*>(w)) return ecran->contexte().services;
    // Function-local statics, built on first use and shared by every printout asked from outside a
    // screen.
    static DialoguesQt dialogues;
    static HorlogeSysteme horloge;
    static PlateformeSysteme plateforme;
    return {dialogues, horloge, plateforme};
}

Imprimante& imprimanteSysteme()
{
    // One printer object for the whole run, used by every printout that has no printer of its own.
    static ImprimanteQt imprimante;
    return imprimante;
}

} // namespace

Services Edition::servicesPour(QWidget* parent) const
{
    // Services given with definirServices win over anything found through the parent.
    return services_ ? *services_ : servicesDe(parent);
}

void Edition::afficherApercu(
    std::shared_ptr<const Rendu> rendu, const QString& titre, QWidget* parent, const MailEdition& mail)
{
    Services services = servicesPour(parent);
    ApercuEtat apercu(std::move(rendu), titre, services.dialogues, services.plateforme,
        imprimante_ ? *imprimante_ : imprimanteSysteme(), parent);
    apercu.definirMail(mail);
    apercu.exec();
}

bool Edition::imprimerPages(const Rendu& rendu, const QString& titre, QWidget* parent)
{
    Imprimante& imprimante = imprimante_ ? *imprimante_ : imprimanteSysteme();
    QString erreur;
    if (imprimante.imprimer(
            titre, rendu.miseEnPage(), rendu.nombrePages(),
            [&rendu](QPainter& peintre, int page) { rendu.peindrePage(peintre, page); }, &erreur))
        return true;
    // When the printer reports no error text, a generic message is shown instead.
    servicesPour(parent).dialogues.erreur(erreur.isEmpty() ? u"Le document n'a pas pu être imprimé."_qs : erreur);
    return false;
}

EditionListe::EditionListe(const ModeleListe& modele)
    : modele_(modele)
{
}

void EditionListe::definirTexte(const QString& libelle, const QString& texte)
{
    // The label is compared case-insensitively, so 'titre' also sets the title; any other label is
    // ignored.
    if (libelle.compare(libelleTitre(), Qt::CaseInsensitive) == 0) titre_ = texte;
}

bool EditionListe::paysage() const
{
    int largeur = 0;
    // A column without a width counts as 100. Five columns of 150 make 750, which is above 700, so
    // the list goes landscape.
    for (const ColonneAffichee& c : modele_.colonnesGrille()) largeur += c.largeur > 0 ? c.largeur : 100;
    return largeur > 700;
}

std::unique_ptr<QTextDocument> EditionListe::document() const
{
    const auto& colonnes = modele_.colonnesGrille();
    QString html = QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 9pt;\">");
    // The title and every cell are HTML-escaped, so text holding '<' or '&' prints as it is.
    if (!titre_.isEmpty()) html += QStringLiteral("<h2 style=\"font-size: 14pt;\">%1</h2>").arg(titre_.toHtmlEscaped());
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\" "
                           "style=\"border-collapse: collapse; border-color: #808080;\"><thead><tr>");
    for (const ColonneAffichee& c : colonnes)
        html += QStringLiteral("<th bgcolor=\"#E0E0E0\" align=\"left\">%1</th>").arg(c.titre.toHtmlEscaped());
    html += QStringLiteral("</tr></thead>");
    for (int ligne = 0; ligne < modele_.rowCount(); ++ligne) {
        html += QStringLiteral("<tr>");
        for (const ColonneAffichee& c : colonnes) {
            // -1 when the grid column has no source field; the column is then treated as text and
            // -1 is passed as it is to texte.
            const int index = modele_.indexSource(c.nomChamp);
            const TypeColonne type = index >= 0 ? modele_.colonnesSource().at(index).type : TypeColonne::Texte;
            const bool droite = type == TypeColonne::Entier || type == TypeColonne::Reel;
            html += QStringLiteral("<td%1>%2</td>")
                        .arg(droite ? QStringLiteral(" align=\"right\"") : QString(),
                            modele_.texte(ligne, index).toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    return document;
}

ListeGroupee EditionListe::liste() const
{
    ListeGroupee liste;
    liste.titre = titre_;
    liste.paysage = paysage();
    const auto& colonnes = modele_.colonnesGrille();
    std::vector<int> index;
    for (const ColonneAffichee& c : colonnes) {
        const int i = modele_.indexSource(c.nomChamp);
        const TypeColonne type = i >= 0 ? modele_.colonnesSource().at(i).type : TypeColonne::Texte;
        const bool droite = type == TypeColonne::Entier || type == TypeColonne::Reel;
        liste.colonnes.push_back(
            {c.titre, {}, c.largeur > 0 ? double(c.largeur) : 100.0, false, droite ? Qt::AlignRight : Qt::AlignLeft});
        index.push_back(i);
    }
    // The texts the grid shows, so that the paper reads like the screen.
    GroupeListe groupe;
    groupe.lignes.reserve(static_cast<size_t>(modele_.rowCount()));
    for (int ligne = 0; ligne < modele_.rowCount(); ++ligne) {
        QVariantList valeurs;
        for (const int i : index) valeurs.append(modele_.texte(ligne, i));
        groupe.lignes.push_back(std::move(valeurs));
    }
    liste.groupes.push_back(std::move(groupe));
    return liste;
}

void EditionListe::apercu(QWidget* parent)
{
    // A fresh ListeGroupee and layout are built from the model on each call, so the preview shows
    // the rows as they are now.
    afficherApercu(renduListe(liste()), titre_, parent);
}

EditionGroupee::EditionGroupee(ListeGroupee liste)
    : liste_(std::move(liste))
{
}

void EditionGroupee::definirTexte(const QString& libelle, const QString& texte)
{
    if (libelle.compare(libelleTitre(), Qt::CaseInsensitive) == 0)
        liste_.titre = texte;
    else if (libelle.compare(libelleSousTitre(), Qt::CaseInsensitive) == 0)
        liste_.sousTitre = texte;
}

void EditionGroupee::apercu(QWidget* parent)
{
    afficherApercu(renduListe(liste_), liste_.titre, parent);
}

void EditionGroupee::imprimer(QWidget* parent)
{
    // A fresh layout is made on each call, and it is not kept.
    imprimerPages(*renduListe(liste_), liste_.titre, parent);
}

} // namespace velorin

namespace velorin {

EditionEtat::EditionEtat(Etat etat, DonneesEtat donnees, QString titre, Gestionnaires gestionnaires)
    : etat_(std::move(etat))
    , donnees_(std::move(donnees))
    , titre_(std::move(titre))
    , gestionnaires_(std::move(gestionnaires))
{
}

void EditionEtat::definirTexte(const QString& libelle, const QString& texte)
{
    etat_.definirTexte(libelle, texte);
    // Drops the stored layout, so the next call to rendu lays the report out again with the new
    // text.
    rendu_.reset();
}

const Rendu& EditionEtat::rendu()
{
    // The layout is made on first use and shared, so the preview can hold on to it.
    if (!rendu_) rendu_ = std::make_shared<const Rendu>(etat_, donnees_, gestionnaires_);
    return *rendu_;
}

void EditionEtat::apercu(QWidget* parent)
{
    // Called only so that rendu_ is filled before the pointer is handed to the preview.
    rendu();
    afficherApercu(rendu_, titre_, parent, mail_);
}

bool EditionEtat::imprimer(QWidget* parent)
{
    return imprimerPages(rendu(), titre_, parent);
}

} // namespace velorin
