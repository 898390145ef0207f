#pragma once

#include "editions/Etat.h"
#include "mailassist/EnvoiMail.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace velorin {

class BaseDonnees;
class DMCommun;
class AccesDonnees;
class GestionOptions;
class Contacts;
class Facturation;
class Dialogues;
class Rendu;
class TaxeSejour;

// The services the documents read and write with.
struct ServicesDocuments {
    DMCommun& commun;
    AccesDonnees& acces;
    GestionOptions& options;
    Contacts& contacts;
    Facturation& facturation;
};

// The mail a document goes with from its preview.
struct MailDocument {
    QString objet;
    QString corps;
    QString a;
    QString copie;
    QString fichierPdf; // where the attachment is written
    bool ouvrirPdf = false; // the PDF is opened once written
    // Hands the written attachment to the mail assistant or to the mail account, which tell
    // the owner themselves why a mail did not leave; empty: the desktop's mail program.
    std::function<bool(const QString& pdf)> remettre{};
};

// A document ready to go out: its pages, its title and the mail that goes with it.
struct DocumentPret {
    std::shared_ptr<const Rendu> rendu;
    QString titre;
    QString langue;
    MailDocument mail;
    bool avecMail = false;
};

// Where documents go: the preview window (which prints, saves and mails) or the printer. The
// program installs its screens; tests install a recorder.
class SortieDocuments {
public:
    virtual ~SortieDocuments() = default;
    // Shows the document and returns once the preview is closed.
    virtual void apercu(const DocumentPret& document) = 0;
    // Prints it; false when nothing was printed (the reason was shown).
    virtual bool imprimer(const DocumentPret& document) = 0;
};

// Contracts, reservation sheets and invoices, the texts of the language folders they are made
// from, and the mails sent to guests.
class Documents {
public:
    Documents(
        DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Contacts& contacts, Facturation& facturation);

    // The eleven texts of a language folder (textesDocuments()), in the order of the texts screen.
    enum Texte {
        EnteteContrat,
        EnteteContrat2,
        ContratReserv,
        CondGen,
        TexteMailContrat,
        TexteMailRelance,
        TexteMailAR,
        TexteMailMerci,
        TexteMailBonC,
        EnteteFacture,
        BasFacture,
    };
    static QString fichierTexte(Texte numero);

    // The mails without a document of the reservation editor.
    enum class Mail { Libre, Relance, AccuseReception, Remerciement };

    // ---- Files of the data folder

    // Langues of the data folder, as it is spelt on disk when it exists.
    QString dossierLangues() const;
    // The folder of a language (found ignoring case, else spelt as given); empty when the code is
    // empty or holds anything but letters and digits, so that it never leaves Langues.
    QString dossierLangue(const QString& langue) const;
    // A file of the language folder found ignoring case; empty when there is none.
    QString fichierLangue(const QString& langue, const QString& nom) const;
    // Where a file of the language folder is written: the existing one, else the name as spelt.
    QString cheminLangue(const QString& langue, const QString& nom) const;

    // The plain text nom of the language; empty when missing.
    QString texteLangue(const QString& langue, const QString& nom) const;
    // The rich text nom of the language; nothing when missing or empty.
    std::unique_ptr<QTextDocument> texteRiche(const QString& langue, const QString& nom) const;

    // ---- Operations

    // Replaces the variable fields "<#CODE#>" of the text by the values of the reservation Id
    // (Id > 0) or of the gift voucher -Id. A value put in is never read again for tokens; an
    // unknown code, or one without value for the record, is replaced by nothing, and an "<#"
    // never closed takes the rest of the text as its token.
    QString RemplacerVariables(const QString& Texte, int Id);
    // The mail address of the reservation's contact (Id > 0) or of the donor of voucher -Id;
    // empty when the record or the contact is missing.
    QString AdresseMail(int Id);

    // Fills TmpContrat with the lines of the reservation (or of its group) and refreshes the
    // group record. Part of the caller's transaction when there is one. Throws Erreur.
    void PreparerContrat(int IdReserv);
    // The rows a contract (fiche false) or a reservation sheet (fiche true) prints: TmpContrat
    // filled and read in one transaction, so that two workstations printing at once each read
    // their own lines. Nothing after a failure (shown).
    std::optional<DonneesEtat> DonneesContrat(int IdReserv, bool fiche);
    // The rows of an invoice; nothing after a failure (shown).
    std::optional<DonneesEtat> DonneesFacture(int IdFact);

