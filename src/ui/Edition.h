#pragma once

#include "base/Services.h"
#include "editions/Etat.h"
#include "editions/ListeGroupee.h"
#include "editions/screens/ApercuEtat.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTextDocument;
class QWidget;

namespace velorin {

class Imprimante;
class ModeleListe;
class Rendu;

// A printout: texts put into its named labels, then laid out by the report layer and shown in
// a preview window from which the user prints it, saves it as a PDF or mails it.
class Edition {
public:
    virtual ~Edition() = default;
    virtual void definirTexte(const QString& libelle, const QString& texte) = 0;
    virtual void apercu(QWidget* parent) = 0;

    // The printer of the preview and of direct printing; the system's default one when none is set.
    void definirImprimante(Imprimante* imprimante) { imprimante_ = imprimante; }
    // The dialogs and platform of the preview and of the printing messages, when the printout is
    // not asked from a screen that gives them.
    void definirServices(const Services& services) { services_.emplace(services); }

protected:
    // Shows the pages in the preview (modal), with the dialogs and platform of the screen that
    // parent belongs to.
    void afficherApercu(
        std::shared_ptr<const Rendu> rendu, const QString& titre, QWidget* parent, const MailEdition& mail = {});
    // Sends the pages to the printer; a failure is told through the screen's dialogs.
    bool imprimerPages(const Rendu& rendu, const QString& titre, QWidget* parent);

private:
    Services servicesPour(QWidget* parent) const;

    Imprimante* imprimante_ = nullptr;
    std::optional<Services> services_;
};

// The printout of a list as its grid shows it: the title (label "Titre"), then one table of
// the grid's columns and the list's rows, read when the printout is laid out.
class EditionListe : public Edition {
public:
    explicit EditionListe(const ModeleListe& modele);

    static QString libelleTitre() { return QStringLiteral("Titre"); }
    void definirTexte(const QString& libelle, const QString& texte) override;
    const QString& titre() const { return titre_; }

    std::unique_ptr<QTextDocument> document() const;
    // The rows as the grid shows them, for the report layer.
    virtual ListeGroupee liste() const;
    // Landscape when the columns would not fit across a portrait page.
    bool paysage() const;
    void apercu(QWidget* parent) override;

private:
    const ModeleListe& modele_;
    QString titre_;
};

// The printout of a grouped list built by an operation (ledger, commissions...): its title and
// subtitle can be replaced through the labels "Titre" and "SousTitre".
class EditionGroupee : public Edition {
public:
    explicit EditionGroupee(ListeGroupee liste);

    static QString libelleTitre() { return QStringLiteral("Titre"); }
    static QString libelleSousTitre() { return QStringLiteral("SousTitre"); }
    void definirTexte(const QString& libelle, const QString& texte) override;
    const ListeGroupee& liste() const { return liste_; }

    void apercu(QWidget* parent) override;
    // Straight to the default printer.
    void imprimer(QWidget* parent);

private:
    ListeGroupee liste_;
};

} // namespace velorin

namespace velorin {

// The printout of a report layout filled with its data (register, labels, plannings): shown in
// the preview, or sent straight to the printer.
class EditionEtat : public Edition {
public:
    EditionEtat(Etat etat, DonneesEtat donnees, QString titre, Gestionnaires gestionnaires = {});

    void definirTexte(const QString& libelle, const QString& texte) override;
    const Rendu& rendu();
    // The mail the preview offers for this document; its attachment is fichierPdf.
    void definirMail(const MailEdition& mail) { mail_ = mail; }

    void apercu(QWidget* parent) override;
    bool imprimer(QWidget* parent);

private:
    Etat etat_;
    DonneesEtat donnees_;
    QString titre_;
    Gestionnaires gestionnaires_;
    MailEdition mail_;
    std::shared_ptr<const Rendu> rendu_;
};

} // namespace velorin
