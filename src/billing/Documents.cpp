/*
 * Builds the contracts, reservation cards, invoices and gift-voucher documents, and sends them to
 * preview, printing or mail. Most methods delegate to helpers built on each call from commun_ or
 * services(), such as DossiersLangues, FichiersDocuments, DonneesDocuments and variablesDocuments.
 * Each Document… method reads the data rows and takes the language from the first row, using FR
 * when it is blank. It then loads the template for that language with chargerEtat together with a
 * built-in Etat, and fills a DocumentPret with a renderer and the mail fields. envoyer passes that
 * DocumentPret to sortie_, then launches the mail assistant and removes the PDF when needed.
 * Gift-voucher calls pass the voucher identifier negated wherever reservation calls pass a
 * reservation identifier.
 */
#include "billing/Documents.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "billing/DonneesDocuments.h"
#include "billing/DossiersLangues.h"
#include "billing/Facturation.h"
#include "billing/FichiersDocuments.h"
#include "billing/GestionnairesDocuments.h"
#include "billing/MisesEnPage.h"
#include "billing/TaxeSejour.h"
#include "billing/VariablesDocuments.h"
#include "editions/EtatFichier.h"
#include "editions/Rendu.h"
#include "mailassist/GestionMessagerie.h"
#include "reservations/Contacts.h"
#include "settings/TextesDocuments.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace velorin {

// Registers a built-in layout for each of the three templates that has none yet. The factories are
// pointers to static members, so they need no instance.
Documents::Documents(
    DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Contacts& contacts, Facturation& facturation)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
    , contacts_(contacts)
    , facturation_(facturation)
{
    // The texts screen offers the fixed words of these layouts for a language without template.
    const std::pair<QString, Etat (*)()> integres[]{{u"contrat.rtm"_qs, &Documents::ContratIntegre},
        {u"fichereserv.rtm"_qs, &Documents::FicheReservationIntegree},
        {u"factureTVA.rtm"_qs, &Documents::FactureIntegree}};
    for (const auto& [modele, fabrique] : integres)
        if (!etatIntegre(modele)) enregistrerEtatIntegre(modele, fabrique);
}

TaxeSejour Documents::taxe()
{
    // A new TaxeSejour is built on each call, with the price read from options_.memoire().
    return TaxeSejour(base(), dialogues(), options_.memoire().PrixTaxeSej);
}

BaseDonnees& Documents::base()
{
    return commun_.base();
}
Dialogues& Documents::dialogues()
{
    return commun_.services().dialogues;
}

QString Documents::fichierTexte(Texte numero)
{
    // The Texte value indexes textesDocuments(); at() throws std::out_of_range for a number past
    // the end of the table.
    return textesDocuments().at(static_cast<size_t>(numero)).fichier;
}

// ---- Files

QString Documents::dossierLangues() const
{
    // This method and the five that follow each build a fresh DossiersLangues from commun_, so
    // they keep no state between calls.
    return DossiersLangues(commun_).dossierLangues();
}

QString Documents::dossierLangue(const QString& langue) const
{
    return DossiersLangues(commun_).dossierLangue(langue);
}

QString Documents::fichierLangue(const QString& langue, const QString& nom) const
{
    return DossiersLangues(commun_).fichierLangue(langue, nom);
}

QString Documents::cheminLangue(const QString& langue, const QString& nom) const
{
    return DossiersLangues(commun_).cheminLangue(langue, nom);
}

QString Documents::texteLangue(const QString& langue, const QString& nom) const
{
    return DossiersLangues(commun_).texteLangue(langue, nom);
}

std::unique_ptr<QTextDocument> Documents::texteRiche(const QString& langue, const QString& nom) const
{
    return DossiersLangues(commun_).texteRiche(langue, nom);
}

QString Documents::lireValeurTexte(const QString& langue, Texte numero) const
{
    // fichierTexte gives the file name, and texteLangue reads that file for the language.
    return texteLangue(langue, fichierTexte(numero));
}

// ---- Variable fields

QString Documents::RemplacerVariables(const QString& Texte, int Id)
{
    // Id is a reservation identifier, or a voucher identifier negated, as DocumentBonC and
    // EnvoyerMailBonC pass it.
    return variablesDocuments::remplacer(services(), Texte, Id);
}

QString Documents::AdresseMail(int Id)
{
    return variablesDocuments::adresseMail(services(), Id);
}

// ---- Contract lines

void Documents::PreparerContrat(int IdReserv)
{
    DonneesDocuments(services()).PreparerContrat(IdReserv);
}

