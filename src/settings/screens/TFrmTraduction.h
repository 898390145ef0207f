#pragma once

#include "settings/TextesDocuments.h"
#include "ui/T_FrmPI.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace velorin {

class TFrmEditeurTexte;
class TFrmTexteVariable;

// The document languages and, for the language selected, its free texts (edited in the
// rich-text editor or the text dialog) and the fixed words of its contract and invoice.
//
// Menu entry "Tra&ductions": (new TFrmTraduction(contexte))->afficherEnfant().
class TFrmTraduction : public T_FrmPI {
    Q_OBJECT
public:
    explicit TFrmTraduction(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // The language selected; empty when there is none.
    QString langue() const;
    void choisirLangue(const QString& langue);
    // The text selected (its index in textesDocuments()), -1 when none.
    int texteSelectionne() const { return texte_; }
    void selectionnerTexte(int index);

    // "&Ajouter", "&Supprimer", "&Editeur" and "&Appliquer" (of the page "Contrat" or "Facture").
    void AjouterLangue();
    void SupprimerLangue();
    void Editer();
    void Appliquer(const QString& modele);

    QTableWidget* grilleLibelles(const QString& modele) const;
    QTreeWidget* listeTextes() const { return listeTextes_; }

    static QString modeleContrat() { return QStringLiteral("contrat.rtm"); }
    static QString modeleFacture() { return QStringLiteral("factureTVA.rtm"); }

signals:
    // An editor is about to be shown (tests type into it).
    void editeurOuvert(TFrmEditeurTexte* editeur);
    void texteOuvert(TFrmTexteVariable* dialogue);

private:
    QString dossierDonnees() const;
    QString cheminTexte(int index) const;
    void relireLangues(const QString& choisie);
    void afficherTexte();
    void relireLibelles();
    void texteCourantChange(QTreeWidgetItem* courant, QTreeWidgetItem* precedent);
    QWidget* pageLibelles(const QString& modele, const QString& nom);

    int texte_ = -1;
    bool miseAJour_ = false;
    QComboBox* cbLangue_ = nullptr;
    QLineEdit* edLangue_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QTreeWidget* listeTextes_ = nullptr;
    QTextEdit* apercu_ = nullptr;
    QLabel* lblExplication_ = nullptr;
    QTableWidget* grilleContrat_ = nullptr;
    QTableWidget* grilleFacture_ = nullptr;
};

} // namespace velorin
