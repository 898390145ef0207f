#pragma once

#include "editions/ListeGroupee.h"

#include <QString>
#include <QStringList>

#include <memory>

class QTextDocument;
class QWidget;

namespace velorin {

class ModeleListe;

// A printout: texts put into its named labels, then shown in a preview window from which
// the user prints it.
class Edition {
public:
    virtual ~Edition() = default;
    virtual void definirTexte(const QString& libelle, const QString& texte) = 0;
    virtual void apercu(QWidget* parent) = 0;
};

// The printout of a list as its grid shows it: the title (label "Titre"), then one table of
// the grid's columns and the list's rows, read when the printout is laid out.
class EditionListe : public Edition {
public:
    explicit EditionListe(const ModeleListe& modele);

    static QString libelleTitre() { return QStringLiteral("Titre"); }
    void definirTexte(const QString& libelle, const QString& texte) override;
    const QString& titre() const { return titre_; }

    virtual std::unique_ptr<QTextDocument> document() const;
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
