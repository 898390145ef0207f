/*
 * Fixture for document tests on a guest house with one guest, one room and one stay. The guest and
 * the house's own contact get their addresses and mail by direct SQL after the builders create
 * them. pages() renders a prepared document to a PDF in a temporary directory and returns its text
 * page by page.
 */
#pragma once

#include "FacturationTest.h"

#include "billing/Documents.h"
#include "editions/Rendu.h"

#include "../editions/OutilsPdf.h"

#include <QDir>
#include <QTemporaryDir>

namespace velorin::test {

// A guest house with one stay of Anne Morel (3 nights from 1 July 2024, 1 234,56), documents
// laid out headless and read back from their PDF.
class DocumentsTest : public FacturationTest {
protected:
    DocumentsTest()
    {
        bleue = chambre("Chambre bleue", 411.52);
        morel = hote("Morel", "Anne");
        sql("UPDATE Contact SET Mail = 'anne.morel@example.org', Civilite = 'Mme', Adr1 = '3 rue des Lilas', "
            "CodPost = '44000', Ville = 'Nantes' WHERE Identifiant = ?",
            {morel});
        // The following UPDATE finds this contact by Identifiant 900.
        contact(0, "Les Glycines", {}, 900);
        sql("UPDATE Contact SET Ville = 'Guérande', Tel = '02 40 00 00 00', Mail = 'accueil@glycines.fr' WHERE "
            "Identifiant = 900");
        sejour = reservation(morel, QDate(2024, 7, 1), QDate(2024, 7, 3), 1234.56);
        // The three nights of the stay are booked in the blue room at the room's price.
        nuits(sejour, bleue, QDate(2024, 7, 1), QDate(2024, 7, 3), 411.52);
        documents().definirSortie(nullptr);
    }

    Documents& documents() { return velorin.documents(); }
    QString langue(const QString& code) const { return QDir(env.donnees()).filePath("Langues/" + code); }
    void ecrireTexteLangue(const QString& code, const QString& nom, const QByteArray& contenu)
    {
        ecrireFichier(langue(code) + "/" + nom, contenu);
    }
    // The pages of a document's PDF as pdftotext reads them.
    QStringList pages(const DocumentPret& document)
    {
        // The file is named after the document's title, so two documents with the same title write
        // to the same file.
        const QString pdf = dossierPdf.filePath(document.titre + ".pdf");
        QString erreur;
        // EXPECT rather than ASSERT: a failed write is reported with its error text, and the pages
        // are still read back.
        EXPECT_TRUE(document.rendu->ecrirePdf(pdf, document.titre, &erreur)) << erreur.toStdString();
        return pagesTexte(pdf);
    }

    QTemporaryDir dossierPdf;
    int bleue = 0;
    int morel = 0;
    int sejour = 0;
};

} // namespace velorin::test
