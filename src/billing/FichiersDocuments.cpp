/*
 * Builds the paths of the contract, invoice and voucher PDFs in the data folder from contact names
 * made fit for a file name. It also keeps, for each workstation, a list of PDFs written only for a
 * mail, in a settings file of the data folder. oublierPdfPlusTard adds a path to that list and
 * supprimerPdfOublies, run at the next start, removes the files and clears the workstation's list.
 * Every method takes the data folder and workstation name from DMCommun.
 */
#include "billing/FichiersDocuments.h"

#include "base/FichierIni.h"
#include "base/Fichiers.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velorin {

namespace {

// Only the first "*" goes: "**Dupuis" gives "*Dupuis", whose remaining star nomFichierSur then
// leaves out.
QString nomSansEtoile(QString nom)
{
    const int etoile = nom.indexOf(QLatin1Char('*'));
    if (etoile >= 0) nom.remove(etoile, 1);
    return nom;
}

QString fichierPdfOublies(const QString& donnees)
{
    return QDir(donnees).filePath(u"PdfTemporaires.ini"_qs);
}

} // namespace

FichiersDocuments::FichiersDocuments(DMCommun& commun)
    : commun_(commun)
{
}

QString FichiersDocuments::nomFichierSur(const QString& nom)
{
    // Letters (accented ones too), digits, spaces, "-", "_" and "." only: the name goes into
    // mail programs' command lines, where a quote or a comma could add a recipient.
    QString sur;
    for (const QChar c : nom)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.') sur += c;
    sur = sur.trimmed();
    // Neither "." nor "..", nor a name Windows keeps for itself by its ending.
    while (sur.startsWith(QLatin1Char('.'))) sur.remove(0, 1);
    while (sur.endsWith(QLatin1Char('.')) || sur.endsWith(QLatin1Char(' '))) sur.chop(1);
    // The result is cut to 100 characters after trimming. Example: "Mme O'Brien, A." loses the
    // quote and comma, giving "Mme OBrien A.", and its trailing "." is chopped, giving "Mme OBrien
    // A".
    return sur.left(100);
}

QString FichiersDocuments::pdfContrat(const QString& nom, const QDate& dateDeb) const
{
    const QString donnees = commun_.dossierDonnees();
    // The folder is looked up without regard to case; when none is found, the lowercase path is
    // used whether or not it exists. The file is "Contrat_<name>_<ddMMyyyy>.PDF", dated by the
    // stay's first day.
    QString dossier = fichiers::trouverSansCasse(donnees, u"Contrats"_qs);
    if (dossier.isEmpty()) dossier = QDir(donnees).filePath(u"contrats"_qs);
    return QDir(dossier).filePath(
        u"Contrat_"_qs + nomFichierSur(nomSansEtoile(nom)) + u"_"_qs + dateDeb.toString(u"ddMMyyyy"_qs) + u".PDF"_qs);
}

QString FichiersDocuments::pdfFacture(const QString& nom, const QDate& depart) const
{
    const QString donnees = commun_.dossierDonnees();
    // Same scheme as pdfContrat, but in the invoices folder and dated by the departure day given.
    QString dossier = fichiers::trouverSansCasse(donnees, u"factures"_qs);
    if (dossier.isEmpty()) dossier = QDir(donnees).filePath(u"factures"_qs);
    return QDir(dossier).filePath(
        u"Facture_"_qs + nomFichierSur(nomSansEtoile(nom)) + u"_"_qs + depart.toString(u"ddMMyyyy"_qs) + u".PDF"_qs);
}

void FichiersDocuments::oublierPdfPlusTard(const QString& chemin)
{
    FichierIni ini(fichierPdfOublies(commun_.dossierDonnees()));
    const QString poste = commun_.nomPoste();
    // Each workstation has its own section, named after the workstation, and the key is "PDF" plus
    // the number of keys already there: with two entries, the next is "PDF2". The absolute path is
    // stored, so the current folder does not matter at the next start.
    ini.ecrireTexte(poste, u"PDF"_qs + QString::number(ini.cles(poste).size()), QFileInfo(chemin).absoluteFilePath());
}

void FichiersDocuments::supprimerPdfOublies()
{
    const QString donnees = commun_.dossierDonnees();
    if (donnees.isEmpty()) return;
    FichierIni ini(fichierPdfOublies(donnees));
    if (!ini.existe()) return;
    const QString poste = commun_.nomPoste();
    const QStringList cles = ini.cles(poste);
    for (const QString& cle : cles) {
        const QString chemin = ini.lireTexte(poste, cle);
        // Only a PDF of the document folders, whatever the file says.
        const QFileInfo info(chemin);
        const QString dossier = info.absolutePath();
        // The parent of the file's folder must be the data folder itself: <data>/factures/x.pdf is
        // removed, but <data>/x.pdf and <data>/a/b/x.pdf are not.
        if (info.suffix().compare(u"pdf"_qs, Qt::CaseInsensitive) == 0
            && QDir::cleanPath(QFileInfo(dossier).absolutePath()) == QDir::cleanPath(QDir(donnees).absolutePath()))
            QFile::remove(chemin);
    }
    // The workstation's section is cleared whatever became of each file, so a file that could not
    // be removed is not tried again.
    ini.effacerSection(poste);
}

QString FichiersDocuments::pdfBonC(const QString& prefixe, const QString& nomDon, const QString& nomBen) const
{
    const QString donnees = commun_.dossierDonnees();
    QString dossier = fichiers::trouverSansCasse(donnees, u"Contrats"_qs);
    if (dossier.isEmpty()) dossier = QDir(donnees).filePath(u"contrats"_qs);
    return QDir(dossier).filePath(
        prefixe + nomFichierSur(nomSansEtoile(nomDon)) + u"_"_qs + nomFichierSur(nomSansEtoile(nomBen)) + u".PDF"_qs);
}

} // namespace velorin