std::optional<DonneesEtat> Documents::DonneesContrat(int IdReserv, bool fiche)
{
    return DonneesDocuments(services()).DonneesContrat(IdReserv, fiche);
}

std::optional<DonneesEtat> Documents::DonneesFacture(int IdFact)
{
    return DonneesDocuments(services()).DonneesFacture(IdFact);
}

// ---- Layouts

Etat Documents::ContratIntegre()
{
    return misesEnPage::contrat();
}

Etat Documents::ConditionsIntegrees()
{
    return misesEnPage::conditions();
}

Etat Documents::FactureIntegree()
{
    return misesEnPage::facture();
}

Etat Documents::FicheReservationIntegree()
{
    return misesEnPage::ficheReservation();
}

// ---- Handlers

Gestionnaires Documents::gestionnaires(const QString& langue)
{
    return gestionnairesDocuments::gestionnaires(services(), langue);
}

// ---- File names

QString Documents::nomFichierSur(const QString& nom)
{
    // Static, so it needs no commun_, unlike the PDF paths below.
    return FichiersDocuments::nomFichierSur(nom);
}

QString Documents::pdfContrat(const QString& nom, const QDate& dateDeb) const
{
    return FichiersDocuments(commun_).pdfContrat(nom, dateDeb);
}

QString Documents::pdfFacture(const QString& nom, const QDate& depart) const
{
    return FichiersDocuments(commun_).pdfFacture(nom, depart);
}

void Documents::oublierPdfPlusTard(const QString& chemin)
{
    // Records the file so that supprimerPdfOublies can delete it later.
    FichiersDocuments(commun_).oublierPdfPlusTard(chemin);
}

void Documents::supprimerPdfOublies()
{
    FichiersDocuments(commun_).supprimerPdfOublies();
}

// ---- Documents

DocumentPret Documents::preparerDocument(const DonneesEtat& donnees, const QString& modele, Etat integre,
    const QString& titre, const std::function<void(Etat&, const QString&)>& ajuster)
{
    // Points at the first row, or at -1 when the data has no rows.
    const LigneEtat premiere{&donnees, donnees.lignes.empty() ? -1 : 0};
    QString langue = premiere.valeur(u"Langue"_qs).toString().trimmed();
    if (langue.isEmpty()) langue = u"FR"_qs;
    // Loads the template from the language's folder, with the built-in layout passed alongside.
    Etat etat = chargerEtat(fichierLangue(langue, modele), std::move(integre));
    // ajuster runs before the host fields are filled and before the Rendu is built, so its
    // visibility changes reach the rendering.
    if (ajuster) ajuster(etat, langue);
    gestionnairesDocuments::remplirHote(etat, base());
    DocumentPret doc;
    doc.langue = langue;
    doc.titre = titre;
    // The renderer is shared, so copies of the DocumentPret, such as sortant in envoyer, use the
    // same Rendu.
    doc.rendu = std::make_shared<Rendu>(etat, donnees, gestionnaires(langue));
    doc.mail.a = premiere.valeur(u"Mail"_qs).toString().trimmed();
    doc.mail.ouvrirPdf = options_.lire().AffPDF;
    return doc;
}

namespace {
// The text of a document's mail when the language has none of its own.
QString texteMailParDefaut(const QString& document)
{
    // %1 receives the document's words: "votre facture" gives "Vous trouverez ci-joint votre
    // facture."
    return u"Bonjour,\n\nVous trouverez ci-joint %1.\n\nNous restons à votre disposition pour toute question.\n\n"
           u"Cordialement,"_qs.arg(document);
}
QString ouParDefaut(const QString& texte, const QString& document)
{
    // Text made only of spaces counts as empty and is replaced by the default text.
    return texte.trimmed().isEmpty() ? texteMailParDefaut(document) : texte;
}
} // namespace

