/*
 * Records each print job's title and, when available, renders every page into a white 50 dpi image
 * kept in pages; when unavailable it returns false with the configured message.
 */
#pragma once

#include "base/Imprimante.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QStringList>

#include <vector>

namespace velorin::test {

// A printer that keeps the pages it is sent, drawn at 50 dpi; unavailable, it answers as a
// computer without printer.
class ImprimanteEnregistreuse : public Imprimante {
public:
    bool imprimer(const QString& titre, const QPageLayout& miseEnPage, int nombrePages, const PeintrePage& peindre,
        QString* erreur) override
    {
        // The title is logged even for jobs that fail.
        travaux.append(titre);
        if (!disponible) {
            if (erreur) *erreur = messageIndisponible;
            return false;
        }
        // Page size in pixels at 50 dpi; 50 / 0.0254 rounds to 1969 dots per metre, so the images
        // carry that resolution.
        const QSize taille = miseEnPage.fullRectPixels(50).size();
        for (int page = 0; page < nombrePages; ++page) {
            QImage image(taille, QImage::Format_ARGB32);
            image.setDotsPerMeterX(qRound(50 / 0.0254));
            image.setDotsPerMeterY(qRound(50 / 0.0254));
            image.fill(Qt::white);
            QPainter peintre(&image);
            peindre(peintre, page);
            pages.push_back(image);
        }
        return true;
    }

    bool disponible = true;
    QString messageIndisponible;
    QStringList travaux;
    std::vector<QImage> pages;
};

} // namespace velorin::test
