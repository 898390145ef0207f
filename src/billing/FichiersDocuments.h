#pragma once

#include <QDate>
#include <QString>

namespace velorin {

class DMCommun;

// The PDF files of the documents in the data folder: their names, and those written only for a
// mail, removed at the next start.
class FichiersDocuments {
public:
    explicit FichiersDocuments(DMCommun& commun);

    // A name made safe for a file: what a file name cannot hold is left out, never a folder.
    static QString nomFichierSur(const QString& nom);
    // The PDF of a contract or of an invoice for a contact named nom (its first "*" removed).
    QString pdfContrat(const QString& nom, const QDate& dateDeb) const;
    QString pdfFacture(const QString& nom, const QDate& depart) const;
    // The PDF of a voucher's document (prefixe "ContratBonC_" or "FactureBonC_") for its donor
    // and beneficiary.
    QString pdfBonC(const QString& prefixe, const QString& nomDon, const QString& nomBen) const;

    // PDFs written for a mail and not to be kept: removed at the next start, once no mail
    // client can still be reading them.
    void oublierPdfPlusTard(const QString& chemin);
    void supprimerPdfOublies();

private:
    DMCommun& commun_;
};

} // namespace velorin