std::optional<DocumentPret> Documents::DocumentContrat(int IdReserv)
{
    const std::optional<DonneesEtat> donnees = DonneesContrat(IdReserv, false);
    if (!donnees) return std::nullopt;
    try {
        const LigneEtat premiere{&*donnees, donnees->lignes.empty() ? -1 : 0};
        DocumentPret doc = preparerDocument(
            *donnees, u"contrat.rtm"_qs, ContratIntegre(), u"Contrat"_qs, [&](Etat& etat, const QString& langue) {
                // The conditions page only when the language has conditions to print.
                const bool conditions = texteRiche(langue, fichierTexte(CondGen)) != nullptr;
                etat.montrer(u"ConditionsGen"_qs, conditions);
                if (!conditions)
                    for (Bande& b : etat.bandes)
                        if (b.type == TypeBande::SousEtat) b.visible = false;
                // A positive IdReg in the first row hides the RegEntete band.
                if (premiere.valeur(u"IdReg"_qs).toInt() > 0) etat.montrer(u"RegEntete"_qs, false);
            });
        doc.avecMail = true;
        doc.mail.objet = u"Votre réservation"_qs;
        // Variables are replaced first; if the result is blank, the default text naming the
        // contract is used instead.
        doc.mail.corps = ouParDefaut(RemplacerVariables(lireValeurTexte(doc.langue, TexteMailContrat), IdReserv),
            u"le contrat de votre réservation"_qs);
        doc.mail.fichierPdf
            = pdfContrat(premiere.valeur(u"Nom"_qs).toString(), premiere.valeur(u"DateDeb"_qs).toDate());
        // The PDF's folder is created now, so that writing the PDF later does not fail because the
        // directory is missing.
        QDir().mkpath(QFileInfo(doc.mail.fichierPdf).absolutePath());
        return doc;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation du contrat : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

std::optional<DocumentPret> Documents::DocumentFicheReservation(int IdReserv)
{
    const std::optional<DonneesEtat> donnees = DonneesContrat(IdReserv, true);
    if (!donnees) return std::nullopt;
    try {
        DocumentPret doc
            = preparerDocument(*donnees, u"fichereserv.rtm"_qs, FicheReservationIntegree(), u"Fiche de réservation"_qs);
        // Its PDF goes to a private temporary folder when mailed from the preview.
        doc.avecMail = true;
        doc.mail.objet = u"Votre réservation"_qs;
        // The card always uses the default text and sets no PDF path here.
        doc.mail.corps = texteMailParDefaut(u"la fiche de votre réservation"_qs);
        return doc;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation de la fiche de réservation : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

std::optional<DocumentPret> Documents::DocumentFacture(int IdFact)
{
    const std::optional<DonneesEtat> donnees = DonneesFacture(IdFact);
    if (!donnees) return std::nullopt;
    try {
        const LigneEtat premiere{&*donnees, donnees->lignes.empty() ? -1 : 0};
        DocumentPret doc = preparerDocument(*donnees, u"factureTVA.rtm"_qs, FactureIntegree(), u"Facture"_qs);
        doc.avecMail = true;
        doc.mail.objet = u"Votre facture "_qs;
        doc.mail.corps = texteMailParDefaut(u"votre facture"_qs);
        // The departure date is DateFin plus one day. When DateFin cannot be read, addDays leaves
        // the date invalid and the invoice date is used instead.
        QDate depart = premiere.valeur(u"DateFin"_qs).toDate().addDays(1);
        if (!depart.isValid()) depart = premiere.valeur(u"DateFact"_qs).toDate();
        doc.mail.fichierPdf = pdfFacture(premiere.valeur(u"Nom"_qs).toString(), depart);
        QDir().mkpath(QFileInfo(doc.mail.fichierPdf).absolutePath());
        return doc;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation de la facture : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

// A new EnvoiMail is built on each call, using the host's mail address and the establishment name
// from contacts_.
EnvoiMail Documents::envoiMail()
{
    DMCommun& commun = commun_;
    return EnvoiMail(commun.info(), commun.dossierDonnees(), commun.services(),
        {contacts_.MailHote(), contacts_.NomEtablissement()});
}

void Documents::envoyer(const DocumentPret& document, bool apercu, bool assistant)
{
    DMCommun& commun = commun_;
    Services services = commun.services();
    GestionMessagerie messagerie(commun.info(), commun.dossierDonnees(), services.plateforme, services.horloge);
    const ReglagesMessagerie reglages = commun.info().messagerie();
    const ModeEnvoi mode = modeEnvoi(reglages);
    const QString missivo = QDir(commun.dossierProgramme()).filePath(nomExecutableMissivo());
    // Only a caller asking for the assistant (the contracts) uses it, and only when the sending
    // mode is Assistant and the executable exists in the program folder.
    const bool versAssistant = assistant && mode == ModeEnvoi::Assistant && QFileInfo::exists(missivo);
    const bool garder = options_.lire().EnrPDF;

    messagerie.avant();
    // The attachment the assistant names exists before it starts, even without preview.
    bool pdfEcrit = false;
    if (versAssistant) {
        QString erreur;
        // The PDF is written before any output, so the attachment named to the assistant exists.
        // If writing fails, the error is shown and the later launch is skipped.
        pdfEcrit = document.rendu->ecrirePdf(document.mail.fichierPdf, document.titre, &erreur);
        if (!pdfEcrit) services.dialogues.erreur(erreur);
    }
    // "Envoyer par mail" in the preview hands the document over at once, the preview still
    // open: to the assistant, or to the mail account after its compose box. Otherwise the
    // assistant starts once the document is out.
    bool assistantLance = false;
    // Sets assistantLance so that the launch after the output is skipped, then sends the mail with
    // the PDF's absolute path.
    const auto remettre = [&](const QString& pdf) {
        assistantLance = true;
        return envoiMail().envoyer({document.mail.a, document.mail.copie, document.mail.objet, document.mail.corps,
            QFileInfo(pdf).absoluteFilePath()});
    };
    // Without sortie_, nothing is shown or printed, but the assistant launch and the PDF removal
    // below still run.
    if (sortie_) {
        DocumentPret sortant = document;
        // In Bureau mode no hand-over is attached, so the preview cannot send the mail itself.
        if (mode != ModeEnvoi::Bureau) sortant.mail.remettre = remettre;
        if (apercu)
            sortie_->apercu(sortant);
        else
            sortie_->imprimer(sortant);
    }
    messagerie.apres();
    // The assistant is launched only when the PDF was written and the preview did not hand the
    // document over. A false return from lancerAssistant shows the error naming the data folder.
    if (pdfEcrit && !assistantLance
        && !messagerie.lancerAssistant(document.mail.a, document.mail.objet,
            QFileInfo(document.mail.fichierPdf).absoluteFilePath(), document.mail.corps.split(QLatin1Char('\n'))))
        services.dialogues.erreur(u"Le fichier d'échange avec l'assistant de messagerie n'a pas pu être écrit "
                                  "dans le dossier « %1 » : le mail n'est pas préparé."_qs.arg(
                                      QDir::toNativeSeparators(commun.dossierDonnees())));
    // Without the EnrPDF option the PDF is removed: after a preview its removal is deferred, and
    // after printing it is removed at once.
    if (!garder && QFileInfo::exists(document.mail.fichierPdf)) {
        // A mail client handed the file from the preview may still be reading it.
        if (apercu)
            oublierPdfPlusTard(document.mail.fichierPdf);
        else
            QFile::remove(document.mail.fichierPdf);
    }
}

int Documents::IdFactureReservation(int IdReserv)
{
    try {
        // qMax maps a NULL IdFact, which toInt reads as 0, and any negative value to 0.
        return qMax(0,
            base().valeur(QStringLiteral("SELECT IdFact FROM Reservation WHERE Identifiant = ?"), {IdReserv}).toInt());
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la lecture de la facture : "_qs + texteErreur(e));
        return 0;
    }
}

void Documents::ImprimerContrat(int IdReserv, bool Apercu)
{
    // Contracts alone ask envoyer for the assistant, as the voucher contract does below.
    if (const auto doc = DocumentContrat(IdReserv)) envoyer(*doc, Apercu, true);
}

void Documents::ImprimerFicheReservation(int IdReserv, bool Apercu)
{
    if (const auto doc = DocumentFicheReservation(IdReserv)) envoyer(*doc, Apercu, false);
}

void Documents::ImprimerFacture(int IdFact, bool Apercu)
{
    if (const auto doc = DocumentFacture(IdFact)) envoyer(*doc, Apercu, false);
}

namespace {
// The language's text a mail without document starts from; none for a free mail.
std::optional<Documents::Texte> texteDuMail(Documents::Mail mail)
{
    // The switch has no default, so Libre and any other value reach the final nullopt.
    switch (mail) {
    case Documents::Mail::Libre: break;
    case Documents::Mail::Relance: return Documents::TexteMailRelance;
    case Documents::Mail::AccuseReception: return Documents::TexteMailAR;
    case Documents::Mail::Remerciement: return Documents::TexteMailMerci;
    }
    return std::nullopt;
}
} // namespace

bool Documents::EnvoyerMail(int IdReserv, Mail mail, const QString& langue, const QString& copie)
{
    DMCommun& commun = commun_;
    Services services = commun.services();
    // A blank language falls back to FR, as in preparerDocument.
    const QString code = langue.trimmed().isEmpty() ? u"FR"_qs : langue.trimmed();
    const std::optional<Texte> texte = texteDuMail(mail);
    // A free mail starts from an empty body.
    QString corps = texte ? lireValeurTexte(code, *texte) : QString();
    const QString adresse = AdresseMail(IdReserv);
    if (adresse.isEmpty()) {
        services.dialogues.information(u"L'adresse mail de votre hôte n'est pas renseignée. Vous ne pouvez pas lui "
                                       "envoyer de mail."_qs);
        return false;
    }
    // The host address and the trimmed copy are both checked, and the first refusal stops the
    // sending.
    for (const QString& a : {adresse, copie.trimmed()}) {
        const QString refus = erreurAdresseMail(a);
        if (!refus.isEmpty()) {
            services.dialogues.erreur(refus);
            return false;
        }
    }
    corps = RemplacerVariables(corps, IdReserv);
    const QString objet = u"Votre réservation"_qs;
    // The exchange file for the assistant is written before the mail is handed over; if writing
    // fails, the method returns false without sending.
    if (!ecrireFichierMail(commun.dossierDonnees(), adresse, objet, {}, corps.split(QLatin1Char('\n')))) {
        services.dialogues.erreur(
            u"Le fichier d'échange avec l'assistant de messagerie n'a pas pu être écrit dans "
            "le dossier « %1 » : le mail n'est pas envoyé."_qs.arg(QDir::toNativeSeparators(commun.dossierDonnees())));
        return false;
    }
    // The attachment path is empty because this mail carries no document.
    return envoiMail().envoyer({adresse, copie.trimmed(), objet, corps, {}});
}

// =============================================================================================
// Gift voucher documents

Etat Documents::ContratBonCIntegre()
{
    return misesEnPage::contratBonC();
}

Etat Documents::FactureBonCIntegree()
{
    return misesEnPage::factureBonC();
}

std::optional<DonneesEtat> Documents::DonneesBonC(int idBon)
{
    return DonneesDocuments(services()).DonneesBonC(idBon);
}

std::optional<DocumentPret> Documents::DocumentBonC(int idBon, bool contrat)
{
    try {
        // The contract's sending date is recorded before the data is read, so the document can
        // show it; a failure here stops before any reading.
        if (contrat) {
            // The sending date is set once (an empty text of an older file sorts before any date).
            base().executer(QStringLiteral("UPDATE BonsCadeau SET DateEnvContrat = ? WHERE Identifiant = ? AND "
                                           "(DateEnvContrat IS NULL OR DateEnvContrat <= "
                                           "'1899-12-30')"),
                {dialecte::valeurDate(commun_.services().horloge.aujourdhui()), idBon});
        }
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation du contrat : "_qs + texteErreur(e));
        return std::nullopt;
    }
    const std::optional<DonneesEtat> donnees = DonneesBonC(idBon);
    if (!donnees) return std::nullopt;
    try {
        const LigneEtat premiere{&*donnees, donnees->lignes.empty() ? -1 : 0};
        // From here on, premiere is known to point at a real row.
        if (premiere.ligne < 0) throw Erreur(u"le bon cadeau %1 n'a pas de ligne à imprimer."_qs.arg(idBon));
        QString langue = premiere.valeur(u"LangueDon"_qs).toString().trimmed();
        if (langue.isEmpty()) langue = u"FR"_qs;
        const QString donneesDossier = commun_.dossierDonnees();
        // The voucher templates sit at the data folder's root, not in a language folder.
        const QString modele
            = fichiers::trouverSansCasse(donneesDossier, contrat ? u"contratBonC.rtm"_qs : u"factureBonC.rtm"_qs);
        Etat etat = chargerEtat(modele, contrat ? ContratBonCIntegre() : FactureBonCIntegree());
        gestionnairesDocuments::remplirHote(etat, base());
        Gestionnaires g = gestionnaires(langue);
        // The NumTVA of the contact with TypeContact 0 is trimmed and passed to the voucher
        // handlers.
        const QString numTVA
            = base().valeur(QStringLiteral("SELECT NumTVA FROM Contact WHERE TypeContact = 0")).toString().trimmed();
        // Each unique_ptr from texteRiche becomes a shared_ptr owned by the handlers; it is null
        // when the language lacks that text.
        gestionnairesDocuments::gestionnairesBonC(g,
            std::shared_ptr<QTextDocument>(texteRiche(langue, fichierTexte(EnteteContrat))),
            std::shared_ptr<QTextDocument>(texteRiche(langue, fichierTexte(ContratReserv))), options_.lire(), numTVA);
        DocumentPret doc;
        doc.langue = langue;
        doc.titre = contrat ? u"Contrat de réservation bon cadeau"_qs : u"Facture"_qs;
        doc.rendu = std::make_shared<Rendu>(etat, *donnees, g);
        doc.avecMail = true;
        doc.mail.a = premiere.valeur(u"MailDon"_qs).toString().trimmed();
        doc.mail.ouvrirPdf = options_.lire().AffPDF;
        doc.mail.objet = contrat ? u"Réservation bon cadeau"_qs : u"Facture bon cadeau"_qs;
        // Only the contract reads a language text; the invoice always uses the default wording.
        // The identifier is negated for variable replacement.
        doc.mail.corps = contrat ? ouParDefaut(RemplacerVariables(lireValeurTexte(langue, TexteMailBonC), -idBon),
                             u"le contrat de votre bon cadeau"_qs)
                                 : texteMailParDefaut(u"la facture de votre bon cadeau"_qs);
        // The PDF name is built from a prefix chosen by contrat plus the donor's and beneficiary's
        // names.
        doc.mail.fichierPdf = FichiersDocuments(commun_).pdfBonC(contrat ? u"ContratBonC_"_qs : u"FactureBonC_"_qs,
            premiere.valeur(u"NomDon"_qs).toString(), premiere.valeur(u"NomBen"_qs).toString());
        QDir().mkpath(QFileInfo(doc.mail.fichierPdf).absolutePath());
        return doc;
    } catch (const std::exception& e) {
        dialogues().erreur((contrat ? u"Erreur lors de la préparation du contrat : "_qs
                                    : u"Erreur lors de la préparation de la facture : "_qs)
            + texteErreur(e));
        return std::nullopt;
    }
}

void Documents::ImprimerContratBonC(int idBon, bool Apercu)
{
    if (const auto doc = DocumentBonC(idBon, true)) envoyer(*doc, Apercu, true);
}

void Documents::ImprimerFactureBonC(int idBon, bool Apercu)
{
    if (const auto doc = DocumentBonC(idBon, false)) envoyer(*doc, Apercu, false);
}

bool Documents::EnvoyerMailBonC(int idBon, Mail mail)
{
    DMCommun& commun = commun_;
    Services services = commun.services();
    QString langue;
    try {
        // The language comes from the donor's contact; a reading error stops the method before any
        // text is read.
        langue = base()
                     .valeur(QStringLiteral("SELECT C.Langue FROM BonsCadeau B JOIN Contact C ON C.Identifiant = "
                                            "B.IdDonateur WHERE B.Identifiant = ?"),
                         {idBon})
                     .toString()
                     .trimmed();
    } catch (const std::exception& e) {
        services.dialogues.erreur(u"Erreur pendant la recherche d'un bon cadeau : "_qs + texteErreur(e));
        return false;
    }
    if (langue.isEmpty()) langue = u"FR"_qs;
    const std::optional<Texte> texte = texteDuMail(mail);
    QString corps = texte ? lireValeurTexte(langue, *texte) : QString();
    // The identifier is negated so that AdresseMail treats it as a voucher, as RemplacerVariables
    // does below.
    const QString adresse = AdresseMail(-idBon);
    if (adresse.isEmpty()) {
        services.dialogues.information(u"L'adresse mail de votre hôte n'est pas renseignée. Vous ne pouvez pas lui "
                                       "envoyer de mail."_qs);
        return false;
    }
    const QString refus = erreurAdresseMail(adresse);
    if (!refus.isEmpty()) {
        services.dialogues.erreur(refus);
        return false;
    }
    corps = RemplacerVariables(corps, -idBon);
    const QString objet = u"Réservation d'un bon cadeau"_qs;
    // The exchange file is written only in Assistant mode; in any other mode the mail goes
    // straight to envoiMail.
    if (modeEnvoi(commun.info().messagerie()) == ModeEnvoi::Assistant
        && !ecrireFichierMail(commun.dossierDonnees(), adresse, objet, {}, corps.split(QLatin1Char('\n')))) {
        services.dialogues.erreur(
            u"Le fichier d'échange avec l'assistant de messagerie n'a pas pu être écrit dans "
            "le dossier « %1 » : le mail n'est pas envoyé."_qs.arg(QDir::toNativeSeparators(commun.dossierDonnees())));
        return false;
    }
    // No copy and no attachment are sent with this mail.
    return envoiMail().envoyer({adresse, {}, objet, corps, {}});
}

} // namespace velorin