    // The documents, laid out from the language's template or the built-in layout; nothing
    // after a failure (shown). The contract sets its sending date first.
    std::optional<DocumentPret> DocumentContrat(int IdReserv);
    std::optional<DocumentPret> DocumentFicheReservation(int IdReserv);
    std::optional<DocumentPret> DocumentFacture(int IdFact);

    // The invoice record of the reservation; 0 when it has none.
    int IdFactureReservation(int IdReserv);

    // The documents to the preview (Apercu) or the printer, with the mail program and the mail
    // assistant handled around them.
    void ImprimerContrat(int IdReserv, bool Apercu);
    void ImprimerFicheReservation(int IdReserv, bool Apercu);
    void ImprimerFacture(int IdFact, bool Apercu);

    // A mail without document about the reservation, in the language (FR when empty), in the
    // way the mail settings choose (the hand-off file written first). False when nothing was
    // sent; the owner was told why.
    bool EnvoyerMail(int IdReserv, Mail mail, const QString& langue, const QString& copie);

    // ---- Gift vouchers

    // The print data of voucher idBon: one row per accommodation (TypePrest 1), per meal and unit
    // price (2) and per service (3), each with the voucher's and both contacts' columns. Nothing
    // after a failure (shown).
    std::optional<DonneesEtat> DonneesBonC(int idBon);
    // The voucher's contract (which sets its sending date once) or invoice, from
    // "contratBonC.rtm" / "factureBonC.rtm" at the data folder's root or the built-in layout,
    // in the donor's language, with its mail. Nothing after a failure (shown).
    std::optional<DocumentPret> DocumentBonC(int idBon, bool contrat);
    // To the preview or the printer; the contract goes to the mail assistant too.
    void ImprimerContratBonC(int idBon, bool Apercu);
    void ImprimerFactureBonC(int idBon, bool Apercu);
    // A mail without document to the donor, subject "Réservation d'un bon cadeau", no copy, in
    // the way the mail settings choose. False when nothing was sent; the owner was told why.
    bool EnvoyerMailBonC(int idBon, Mail mail);

    // The built-in layouts.
    static Etat ContratIntegre();
    static Etat ConditionsIntegrees();
    static Etat FicheReservationIntegree();
    static Etat FactureIntegree();
    static Etat ContratBonCIntegre();
    static Etat FactureBonCIntegree();
    // The handlers the layouts name, for a document in the language.
    Gestionnaires gestionnaires(const QString& langue);

    // A name made safe for a file: what a file name cannot hold is left out, never a folder.
    static QString nomFichierSur(const QString& nom);
    // The PDF of a contract or of an invoice for a contact named nom (its first "*" removed).
    QString pdfContrat(const QString& nom, const QDate& dateDeb) const;
    QString pdfFacture(const QString& nom, const QDate& depart) const;

    // PDFs written for a mail and not to be kept: removed at the next start, once no mail
    // client can still be reading them.
    void oublierPdfPlusTard(const QString& chemin);
    void supprimerPdfOublies();

    // The mail of a document or of a reservation, as the mail settings say it leaves.
    EnvoiMail envoiMail();

    void definirSortie(SortieDocuments* sortie) { sortie_ = sortie; }
    SortieDocuments* sortie() const { return sortie_; }

private:
    BaseDonnees& base();
    Dialogues& dialogues();
    // The tourist tax of the data folder, for the documents' tax lines.
    TaxeSejour taxe();
    void envoyer(const DocumentPret& document, bool apercu, bool assistant);
    // The document of donnees in the guest's language (FR when none is given): the language's
    // template modele, else the built-in layout, changed by ajuster, with the guest house's
    // details; the guest's address and the PDF settings for its mail.
    DocumentPret preparerDocument(const DonneesEtat& donnees, const QString& modele, Etat integre, const QString& titre,
        const std::function<void(Etat&, const QString&)>& ajuster = {});
    QString lireValeurTexte(const QString& langue, Texte numero) const;

    ServicesDocuments services() { return {commun_, acces_, options_, contacts_, facturation_}; }

    DMCommun& commun_;
    AccesDonnees& acces_;
    GestionOptions& options_;
    Contacts& contacts_;
    Facturation& facturation_;
    SortieDocuments* sortie_ = nullptr;
};

} // namespace velorin
