/*
 * Formats and sums a grouped listing's values and produces its two printed forms. documentListe
 * builds an HTML table by hand, computing the total lines itself through totalGroupe and total,
 * while ecrirePdf goes through the band layout of EtatListe, where sum places do the adding. Both
 * forms format cells with texte and weigh column widths the same way, so they show the same text.
 * Total lines put their label in the first column that is not summed.
 */
#include "editions/ListeGroupee.h"

#include "base/DatesFr.h"
#include "base/NombresFr.h"
#include "editions/EtatListe.h"
#include "editions/Rendu.h"

#include <QDate>
#include <QDateTime>
#include <QTextDocument>

namespace velorin {

// Null or invalid values give an empty cell. With a format, any value that converts to a number (a
// numeric string included) goes through nombres::formater; otherwise dates and date-times give a
// short date, doubles a French number, and the rest plain text. The column index is checked by
// at(), which throws when it is out of range.
QString ListeGroupee::texte(int colonne, const QVariant& valeur) const
{
    if (valeur.isNull() || !valeur.isValid()) return {};
    const QString& format = colonnes.at(static_cast<size_t>(colonne)).format;
    if (!format.isEmpty()) {
        bool nombre = false;
        const double v = valeur.toDouble(&nombre);
        if (nombre) return nombres::formater(format, v);
    }
    switch (valeur.metaType().id()) {
    case QMetaType::QDate: return dates::courte(valeur.toDate());
    case QMetaType::QDateTime: return dates::courte(valeur.toDateTime().date());
    case QMetaType::Double: return nombres::texteFr(valeur.toDouble());
    default: return valeur.toString();
    }
}

// Rows shorter than the column do not count, and cells that do not convert to a number add 0.
double ListeGroupee::totalGroupe(const GroupeListe& groupe, int colonne) const
{
    double somme = 0;
    for (const QVariantList& ligne : groupe.lignes)
        if (colonne < ligne.size()) somme += ligne.at(colonne).toDouble();
    return somme;
}

double ListeGroupee::total(int colonne) const
{
    double somme = 0;
    for (const GroupeListe& g : groupes) somme += totalGroupe(g, colonne);
    return somme;
}

int ListeGroupee::nombreLignes() const
{
    int n = 0;
    for (const GroupeListe& g : groupes) n += static_cast<int>(g.lignes.size());
    return n;
}

// Falls back to 0 when every column is summed or when there are no columns.
int ListeGroupee::colonneLibelles() const
{
    for (size_t i = 0; i < colonnes.size(); ++i)
        if (!colonnes[i].totalisee) return static_cast<int>(i);
    return 0;
}

namespace {

// Right alignment wins over centring; left alignment adds no attribute, which is the table's
// default.
QString alignement(const ColonneListe& c)
{
    if (c.alignement & Qt::AlignRight) return QStringLiteral(" align=\"right\"");
    if (c.alignement & Qt::AlignHCenter) return QStringLiteral(" align=\"center\"");
    return {};
}

// A total line: its label in the labels' column, spread over the columns up to the next summed
// one (a long label in a narrow date column would break into pieces), the sums under the summed
// columns.
QString ligneTotal(const ListeGroupee& liste, const QString& libelle, const GroupeListe* groupe)
{
    const int colonneLibelle = liste.colonneLibelles();
    const int nbColonnes = static_cast<int>(liste.colonnes.size());
    QString html = QStringLiteral("<tr>");
    for (int c = 0; c < nbColonnes; ++c) {
        const ColonneListe& colonne = liste.colonnes[static_cast<size_t>(c)];
        if (c == colonneLibelle) {
            // The label spans its own column and every following column that is not summed.
            // Example: Date, Libellé, Montant (summed), Note gives a label across two columns, the
            // sum under Montant and an empty Note cell.
            int etendue = 1;
            while (c + etendue < nbColonnes && !liste.colonnes[static_cast<size_t>(c + etendue)].totalisee) ++etendue;
            html += QStringLiteral("<td colspan=\"%1\"><b>%2</b></td>").arg(etendue).arg(libelle.toHtmlEscaped());
            // Skips the columns swallowed by the span; with the loop's own increment, the next
            // cell handled is the one after the span.
            c += etendue - 1;
            continue;
        }
        QString texte;
        // A null group means the final line, summed over every group; columns that are not summed
        // get an empty bold cell.
        if (colonne.totalisee) texte = liste.texte(c, groupe ? liste.totalGroupe(*groupe, c) : liste.total(c));
        html += QStringLiteral("<td%1><b>%2</b></td>").arg(alignement(colonne), texte.toHtmlEscaped());
    }
    return html + QStringLiteral("</tr>");
}

} // namespace

std::unique_ptr<QTextDocument> documentListe(const ListeGroupee& liste)
{
    const auto nbColonnes = liste.colonnes.size();
    double largeurTotale = 0;
    // Same weights as the printed layout: widths of zero or less count as 1.
    for (const ColonneListe& c : liste.colonnes) largeurTotale += c.largeur > 0 ? c.largeur : 1;

    QString html = QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 9pt;\">");
    if (!liste.titre.isEmpty())
        html += QStringLiteral("<h2 align=\"center\" style=\"font-size: 14pt;\">%1</h2>")
                    .arg(liste.titre.toHtmlEscaped());
    // The subtitle is escaped before its line breaks become <br/>, so only those breaks are read
    // as markup.
    if (!liste.sousTitre.isEmpty())
        html += QStringLiteral("<p align=\"center\">%1</p>")
                    .arg(liste.sousTitre.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>");
    for (const ColonneListe& c : liste.colonnes) {
        // Share of the table width with one decimal: weights 2, 1, 1 give 50.0, 25.0 and 25.0.
        const double part = 100.0 * (c.largeur > 0 ? c.largeur : 1) / largeurTotale;
        html += QStringLiteral("<th bgcolor=\"#E0E0E0\" width=\"%1%\"%2>%3</th>")
                    .arg(QString::number(part, 'f', 1), alignement(c), c.titre.toHtmlEscaped());
    }
    html += QStringLiteral("</tr></thead>");
    for (const GroupeListe& groupe : liste.groupes) {
        // The group heading is one bold cell across every column; an empty heading writes no row.
        if (!groupe.entete.isEmpty())
            html += QStringLiteral("<tr><td colspan=\"%1\"><b>%2</b></td></tr>")
                        .arg(nbColonnes)
                        .arg(groupe.entete.toHtmlEscaped());
        for (const QVariantList& ligne : groupe.lignes) {
            html += QStringLiteral("<tr>");
            for (size_t i = 0; i < nbColonnes; ++i) {
                const int c = static_cast<int>(i);
                // Missing cells at the end of a short row are written empty.
                const QString texte = c < ligne.size() ? liste.texte(c, ligne.at(c)) : QString();
                html += QStringLiteral("<td%1>%2</td>").arg(alignement(liste.colonnes[i]), texte.toHtmlEscaped());
            }
            html += QStringLiteral("</tr>");
        }
        // Only groups with a footer label get a sub-total line.
        if (!groupe.pied.isEmpty()) html += ligneTotal(liste, groupe.pied, &groupe);
    }
    if (!liste.libelleTotal.isEmpty()) html += ligneTotal(liste, liste.libelleTotal, nullptr);
    html += QStringLiteral("</table></body></html>");
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    return document;
}

// The PDF goes through the band renderer, not through documentListe; the layout is built and
// paginated on every call.
bool ecrirePdf(const ListeGroupee& liste, const QString& chemin, QString* erreur)
{
    return renduListe(liste)->ecrirePdf(chemin, liste.titre, erreur);
}

} // namespace velorin
