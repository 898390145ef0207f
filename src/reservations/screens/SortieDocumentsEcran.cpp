/*
 * Sends a ready document to a preview window or to a printer, and, for a scope, redirects the data
 * module's document output to these screens. The printer is a process-wide ImprimanteQt unless
 * remplacerImprimante has installed another. SortieDocumentsActive installs its own
 * SortieDocumentsEcran when built and restores the previous output when destroyed, so nested
 * scopes unwind in order.
 */
#include "reservations/screens/SortieDocumentsEcran.h"

#include "base/Dialogues.h"
#include "billing/Documents.h"
#include "editions/Rendu.h"
#include "editions/screens/ApercuEtat.h"
#include "editions/screens/ImprimanteQt.h"
#include "ui/ContexteEcrans.h"
#include "ui/ServicesMetier.h"

#include <QPainter>

namespace velorin {

namespace {

// Shared by every SortieDocumentsEcran and not owned here, so a replacement must outlive its use.
Imprimante* imprimanteRemplacee = nullptr;

Imprimante& imprimante()
{
    // The system printer is only created on first use.
    static ImprimanteQt systeme;
    return imprimanteRemplacee ? *imprimanteRemplacee : systeme;
}

} // namespace

void SortieDocumentsEcran::remplacerImprimante(Imprimante* remplacante)
{
    imprimanteRemplacee = remplacante;
}

SortieDocumentsEcran::SortieDocumentsEcran(ContexteEcrans& contexte, QWidget* parent)
    : contexte_(contexte)
    , parent_(parent)
{
}

void SortieDocumentsEcran::apercu(const DocumentPret& document)
{
    ApercuEtat apercu(document.rendu, document.titre, contexte_.services.dialogues, contexte_.services.plateforme,
        imprimante(), parent_);
    // Mail details are passed only when the document carries them.
    if (document.avecMail)
        apercu.definirMail({document.mail.objet, document.mail.corps, document.mail.a, document.mail.copie,
            document.mail.fichierPdf, document.mail.ouvrirPdf, document.mail.remettre});
    apercu.exec();
}

bool SortieDocumentsEcran::imprimer(const DocumentPret& document)
{
    QString erreur;
    // The paint callback captures a copy of the shared pointer, so the rendering stays alive while
    // its pages are painted.
    const std::shared_ptr<const Rendu> rendu = document.rendu;
    if (imprimante().imprimer(
            document.titre, rendu->miseEnPage(), rendu->nombrePages(),
            [rendu](QPainter& peintre, int page) { rendu->peindrePage(peintre, page); }, &erreur))
        return true;
    // Falls back to a general message when the printer gave no reason.
    contexte_.services.dialogues.erreur(erreur.isEmpty() ? u"Le document n'a pas pu être imprimé."_qs : erreur);
    return false;
}

SortieDocumentsActive::SortieDocumentsActive(ContexteEcrans& contexte, QWidget* parent)
    : documents_(contexte.velorin.documents())
    , precedente_(documents_.sortie())
    , sortie_(contexte, parent)
{
    // This relies on member order: precedente_ is read in the initialiser list before this call
    // replaces it.
    documents_.definirSortie(&sortie_);
}

SortieDocumentsActive::~SortieDocumentsActive()
{
    documents_.definirSortie(precedente_);
}

} // namespace velorin
