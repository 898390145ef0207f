/*
 * Prints a render on the system's default printer and gives a message instead when none is
 * installed. It sets up a high-resolution printer with the given page layout and document name,
 * then calls the painting callback once per page on a single painter, starting a new sheet between
 * pages.
 */
#include "editions/screens/ImprimanteQt.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace velorin {

QString ImprimanteQt::messageAucuneImprimante()
{
    return QStringLiteral("Aucune imprimante n'est installée sur cet ordinateur : le document n'a pas été imprimé. "
                          "Vous pouvez l'enregistrer en PDF ou l'envoyer par mail.");
}

bool ImprimanteQt::imprimer(
    const QString& titre, const QPageLayout& miseEnPage, int nombrePages, const PeintrePage& peindre, QString* erreur)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty()) {
        if (erreur) *erreur = messageAucuneImprimante();
        return false;
    }
    QPrinter imprimante(info, QPrinter::HighResolution);
    imprimante.setOutputFormat(QPrinter::NativeFormat);
    imprimante.setFullPage(true);
    imprimante.setPageLayout(miseEnPage);
    imprimante.setDocName(titre);
    QPainter peintre;
    if (!peintre.begin(&imprimante)) {
        if (erreur)
            *erreur = QStringLiteral("L'imprimante « %1 » n'a pas accepté le document.").arg(info.printerName());
        return false;
    }
    for (int page = 0; page < nombrePages; ++page) {
        if (page > 0 && !imprimante.newPage()) {
            if (erreur) *erreur = QStringLiteral("L'impression sur « %1 » s'est interrompue.").arg(info.printerName());
            return false;
        }
        peindre(peintre, page);
    }
    // With zero pages the painter is still opened and closed; the result of end() is returned and
    // nothing is put in *erreur.
    return peintre.end();
}

} // namespace velorin
