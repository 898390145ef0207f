#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class QTextDocument;

namespace velorin {

// A printed list: a title, a subtitle, columns, rows gathered in groups with their sub-totals,
// and a final total. Built by the operations that print (ledger, commissions...), laid out by
// the report layer.
struct ColonneListe {
    QString titre;
    // Number format for nombres::formater; empty: a date is written dd/mm/yyyy, the rest as text.
    QString format;
    double largeur = 1; // relative to the other columns
    bool totalisee = false; // summed on group footers and on the final total line
    Qt::Alignment alignement = Qt::AlignLeft;
};

struct GroupeListe {
    QString entete; // line above the group's rows; empty: none
    QString pied; // label of the group's total line ("Sous-total"); empty: no total line
    std::vector<QVariantList> lignes; // one value per column
};

struct ListeGroupee {
    QString titre;
    QString sousTitre; // may hold line breaks
    bool paysage = false;
    std::vector<ColonneListe> colonnes;
    std::vector<GroupeListe> groupes; // a plain list is one group without heading nor footer
    QString libelleTotal; // final line ("Total", "Total général"); empty: none

    QString texte(int colonne, const QVariant& valeur) const;
    double totalGroupe(const GroupeListe& groupe, int colonne) const;
    double total(int colonne) const;
    int nombreLignes() const;
    // The column that carries the labels of total lines: the first one not summed.
    int colonneLibelles() const;
};

// The list as one rich-text document (headings, groups, totals).
std::unique_ptr<QTextDocument> documentListe(const ListeGroupee& liste);
// The list as an A4 PDF; false with a French reason when the file cannot be written.
bool ecrirePdf(const ListeGroupee& liste, const QString& chemin, QString* erreur = nullptr);

} // namespace velorin
